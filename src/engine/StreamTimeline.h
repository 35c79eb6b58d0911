// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <deque>

namespace engine {

// Which frame of the track is heard at a given stream frame, across seeks,
// pauses and restarts: each jump in the track starts a new segment.
class StreamTimeline {
  public:
    struct Point {
        std::int64_t stream = 0;  // the first stream frame of the segment
        std::int64_t track = 0;   // the track frame played there
    };

    // From stream frame `stream` on, frames come from track frame `track`.
    // Streams are marked in rising order.
    void mark(std::int64_t stream, std::int64_t track);
    // The segment playing at `stream`; forgets the ones before it. Before any
    // mark: the segment {0, 0}.
    Point segmentAt(std::int64_t stream);
    // The track frame at `stream` in the segment marked last, forgetting nothing.
    std::int64_t trackFrameInLast(std::int64_t stream) const {
        if (points_.empty()) return stream;
        return points_.back().track + (stream - points_.back().stream);
    }
    // The first stream frame of the segment marked last; -1 before any mark.
    std::int64_t lastStream() const { return points_.empty() ? -1 : points_.back().stream; }
    // Stream frames from `stream` on were never played: forgets their segments.
    void forgetFrom(std::int64_t stream) {
        while (!points_.empty() && points_.back().stream >= stream) points_.pop_back();
    }

  private:
    std::deque<Point> points_;
};

}  // namespace engine
