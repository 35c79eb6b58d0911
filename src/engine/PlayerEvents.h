// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>
#include <cstdint>

#include "engine/tags/TagReader.h"

namespace engine {

// What the playback loop reports, from its own thread, each for the track
// named by the Track command's `track` number; and what its output reports.
class PlayerEvents {
  public:
    virtual ~PlayerEvents() = default;
    virtual void tagsRead(std::uint64_t track, const TrackTags& tags) = 0;
    virtual void streamInfo(std::uint64_t track, qint16 kbps, qint32 hz, qint32 channels) = 0;
    // Whole seconds (truncated), and to the microsecond.
    virtual void lengthKnown(std::uint64_t track, qint32 seconds, std::int64_t micros) = 0;
    virtual void positionTick(std::uint64_t track, qint32 seconds) = 0;
    // The displays are to follow the sound again: the heard clock runs.
    virtual void visualsStarted(std::uint64_t track) = 0;
    // The move-on to the next file: heard, ended with none, or refused.
    virtual void trackAdvanced(std::uint64_t track, const QString& path) = 0;
    virtual void followingWanted(std::uint64_t track, const QString& after) = 0;
    virtual void trackEnded(std::uint64_t track) = 0;
    virtual void nextRefused(std::uint64_t track, const QString& path) = 0;
    // The track cannot be played (the reason, also on standard error, is
    // `reason`); `tags` are what its name gives.
    virtual void refused(std::uint64_t track, const TrackTags& tags, const QString& reason) = 0;
    // The sound server asks the music to make way (`cork`: a call comes in)
    // or lets it go on. Called on the output's own thread, not the loop's.
    virtual void corkRequested(bool cork) = 0;
};

}  // namespace engine
