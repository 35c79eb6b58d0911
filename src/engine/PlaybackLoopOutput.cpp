// SPDX-License-Identifier: GPL-3.0-or-later
// The output: opening it for a track, handing it pieces with the fades and
// the volume applied, and cutting its queue so that a change is heard at once.
#include <algorithm>

#include "engine/LocalPath.h"
#include "engine/PlaybackLoop.h"
#include "engine/PlaybackLoopTiming.h"
#include "engine/displays/VisualRing.h"

namespace engine {

void PlaybackLoop::startOutput() {
    const AudioFormat format{int(sampleRate()), decoding_->channels()};
    stream_ = format;
    if (device_) {
        try {
            device_->Open(format);
            active_ = device_.get();
            deviceRefusal_.clear();
            return;
        } catch (const std::exception& e) {
            if (deviceRefusal_ != e.what()) {
                deviceRefusal_ = e.what();
                complain(
                    QStringLiteral("sound output"),
                    QString::fromLocal8Bit(e.what()) + QStringLiteral("; playing on without it"));
            }
            // The device paces on its own clock and takes a device that answers later.
            if (dynamic_cast<const OutputAwaited*>(&e)) {
                active_ = device_.get();
                return;
            }
        }
    }
    clock_.Open(format);
    active_ = &clock_;
}

void PlaybackLoop::pump() {
    while (state_ == State::Playing) {
        // What the output holds stays behind the head, to be handed over again.
        if (then_ == Then::Nothing) decoding_->fill(kAheadFrames, output().Capacity());
        if (joined()) continue;
        if (endFadeStarted() && state_ != State::Playing) return;
        const std::size_t n = std::min({framesToHand(), output().Room(), kPieceFrames});
        if (n == 0) return;
        // A command just come acts on what is queued now, not on more, while
        // the output holds enough not to run dry meanwhile.
        if (then_ == Then::Nothing && commands_->waiting() &&
            output().Delay() > std::int64_t(4 * framesOfMs(kFadeMs)))
            return;
        pushPiece(n);
        if (then_ != Then::Nothing && (fadeLeft_ -= n) == 0) afterFade();
    }
}

// The decoder has ended and only a fade's worth is left: the last fade begins,
// unless a next file joins on or is still to be named.
bool PlaybackLoop::endFadeStarted() {
    if (then_ != Then::Nothing || !decoding_->ended() || aheadFrames() > framesOfMs(kFadeMs) ||
        joinsWithoutGap() || waitsForName())
        return false;
    fadeOut(Then::End);
    return true;
}

// The window names the file after a track once it hears of the move-on to
// it, which is when that track's first frame is heard: a short track can be
// handed over whole before then. Its last fade's worth is held back while
// the output has more than that to play, so that a file named meanwhile
// joins on without a gap; else it ends as any track does.
bool PlaybackLoop::waitsForName() const {
    return (awaitingName_ || !joins_.empty()) && !next_ && decoding_ && decoding_->ended() &&
           output().Delay() > std::int64_t(2 * framesOfMs(kFadeMs));
}

// What may be handed over now: during a fade-out what is left of it; near the
// end, up to where the last fade must begin.
std::size_t PlaybackLoop::framesToHand() const {
    if (then_ != Then::Nothing) return fadeLeft_;
    const std::size_t fade = framesOfMs(kFadeMs);
    const std::size_t avail = aheadFrames();
    if (!decoding_->ended() || joinsWithoutGap()) return avail;
    return avail > fade ? avail - fade : 0;
}

void PlaybackLoop::pushPiece(std::size_t frames) {
    const int channels = decoding_->channels();
    const float* from = decoding_->head();
    piece_.assign(from, from + frames * std::size_t(channels));
    volume_.apply(piece_.data(), frames, channels);
    fade_.apply(piece_.data(), frames, channels);
    const std::size_t taken = output().Play(piece_.data(), frames);
    if (decoding_->headFrame() != contiguous_) timeline_.mark(pushed_, decoding_->headFrame());
    ring_.write(piece_.data(), taken, channels);
    pushed_ += std::int64_t(taken);
    decoding_->consume(taken);
    contiguous_ = decoding_->headFrame();
}

// The output keeps a fade's worth of its queue and drops the rest; with
// `replay`, the frames dropped are handed over again from what was decoded.
bool PlaybackLoop::unqueue(bool fade, bool replay) {
    const auto dropped = output().Unqueue(framesOfMs(kFadeMs), fade);
    if (!dropped) return false;
    const std::int64_t n = std::int64_t(*dropped);
    pushed_ -= n;
    ring_.unwrite(*dropped);
    timeline_.forgetFrom(pushed_);
    const std::int64_t join = unjoinFrom(pushed_);
    contiguous_ = -1;
    if (!replay) return true;
    if (join >= 0) {
        // It resumes in the track before the join: its last frames are still
        // kept behind its head, to be handed over again.
        const auto back = std::size_t(join - pushed_);
        if (decoding_->rewind(back) < back && decoding_->lengthFrames >= 0)
            jumpTo(timeline_.trackFrameInLast(pushed_));
        return true;
    }
    // Frames decoded before the last jump are gone: a mark says where it resumes.
    contiguous_ = decoding_->headFrame() - n;
    const std::size_t back = decoding_->rewind(*dropped);
    // Ramps under way go on from where the frames resume.
    volume_.rewind(back);
    fade_.rewind(back);
    return true;
}

std::size_t PlaybackLoop::framesOfMs(int ms) const {
    return std::size_t(std::max<long>(sampleRate(), 0) * ms / 1000);
}

}  // namespace engine
