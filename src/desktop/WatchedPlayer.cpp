#include "desktop/WatchedPlayer.h"

#include <algorithm>

namespace desktop {

WatchedPlayer::WatchedPlayer(std::unique_ptr<engine::PlayerInterface> inner, QObject* parent)
    : engine::PlayerInterface(parent), inner_(std::move(inner)) {
    using P = engine::PlayerInterface;
    P* in = inner_.get();
    connect(in, &P::StreamInfo, this, &P::StreamInfo);
    connect(in, &P::VisualData, this, &P::VisualData);
    connect(in, &P::TagTexts, this,
            [this](const QString& t1, const QString& t2, const QString& t3, const QString& t4,
                   const QString& t5, const QString& t6) {
                title_ = t1;
                artist_ = t2;
                emit metadataChanged();
                emit TagTexts(t1, t2, t3, t4, t5, t6);
            });
    connect(in, &P::LengthKnown, this, [this](qint32 seconds) {
        length_ = seconds;
        emit metadataChanged();
        emit LengthKnown(seconds);
    });
    connect(in, &P::PositionTick, this, [this](qint32 seconds) {
        tick(seconds);
        emit PositionTick(seconds);
    });
    connect(in, &P::NextTrackRefused, this, &P::NextTrackRefused);
    connect(in, &P::CorkRequested, this, &P::CorkRequested);
    // The next file plays now; its tags and length have come before this.
    connect(in, &P::TrackAdvanced, this, [this](const QString& path) {
        track_ = path;
        ++trackNumber_;
        tick(0);
        emit metadataChanged();
        emit TrackAdvanced(path);
    });
    // The end heard, or a file that cannot play: nothing plays, as after Stop.
    connect(in, &P::TrackEnded, this, [this] {
        tick(0);
        setState(State::Stopped);
        emit TrackEnded();
    });
    connect(in, &P::TrackRefused, this, [this] {
        tick(0);
        setState(State::Stopped);
        emit TrackRefused();
    });
}

void WatchedPlayer::TrackFile(const QString& path) {
    inner_->TrackFile(path);
    track_ = path;
    ++trackNumber_;
    title_.clear();
    artist_.clear();
    length_ = 0;
    tick(0);
    setState(State::Stopped);
    emit metadataChanged();
}

void WatchedPlayer::Play() {
    inner_->Play();
    if (track_.isEmpty()) return;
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
    if (track_.isEmpty()) return;
    tick(length_ > 0 ? std::clamp(seconds, 0, length_) : std::max(seconds, 0));
    emit seeked(positionUs());
}

void WatchedPlayer::NextTrackFile(const QString& path) {
    inner_->NextTrackFile(path);
}

void WatchedPlayer::SetVolume(qint16 volume) {
    inner_->SetVolume(volume);
    emit volumeSet(volume);
}

qint64 WatchedPlayer::positionUs() const {
    const qint64 since = heldUs_ + (sinceTick_.isValid() ? sinceTick_.nsecsElapsed() / 1000 : 0);
    return qint64(tickSeconds_) * 1'000'000 + std::min<qint64>(since, 999'999);
}

void WatchedPlayer::setState(State s) {
    if (s == state_) return;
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
