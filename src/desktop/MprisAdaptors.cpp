// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/MprisAdaptors.h"

#include <QUrl>
#include <algorithm>
#include <cmath>

#include "app/Form1.h"
#include "desktop/Mpris.h"
#include "desktop/SkinButtons.h"
#include "desktop/WatchedPlayer.h"
#include "engine/LocalPath.h"
#include "library/FileList.h"
#include "playback/SliderDrive.h"
#include "session/PlaySession.h"

namespace desktop {

namespace {

qint32 wholeSeconds(qlonglong us) {
    return qint32(std::clamp<qlonglong>(us / 1'000'000, 0, std::numeric_limits<qint32>::max()));
}

}  // namespace

MprisRootAdaptor::MprisRootAdaptor(Mpris& mpris) : QDBusAbstractAdaptor(&mpris), mpris_(mpris) {}

void MprisRootAdaptor::Raise() {
    app::Form1& f = mpris_.form();
    f.show();
    f.raise();
    f.activateWindow();
}

void MprisRootAdaptor::Quit() {
    app::Form1& f = mpris_.form();
    if (!f.isUnloaded()) f.TransImg17_MouseDown(1, 0, 0, 0);
}

MprisPlayerAdaptor::MprisPlayerAdaptor(Mpris& mpris) : QDBusAbstractAdaptor(&mpris), mpris_(mpris) {
    setAutoRelaySignals(false);
}

QString MprisPlayerAdaptor::playbackStatus() const {
    switch (mpris_.player().state()) {
        case WatchedPlayer::State::Playing:
            return QStringLiteral("Playing");
        case WatchedPlayer::State::Paused:
            return QStringLiteral("Paused");
        case WatchedPlayer::State::Stopped:
            break;
    }
    return QStringLiteral("Stopped");
}

QVariantMap MprisPlayerAdaptor::metadata() const {
    return mpris_.metadata();
}

double MprisPlayerAdaptor::volume() const {
    return playback::volumeShown(mpris_.form()) / 100.0;
}

void MprisPlayerAdaptor::setVolume(double volume) {
    if (!std::isfinite(volume)) return;
    playback::dragVolumeTo(mpris_.form(), qint32(std::lround(std::clamp(volume, 0.0, 1.0) * 100)));
}

qlonglong MprisPlayerAdaptor::position() const {
    return mpris_.player().state() == WatchedPlayer::State::Stopped ? 0
                                                                    : mpris_.player().positionUs();
}

bool MprisPlayerAdaptor::canPlay() const {
    return !mpris_.player().track().isEmpty() || !mpris_.form().File1->names().isEmpty();
}

bool MprisPlayerAdaptor::canPause() const {
    return !mpris_.player().track().isEmpty() && !mpris_.player().refused();
}

namespace {

using Loop = session::PlaySession::Loop;
const std::pair<Loop, const char*> kLoopNames[] = {
    {Loop::None, "None"},
    {Loop::Track, "Track"},
    {Loop::Playlist, "Playlist"},
};

}  // namespace

QString MprisPlayerAdaptor::loopStatus() const {
    for (const auto& [loop, name] : kLoopNames)
        if (loop == mpris_.form().session().loop()) return QString::fromLatin1(name);
    return QStringLiteral("None");
}

void MprisPlayerAdaptor::setLoopStatus(const QString& status) {
    for (const auto& [loop, name] : kLoopNames)
        if (status == QLatin1String(name)) mpris_.form().session().setLoop(loop);
}

bool MprisPlayerAdaptor::shuffle() const {
    return mpris_.form().session().shuffle();
}

void MprisPlayerAdaptor::setShuffle(bool on) {
    mpris_.form().session().setShuffle(on);
}

void MprisPlayerAdaptor::setRate(double rate) {
    if (rate == 0.0) Pause();
}

bool MprisPlayerAdaptor::canGoNext() const {
    return !mpris_.form().session().stepTarget(1).isEmpty();
}

bool MprisPlayerAdaptor::canGoPrevious() const {
    return !mpris_.form().session().stepTarget(-1).isEmpty();
}

void MprisPlayerAdaptor::Next() {
    stepTrack(mpris_.form(), 1);
}

void MprisPlayerAdaptor::Previous() {
    stepTrack(mpris_.form(), -1);
}

void MprisPlayerAdaptor::Pause() {
    if (mpris_.player().state() == WatchedPlayer::State::Playing) pressPause(mpris_.form());
}

void MprisPlayerAdaptor::PlayPause() {
    if (mpris_.player().state() == WatchedPlayer::State::Playing)
        pressPause(mpris_.form());
    else
        Play();
}

void MprisPlayerAdaptor::Stop() {
    pressStop(mpris_.form());
}

void MprisPlayerAdaptor::Play() {
    if (mpris_.player().track().isEmpty()) {
        // Nothing loaded: the first entry, as if chosen in the list.
        const QStringList names = mpris_.form().File1->names();
        if (!names.isEmpty()) mpris_.form().File1->select(names.first());
        return;
    }
    if (mpris_.player().state() != WatchedPlayer::State::Playing) pressPlay(mpris_.form());
}

void MprisPlayerAdaptor::Seek(qlonglong offset) {
    if (mpris_.player().track().isEmpty()) return;
    const qlonglong at = mpris_.player().positionUs();
    const qlonglong to = offset > 0 && at > std::numeric_limits<qlonglong>::max() - offset
                             ? std::numeric_limits<qlonglong>::max()
                             : at + offset;
    playback::seekExactly(mpris_.form(), wholeSeconds(std::max<qlonglong>(to, 0)));
}

void MprisPlayerAdaptor::SetPosition(const QDBusObjectPath& trackId, qlonglong position) {
    // A position for a track no longer playing is ignored, as the rules say,
    // and so is one before the start or past the end (where the track would
    // end); without the length the end is not known.
    const qlonglong length = qlonglong(mpris_.player().length()) * 1'000'000;
    if (mpris_.player().track().isEmpty() || trackId.path() != mpris_.trackId()) return;
    if (position < 0 || position >= length) return;
    playback::seekExactly(mpris_.form(), wholeSeconds(position));
}

void MprisPlayerAdaptor::OpenUri(const QString& uri, const QDBusMessage& message) {
    const QUrl url(uri, QUrl::StrictMode);
    if (!url.isValid() || !url.isLocalFile()) {
        mpris_.bus().send(message.createErrorReply(QDBusError::InvalidArgs,
                                                   QStringLiteral("not a file:// URI: ") + uri));
        return;
    }
    // The name's own bytes, which need not be UTF-8.
    const QByteArray bytes =
        QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    if (bytes.contains('\0')) {
        mpris_.bus().send(message.createErrorReply(QDBusError::InvalidArgs,
                                                   QStringLiteral("not a file name: ") + uri));
        return;
    }
    mpris_.openAndReply(engine::textOfPath(bytes.constData()), message);
}

InstanceAdaptor::InstanceAdaptor(Mpris& mpris) : QDBusAbstractAdaptor(&mpris), mpris_(mpris) {}

void InstanceAdaptor::Open(const QString& path, const QDBusMessage& message) {
    mpris_.openAndReply(path, message);
}

}  // namespace desktop
