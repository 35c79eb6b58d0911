// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeTrack.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <new>
#include <numbers>

#include "engine/LocalPath.h"

namespace fake {
namespace {

// Turns paths such as "dc:2" into decoders that compute their signal, and records what the
// player's output is handed. Source::source() gives out two callbacks, one that parses a path and
// opens a FakeDecoder, and one that makes tags. Both callbacks and every decoder refer back to the
// Source for its counters, failure switches and holds, so it has to outlive them. Held scans and
// held tag reads wait on one mutex and condition variable. At the other end CaptureOutput passes
// samples to a Capture, which guards them with a mutex of its own so that a test can read during
// playback.
class FakeDecoder : public engine::Decoder {
  public:
    FakeDecoder(QString kind, double seconds, int rate, int channels, int kbps, Source& source)
        : kind_(std::move(kind)),
          rate_(rate),
          channels_(channels),
          length_(std::int64_t(seconds * rate)),
          kbps_(kbps),
          source_(source) {}

    engine::StreamFormat format() const override { return {rate_, channels_, kbps_, false}; }
    engine::StreamScan scan() override {
        // A decoder that knows its length answers at once: no count, no hold and no failure.
        if (told_) return {length_, true, kbps_, false, {}, 0};
        // Counted before the wait, so a test can see that a scan has begun while it is still held.
        ++source_.scans;
        std::unique_lock lock(source_.scanMutex);
        source_.scanReleased.wait(lock, [this] { return !source_.holdScans || cancelled_; });
        // Tested before failScans, so a cancelled scan reports the cancel even if it was also set
        // to fail.
        if (cancelled_) throw engine::DecodeError("cancelled");
        if (source_.failScans) throw engine::DecodeError("the frames cannot be counted");
        told_ = true;
        return {length_, true, kbps_, false, {}, 0};
    }
    // A scan of another length is not taken, and it also clears what an earlier scan had told.
    void adopt(const engine::StreamScan& scan) override { told_ = scan.frames == length_; }
    void cancel() noexcept override {
        {
            // Setting the flag under the mutex keeps a scan from testing it, missing the notify
            // and then sleeping on.
            std::scoped_lock lock(source_.scanMutex);
            cancelled_ = true;
        }
        source_.scanReleased.notify_all();
    }
    // Gives fewer frames than asked near the end and 0 at it. The difference cannot go negative,
    // as at_ stays within 0 and length_.
    std::size_t read(float* out, std::size_t frames) override {
        const auto n = std::size_t(std::min<std::int64_t>(std::int64_t(frames), length_ - at_));
        float frame[2];
        for (std::size_t i = 0; i < n; ++i, ++at_) {
            sample(at_, frame);
            // sample() fills both channels whatever the track has; a mono track takes the left
            // one.
            std::copy(frame, frame + channels_, out + std::size_t(channels_) * i);
        }
        return n;
    }
    void seekFrame(std::int64_t frame) override {
        if (frame > 0 && !told_) ++source_.untoldSeeks;  // a real decoder would scan here
        at_ = std::clamp<std::int64_t>(frame, 0, length_);
    }
    std::int64_t tellFrame() const override { return at_; }

  private:
    void sample(std::int64_t frame, float* out) const {
        if (kind_ == "index") {
            out[0] = indexLeft(frame);
            out[1] = kIndexRight;
        } else if (kind_ == "dc") {
            out[0] = out[1] = 0.5f;
        } else {
            // The phase comes from the frame number, not from a running sum, so a frame reads the
            // same after a seek as in straight play.
            out[0] = out[1] =
                0.5f *
                float(std::sin(2 * std::numbers::pi * 440.0 * double(frame) / double(rate_)));
        }
    }

    QString kind_;
    long rate_;
    int channels_;
    std::int64_t length_;
    int kbps_;
    std::int64_t at_ = 0;
    bool told_ = false;       // scanned, or told a scan
    bool cancelled_ = false;  // under scanMutex
    Source& source_;
};

}  // namespace

void Source::releaseScans() {
    {
        std::scoped_lock lock(scanMutex);
        holdScans = false;
    }
    scanReleased.notify_all();
}

void Source::releaseTags() {
    {
        std::scoped_lock lock(scanMutex);
        holdTags = false;
    }
    // Waiting scans wake as well, test their own condition and go back to sleep if still held.
    scanReleased.notify_all();
}

engine::TrackSource Source::source() {
    auto open = [this](const std::string& path) -> std::unique_ptr<engine::Decoder> {
        // Counts refused paths too, since it comes before the parsing.
        ++opens;
        if (std::this_thread::get_id() == caller) openedOnCaller = true;
        const QStringList parts = QString::fromStdString(path).split(':');
        static const QStringList kinds{"index", "dc", "tone"};
        if (parts.size() < 2 || parts.size() > 3 || !kinds.contains(parts[0]))
            throw engine::DecodeError(engine::kNotMpegAudio);
        const QStringList length = parts[1].split('@');  // seconds, then the rate if not kRate
        QString rateText = length.size() > 1 ? length[1] : QString::number(kRate);
        const bool mono = rateText.endsWith('m');
        if (mono) rateText.chop(1);
        // For example, "dc:2@16000m:64" is 2 s of mono at 16000 Hz, told as 64 kbit/s.
        const int kbps = parts.size() == 3 ? parts[2].toInt() : 128;
        return std::make_unique<FakeDecoder>(parts[0], length[0].toDouble(), rateText.toInt(),
                                             mono ? 1 : 2, kbps, *this);
    };
    auto tags = [this](const QString& path) {
        std::unique_lock lock(scanMutex);
        // Cancelling a decoder does not end this wait, as the condition looks at holdTags alone.
        scanReleased.wait(lock, [this] { return !holdTags; });
        if (failTags) throw std::bad_alloc();
        return engine::TrackTags{path, "artist of " + path, {}, {}, {}, {}};
    };
    return {open, tags};
}

// With failures at 2, the first two calls throw before the base class is opened and the third goes
// through, leaving opens at 3.
void CaptureOutput::Open(const engine::AudioFormat& format) {
    ++capture_->opens;
    if (capture_->failures > 0) {
        --capture_->failures;
        throw engine::OutputError("SDL audio driver 'fake' could not open a sound device: gone");
    }
    NullAudioOutput::Open(format);
}

void Capture::append(const float* samples, std::size_t frames) {
    std::size_t total = 0;
    {
        std::scoped_lock lock(mutex_);
        samples_.insert(samples_.end(), samples, samples + 2 * frames);
        total = samples_.size() / 2;
    }
    // Called after the lock is dropped, because a callback that asks for samples() or frames()
    // locks the same mutex and would otherwise deadlock.
    if (onAppend) onAppend(total);
}

std::vector<float> Capture::samples() const {
    std::scoped_lock lock(mutex_);
    return samples_;
}

std::size_t Capture::frames() const {
    std::scoped_lock lock(mutex_);
    return samples_.size() / 2;
}

// The -1 for an empty capture differs from 0, which is real silence.
float Capture::lastLeft() const {
    std::scoped_lock lock(mutex_);
    return samples_.empty() ? -1.0f : samples_[samples_.size() - 2];
}

}  // namespace fake
