// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/DecodedTrack.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "engine/LocalPath.h"

namespace engine {
namespace {
// The most frames asked of the decoder in one read, in the file's own frames.
constexpr std::size_t kDecodeFrames = 1152;
}  // namespace

void DecodedTrack::fill(std::size_t frames, std::size_t kept) {
    if (ended_) return;
    const auto ch = std::size_t(channels());
    const std::size_t keptSamples = kept * ch;
    // Drops old samples only once they make up more than half the buffer, so the erase does not
    // move the rest on each call. In stereo with 1000 frames kept, a head at 6000 of 7000 samples
    // has 4000 to drop; twice that exceeds 7000, so they go and the head becomes 2000.
    if (head_ > keptSamples && (head_ - keptSamples) * 2 > ahead_.size()) {
        ahead_.erase(ahead_.begin(), ahead_.begin() + std::ptrdiff_t(head_ - keptSamples));
        head_ = keptSamples;
    }
    while (ahead() < frames && !ended_) decodeMore();
    // Both figures count the file's own frames, whatever the output rate. The return at the top
    // keeps this to one complaint until a jump or a conversion clears ended_.
    if (ended_ && lengthExact && decoder_->tellFrame() < lengthFrames)
        complain(path_, "stopped early", "the file ends before its last frame (cut short or gone)");
}

void DecodedTrack::decodeMore() {
    const bool converted = resampler_ || channels_ != format_.channels;
    const auto own = std::size_t(format_.channels);
    const auto ch = std::size_t(channels_);
    std::vector<float>& into = converted ? raw_ : ahead_;
    // Unconverted frames are decoded straight onto the end of ahead_; the others pass through
    // raw_, which is overwritten from its start each time.
    const std::size_t old = converted ? 0 : ahead_.size();
    into.resize(old + kDecodeFrames * own);
    std::size_t got = 0;
    try {
        got = decoder_->read(into.data() + old, kDecodeFrames);
    } catch (const std::exception& e) {
        // After a throw `got` is still 0, so a decoding error ends the track just as the end of
        // the stream does.
        complain(path_, "cannot decode", e.what());
    }
    into.resize(old + got * own);
    ended_ = got == 0;
    if (!converted) return;
    if (own != ch) {
        // Mono doubled to both sides, or stereo's two sides as one.
        std::vector<float> mapped(got * ch);
        for (std::size_t f = 0; f < got; ++f) {
            // One channel in means two out, and two in means one out: stereo 0.2 and 0.6 become
            // mono 0.4.
            if (own == 1)
                mapped[2 * f] = mapped[2 * f + 1] = raw_[f];
            else
                mapped[f] = 0.5f * (raw_[2 * f] + raw_[2 * f + 1]);
        }
        raw_.swap(mapped);
    }
    if (!resampler_) {
        ahead_.insert(ahead_.end(), raw_.begin(), raw_.end());
    } else if (got > 0) {
        resampler_->process(raw_.data(), got, ahead_);
    } else {
        // Reached once per ending, since fill decodes no more after ended_ is set.
        resampler_->flush(ahead_);  // the last of the track: the filter's tail
    }
}

void DecodedTrack::convertTo(long rate, int channels) {
    // The resampler must be settled before fromOwn is called below, which uses its ratio: from
    // 44100 to 48000, a decoder at frame 44100 gives a head at 48000. It is built for the new
    // channel count because decodeMore maps the channels first.
    resampler_.reset();
    if (rate != format_.sampleRate)
        resampler_ = std::make_unique<Resampler>(format_.sampleRate, rate, channels);
    rate_ = rate;
    channels_ = channels;
    ahead_.clear();
    head_ = 0;
    headFrame_ = fromOwn(decoder_->tellFrame());
    ended_ = false;
}

std::int64_t DecodedTrack::toOwn(std::int64_t frame) const {
    return resampler_ ? std::llround(double(frame) / resampler_->ratio()) : frame;
}

std::int64_t DecodedTrack::fromOwn(std::int64_t frame) const {
    return resampler_ ? std::llround(double(frame) * resampler_->ratio()) : frame;
}

std::int64_t DecodedTrack::length() const {
    return lengthFrames < 0 ? -1 : fromOwn(lengthFrames);
}

void DecodedTrack::jumpTo(std::int64_t frame) {
    // Past the start only once the scan has told the decoder where frames lie.
    assert(frame == 0 || lengthFrames >= 0);
    try {
        decoder_->seekFrame(toOwn(frame));
    } catch (const std::exception& e) {
        complain(path_, "cannot seek", e.what());
    }
    if (resampler_) resampler_->clear();
    ahead_.clear();
    head_ = 0;
    // Asked of the decoder rather than taken from `frame`, so the head stays true when the seek
    // was clamped or threw.
    headFrame_ = fromOwn(decoder_->tellFrame());
    ended_ = false;
}

void DecodedTrack::consume(std::size_t frames) {
    // The caller must not take more than ahead() frames, as that unsigned difference would wrap.
    head_ += frames * std::size_t(channels());
    headFrame_ += std::int64_t(frames);
}

std::size_t DecodedTrack::rewind(std::size_t frames) {
    // Reaches back only over samples still in the buffer, so the `kept` given to fill bounds what
    // can be relied on here.
    const std::size_t back = std::min(frames, head_ / std::size_t(channels()));
    head_ -= back * std::size_t(channels());
    headFrame_ -= std::int64_t(back);
    return back;
}

}  // namespace engine
