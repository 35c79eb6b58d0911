// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/DecodedTrack.h"

#include <algorithm>
#include <cassert>

#include "engine/LocalPath.h"

namespace engine {
namespace {
constexpr std::size_t kDecodeFrames = 1152;
}  // namespace

void DecodedTrack::fill(std::size_t frames, std::size_t kept) {
    if (ended_) return;
    const auto ch = std::size_t(channels());
    const std::size_t keptSamples = kept * ch;
    if (head_ > keptSamples && (head_ - keptSamples) * 2 > ahead_.size()) {
        ahead_.erase(ahead_.begin(), ahead_.begin() + std::ptrdiff_t(head_ - keptSamples));
        head_ = keptSamples;
    }
    while (ahead() < frames && !ended_) {
        const std::size_t old = ahead_.size();
        ahead_.resize(old + kDecodeFrames * ch);
        std::size_t got = 0;
        try {
            got = decoder_->read(ahead_.data() + old, kDecodeFrames);
        } catch (const std::exception& e) {
            complain(path_, "cannot decode", e.what());
        }
        ahead_.resize(old + got * ch);
        ended_ = got == 0;
    }
    if (ended_ && lengthExact && decoder_->tellFrame() < lengthFrames)
        complain(path_, "stopped early", "the file ends before its last frame (cut short or gone)");
}

void DecodedTrack::jumpTo(std::int64_t frame) {
    // Past the start only once the scan has told the decoder where frames lie.
    assert(frame == 0 || lengthFrames >= 0);
    try {
        decoder_->seekFrame(frame);
    } catch (const std::exception& e) {
        complain(path_, "cannot seek", e.what());
    }
    ahead_.clear();
    head_ = 0;
    headFrame_ = decoder_->tellFrame();
    ended_ = false;
}

void DecodedTrack::consume(std::size_t frames) {
    head_ += frames * std::size_t(channels());
    headFrame_ += std::int64_t(frames);
}

std::size_t DecodedTrack::rewind(std::size_t frames) {
    const std::size_t back = std::min(frames, head_ / std::size_t(channels()));
    head_ -= back * std::size_t(channels());
    headFrame_ -= std::int64_t(back);
    return back;
}

}  // namespace engine
