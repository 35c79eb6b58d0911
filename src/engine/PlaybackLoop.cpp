#include "engine/PlaybackLoop.h"

#include <algorithm>
#include <cstdio>

#include "engine/HeardClock.h"
#include "engine/LengthScan.h"
#include "engine/VolumeCurve.h"
#include "engine/displays/VisualRing.h"

namespace engine {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kFadeMs = 5;         // long enough to make no click, too short to hear
constexpr int kVolumeRampMs = 10;  // a volume drag moves the gain this smoothly
constexpr std::size_t kDecodeFrames = 1152;
constexpr std::size_t kAheadFrames = 2048;  // decoded ahead: always more than a fade
constexpr std::size_t kPieceFrames = 512;
constexpr auto kQuitDrain = 80ms;  // the fade-out heard before the thread ends

// One line that names the file, once.
void complain(const QString& path, const char* what, const char* why) {
    if (QString::fromUtf8(why).contains(path))
        std::fprintf(stderr, "mp3player: %s\n", why);
    else
        std::fprintf(stderr, "mp3player: %s %s: %s\n", what, qPrintable(path), why);
}

}  // namespace

PlaybackLoop::PlaybackLoop(std::shared_ptr<CommandQueue> commands,
                           std::unique_ptr<AudioOutput> output, TrackSource source,
                           VisualRing& ring, HeardClock& heard, PlayerEvents& events)
    : commands_(std::move(commands)),
      device_(std::move(output)),
      active_(device_ ? device_.get() : &clock_),
      source_(std::move(source)),
      ring_(ring),
      heard_(heard),
      events_(events) {}

PlaybackLoop::~PlaybackLoop() {
    // A scan still running holds only what it shares; it may end on its own.
    for (std::size_t i = 0; i < scans_.size(); ++i) {
        if (scanDone_[i]->done())
            scans_[i].join();
        else
            scans_[i].detach();
    }
}

void PlaybackLoop::run() {
    while (!quitting_) {
        for (Command& c : commands_->wait(nextWait())) pending_.push_back(std::move(c));
        pollScan();
        do {
            // A command waits while a fade-out is being handed over.
            while (then_ == Then::Nothing && !pending_.empty() && !quitting_) {
                if (handle(pending_.front())) pending_.pop_front();
            }
            pump();
        } while (then_ == Then::Nothing && !pending_.empty() && !quitting_);
        report();
        if (state_ != State::Playing) output().Pause();
    }
    const auto until = Clock::now() + kQuitDrain;
    while (output().Delay() > 0 && Clock::now() < until) std::this_thread::sleep_for(1ms);
    if (device_) device_->Close();
}

bool PlaybackLoop::handle(const Command& command) {
    switch (command.kind) {
        case Command::Kind::Track:
            if (state_ == State::Playing) return stop(), false;  // again once faded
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
            seek(command.value);
            return true;
        case Command::Kind::Volume:
            setVolume(command.value);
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
    decoder_.reset();
    scan_.reset();
    lengthFrames_ = -1;
}

void PlaybackLoop::play() {
    switch (state_) {
        case State::Playing:
            fadeOut(Then::Restart);
            return;
        case State::Paused:
            break;
        case State::Stopped:
            if (path_.isEmpty()) return;
            if (decoder_) {
                jumpTo(0);
            } else if (!open()) {
                return;
            }
            lastTick_ = -1;
            break;
    }
    if (state_ == State::Stopped || active_ == &clock_) startOutput();
    state_ = State::Playing;
    reporting_ = true;
    fadeIn();
    if (!infoSent_) {
        pump();  // the first sound goes out before the tags are read
        infoSent_ = true;
        events_.tagsRead(track_, source_.tags(path_));
    }
}

void PlaybackLoop::pause() {
    if (state_ == State::Playing)
        fadeOut(Then::Pause);
    else if (state_ == State::Paused)
        play();
}

void PlaybackLoop::stop() {
    if (state_ == State::Playing) {
        fadeOut(Then::Stop);
    } else {
        state_ = State::Stopped;
        reporting_ = false;
    }
}

void PlaybackLoop::seek(int seconds) {
    if (state_ == State::Stopped || !decoder_) return;
    std::int64_t frame = std::int64_t(std::max(seconds, 0)) * format_.sampleRate;
    if (lengthFrames_ >= 0) frame = std::min(frame, lengthFrames_);
    if (state_ == State::Playing) {
        seekFrame_ = frame;
        fadeOut(Then::Seek);
        return;
    }
    jumpTo(frame);  // paused: heard from here once resumed
    timeline_.mark(pushed_, frame);
    contiguous_ = frame;
    tickDue_ = true;
    tickFrom_ = pushed_;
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

// The output keeps a fade's worth of its queue and drops the rest; with
// `replay`, the frames dropped are handed over again from what was decoded.
bool PlaybackLoop::unqueue(bool fade, bool replay) {
    const auto dropped = output().Unqueue(framesOfMs(kFadeMs), fade);
    if (!dropped) return false;
    const std::int64_t n = std::int64_t(*dropped);
    pushed_ -= n;
    ring_.unwrite(*dropped);
    timeline_.forgetFrom(pushed_);
    if (!replay) {
        contiguous_ = -1;
        return true;
    }
    // Frames decoded before the last jump are gone: a mark says where it resumes.
    const std::size_t back = std::min(*dropped, aheadHead_ / std::size_t(channels_));
    contiguous_ = aheadFrame_ - n;
    aheadHead_ -= back * std::size_t(channels_);
    aheadFrame_ -= std::int64_t(back);
    // Ramps under way go on from where the frames resume.
    volume_.rewind(back);
    fade_.rewind(back);
    return true;
}

void PlaybackLoop::fadeIn() {
    fade_.set(0.0f);
    fade_.moveTo(1.0f, framesOfMs(kFadeMs));
}

void PlaybackLoop::afterFade() {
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
            timeline_.mark(pushed_, aheadFrame_);  // heard there even if nothing follows
            contiguous_ = aheadFrame_;
            tickDue_ = true;
            tickFrom_ = pushed_;
            fadeIn();
            break;
    }
}

bool PlaybackLoop::open() {
    try {
        decoder_ = source_.open(path_.toStdString());
        format_ = decoder_->format();
        if (format_.sampleRate <= 0 || format_.channels < 1 || format_.channels > 2)
            throw DecodeError("no audio stream of one or two channels");
    } catch (const std::exception& e) {
        complain(path_, "cannot play", e.what());
        decoder_.reset();
        return false;
    }
    channels_ = format_.channels;
    ring_.setSampleRate(int(format_.sampleRate));
    // No seek here: a decoder's first seek may scan the whole file.
    ahead_.clear();
    aheadHead_ = 0;
    aheadFrame_ = decoder_->tellFrame();
    ended_ = false;
    contiguous_ = -1;
    infoSent_ = false;
    startScan();
    return true;
}

void PlaybackLoop::startOutput() {
    const AudioFormat format{int(format_.sampleRate), channels_};
    if (device_) {
        try {
            device_->Open(format);
            active_ = device_.get();
            return;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "mp3player: no sound: %s; playing on without it\n", e.what());
        }
    }
    clock_.Open(format);
    active_ = &clock_;
}

void PlaybackLoop::startScan() {
    // Scans of earlier tracks that have ended give their threads back.
    for (std::size_t i = scans_.size(); i-- > 0;) {
        if (!scanDone_[i]->done()) continue;
        scans_[i].join();
        scans_.erase(scans_.begin() + std::ptrdiff_t(i));
        scanDone_.erase(scanDone_.begin() + std::ptrdiff_t(i));
    }
    auto [scan, thread] = LengthScan::start(source_, path_.toStdString(), commands_);
    scan_ = scan;
    scanDone_.push_back(std::move(scan));
    scans_.push_back(std::move(thread));
}

void PlaybackLoop::pollScan() {
    if (!scan_ || !scan_->done()) return;
    std::int64_t frames = scan_->frames();
    int kbps = scan_->bitrateKbps();
    scan_.reset();
    try {
        if (frames < 0 && decoder_) {
            frames = decoder_->lengthFrames();
            kbps = decoder_->format().bitrateKbps;
        }
    } catch (const std::exception& e) {
        complain(path_, "cannot measure", e.what());
    }
    if (frames < 0) {
        events_.streamInfo(track_, qint16(format_.bitrateKbps), qint32(format_.sampleRate),
                           qint32(channels_));
        return;
    }
    lengthFrames_ = frames;
    // The average bitrate of a VBR stream is known only now.
    events_.streamInfo(track_, qint16(kbps), qint32(format_.sampleRate), qint32(channels_));
    events_.lengthKnown(track_, qint32(frames / format_.sampleRate));
}

void PlaybackLoop::jumpTo(std::int64_t trackFrame) {
    try {
        decoder_->seekFrame(trackFrame);
    } catch (const std::exception& e) {
        complain(path_, "cannot seek in", e.what());
    }
    ahead_.clear();
    aheadHead_ = 0;
    aheadFrame_ = decoder_->tellFrame();
    ended_ = false;
}

void PlaybackLoop::pump() {
    while (state_ == State::Playing) {
        if (then_ == Then::Nothing) fillAhead();
        if (then_ == Then::Nothing && ended_ && aheadFrames() <= framesOfMs(kFadeMs)) {
            fadeOut(Then::End);
            if (state_ != State::Playing) return;
        }
        // Near the end, stop where the last fade must begin.
        const std::size_t fade = framesOfMs(kFadeMs);
        const std::size_t avail = aheadFrames();
        const std::size_t want = then_ != Then::Nothing   ? fadeLeft_
                                 : ended_ && avail > fade ? avail - fade
                                                          : avail;
        const std::size_t n = std::min({want, output().Room(), kPieceFrames});
        if (n == 0) return;
        pushPiece(n);
        if (then_ != Then::Nothing && (fadeLeft_ -= n) == 0) afterFade();
    }
}

void PlaybackLoop::fillAhead() {
    if (!decoder_ || ended_) return;
    const auto ch = std::size_t(channels_);
    // What the output holds stays behind the head, to be handed over again.
    const std::size_t kept = output().Capacity() * ch;
    if (aheadHead_ > kept && (aheadHead_ - kept) * 2 > ahead_.size()) {
        ahead_.erase(ahead_.begin(), ahead_.begin() + std::ptrdiff_t(aheadHead_ - kept));
        aheadHead_ = kept;
    }
    while (aheadFrames() < kAheadFrames && !ended_) {
        const std::size_t old = ahead_.size();
        ahead_.resize(old + kDecodeFrames * ch);
        std::size_t got = 0;
        try {
            got = decoder_->read(ahead_.data() + old, kDecodeFrames);
        } catch (const std::exception& e) {
            complain(path_, "cannot decode", e.what());
        }
        ahead_.resize(old + got * ch);
        ended_ = got == 0;
    }
}

void PlaybackLoop::pushPiece(std::size_t frames) {
    const auto ch = std::size_t(channels_);
    const float* from = ahead_.data() + aheadHead_;
    piece_.assign(from, from + frames * ch);
    volume_.apply(piece_.data(), frames, channels_);
    fade_.apply(piece_.data(), frames, channels_);
    const std::size_t taken = output().Play(piece_.data(), frames);
    if (aheadFrame_ != contiguous_) timeline_.mark(pushed_, aheadFrame_);
    ring_.write(piece_.data(), taken, channels_);
    pushed_ += std::int64_t(taken);
    aheadHead_ += taken * ch;
    aheadFrame_ += std::int64_t(taken);
    contiguous_ = aheadFrame_;
}

void PlaybackLoop::report() {
    if (!reporting_) return publishHeard(0, false);
    const std::int64_t heard = heardStream();
    const StreamTimeline::Point at = timeline_.segmentAt(heard);
    std::int64_t frame = at.track + std::max<std::int64_t>(0, heard - at.stream);
    if (lengthFrames_ >= 0) frame = std::min(frame, lengthFrames_);
    const int second = int(frame / format_.sampleRate);
    const bool jumpHeard = tickDue_ && at.stream >= tickFrom_;
    scheduleTick(heard, (second + 1) * format_.sampleRate - frame);
    // Nothing past zero before the length is known.
    if ((second != lastTick_ || jumpHeard) && (second == 0 || lengthFrames_ >= 0)) {
        lastTick_ = second;
        tickDue_ = tickDue_ && !jumpHeard;
        events_.positionTick(track_, second);
    }
    const bool ending = state_ == State::Stopped;
    publishHeard(heard, state_ == State::Playing || ending);
    if (ending && output().Delay() == 0) {
        reporting_ = false;  // the end has been heard
        publishHeard(0, false);
    }
}

// The queue is deep: wake when the next second, or a jump, is heard.
void PlaybackLoop::scheduleTick(std::int64_t heard, std::int64_t toNextSecond) {
    std::int64_t frames = toNextSecond;
    if (tickDue_ && tickFrom_ > heard) frames = std::min(frames, tickFrom_ - heard);
    const double pace = std::max(output().Pace(), 1.0);
    untilTick_ = std::chrono::microseconds(std::int64_t(double(frames) * 1e6 / pace)) + 1ms;
}

void PlaybackLoop::publishHeard(std::int64_t heard, bool on) {
    if (!on) {
        if (visualsOn_) heard_.stop();
        visualsOn_ = false;
        return;
    }
    heard_.publish({track_, heard, HeardClock::nowNs(), pushed_, output().Pace()}, true);
    if (!std::exchange(visualsOn_, true)) events_.visualsStarted(track_);
}

std::chrono::microseconds PlaybackLoop::nextWait() const {
    if (!pending_.empty() && then_ == Then::Nothing) return 0us;
    if (state_ == State::Playing) {
        // Half the queue is left when it wakes: room for a late wakeup.
        const auto refill = std::chrono::microseconds(std::int64_t(output().Capacity()) * 500000 /
                                                      std::max<long>(format_.sampleRate, 1));
        return std::clamp(std::min(refill, untilTick_), 1000us, 150000us);
    }
    // Paused, nothing moves until a command comes: it sleeps as when stopped.
    if ((reporting_ && state_ != State::Paused) || output().Delay() > 0) return 5000us;
    return 1s;
}

std::size_t PlaybackLoop::aheadFrames() const {
    return channels_ > 0 ? (ahead_.size() - aheadHead_) / std::size_t(channels_) : 0;
}

std::size_t PlaybackLoop::framesOfMs(int ms) const {
    return std::size_t(std::max<long>(format_.sampleRate, 0) * ms / 1000);
}

}  // namespace engine
