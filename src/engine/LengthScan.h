// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "engine/CommandQueue.h"
#include "engine/TrackSource.h"
#include "engine/decode/Decoder.h"

namespace engine {

class LengthScanner;

// One track's scan, asked of a LengthScanner: its result once done. Dropping
// it says the track is no longer wanted: a scan still queued is never begun,
// one under way is cancelled. Player thread only.
class LengthScan {
  public:
    struct Core;  // what the scanner and its scans share
    LengthScan(std::shared_ptr<Core> core, std::string path);
    ~LengthScan();
    LengthScan(const LengthScan&) = delete;
    LengthScan& operator=(const LengthScan&) = delete;

    const std::string& path() const { return path_; }
    // The file's tags have been read: tags() is there. They come first, before
    // the frame headers are walked.
    bool tagsRead() const { return stage_.load(std::memory_order_acquire) >= kTags; }
    const TrackTags& tags() const { return tags_; }
    // The frame headers have been walked: headers() is there to seek by.
    bool seekable() const { return stage_.load(std::memory_order_acquire) >= kHeaders; }
    bool done() const { return stage_.load(std::memory_order_acquire) == kDone; }
    // Once seekable: the index, and a length that may not be exact yet.
    const StreamScan& headers() const { return headers_; }
    // Once done: what the scan found, its length exact; frames < 0 when it
    // failed (said on standard error).
    const StreamScan& result() const { return result_; }

  private:
    friend class LengthScanner;
    std::shared_ptr<Core> core_;
    std::string path_;
    static constexpr int kTags = 1, kHeaders = 2, kDone = 3;
    std::atomic<int> stage_{0};
    // Written by the scanner's thread before stage_ rises past them.
    TrackTags tags_;
    StreamScan headers_;
    StreamScan result_;
};

// Reads tracks' tags and finds their exact lengths and seek indexes, one file
// at a time on one thread of its own, with decoders of its own, so that the
// thread that feeds the sound never waits on a tag or a scan; wakes the
// player's thread at each stage. Destroying it
// cancels the scan under way and ends its thread within milliseconds.
class LengthScanner {
  public:
    LengthScanner(TrackSource source, std::shared_ptr<CommandQueue> wake);
    ~LengthScanner();
    LengthScanner(const LengthScanner&) = delete;
    LengthScanner& operator=(const LengthScanner&) = delete;

    // Queues a scan of `path`, after those asked before it.
    std::shared_ptr<LengthScan> scan(const std::string& path);

  private:
    void run();
    // Scanner's thread: the scan of `scan`'s file, handing on its stages.
    void measure(LengthScan* scan);
    // Hands a stage's figures to `scan` unless it has been dropped meanwhile.
    void publish(LengthScan* scan, int stage, const StreamScan& found);
    void publishTags(LengthScan* scan, TrackTags tags);

    TrackSource source_;
    std::shared_ptr<CommandQueue> wake_;
    std::shared_ptr<LengthScan::Core> core_;
    // Files scanned lately, with their size and time of change: a track
    // opened again is not scanned again. Scanner's thread only.
    struct Known {
        std::string path;
        std::int64_t size = 0;
        std::int64_t changedNs = 0;
        StreamScan scan;
    };
    std::deque<Known> known_;
    std::thread thread_;
};

}  // namespace engine
