// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/TickSchedule.h"

#include <algorithm>

namespace engine {

bool TickSchedule::take(int second, std::int64_t segmentStart, bool mayMove) {
    // A pending jump counts as heard once the segment being played starts at or after its frame.
    const bool jumpHeard = due_ && segmentStart >= from_;
    // Returning here changes no state, so a second held back by mayMove is taken on a later call;
    // second 0 never waits.
    if ((second == last_ && !jumpHeard) || (second != 0 && !mayMove)) return false;
    last_ = second;
    due_ = due_ && !jumpHeard;
    return true;
}

void TickSchedule::plan(std::int64_t heard, std::int64_t toNextSecond, double pace) {
    std::int64_t frames = toNextSecond;
    if (due_ && from_ > heard) frames = std::min(frames, from_ - heard);
    using namespace std::chrono_literals;
    // The extra millisecond puts the wakeup past the boundary: 22050 frames at 44100 a second give
    // 501 ms.
    until_ =
        std::chrono::microseconds(std::int64_t(double(frames) * 1e6 / std::max(pace, 1.0))) + 1ms;
}

}  // namespace engine
