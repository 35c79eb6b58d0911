// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstdint>

namespace engine {

// When the position ticks are raised: for each new second heard, and once
// when a jump (a seek, a restart) is heard, even onto the same second. Also
// when the player's thread should wake for the next one. Player thread only.
class TickSchedule {
  public:
    // Playback starts afresh: the next second heard is new.
    void restart() { last_ = -1; }
    // A jump begins at stream frame `stream`: a tick is due once it is heard.
    void jumpAt(std::int64_t stream) {
        due_ = true;
        from_ = stream;
    }
    // Called with the second heard, the first stream frame of the segment heard
    // and whether a nonzero second may be told yet; true when a tick is to be
    // raised for it now.
    bool take(int second, std::int64_t segmentStart, bool mayMove);
    // Plans the next wakeup: `toNextSecond` frames ahead of `heard`, or sooner
    // when a jump is to be heard, at `pace` frames a second.
    void plan(std::int64_t heard, std::int64_t toNextSecond, double pace);
    std::chrono::microseconds untilNext() const { return until_; }

  private:
    int last_ = -1;
    bool due_ = false;
    std::int64_t from_ = 0;  // the stream frame a due tick waits for
    std::chrono::microseconds until_{0};
};

}  // namespace engine
