// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/WatchedPlayer.h"

#include <algorithm>
#include <cstdlib>

namespace desktop {

namespace {

// A new track waits this long for its exact length, so that the desktop is
// told of it once, whole; a longer scan sends the length on its own later.
constexpr int kLengthWaitMs = 300;

}  // namespace

WatchedPlayer::WatchedPlayer(std::unique_ptr<engine::PlayerInterface> inner, QObject* parent)
    : engine::PlayerInterface(parent), inner_(std::move(inner)) {
    lengthWait_.setSingleShot(true);
    lengthWait_.setInterval(kLengthWaitMs);
    connect(&lengthWait_, &QTimer::timeout, this, &WatchedPlayer::publish);

    using P = engine::PlayerInterface;
    P* in = inner_.get();
    connect(in, &P::StreamInfo, this, &P::StreamInfo);
    connect(in, &P::VisualData, this, &P::VisualData);
    connect(in, &P::TagExtras, this,
            [this](qint32 number, const QByteArray& cover, const QString& mime) {
                extrasNumber_ = number;
                extrasCover_ = cover;
                extrasMime_ = mime;
                emit TagExtras(number, cover, mime);
            });
    connect(in, &P::TagTexts, this,
            [this](const QString& t1, const QString& t2, const QString& t3, const QString& t4,
                   const QString& t5, const QString& t6) {
                // Tags after the current track's own are the next file's,
                // read ahead of its move-on.
                TrackInfo* into = &current_;
                if (!awaitingTags_) into = &next_.emplace();
                into->title = t1;
                into->artist = t2;
                into->album = t3;
                into->trackNumber = std::exchange(extrasNumber_, 0);
                into->cover = std::exchange(extrasCover_, {});
                into->coverMime = std::exchange(extrasMime_, {});
                if (std::exchange(awaitingTags_, false)) publishWhenWhole();
                emit TagTexts(t1, t2, t3, t4, t5, t6);
            });
    connect(in, &P::ExactLength, this, [this](qint64 micros) {
        (next_ ? next_->lengthUs : current_.lengthUs) = micros;
        emit ExactLength(micros);
    });
    connect(in, &P::LengthKnown, this, [this](qint32 seconds) {
        if (next_) {
            next_->length = seconds;
        } else {
            current_.length = seconds;
            if (shown_.number == current_.number && !shown_.path.isEmpty()) {
                if (shown_.length != seconds || shown_.lengthUs != current_.lengthUs) {
                    shown_.length = seconds;
                    shown_.lengthUs = current_.lengthUs;
                    emit metadataChanged();
                }
            } else if (lengthWait_.isActive() && (seconds > 0 || current_.lengthUs > 0)) {
                publish();
            }
        }
        emit LengthKnown(seconds);
    });
    connect(in, &P::PositionTick, this, [this](qint32 seconds) {
        tick(seconds);
        emit PositionTick(seconds);
    });
    connect(in, &P::NextTrackRefused, this, &P::NextTrackRefused);
    connect(in, &P::FollowingWanted, this, &P::FollowingWanted);
    connect(in, &P::CorkRequested, this, &P::CorkRequested);
    // The next file plays now; its tags and length have come before this.
    connect(in, &P::TrackAdvanced, this, [this](const QString& path) {
        TrackInfo next = next_ ? std::move(*next_) : TrackInfo{};
        next.path = path;
        begin(std::move(next));
        tick(0);
        publishWhenWhole();
        emit TrackAdvanced(path);
    });
    // The end heard, or a file that cannot play: nothing plays, as after Stop.
    connect(in, &P::TrackEnded, this, [this] {
        tick(0);
        setState(State::Stopped);
        emit TrackEnded();
    });
    connect(in, &P::TrackRefused, this, [this](const QString& reason) {
        next_.reset();  // what came were the refused file's name and zeros
        awaitingTags_ = false;
        current_.refused = true;
        if (shown_.number != current_.number) publish();
        tick(0);
        setState(State::Stopped);
        emit TrackRefused(reason);
    });
}

void WatchedPlayer::TrackFile(const QString& path) {
    inner_->TrackFile(path);
    TrackInfo track;
    track.path = path;
    begin(std::move(track));
    awaitingTags_ = true;
    tick(0);
    setState(State::Stopped);
}

void WatchedPlayer::begin(TrackInfo track) {
    track.number = ++started_;
    current_ = std::move(track);
    next_.reset();
    lengthWait_.stop();
}

void WatchedPlayer::publishWhenWhole() {
    if (current_.length > 0 || current_.lengthUs > 0 || current_.refused)
        publish();
    else
        lengthWait_.start();
}

void WatchedPlayer::publish() {
    lengthWait_.stop();
    shown_ = current_;
    emit metadataChanged();
}

void WatchedPlayer::Play() {
    inner_->Play();
    if (current_.path.isEmpty()) return;
    if (state_ == State::Stopped) tick(0);
    setState(State::Playing);
}

void WatchedPlayer::Stop() {
    inner_->Stop();
    tick(0);
    setState(State::Stopped);
}

void WatchedPlayer::Pause() {
    inner_->Pause();
    if (state_ == State::Playing)
        setState(State::Paused);
    else if (state_ == State::Paused)
        setState(State::Playing);
}

void WatchedPlayer::Seek(qint32& seconds) {
    inner_->Seek(seconds);
    seekTo(qint64(seconds) * 1'000'000);
}

void WatchedPlayer::SeekExactly(qint64 micros) {
    inner_->SeekExactly(micros);
    seekTo(micros);
}

void WatchedPlayer::seekTo(qint64 micros) {
    if (current_.path.isEmpty()) return;
    const qint64 length =
        current_.lengthUs > 0 ? current_.lengthUs : qint64(current_.length) * 1'000'000;
    micros = length > 0 ? std::clamp<qint64>(micros, 0, length) : std::max<qint64>(micros, 0);
    tick(qint32(micros / 1'000'000));
    heldUs_ = micros % 1'000'000;
    seekUs_ = micros;
    sinceSeek_.start();
    // Stopped, the place is where the next Play starts, not one heard.
    if (state_ != State::Stopped) emit seeked(positionUs());
}

void WatchedPlayer::SetVolume(qint16 volume) {
    inner_->SetVolume(volume);
    emit volumeSet(volume);
}

qint64 WatchedPlayer::positionUs() const {
    // A seek takes a fade's time to be heard, and a tick asked before it may
    // still come: its place stands until the sound heard is there.
    constexpr qint64 kSeekHeldUs = 1'000'000, kNearUs = 250'000;
    if (state_ == State::Playing) {
        const std::optional<qint64> heard = inner_->heardMicros();
        if (sinceSeek_.isValid() && sinceSeek_.nsecsElapsed() / 1000 < kSeekHeldUs) {
            const qint64 asked = seekUs_ + sinceSeek_.nsecsElapsed() / 1000;
            if (!heard || std::abs(*heard - asked) > kNearUs) return asked;
        }
        if (heard) return *heard;
    }
    const qint64 since = heldUs_ + (sinceTick_.isValid() ? sinceTick_.nsecsElapsed() / 1000 : 0);
    return qint64(tickSeconds_) * 1'000'000 + std::min<qint64>(since, 999'999);
}

void WatchedPlayer::setState(State s) {
    if (s == state_) return;
    // A pause holds the place heard as it is asked.
    if (state_ == State::Playing && s == State::Paused) {
        if (const std::optional<qint64> heard = inner_->heardMicros()) {
            tick(qint32(*heard / 1'000'000));
            heldUs_ = *heard % 1'000'000;
            sinceTick_.invalidate();
        }
    }
    // The time since the tick stops with the sound and goes on with it.
    if (state_ == State::Playing && sinceTick_.isValid()) {
        heldUs_ += sinceTick_.nsecsElapsed() / 1000;
        sinceTick_.invalidate();
    }
    if (s == State::Playing) sinceTick_.start();
    state_ = s;
    emit stateChanged();
}

void WatchedPlayer::tick(qint32 seconds) {
    tickSeconds_ = seconds;
    heldUs_ = 0;
    if (state_ == State::Playing) sinceTick_.start();
}

}  // namespace desktop
