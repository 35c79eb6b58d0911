// SPDX-License-Identifier: GPL-3.0-or-later
// What is heard: the position and its ticks, the heard clock the displays
// follow, the move-on to a next file once its first frame is heard, and the
// end once the last one is.
#include <algorithm>

#include "engine/HeardClock.h"
#include "engine/PlaybackLoop.h"
#include "engine/PlaybackLoopTiming.h"
#include "engine/displays/VisualRing.h"

namespace engine {

using namespace std::chrono_literals;

void PlaybackLoop::report() {
    if (!reporting_) {
        publishHeard(0, false);
        return;
    }
    // One reading: the end is told only once the frame heard is its last.
    const std::int64_t delay = output().Delay();
    const std::int64_t heard = pushed_ - delay;
    // A fade-out that is to undo the joins keeps the track heard.
    if (!fadeUndoesJoins()) joinsHeard(heard);
    std::int64_t segmentStart = 0;
    const std::int64_t frame = heardTrackFrame(heard, &segmentStart);
    const long rate = audible_->rate();
    const int second = int(frame / rate);
    // The queue is deep: wake when the next second, or a jump, is heard.
    ticks_.plan(heard, (second + 1) * rate - frame, output().Pace());
    // Nothing past zero before the length is known.
    if (ticks_.take(second, segmentStart, audible_->lengthFrames >= 0))
        events_.positionTick(track_, second);
    const bool ending = state_ == State::Stopped;
    publishHeard(heard, state_ == State::Playing || ending, frame);
    if (ending && delay == 0) endHeard();
}

// The track frame heard at stream frame `heard`, never past the length.
std::int64_t PlaybackLoop::heardTrackFrame(std::int64_t heard, std::int64_t* segmentStart) {
    const StreamTimeline::Point at = timeline_.segmentAt(heard);
    *segmentStart = at.stream;
    std::int64_t frame = at.track + std::max<std::int64_t>(0, heard - at.stream);
    if (audible_->lengthFrames >= 0) frame = std::min(frame, audible_->length());
    return frame;
}

// The first frames of next files heard: each is the track now, and says so.
void PlaybackLoop::joinsHeard(std::int64_t heard) {
    while (!joins_.empty() && joins_.front().stream <= heard) {
        audible_ = std::move(joins_.front().track);
        joins_.pop_front();
        waitingSeek_.reset();  // it was asked in the track before
        ring_.setSampleRate(int(audible_->rate()));
        ticks_.restart();
        if (audible_->tagsRead) tellTags(audible_->tags);  // else once the scan has them
        if (audible_->lengthFrames >= 0 || !audible_->scan) reportStream(*audible_);
        events_.trackAdvanced(track_, audible_->path());
        awaitingName_ = true;
    }
}

// The track heard now: to the window, and to the sound server's mixers.
void PlaybackLoop::tellTags(const TrackTags& tags) {
    if (device_) device_->Describe(tags.title.toStdString(), tags.artist.toStdString());
    events_.tagsRead(track_, tags);
}

// The last frame of the track has left the device: a next file named too late
// to join on (its last fade had begun) starts now, on the output set up for
// its own format; else playback rests.
void PlaybackLoop::endHeard() {
    if (next_) {
        joins_.push_back({pushed_, next_});
        decoding_ = std::move(next_);
        contiguous_ = -1;
        startOutput();
        state_ = State::Playing;
        fadeIn();
        pump();
        return;
    }
    reporting_ = false;
    publishHeard(0, false);
    events_.trackEnded(track_);
}

void PlaybackLoop::publishHeard(std::int64_t heard, bool on, std::int64_t trackFrame) {
    if (!on) {
        if (visualsOn_) heard_.stop();
        visualsOn_ = false;
        return;
    }
    // Past a join not yet heard as a move-on the place runs on in the track
    // heard, held at its end.
    heard_.publish({track_, heard, HeardClock::nowNs(), pushed_, output().Pace(), trackFrame,
                    trackFrame >= 0 ? audible_->format().sampleRate : 0,
                    trackFrame >= 0 ? audible_->lengthFrames : -1},
                   true);
    if (!std::exchange(visualsOn_, true)) events_.visualsStarted(track_);
}

std::chrono::microseconds PlaybackLoop::nextWait() const {
    if (!pending_.empty() && then_ == Then::Nothing) return 0us;
    if (state_ == State::Playing) {
        // Half the queue is left when it wakes: room for a late wakeup.
        const auto refill = std::chrono::microseconds(std::int64_t(output().Capacity()) * 500000 /
                                                      std::max<long>(sampleRate(), 1));
        // Holding a track's end for the file after it: the queue is watched closely.
        if (waitsForName()) return 2000us;
        auto wait = std::min(refill, ticks_.untilNext());
        // A join is told as soon as it is heard, not at the next refill.
        if (!joins_.empty()) {
            const std::int64_t left =
                std::max<std::int64_t>(joins_.front().stream - heardStream(), 0);
            wait = std::min(wait, std::chrono::microseconds(
                                      left * 1'000'000 /
                                      std::max<std::int64_t>(std::int64_t(output().Pace()), 1)));
        }
        return std::clamp(wait, 1000us, kLongestWait);
    }
    // Paused, nothing moves until a command comes: it sleeps as when stopped.
    if ((reporting_ && state_ != State::Paused) || output().Delay() > 0) return 5000us;
    return 1s;
}

}  // namespace engine
