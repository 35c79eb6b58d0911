#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "engine/CommandQueue.h"
#include "engine/TrackSource.h"

namespace engine {

// Finds a track's exact length on a thread and a decoder of its own, so that
// playback starts at once; wakes the player's thread when it is done.
class LengthScan {
  public:
    // Starts the scan; the thread keeps the scan alive while it runs.
    static std::pair<std::shared_ptr<LengthScan>, std::thread> start(
        const TrackSource& source, const std::string& path, std::shared_ptr<CommandQueue> wake);

    bool done() const { return done_.load(std::memory_order_acquire); }
    // The length in frames once done; -1 when the scan failed.
    std::int64_t frames() const { return frames_.load(); }
    // The average bitrate, known once the whole stream has been scanned.
    int bitrateKbps() const { return bitrate_.load(); }

  private:
    std::atomic<bool> done_{false};
    std::atomic<std::int64_t> frames_{-1};
    std::atomic<int> bitrate_{0};
};

}  // namespace engine
