// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/output/SampleRing.h"

#include <algorithm>
#include <cstring>

namespace engine {

// Both positions are running sample counts, reduced modulo the capacity only to find a slot, so
// their difference is what is held and a full ring differs from an empty one. Each side publishes
// its own position with release after copying and loads the other's with acquire, so samples are
// complete before they are read and slots are free before they are reused.
void SampleRing::reset(std::size_t capacity) {
    buffer_.assign(capacity, 0.0f);
    writePos_ = 0;
    readPos_ = 0;
}

std::size_t SampleRing::size() const {
    return std::size_t(writePos_.load(std::memory_order_acquire) -
                       readPos_.load(std::memory_order_acquire));
}

std::size_t SampleRing::write(const float* samples, std::size_t count) {
    const std::uint64_t w = writePos_.load(std::memory_order_relaxed);
    const std::uint64_t r = readPos_.load(std::memory_order_acquire);
    // With capacity 8, w 10 and r 5, five are held and at most 3 fit.
    const std::size_t n = std::min(count, buffer_.size() - std::size_t(w - r));
    for (std::size_t done = 0; done < n;) {
        const std::size_t at = std::size_t((w + done) % buffer_.size());
        // A copy stops at the buffer's end and goes on from slot 0: 4 samples from slot 6 of 8 go
        // as 2 and 2.
        const std::size_t run = std::min(n - done, buffer_.size() - at);
        std::memcpy(&buffer_[at], samples + done, run * sizeof(float));
        done += run;
    }
    writePos_.store(w + n, std::memory_order_release);
    return n;
}

std::size_t SampleRing::read(float* out, std::size_t count) {
    const std::uint64_t r = readPos_.load(std::memory_order_relaxed);
    const std::uint64_t w = writePos_.load(std::memory_order_acquire);
    const std::size_t n = std::min(count, std::size_t(w - r));
    for (std::size_t done = 0; done < n;) {
        const std::size_t at = std::size_t((r + done) % buffer_.size());
        const std::size_t run = std::min(n - done, buffer_.size() - at);
        std::memcpy(out + done, &buffer_[at], run * sizeof(float));
        done += run;
    }
    readPos_.store(r + n, std::memory_order_release);
    return n;
}

std::optional<std::size_t> SampleRing::cut(std::size_t keep, std::size_t channels, bool fade) {
    const std::size_t held = size() / channels;
    // Checked before the fade, which changes samples in place.
    if (held < keep) return std::nullopt;
    for (std::size_t f = 0; fade && f < keep; ++f) {
        const float gain = float(keep - 1 - f) / float(keep);
        for (std::size_t c = 0; c < channels; ++c) this->held(f * channels + c) *= gain;
    }
    // This moves the write position back, which a running reader could already have passed.
    truncate(keep * channels);
    return held - keep;
}

}  // namespace engine
