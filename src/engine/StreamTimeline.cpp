// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/StreamTimeline.h"

namespace engine {

void StreamTimeline::mark(std::int64_t stream, std::int64_t track) {
    // A segment that no frame was pushed for is replaced.
    if (!points_.empty() && points_.back().stream == stream) points_.pop_back();
    points_.push_back({stream, track});
}

StreamTimeline::Point StreamTimeline::segmentAt(std::int64_t stream) {
    while (points_.size() > 1 && points_[1].stream <= stream) points_.pop_front();
    if (points_.empty() || points_.front().stream > stream) return {stream, 0};
    return points_.front();
}

}  // namespace engine
