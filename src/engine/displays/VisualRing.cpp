// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/displays/VisualRing.h"

#include <algorithm>

namespace engine {

// Keeps the newest stream frames in a fixed buffer, frame n in slot n modulo the capacity, so the
// one counter written_ gives both the next slot to fill and the end of what can be read. Taking
// frames back only lowers that counter. One mutex covers samples and counter, so a read never
// meets a half-done write.
VisualRing::VisualRing(std::size_t capacityFrames)
    : samples_(capacityFrames * kChannels, 0.0f), capacity_(capacityFrames) {}

void VisualRing::write(const float* samples, std::size_t frames, int channels) {
    std::scoped_lock lock(mutex_);
    // By spans up to the ring's end: no modulo per frame.
    std::size_t at = std::size_t(written_ % std::int64_t(capacity_));
    written_ += std::int64_t(frames);
    if (frames > capacity_) {  // only the last capacity_ frames are kept
        samples += (frames - capacity_) * std::size_t(channels);
        // With a capacity of 8, 6 frames written and 10 coming, 2 are skipped and the rest start
        // at (6 + 10 - 8) % 8 = 0, the slot of frame 8.
        at = (at + frames - capacity_) % capacity_;
        frames = capacity_;
    }
    while (frames > 0) {
        const std::size_t span = std::min(frames, capacity_ - at);
        float* out = samples_.data() + at * kChannels;
        if (channels > 1) {
            for (std::size_t f = 0; f < span; ++f, samples += channels) {
                out[2 * f] = samples[0];
                out[2 * f + 1] = samples[1];
            }
        } else {
            for (std::size_t f = 0; f < span; ++f, ++samples)
                out[2 * f] = out[2 * f + 1] = *samples;
        }
        frames -= span;
        at = 0;
    }
}

void VisualRing::unwrite(std::size_t frames) {
    std::scoped_lock lock(mutex_);
    written_ -= std::min(written_, std::int64_t(frames));
}

std::int64_t VisualRing::written() const {
    std::scoped_lock lock(mutex_);
    return written_;
}

void VisualRing::read(std::int64_t end, int channel, float* out, std::size_t count) const {
    std::scoped_lock lock(mutex_);
    const std::int64_t oldest = std::max<std::int64_t>(0, written_ - std::int64_t(capacity_));
    const std::int64_t begin = end - std::int64_t(count);
    // Silence before what is held and after what is written; the rest by spans.
    const std::int64_t from = std::clamp(oldest, begin, end);
    // With 100 written, a read of 20 ending at 110 copies frames 90 to 99 and leaves 10 silent.
    const std::int64_t to = std::clamp(written_, from, end);
    std::fill(out, out + (from - begin), 0.0f);
    std::fill(out + (to - begin), out + count, 0.0f);
    float* o = out + (from - begin);
    std::size_t left = std::size_t(to - from);
    // With nothing to copy, from may be negative, which would make no valid slot.
    std::size_t at = from < to ? std::size_t(from % std::int64_t(capacity_)) : 0;
    while (left > 0) {
        const std::size_t span = std::min(left, capacity_ - at);
        const float* in = samples_.data() + at * kChannels + std::size_t(channel);
        for (std::size_t i = 0; i < span; ++i) o[i] = in[i * kChannels];
        o += span;
        left -= span;
        at = 0;
    }
}

std::int64_t VisualRing::frameOf(qint32 value) const {
    const std::int64_t w = written();
    // The value trails what is written by less than 2^31 frames (13 hours).
    const auto behind = qint32(quint32(quint64(w)) - quint32(value));
    // The subtraction survives the wrap: with w at 2^32 + 5 and a value of -3, behind is 8.
    return w - behind;
}

}  // namespace engine
