// SPDX-License-Identifier: GPL-3.0-or-later
// The transport: the commands, Play, Pause, Stop, Seek and the volume, the
// fade-outs they wait for and what follows each.
#include "engine/PlaybackLoop.h"

#include <algorithm>
#include <cassert>
#include <thread>

#include "engine/PlaybackLoopTiming.h"
#include "engine/VolumeCurve.h"

namespace engine {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

PlaybackLoop::PlaybackLoop(std::shared_ptr<CommandQueue> commands,
                           std::unique_ptr<AudioOutput> output, TrackSource source,
                           VisualRing& ring, HeardClock& heard, PlayerEvents& events)
    : commands_(std::move(commands)),
      device_(std::move(output)),
      active_(device_ ? device_.get() : &clock_),
      source_(std::move(source)),
      ring_(ring),
      heard_(heard),
      events_(events),
      scanner_(source_, commands_) {}

// The scanner cancels the scan under way and ends its thread.
PlaybackLoop::~PlaybackLoop() = default;

void PlaybackLoop::run() {
    while (!quitting_) {
        for (Command& c : commands_->wait(nextWait())) pending_.push_back(std::move(c));
        output().Watch();
        pollScan();
        do {
            // A command waits while a fade-out is being handed over.
            while (then_ == Then::Nothing && !pending_.empty() && !quitting_) {
                taken_ = std::max(taken_, pending_.front().number);
                if (handle(pending_.front())) pending_.pop_front();
                checkInvariants();
            }
            pump();
            checkInvariants();
        } while (then_ == Then::Nothing && !pending_.empty() && !quitting_);
        report();
        checkInvariants();
        if (state_ != State::Playing) output().Pause();
    }
    const auto until = Clock::now() + kQuitDrain;
    while (output().Delay() > 0 && Clock::now() < until) {
        std::this_thread::sleep_for(1ms);
        output().Watch();
    }
    if (device_) device_->Close();
}

bool PlaybackLoop::handle(const Command& command) {
    // A track's end handed over is still heard for as long as the output
    // holds: the transport acts on it as on any track playing.
    using K = Command::Kind;
    const bool transport = command.kind == K::Play || command.kind == K::Pause ||
                           command.kind == K::Stop || command.kind == K::Seek;
    if (transport && state_ == State::Stopped && reporting_ && decoding_ &&
        then_ == Then::Nothing && output().Delay() > 0)
        state_ = State::Playing;
    switch (command.kind) {
        case Command::Kind::Track:
            if (state_ == State::Playing) {
                stop();
                return false;  // again once faded
            }
            newTrack(command);
            return true;
        case Command::Kind::Play:
            play();
            return true;
        case Command::Kind::Stop:
            stop();
            return true;
        case Command::Kind::Pause:
            pause();
            return true;
        case Command::Kind::Seek:
            seek(command.micros >= 0 ? command.micros : std::int64_t(command.value) * 1'000'000);
            return true;
        case Command::Kind::Volume:
            setVolume(command.value);
            return true;
        case Command::Kind::Next:
            setNext(command.path);
            return true;
        case Command::Kind::Following:
            setFollowing(command.after, command.path);
            return true;
        case Command::Kind::Quit:
            if (state_ == State::Playing)
                fadeOut(Then::Quit);
            else
                quitting_ = true;
            return true;
    }
    return true;
}

void PlaybackLoop::newTrack(const Command& command) {
    state_ = State::Stopped;
    reporting_ = false;
    path_ = command.path;
    track_ = command.track;
    // Dropped tracks give up their scans: one still queued is never begun.
    decoding_.reset();
    audible_.reset();
    next_.reset();
    joins_.clear();
    awaitingName_ = refused_ = false;
    startMicros_ = 0;
    waitingSeek_.reset();
}

void PlaybackLoop::play() {
    switch (state_) {
        case State::Playing:
            fadeOut(Then::Restart);
            return;
        case State::Paused:
            break;
        case State::Stopped: {
            if (path_.isEmpty()) return;
            const bool fresh = !decoding_;
            if (fresh && !open()) {
                events_.refused(track_, tagsOfName(path_),  // its tags are not read here
                                QString::fromLocal8Bit(refusal_));
                return;
            }
            // Where a seek while stopped put it; a fresh decoder is at 0 already.
            // Before the length is known it plays from the start and goes
            // there once the scan is done.
            const std::int64_t micros = std::exchange(startMicros_, 0);
            const bool known = micros == 0 || decoding_->lengthFrames >= 0;
            if (!known && decoding_->scan)
                waitingSeek_ = micros;
            else if (!known)
                complain(path_, "cannot seek", "its length could not be measured");
            // A Play from Stop opens the output at the file's own format.
            const StreamFormat& own = decoding_->format();
            const bool converted =
                decoding_->rate() != own.sampleRate || decoding_->channels() != own.channels;
            if (converted) decoding_->convertTo(own.sampleRate, own.channels);
            const std::int64_t start = known ? framesOfMicros(micros, sampleRate()) : 0;
            if (!fresh || start > 0 || converted) jumpTo(start);
            ticks_.restart();
            break;
        }
    }
    if (state_ == State::Stopped || active_ == &clock_) startOutput();
    state_ = State::Playing;
    reporting_ = true;
    fadeIn();
    if (!infoSent_) {
        pump();  // the first sound goes out before the tags are told
        infoSent_ = true;
        if (decoding_->tagsRead) tellTags(decoding_->tags);  // else once the scan has them
    }
}

void PlaybackLoop::pause() {
    if (state_ == State::Playing)
        fadeOut(Then::Pause);
    else if (state_ == State::Paused)
        play();
}

void PlaybackLoop::stop() {
    startMicros_ = 0;
    waitingSeek_.reset();
    if (state_ == State::Playing) {
        fadeOut(Then::Stop);
    } else {
        undoJoins();
        state_ = State::Stopped;
        reporting_ = false;
    }
}

// Always in the track being heard, whatever of a next file is queued already.
void PlaybackLoop::seek(std::int64_t micros) {
    micros = std::max<std::int64_t>(micros, 0);
    if (state_ == State::Stopped) {
        startMicros_ = micros;  // where the next Play starts
        return;
    }
    if (!decoding_) return;
    waitingSeek_.reset();
    if (micros > 0 && audible_->lengthFrames < 0) {
        // Only the scan knows where a second lies: it plays on meanwhile.
        if (audible_->scan)
            waitingSeek_ = micros;
        else
            complain(audible_->path(), "cannot seek", "its length could not be measured");
        return;
    }
    std::int64_t frame = framesOfMicros(micros, audible_->rate());
    if (audible_->lengthFrames >= 0) frame = std::min(frame, audible_->length());
    if (state_ == State::Playing) {
        seekFrame_ = frame;
        fadeOut(Then::Seek);
        return;
    }
    undoJoins();
    jumpTo(frame);  // paused: heard from here once resumed
    jumpHeardFrom(frame);
}

void PlaybackLoop::setVolume(int volume) {
    // What is queued goes again at the new volume.
    if (state_ == State::Playing && then_ == Then::Nothing) unqueue(false, true);
    volume_.moveTo(volumeGain(volume), framesOfMs(kVolumeRampMs));
}

void PlaybackLoop::fadeOut(Then then) {
    then_ = then;
    // The output fades what it has queued, when it can; the end fades here.
    if (then != Then::End && unqueue(true, then == Then::Pause)) {
        fade_.set(0.0f);
        fadeLeft_ = 0;
        afterFade();
        return;
    }
    fadeLeft_ = std::min(framesOfMs(kFadeMs), aheadFrames());
    fade_.moveTo(0.0f, fadeLeft_);
    if (fadeLeft_ == 0) afterFade();
}

bool PlaybackLoop::fadeUndoesJoins() const {
    return then_ == Then::Stop || then_ == Then::Pause || then_ == Then::Seek ||
           then_ == Then::Restart;
}

void PlaybackLoop::fadeIn() {
    fade_.set(0.0f);
    fade_.moveTo(1.0f, framesOfMs(kFadeMs));
}

void PlaybackLoop::afterFade() {
    // What the fade-out left of a next file is heard as its tail, not as a
    // move-on: the next file is prepared again, from its start.
    if (fadeUndoesJoins()) undoJoins();
    const Then then = std::exchange(then_, Then::Nothing);
    switch (then) {
        case Then::Nothing:
            break;
        case Then::Stop:
            state_ = State::Stopped;
            reporting_ = false;
            break;
        case Then::Pause:
            state_ = State::Paused;
            break;
        case Then::End:
            state_ = State::Stopped;
            break;  // reported until heard
        case Then::Quit:
            state_ = State::Stopped;
            quitting_ = true;
            break;
        case Then::Seek:
        case Then::Restart:
            jumpTo(then == Then::Seek ? seekFrame_ : 0);
            jumpHeardFrom(decoding_->headFrame());
            fadeIn();
            break;
    }
}

void PlaybackLoop::checkInvariants() const {
#ifndef NDEBUG
    assert(bool(decoding_) == bool(audible_));
    assert(state_ == State::Stopped || decoding_);
    assert(joins_.empty() == (decoding_ == audible_));
    assert(joins_.empty() || decoding_ == joins_.back().track);
    for (std::size_t i = 0; i < joins_.size(); ++i) {
        assert(joins_[i].stream <= pushed_);
        assert(i == 0 || joins_[i - 1].stream <= joins_[i].stream);
        assert(joins_[i].track != next_);
    }
    assert(!next_ || (next_ != audible_ && next_ != decoding_));
    assert(then_ == Then::Nothing || state_ == State::Playing);
    assert(!waitingSeek_ || (audible_ && audible_->lengthFrames < 0 && audible_->scan));
    assert(timeline_.lastStream() <= pushed_);
    assert(active_ == device_.get() || active_ == &clock_);
#endif
}

}  // namespace engine
