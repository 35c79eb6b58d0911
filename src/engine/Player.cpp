// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/Player.h"

#include "engine/CommandQueue.h"
#include "engine/PlaybackLoop.h"

namespace engine {
namespace {
// Once the sound stops by itself (a track's end), the displays are fed what is
// heard then (the last of it, then silence) for as long as a full meter takes
// to fall: then they rest. Stop and Pause rest them at once.
constexpr std::int64_t kRestTailNs = 800'000'000;
}  // namespace

Player::Player(std::unique_ptr<AudioOutput> output, TrackSource source, QObject* parent)
    : PlayerInterface(parent), commands_(std::make_shared<CommandQueue>()) {
    // Paced here, not on the player's thread, so that thread sleeps until the
    // output wants more.
    visualTimer_.setInterval(VisualRing::kFrameMs);
    connect(&visualTimer_, &QTimer::timeout, this, &Player::emitVisual);
    if (output)
        output->OnCorkRequest([events = static_cast<PlayerEvents*>(this)](bool cork) {
            events->corkRequested(cork);
        });
    loop_ = std::make_unique<PlaybackLoop>(commands_, std::move(output), std::move(source), ring_,
                                           heard_, static_cast<PlayerEvents&>(*this));
    thread_ = std::thread([loop = loop_.get()] { loop->run(); });
}

Player::~Player() {
    send(Command::Kind::Quit);
    thread_.join();
}

void Player::TrackFile(const QString& path) {
    const std::uint64_t track = ++track_;
    commands_->push({Command::Kind::Track, 0, path, track, ++sent_});
}

void Player::Play() {
    send(Command::Kind::Play);
}
void Player::Stop() {
    holdDisplays();
    send(Command::Kind::Stop);
}
void Player::Pause() {
    holdDisplays();
    send(Command::Kind::Pause);
}
void Player::Seek(qint32& seconds) {
    send(Command::Kind::Seek, seconds);
}
void Player::SeekExactly(qint64 micros) {
    commands_->push({.kind = Command::Kind::Seek,
                     .track = track_.load(),
                     .number = ++sent_,
                     .micros = std::max<qint64>(micros, 0)});
}

std::optional<qint64> Player::heardMicros() const {
    return heard_.trackMicrosAt(track_.load(), HeardClock::nowNs());
}

void Player::SetVolume(qint16 volume) {
    send(Command::Kind::Volume, volume);
}

void Player::FollowingTrackFile(const QString& after, const QString& path) {
    commands_->push({.kind = Command::Kind::Following,
                     .path = path,
                     .track = track_.load(),
                     .number = ++sent_,
                     .after = after});
}

void Player::NextTrackFile(const QString& path) {
    commands_->push({Command::Kind::Next, 0, path, track_.load(), ++sent_});
}

void Player::send(Command::Kind kind, int value) {
    commands_->push({kind, value, {}, track_.load(), ++sent_});
}

// The displays the window clears at Stop and Pause stay so: what is still
// heard of the fade, or was on its way, is not fed. Only sound started once
// the command is taken up (a Play, a Pause that resumes) feeds them again.
void Player::holdDisplays() {
    rest();
    heldUntil_ = sent_ + 1;  // the command about to be sent
}

template <typename F>
void Player::post(std::uint64_t track, F&& emitIt) {
    QMetaObject::invokeMethod(
        this,
        [this, track, emitIt = std::forward<F>(emitIt)] {
            if (track == track_.load()) emitIt();
        },
        Qt::QueuedConnection);
}

void Player::tagsRead(std::uint64_t track, const TrackTags& t) {
    post(track, [this, t] {
        emit TagExtras(t.trackNumber, t.cover, t.coverMime);
        emit TagTexts(t.title, t.artist, t.album, t.year, t.comment, t.genre);
    });
}

void Player::streamInfo(std::uint64_t track, qint16 kbps, qint32 hz, qint32 channels) {
    post(track, [=, this] { emit StreamInfo(kbps, hz, channels); });
}

void Player::lengthKnown(std::uint64_t track, qint32 seconds, std::int64_t micros) {
    post(track, [=, this] {
        emit ExactLength(micros);
        emit LengthKnown(seconds);
    });
}

void Player::positionTick(std::uint64_t track, qint32 seconds) {
    post(track, [=, this] { emit PositionTick(seconds); });
}

void Player::visualsStarted(std::uint64_t track) {
    post(track, [this, taken = loop_->commandTaken()] {
        if (taken < heldUntil_) return;  // started before the hold: its sound is held
        heldUntil_ = 0;
        resting_ = false;
        if (visualTimer_.isActive() || !displaysShown_) return;
        visualTimer_.start();
        emitVisual();
    });
}

void Player::trackAdvanced(std::uint64_t track, const QString& path) {
    post(track, [=, this] { emit TrackAdvanced(path); });
}

void Player::followingWanted(std::uint64_t track, const QString& after) {
    post(track, [=, this] { emit FollowingWanted(after); });
}

void Player::trackEnded(std::uint64_t track) {
    post(track, [this] { emit TrackEnded(); });
}

void Player::nextRefused(std::uint64_t track, const QString& path) {
    post(track, [=, this] { emit NextTrackRefused(path); });
}

void Player::refused(std::uint64_t track, const TrackTags& t, const QString& reason) {
    // The window's own handlers show the refused file's name and zeros.
    post(track, [this, t, reason] {
        // Nothing plays: the displays the window clears stay at rest, not fed
        // the last of the track before, which may still be held or heard.
        rest();
        emit TagExtras(t.trackNumber, t.cover, t.coverMime);
        emit TagTexts(t.title, t.artist, t.album, t.year, t.comment, t.genre);
        emit StreamInfo(0, 0, 0);
        emit LengthKnown(0);
        emit PositionTick(0);
        emit TrackRefused(reason);
    });
}

void Player::corkRequested(bool cork) {
    // Whatever the track: the request is about the stream, not a file.
    QMetaObject::invokeMethod(
        this, [this, cork] { emit CorkRequested(cork); }, Qt::QueuedConnection);
}

void Player::setDisplaysShown(bool shown) {
    if (shown == displaysShown_) return;
    displaysShown_ = shown;
    if (!shown) {
        visualTimer_.stop();
        return;
    }
    // Shown again: what they hold is brought up to date, or to rest.
    if (heldUntil_ != 0) return;
    if (resting_ && !heard_.heardAt(track_.load(), HeardClock::nowNs())) return;
    visualTimer_.start();
    emitVisual();
}

void Player::rest() {
    visualTimer_.stop();
    resting_ = true;
    tailFromNs_ = -1;
}

void Player::emitVisual() {
    const std::int64_t now = HeardClock::nowNs();
    if (const auto heard = heard_.heardAt(track_.load(), now)) {
        lastHeard_ = *heard;
        lastHeardNs_ = now;
        tailFromNs_ = -1;
        resting_ = false;
        emit VisualData(VisualRing::valueOf(*heard));
        return;
    }
    // Sound has stopped, or another track has come: the clock runs on past it.
    if (tailFromNs_ < 0) tailFromNs_ = now;
    if (now - tailFromNs_ >= kRestTailNs) {
        rest();
        return;
    }
    const double ran = double(now - lastHeardNs_) * 1e-9 * double(ring_.sampleRate());
    emit VisualData(VisualRing::valueOf(lastHeard_ + std::int64_t(ran)));
}

}  // namespace engine
