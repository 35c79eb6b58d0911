#include "engine/PlaybackLoop.h"

#include <algorithm>

#include "engine/HeardClock.h"
#include "engine/LengthScan.h"
#include "engine/LocalPath.h"
#include "engine/VolumeCurve.h"
#include "engine/displays/VisualRing.h"

namespace engine {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kFadeMs = 5;                  // long enough to make no click, too short to hear
constexpr int kVolumeRampMs = 10;           // a volume drag moves the gain this smoothly
constexpr std::size_t kAheadFrames = 2048;  // decoded ahead: always more than a fade
constexpr std::size_t kPieceFrames = 512;
constexpr auto kQuitDrain = 80ms;  // the fade-out heard before the thread ends

// The event's argument is 16-bit: a larger figure is held at the top, not wrapped.
qint16 kbpsArgument(int kbps) {
    return qint16(std::clamp(kbps, 0, 32767));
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
            seek(command.value);
            return true;
        case Command::Kind::Volume:
            setVolume(command.value);
            return true;
        case Command::Kind::Next:
            setNext(command.path);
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
    decoding_.reset();
    audible_.reset();
    next_.reset();
    joins_.clear();
    awaitingNext_ = refused_ = false;
    startSecond_ = 0;
}

// Opens the file to follow, reads its tags and starts finding its length while
// the current one plays.
void PlaybackLoop::setNext(const QString& path) {
    awaitingNext_ = false;
    if (refused_) return;
    if (!joins_.empty() && joins_.front().track->path() == path) return;  // on its way
    if (next_ && next_->path() == path) return;
    next_.reset();
    if (path.isEmpty()) return;
    try {
        next_ = std::make_shared<DecodedTrack>(path, source_.open);
    } catch (const std::exception& e) {
        complain(path, "cannot play", e.what());
        awaitingNext_ = true;
        events_.nextRefused(track_, path);
        return;
    }
    next_->tags = source_.tags(path);
    startScan(*next_);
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
                events_.refused(track_, source_.tags(path_));
                return;
            }
            // Where a seek while stopped put it; a fresh decoder is at 0 already.
            const std::int64_t start = std::int64_t(std::exchange(startSecond_, 0)) * sampleRate();
            if (!fresh || start > 0) jumpTo(start);
            ticks_.restart();
            break;
        }
    }
    if (state_ == State::Stopped || active_ == &clock_) startOutput();
    state_ = State::Playing;
    reporting_ = true;
    fadeIn();
    if (!infoSent_) {
        pump();  // the first sound goes out before the tags are read
        infoSent_ = true;
        const TrackTags tags = source_.tags(path_);
        if (device_) device_->Describe(tags.title.toStdString(), tags.artist.toStdString());
        events_.tagsRead(track_, tags);
    }
}

void PlaybackLoop::pause() {
    if (state_ == State::Playing)
        fadeOut(Then::Pause);
    else if (state_ == State::Paused)
        play();
}

void PlaybackLoop::stop() {
    startSecond_ = 0;
    if (state_ == State::Playing) {
        fadeOut(Then::Stop);
    } else {
        state_ = State::Stopped;
        reporting_ = false;
    }
}

void PlaybackLoop::seek(int seconds) {
    if (state_ == State::Stopped) {
        startSecond_ = std::max(seconds, 0);  // where the next Play starts
        return;
    }
    if (!decoding_) return;
    std::int64_t frame = std::int64_t(std::max(seconds, 0)) * audible_->format().sampleRate;
    if (audible_->lengthFrames >= 0) frame = std::min(frame, audible_->lengthFrames);
    if (state_ == State::Playing) {
        seekFrame_ = frame;
        fadeOut(Then::Seek);
        return;
    }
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

// The output keeps a fade's worth of its queue and drops the rest; with
// `replay`, the frames dropped are handed over again from what was decoded.
bool PlaybackLoop::unqueue(bool fade, bool replay) {
    const auto dropped = output().Unqueue(framesOfMs(kFadeMs), fade);
    if (!dropped) return false;
    const std::int64_t n = std::int64_t(*dropped);
    pushed_ -= n;
    ring_.unwrite(*dropped);
    timeline_.forgetFrom(pushed_);
    const bool unjoined = unjoinFrom(pushed_);
    if (!replay) {
        contiguous_ = -1;
        return true;
    }
    if (unjoined) {
        // It resumes in the file before the join, whose frames are gone: decode them again.
        jumpTo(timeline_.trackFrameInLast(pushed_));
        contiguous_ = -1;
        return true;
    }
    // Frames decoded before the last jump are gone: a mark says where it resumes.
    contiguous_ = decoding_->headFrame() - n;
    const std::size_t back = decoding_->rewind(*dropped);
    // Ramps under way go on from where the frames resume.
    volume_.rewind(back);
    fade_.rewind(back);
    return true;
}

// Joins handed over from stream frame `stream` on will not be heard: the file
// before them is decoded again, and the first of them follows it once more.
bool PlaybackLoop::unjoinFrom(std::int64_t stream) {
    if (joins_.empty() || joins_.back().stream < stream) return false;
    while (!joins_.empty() && joins_.back().stream >= stream) {
        next_ = joins_.back().track;
        joins_.pop_back();
    }
    next_->jumpTo(0);
    decoding_ = joins_.empty() ? audible_ : joins_.back().track;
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
            jumpHeardFrom(decoding_->headFrame());
            fadeIn();
            break;
    }
}

bool PlaybackLoop::open() {
    try {
        decoding_ = std::make_shared<DecodedTrack>(path_, source_.open);
    } catch (const std::exception& e) {
        complain(path_, "cannot play", e.what());
        decoding_.reset();
        refused_ = true;
        next_.reset();
        return false;
    }
    audible_ = decoding_;
    ring_.setSampleRate(int(sampleRate()));
    contiguous_ = -1;
    infoSent_ = false;
    startScan(*decoding_);
    return true;
}

void PlaybackLoop::startOutput() {
    const AudioFormat format{int(sampleRate()), decoding_->channels()};
    if (device_) {
        try {
            device_->Open(format);
            active_ = device_.get();
            return;
        } catch (const std::exception& e) {
            complain(QStringLiteral("sound output"),
                     QString::fromLocal8Bit(e.what()) + QStringLiteral("; playing on without it"));
        }
    }
    clock_.Open(format);
    active_ = &clock_;
}

void PlaybackLoop::startScan(DecodedTrack& track) {
    // Scans of earlier tracks that have ended give their threads back.
    for (std::size_t i = scans_.size(); i-- > 0;) {
        if (!scanDone_[i]->done()) continue;
        scans_[i].join();
        scans_.erase(scans_.begin() + std::ptrdiff_t(i));
        scanDone_.erase(scanDone_.begin() + std::ptrdiff_t(i));
    }
    auto [scan, thread] = LengthScan::start(source_, bytesOfPath(track.path()), commands_);
    track.scan = scan;
    scanDone_.push_back(std::move(scan));
    scans_.push_back(std::move(thread));
}

void PlaybackLoop::pollScan() {
    for (const auto& track : {audible_, decoding_, next_}) {
        if (!track || !track->scan || !track->scan->done()) continue;
        finishScan(*track);
        // A next file's figures wait until it is heard.
        if (track == audible_) reportStream(*track);
    }
}

void PlaybackLoop::finishScan(DecodedTrack& track) {
    const auto scan = std::exchange(track.scan, nullptr);
    std::int64_t frames = scan->frames();
    int kbps = scan->bitrateKbps();
    try {
        if (frames < 0) {
            frames = track.decoder().lengthFrames();
            kbps = track.decoder().format().bitrateKbps;
        }
    } catch (const std::exception& e) {
        complain(track.path(), "cannot measure", e.what());
    }
    track.lengthFrames = frames;
    track.bitrateKbps = frames < 0 ? track.format().bitrateKbps : kbps;
}

void PlaybackLoop::reportStream(const DecodedTrack& track) {
    const StreamFormat& format = track.format();
    // The average bitrate of a VBR stream is known only with the length.
    events_.streamInfo(track_, kbpsArgument(track.bitrateKbps), qint32(format.sampleRate),
                       qint32(format.channels));
    if (track.lengthFrames >= 0)
        events_.lengthKnown(track_, qint32(track.lengthFrames / format.sampleRate));
}

void PlaybackLoop::jumpTo(std::int64_t trackFrame) {
    decoding_->jumpTo(trackFrame);
}

// Playback goes on from `trackFrame` with the next frame handed over: heard
// there even if nothing follows, with a tick once it is heard.
void PlaybackLoop::jumpHeardFrom(std::int64_t trackFrame) {
    timeline_.mark(pushed_, trackFrame);
    contiguous_ = trackFrame;
    ticks_.jumpAt(pushed_);
}

void PlaybackLoop::pump() {
    while (state_ == State::Playing) {
        // What the output holds stays behind the head, to be handed over again.
        if (then_ == Then::Nothing) decoding_->fill(kAheadFrames, output().Capacity());
        if (joined()) continue;
        if (endFadeStarted() && state_ != State::Playing) return;
        const std::size_t n = std::min({framesToHand(), output().Room(), kPieceFrames});
        if (n == 0) return;
        pushPiece(n);
        if (then_ != Then::Nothing && (fadeLeft_ -= n) == 0) afterFade();
    }
}

// The next file goes on from the output's format: sample after sample.
bool PlaybackLoop::joinsWithoutGap() const {
    return next_ && next_->format().sampleRate == decoding_->format().sampleRate &&
           next_->channels() == decoding_->channels();
}

// Every frame of the file has been handed over: the next one's follow at once.
bool PlaybackLoop::joined() {
    if (then_ != Then::Nothing || !decoding_->ended() || aheadFrames() > 0 || !joinsWithoutGap())
        return false;
    joins_.push_back({pushed_, next_});
    decoding_ = std::move(next_);
    contiguous_ = -1;  // the timeline marks where it begins
    return true;
}

// The decoder has ended and only a fade's worth is left: the last fade begins,
// unless a next file joins on or is still to be named.
bool PlaybackLoop::endFadeStarted() {
    if (then_ != Then::Nothing || !decoding_->ended() || aheadFrames() > framesOfMs(kFadeMs) ||
        joinsWithoutGap() || awaitingNext_)
        return false;
    fadeOut(Then::End);
    return true;
}

// What may be handed over now: during a fade-out what is left of it; near the
// end, up to where the last fade must begin.
std::size_t PlaybackLoop::framesToHand() const {
    if (then_ != Then::Nothing) return fadeLeft_;
    const std::size_t fade = framesOfMs(kFadeMs);
    const std::size_t avail = aheadFrames();
    if (!decoding_->ended() || joinsWithoutGap()) return avail;
    return avail > fade ? avail - fade : 0;
}

void PlaybackLoop::pushPiece(std::size_t frames) {
    const int channels = decoding_->channels();
    const float* from = decoding_->head();
    piece_.assign(from, from + frames * std::size_t(channels));
    volume_.apply(piece_.data(), frames, channels);
    fade_.apply(piece_.data(), frames, channels);
    const std::size_t taken = output().Play(piece_.data(), frames);
    if (decoding_->headFrame() != contiguous_) timeline_.mark(pushed_, decoding_->headFrame());
    ring_.write(piece_.data(), taken, channels);
    pushed_ += std::int64_t(taken);
    decoding_->consume(taken);
    contiguous_ = decoding_->headFrame();
}

void PlaybackLoop::report() {
    if (!reporting_) {
        publishHeard(0, false);
        return;
    }
    const std::int64_t heard = heardStream();
    joinsHeard(heard);
    std::int64_t segmentStart = 0;
    const std::int64_t frame = heardTrackFrame(heard, &segmentStart);
    const long rate = audible_->format().sampleRate;
    const int second = int(frame / rate);
    // The queue is deep: wake when the next second, or a jump, is heard.
    ticks_.plan(heard, (second + 1) * rate - frame, output().Pace());
    // Nothing past zero before the length is known.
    if (ticks_.take(second, segmentStart, audible_->lengthFrames >= 0))
        events_.positionTick(track_, second);
    const bool ending = state_ == State::Stopped;
    publishHeard(heard, state_ == State::Playing || ending);
    if (ending && output().Delay() == 0) endHeard();
}

// The track frame heard at stream frame `heard`, never past the length.
std::int64_t PlaybackLoop::heardTrackFrame(std::int64_t heard, std::int64_t* segmentStart) {
    const StreamTimeline::Point at = timeline_.segmentAt(heard);
    *segmentStart = at.stream;
    std::int64_t frame = at.track + std::max<std::int64_t>(0, heard - at.stream);
    if (audible_->lengthFrames >= 0) frame = std::min(frame, audible_->lengthFrames);
    return frame;
}

// The first frames of next files heard: each is the track now, and says so.
void PlaybackLoop::joinsHeard(std::int64_t heard) {
    while (!joins_.empty() && joins_.front().stream <= heard) {
        audible_ = std::move(joins_.front().track);
        joins_.pop_front();
        ring_.setSampleRate(int(audible_->format().sampleRate));
        ticks_.restart();
        const TrackTags& tags = audible_->tags;
        if (device_) device_->Describe(tags.title.toStdString(), tags.artist.toStdString());
        events_.tagsRead(track_, tags);
        if (!audible_->scan) reportStream(*audible_);
        events_.trackAdvanced(track_, audible_->path());
    }
}

// The last frame of the track has left the device: a next file of another
// format starts now, on an output set up again for it; else playback rests.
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
                                                      std::max<long>(sampleRate(), 1));
        return std::clamp(std::min(refill, ticks_.untilNext()), 1000us, 150000us);
    }
    // Paused, nothing moves until a command comes: it sleeps as when stopped.
    if ((reporting_ && state_ != State::Paused) || output().Delay() > 0) return 5000us;
    return 1s;
}

std::size_t PlaybackLoop::framesOfMs(int ms) const {
    return std::size_t(std::max<long>(sampleRate(), 0) * ms / 1000);
}

}  // namespace engine
