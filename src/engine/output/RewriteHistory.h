// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/output/SampleRing.h"

namespace engine {

// The frames lately handed to a sound server, each marked ours or silence,
// kept so that what the server has not played yet can be written again: faded
// for a change, followed by nothing. It knows nothing of the server; the
// output says how much of it the server still holds.
class RewriteHistory {
  public:
    // Keeps the last `frames` frames of `channels` samples; forgets all.
    void reset(std::size_t frames, std::size_t channels);
    // Frames handed over, the first `ours` of them ours, the rest silence.
    void remember(const float* samples, std::size_t frames, std::size_t ours);
    // Frames handed over since reset, silence included.
    std::uint64_t end() const { return end_; }
    // Frames kept at most.
    std::size_t size() const { return ours_.size(); }

    // What a rewrite of the last `held` frames handed over (at most size())
    // hands instead: `keep` frames, the held ones and then the queue's not yet
    // handed, faded to silence over them when `fade`. Needs held plus the
    // queue's frames to reach `keep`.
    void compose(std::size_t held, std::size_t keep, SampleRing& queue, bool fade);
    const float* composed() const { return scratch_.data(); }

    struct Replaced {
        std::size_t oursHeld = 0;  // ours among the held frames replaced
        std::size_t oursKept = 0;  // ours among the composed frames
        // Silent frames at the composed frames' end, after their last of ours.
        std::int64_t silenceTail = 0;
    };
    // The composed frames took the held ones' place at the server.
    Replaced replace(std::size_t held);

  private:
    bool oursAt(std::uint64_t frame) const { return ours_[std::size_t(frame % ours_.size())] != 0; }

    std::size_t channels_ = 1;
    std::vector<float> sent_;         // a ring of frames
    std::vector<std::uint8_t> ours_;  // a frame each: ours, not silence
    std::uint64_t end_ = 0;
    std::vector<float> scratch_;
    std::vector<std::uint8_t> scratchOurs_;
};

}  // namespace engine
