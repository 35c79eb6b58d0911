// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/CommandQueue.h"
#include "engine/DecodedTrack.h"
#include "engine/GainRamp.h"
#include "engine/LengthScan.h"
#include "engine/PlayerEvents.h"
#include "engine/StreamTimeline.h"
#include "engine/TickSchedule.h"
#include "engine/TrackSource.h"
#include "engine/output/AudioOutput.h"
#include "engine/output/NullAudioOutput.h"

namespace engine {

class HeardClock;
class VisualRing;

// The player's own thread: takes commands, decodes, hands sound to the output
// with fades and volume applied, feeds the visual ring and reports events.
// Everything here runs on that one thread; run() returns after a Quit, once
// the fade-out has been heard.
//
// Its parts, each in a file of its own:
//   PlaybackLoop.cpp         the transport: commands, Play, Pause, Stop, Seek,
//                            the fade-outs and what follows them;
//   PlaybackLoopTracks.cpp   the tracks: opening, the length scans, the joins
//                            to next files and their undoing;
//   PlaybackLoopOutput.cpp   the output: opening it, handing it pieces,
//                            cutting its queue;
//   PlaybackLoopHeard.cpp    what is heard: the position, the ticks, the
//                            move-on to a next file and the end.
class PlaybackLoop {
  public:
    PlaybackLoop(std::shared_ptr<CommandQueue> commands, std::unique_ptr<AudioOutput> output,
                 TrackSource source, VisualRing& ring, HeardClock& heard, PlayerEvents& events);
    ~PlaybackLoop();

    void run();
    // The number of the last command taken up (its handling may still be
    // under way). Only on the loop's own thread, as its events are raised.
    std::uint64_t commandTaken() const { return taken_; }

  private:
    enum class State { Stopped, Playing, Paused };
    // What happens once the fade-out under way has been handed over.
    enum class Then { Nothing, Stop, Pause, Seek, Restart, End, Quit };

    // The transport.
    // False when the command waits for a fade-out to end first.
    bool handle(const Command& command);
    void newTrack(const Command& command);
    void play();
    void pause();
    void stop();
    void seek(std::int64_t micros);
    void setVolume(int volume);
    void fadeOut(Then then);
    void afterFade();
    void fadeIn();
    // Whether the fade-out under way leaves the track where it is heard: the
    // joins it hands over are never heard as a move-on.
    bool fadeUndoesJoins() const;

    // The tracks.
    bool open();
    void setNext(const QString& path);
    void setFollowing(const QString& after, const QString& path);
    void startScan(DecodedTrack& track);
    void pollScan();
    bool finishScan(DecodedTrack& track);
    void reportStream(const DecodedTrack& track);
    bool joinsWithoutGap() const;
    bool joined();
    std::int64_t unjoinFrom(std::int64_t stream);
    void undoJoins();
    void jumpTo(std::int64_t trackFrame);
    void jumpHeardFrom(std::int64_t trackFrame);

    // The output.
    void startOutput();
    void pump();
    bool endFadeStarted();
    bool waitsForName() const;
    std::size_t framesToHand() const;
    void pushPiece(std::size_t frames);
    bool unqueue(bool fade, bool replay);
    std::int64_t heardStream() const { return pushed_ - output().Delay(); }
    AudioOutput& output() const { return *active_; }
    // The stream's rate: the output's, which decoding_'s frames come at.
    long sampleRate() const { return decoding_ ? decoding_->rate() : 0; }
    std::size_t framesOfMs(int ms) const;
    static std::int64_t framesOfMicros(std::int64_t micros, long rate) {
        return micros / 1'000'000 * rate + micros % 1'000'000 * rate / 1'000'000;
    }
    std::size_t aheadFrames() const { return decoding_ ? decoding_->ahead() : 0; }

    // What is heard.
    void report();
    void joinsHeard(std::int64_t heard);
    void tellTags(const TrackTags& tags);
    std::int64_t heardTrackFrame(std::int64_t heard, std::int64_t* segmentStart);
    void endHeard();
    void publishHeard(std::int64_t heard, bool on, std::int64_t trackFrame = -1);
    std::chrono::microseconds nextWait() const;

    // Asserts the invariants below (debug and sanitizer builds; nothing in release).
    void checkInvariants() const;

    std::shared_ptr<CommandQueue> commands_;
    std::unique_ptr<AudioOutput> device_;  // may be null: then only the clock
    NullAudioOutput clock_;                // stands in while the device fails
    AudioOutput* active_;                  // device_ or clock_, never null
    // What the output was opened for: the first track's own format; the
    // tracks that join on are converted to it.
    AudioFormat stream_;
    // Why the device last refused to open, already said: each track and each
    // Play tries it again, and the same refusal is not said again.
    std::string deviceRefusal_;
    TrackSource source_;
    VisualRing& ring_;
    HeardClock& heard_;
    PlayerEvents& events_;
    LengthScanner scanner_;  // one thread for every track's scan

    // The tracks. Invariants:
    // - decoding_ and audible_ are both null or both set; both are set
    //   whenever the state is not Stopped.
    // - joins_ is empty exactly when decoding_ is audible_; otherwise
    //   decoding_ is the last join's track. The joins' stream frames rise, and
    //   none lies past pushed_: a join is in the output, not yet heard.
    // - next_, when set, is none of audible_, decoding_ and the joins' tracks:
    //   it follows decoding_ and nothing of it has been handed over.
    // - Every frame handed over belongs to a track: up to the first join to
    //   audible_, from each join on to that join's track.
    QString path_;  // what the next Play opens
    std::uint64_t track_ = 0;
    std::shared_ptr<DecodedTrack> decoding_;  // the one the output is fed from
    std::shared_ptr<DecodedTrack> audible_;   // the one being heard
    std::shared_ptr<DecodedTrack> next_;      // prepared to follow decoding_
    // Where a next file's frames begin in the stream, handed over and not yet heard.
    struct Join {
        std::int64_t stream;
        std::shared_ptr<DecodedTrack> track;
    };
    std::deque<Join> joins_;
    // A move-on was told, or a next file refused: what follows is to be named.
    bool awaitingName_ = false;
    bool refused_ = false;  // the file itself could not be played: no move-on
    std::string refusal_;   // why, as said

    // Playback, and the fade-out under way. Invariants:
    // - then_ is Nothing unless Playing: a fade-out is handed over only while
    //   sound plays, and what follows it is done once it has been.
    // - waitingSeek_ is set only while audible_'s length is unknown and its
    //   scan is under way: the seek is made once the scan is done.
    State state_ = State::Stopped;
    Then then_ = Then::Nothing;
    bool quitting_ = false;
    bool infoSent_ = false;
    std::deque<Command> pending_;
    std::uint64_t taken_ = 0;
    std::int64_t seekFrame_ = 0;
    std::optional<std::int64_t> waitingSeek_;  // microseconds, asked before the length was known
    std::int64_t startMicros_ = 0;             // where the next Play of a stopped track starts
    std::size_t fadeLeft_ = 0;                 // frames of the fade-out still to hand over
    GainRamp fade_{0.0f};
    GainRamp volume_{1.0f};
    std::vector<float> piece_;

    // Where sound is. Invariants:
    // - pushed_ never falls below what has been heard, and the timeline marks
    //   no stream frame past it.
    // - contiguous_ is the track frame that the next piece continues from
    //   without a new mark, or -1 when the next piece needs one.
    std::int64_t pushed_ = 0;  // stream frames handed to the output
    std::int64_t contiguous_ = -1;
    StreamTimeline timeline_;
    TickSchedule ticks_;
    bool reporting_ = false;
    bool visualsOn_ = false;
};

}  // namespace engine
