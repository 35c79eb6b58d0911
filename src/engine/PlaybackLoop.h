#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <thread>
#include <vector>

#include "engine/CommandQueue.h"
#include "engine/GainRamp.h"
#include "engine/PlayerEvents.h"
#include "engine/StreamTimeline.h"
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
    void play();
    void pause();
    void stop();
    void seek(int seconds);
    void setVolume(int volume);
    void fadeOut(Then then);
    bool unqueue(bool fade, bool replay);
    void afterFade();

    bool open();
    void startOutput();
    void startScan();
    void pollScan();
    void jumpTo(std::int64_t trackFrame);
    void fadeIn();

    void pump();
    void fillAhead();
    void pushPiece(std::size_t frames);
    void report();
    void publishHeard(std::int64_t heard, bool on);
    void scheduleTick(std::int64_t heard, std::int64_t toNextSecond);
    std::chrono::microseconds nextWait() const;
    bool sounding() const;
    std::int64_t heardStream() const { return pushed_ - output().Delay(); }
    AudioOutput& output() const { return *active_; }
    std::size_t framesOfMs(int ms) const;
    std::size_t aheadFrames() const;

    std::shared_ptr<CommandQueue> commands_;
    std::unique_ptr<AudioOutput> device_;  // may be null: then only the clock
    NullAudioOutput clock_;                // stands in while the device fails
    AudioOutput* active_;
    TrackSource source_;
    VisualRing& ring_;
    HeardClock& heard_;
    PlayerEvents& events_;

    // The track.
    QString path_;
    std::uint64_t track_ = 0;
    std::unique_ptr<Decoder> decoder_;
    StreamFormat format_;
    int channels_ = 0;
    std::shared_ptr<LengthScan> scan_;
    std::vector<std::thread> scans_;
    std::vector<std::shared_ptr<LengthScan>> scanDone_;  // beside each thread
    std::int64_t lengthFrames_ = -1;

    // Playback.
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
    std::vector<float> ahead_;     // decoded and not yet handed over
    std::size_t aheadHead_ = 0;    // in samples
    std::int64_t aheadFrame_ = 0;  // the track frame at ahead_'s head
    bool ended_ = false;           // the decoder has nothing more
    std::vector<float> piece_;

    // Where sound is.
    std::int64_t pushed_ = 0;  // stream frames handed to the output
    std::int64_t contiguous_ = -1;
    StreamTimeline timeline_;
    bool reporting_ = false;
    int lastTick_ = -1;
    bool tickDue_ = false;
    std::int64_t tickFrom_ = 0;               // the stream frame a due tick waits for
    std::chrono::microseconds untilTick_{0};  // when the next tick may be due
    bool visualsOn_ = false;
};

}  // namespace engine
