// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace engine {

// A fixed ring of float samples with one writer thread and one reader thread
// and no lock, so the sound device's callback never waits.
class SampleRing {
  public:
    explicit SampleRing(std::size_t capacity = 0) { reset(capacity); }

    // Not thread-safe: only while neither side runs.
    void reset(std::size_t capacity);
    std::size_t capacity() const { return buffer_.size(); }
    // Samples held; either side.
    std::size_t size() const;
    // Writer: copies up to `count` samples in; returns how many fit.
    std::size_t write(const float* samples, std::size_t count);
    // Reader: copies up to `count` samples out; returns how many there were.
    std::size_t read(float* out, std::size_t count);
    // Writer, while the reader is held off (the outputs' cuts hold
    // the device's lock): forgets everything held.
    void drop() {
        readPos_.store(writePos_.load(std::memory_order_acquire), std::memory_order_release);
    }

    // Writer, while the reader is held off: sample `i` of those held, oldest first.
    float& held(std::size_t i) {
        return buffer_[std::size_t((readPos_.load() + i) % buffer_.size())];
    }
    // Writer, while the reader is held off: keeps the oldest `count` samples held.
    void truncate(std::size_t count) {
        if (count < size()) writePos_.store(readPos_.load() + count, std::memory_order_release);
    }
    // Writer, while the reader is held off: keeps the oldest `keep` frames of
    // `channels` samples, faded to silence over them when `fade`, and returns
    // the frames dropped; nothing, and no change, when fewer are held.
    std::optional<std::size_t> cut(std::size_t keep, std::size_t channels, bool fade);

  private:
    std::vector<float> buffer_;
    std::atomic<std::uint64_t> writePos_{0};
    std::atomic<std::uint64_t> readPos_{0};
};

}  // namespace engine
