// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/output/RewriteHistory.h"

#include <algorithm>

namespace engine {

// Frames handed over go into a ring of samples with a parallel ring of marks, both indexed by the
// running count end_ modulo the frame capacity. A rewrite has two steps: compose builds the
// replacement in scratch buffers, leaving ring and queue as they were, and replace then winds end_
// back and records it. A caller can thus give up between them with the history intact.
void RewriteHistory::reset(std::size_t frames, std::size_t channels) {
    channels_ = channels > 0 ? channels : 1;
    sent_.assign(frames * channels_, 0.0f);
    ours_.assign(frames, 0);
    end_ = 0;
}

void RewriteHistory::remember(const float* samples, std::size_t frames, std::size_t ours) {
    const std::size_t ch = channels_;
    const std::size_t size = ours_.size();
    // With no slots the modulo below would divide by zero.
    if (size == 0) return;
    for (std::size_t f = 0; f < frames; ++f, ++end_) {
        const auto at = std::size_t(end_ % size);
        std::copy(samples + f * ch, samples + (f + 1) * ch, &sent_[at * ch]);
        ours_[at] = f < ours;
    }
}

void RewriteHistory::compose(std::size_t held, std::size_t keep, SampleRing& queue, bool fade) {
    const std::size_t ch = channels_;
    const std::size_t size = ours_.size();
    const std::uint64_t from = end_ - std::uint64_t(held);
    scratch_.resize(keep * ch);
    scratchOurs_.resize(keep);
    for (std::size_t f = 0; f < keep; ++f) {
        // Queue frames count as ours; testing f >= held first keeps oursAt from looking past end_.
        scratchOurs_[f] = f >= held || oursAt(from + f);
        for (std::size_t c = 0; c < ch; ++c) {
            scratch_[f * ch + c] = f < held ? sent_[std::size_t((from + f) % size) * ch + c]
                                            : queue.held((f - held) * ch + c);
        }
    }
    for (std::size_t f = 0; fade && f < keep; ++f) {
        // A keep of 4 gives gains 0.75, 0.5, 0.25 and 0.
        const float gain = float(keep - 1 - f) / float(keep);
        for (std::size_t c = 0; c < ch; ++c) scratch_[f * ch + c] *= gain;
    }
}

RewriteHistory::Replaced RewriteHistory::replace(std::size_t held) {
    const std::size_t ch = channels_;
    const std::size_t size = ours_.size();
    Replaced r;
    const std::uint64_t from = end_ - std::uint64_t(held);
    // Counted first, since the loop below overwrites these marks.
    for (std::size_t f = 0; f < held; ++f) r.oursHeld += oursAt(from + f);
    end_ = from;
    const std::size_t keep = scratchOurs_.size();
    for (std::size_t f = 0; f < keep; ++f) {
        const auto at = std::size_t(end_ % size);
        std::copy(&scratch_[f * ch], &scratch_[(f + 1) * ch], &sent_[at * ch]);
        ours_[at] = scratchOurs_[f];
        ++end_;
        r.oursKept += scratchOurs_[f];
        r.silenceTail = scratchOurs_[f] ? 0 : r.silenceTail + 1;
    }
    return r;
}

}  // namespace engine
