// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>

namespace engine {

// The stream frame being heard, as the player's thread last measured it, for
// the user-interface thread to read between the player's wakeups: it runs on
// from the last measure at the output's pace, never past what was handed over.
// The player's thread publishes; any thread reads. The lock is held only to
// copy a few numbers.
class HeardClock {
  public:
    struct Measure {
        std::uint64_t track = 0;     // the track it was measured for
        std::int64_t heard = 0;      // the stream frame heard at `atNs`
        std::int64_t atNs = 0;       // steady clock
        std::int64_t handed = 0;     // stream frames handed to the output: never heard past
        double framesPerSecond = 0;  // the pace while it moves; 0: it stands
        // The place in the track heard at `heard`, in frames of `rate` a
        // second, never past `lengthFrames` (-1: not known); -1: not told.
        std::int64_t trackFrame = -1;
        long rate = 0;
        std::int64_t lengthFrames = -1;
    };

    // Player thread. `on`: the displays are to follow the sound.
    void publish(const Measure& measure, bool on);
    // Player thread: the displays are to rest.
    void stop();
    // The stream frame heard at `nowNs` of the track `track`; none when the
    // displays are to rest or the measure is of another track.
    std::optional<std::int64_t> heardAt(std::uint64_t track, std::int64_t nowNs) const;

    // The place in the track `track` heard at `nowNs`, in microseconds; none
    // as for heardAt.
    std::optional<std::int64_t> trackMicrosAt(std::uint64_t track, std::int64_t nowNs) const;

    static std::int64_t nowNs();

  private:
    mutable std::mutex mutex_;
    Measure last_;
    bool on_ = false;
};

}  // namespace engine
