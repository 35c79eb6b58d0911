#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <thread>
#include <vector>

#include "engine/CommandQueue.h"
#include "engine/DecodedTrack.h"
#include "engine/GainRamp.h"
#include "engine/PlayerEvents.h"
#include "engine/StreamTimeline.h"
#include "engine/TickSchedule.h"
#include "engine/TrackSource.h"
#include "engine/output/AudioOutput.h"
#include "engine/output/NullAudioOutput.h"

namespace engine {

class HeardClock;
class LengthScan;
class VisualRing;

// The player's own thread: takes commands, decodes, hands sound to the output
// with fades and volume applied, feeds the visual ring and reports events.
// Everything here runs on that one thread; run() returns after a Quit, once
// the fade-out has been heard.
class PlaybackLoop {
  public:
    PlaybackLoop(std::shared_ptr<CommandQueue> commands, std::unique_ptr<AudioOutput> output,
                 TrackSource source, VisualRing& ring, HeardClock& heard, PlayerEvents& events);
    ~PlaybackLoop();

    void run();

  private:
    enum class State { Stopped, Playing, Paused };
    // What happens once the fade-out under way has been handed over.
    enum class Then { Nothing, Stop, Pause, Seek, Restart, End, Quit };

    // False when the command waits for a fade-out to end first.
    bool handle(const Command& command);
    void newTrack(const Command& command);
    void setNext(const QString& path);
    void play();
    void pause();
    void stop();
    void seek(int seconds);
    void setVolume(int volume);
    void fadeOut(Then then);
    bool unqueue(bool fade, bool replay);
    bool unjoinFrom(std::int64_t stream);
    void afterFade();

    bool open();
    void startOutput();
    void startScan(DecodedTrack& track);
    void pollScan();
    void finishScan(DecodedTrack& track);
    void reportStream(const DecodedTrack& track);
    void jumpTo(std::int64_t trackFrame);
    void jumpHeardFrom(std::int64_t trackFrame);
    void fadeIn();

    void pump();
    bool joinsWithoutGap() const;
    bool joined();
    bool endFadeStarted();
    std::size_t framesToHand() const;
    void pushPiece(std::size_t frames);
    void report();
    void joinsHeard(std::int64_t heard);
    std::int64_t heardTrackFrame(std::int64_t heard, std::int64_t* segmentStart);
    void endHeard();
    void publishHeard(std::int64_t heard, bool on);
    std::chrono::microseconds nextWait() const;
    std::int64_t heardStream() const { return pushed_ - output().Delay(); }
    AudioOutput& output() const { return *active_; }
    long sampleRate() const { return decoding_ ? decoding_->format().sampleRate : 0; }
    std::size_t framesOfMs(int ms) const;
    std::size_t aheadFrames() const { return decoding_ ? decoding_->ahead() : 0; }

    std::shared_ptr<CommandQueue> commands_;
    std::unique_ptr<AudioOutput> device_;  // may be null: then only the clock
    NullAudioOutput clock_;                // stands in while the device fails
    AudioOutput* active_;
    TrackSource source_;
    VisualRing& ring_;
    HeardClock& heard_;
    PlayerEvents& events_;

    // The track.
    QString path_;  // what the next Play opens
    std::uint64_t track_ = 0;
    std::shared_ptr<DecodedTrack> decoding_;  // null until opened
    std::shared_ptr<DecodedTrack> audible_;   // the one being heard
    std::shared_ptr<DecodedTrack> next_;      // prepared to follow decoding_
    // Where a next file's frames begin in the stream, handed over and not yet heard.
    struct Join {
        std::int64_t stream;
        std::shared_ptr<DecodedTrack> track;
    };
    std::deque<Join> joins_;
    bool awaitingNext_ = false;  // a next file was refused: its successor is to come
    bool refused_ = false;       // the file itself could not be played: no move-on
    std::vector<std::thread> scans_;
    std::vector<std::shared_ptr<LengthScan>> scanDone_;  // beside each thread

    // Playback, and the fade-out under way.
    State state_ = State::Stopped;
    Then then_ = Then::Nothing;
    bool quitting_ = false;
    bool infoSent_ = false;
    std::deque<Command> pending_;
    std::int64_t seekFrame_ = 0;
    int startSecond_ = 0;       // where the next Play of a stopped track starts
    std::size_t fadeLeft_ = 0;  // frames of the fade-out still to hand over
    GainRamp fade_{0.0f};
    GainRamp volume_{1.0f};
    std::vector<float> piece_;

    // Where sound is.
    std::int64_t pushed_ = 0;  // stream frames handed to the output
    std::int64_t contiguous_ = -1;
    StreamTimeline timeline_;
    TickSchedule ticks_;
    bool reporting_ = false;
    bool visualsOn_ = false;
};

}  // namespace engine
