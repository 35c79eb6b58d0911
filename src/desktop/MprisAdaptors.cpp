// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/MprisAdaptors.h"

#include <QMetaProperty>
#include <QTimer>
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

// Translates D-Bus calls and property reads into the player's own operations. The adaptors hold
// little state: they reach the window, session and player through Mpris, and transport calls press
// the skin's buttons. The exception is pendingSeek_, which gathers seeks until the event loop
// turns or another transport command flushes them. PropertiesAdaptor finds its sibling adaptors by
// their D-Bus interface name and reads or writes them through Qt's meta-object system, sending
// errors itself. Opening a path is passed on to Mpris::openAndReply, which replies later.
MprisRootAdaptor::MprisRootAdaptor(Mpris& mpris) : QDBusAbstractAdaptor(&mpris), mpris_(mpris) {}

void MprisRootAdaptor::Raise() {
    app::Form1& f = mpris_.form();
    f.show();
    f.raise();
    f.activateWindow();
}

void MprisRootAdaptor::Quit() {
    app::Form1& f = mpris_.form();
    // Quitting runs the window's own mouse handler, and only while the window is not unloaded, so
    // a repeated Quit after that does nothing.
    if (!f.isUnloaded()) f.TransImg17_MouseDown(1, 0, 0, 0);
}

MprisPlayerAdaptor::MprisPlayerAdaptor(Mpris& mpris) : QDBusAbstractAdaptor(&mpris), mpris_(mpris) {
    // The adaptor does not relay signals of the parent by name; Mpris::watch connects Seeked
    // explicitly.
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
    // Infinity and NaN are dropped first, since std::clamp passes NaN through and std::lround has
    // no defined result for it. Other values are clamped and rounded to a percentage: 0.456 gives
    // 46 and 1.7 gives 100.
    if (!std::isfinite(volume)) return;
    playback::dragVolumeTo(mpris_.form(), qint32(std::lround(std::clamp(volume, 0.0, 1.0) * 100)));
}

qlonglong MprisPlayerAdaptor::position() const {
    if (mpris_.player().state() == WatchedPlayer::State::Stopped) return 0;
    // A seek still waiting counts as the present position, so a client reads the place it asked
    // for and a following relative Seek builds on it.
    return pendingSeek_ ? *pendingSeek_ : mpris_.player().positionUs();
}

bool MprisPlayerAdaptor::canPlay() const {
    // With a track loaded, only a refusal prevents playing; without one, the list must offer a
    // first entry, which is what Play() would start.
    if (!mpris_.player().track().isEmpty()) return !mpris_.player().refused();
    return !mpris_.form().session().firstEntry().isEmpty();
}

bool MprisPlayerAdaptor::canPause() const {
    return !mpris_.player().track().isEmpty() && !mpris_.player().refused();
}

namespace {

using Loop = session::PlaySession::Loop;
// Shared by loopStatus, setLoopStatus and the check in PropertiesAdaptor::Set, so a loop mode
// added here is known to all three.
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
    // A name outside the table matches no row and leaves the mode as it was.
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
    // An empty target means there is no track to step to in that direction.
    return !mpris_.form().session().stepTarget(1).isEmpty();
}

bool MprisPlayerAdaptor::canGoPrevious() const {
    return !mpris_.form().session().stepTarget(-1).isEmpty();
}

void MprisPlayerAdaptor::Next() {
    seekNow();  // in the order asked
    stepTrack(mpris_.form(), 1);
}

void MprisPlayerAdaptor::Previous() {
    seekNow();  // in the order asked
    stepTrack(mpris_.form(), -1);
}

void MprisPlayerAdaptor::Pause() {
    seekNow();  // in the order asked
    // The button is pressed only while playing, so a Pause sent to a paused or stopped player
    // changes nothing.
    if (mpris_.player().state() == WatchedPlayer::State::Playing) pressPause(mpris_.form());
}

void MprisPlayerAdaptor::PlayPause() {
    seekNow();  // in the order asked
    if (mpris_.player().state() == WatchedPlayer::State::Playing)
        pressPause(mpris_.form());
    else
        Play();
}

void MprisPlayerAdaptor::Stop() {
    seekNow();  // in the order asked
    pressStop(mpris_.form());
}

void MprisPlayerAdaptor::Play() {
    // When PlayPause comes here it has already flushed the seek, and this second call finds
    // nothing pending.
    seekNow();  // in the order asked
    if (mpris_.player().track().isEmpty()) {
        // Nothing loaded: the first entry that can play, as if chosen in the list.
        mpris_.form().playEntry(mpris_.form().session().firstEntry());
        return;
    }
    if (mpris_.player().state() != WatchedPlayer::State::Playing) pressPlay(mpris_.form());
}

void MprisPlayerAdaptor::Seek(qlonglong offset) {
    if (mpris_.player().track().isEmpty()) return;
    const qlonglong at = position();
    // The sum stops at the largest value instead of overflowing, and is then limited to the track.
    // At 10 s an offset of -15 s gives 0; at 190 s of a 200 s track, +20 s gives 200 s. With an
    // unknown length only the lower limit applies. Two offsets of +5 s from 10 s in one batch
    // reach 20 s, because the second starts from the pending 15 s.
    const qlonglong to = offset > 0 && at > std::numeric_limits<qlonglong>::max() - offset
                             ? std::numeric_limits<qlonglong>::max()
                             : at + offset;
    const qlonglong length = mpris_.player().lengthUs();
    seekTo(std::max<qlonglong>(0, length > 0 ? std::min(to, length) : to));
}

void MprisPlayerAdaptor::seekTo(qlonglong position) {
    // Only the first seek of a batch starts the timer; later ones replace the target. The timer
    // fires from the event loop, after the present call has returned.
    if (!pendingSeek_) QTimer::singleShot(0, this, &MprisPlayerAdaptor::seekNow);
    pendingSeek_ = position;
}

void MprisPlayerAdaptor::seekNow() {
    // The target is taken out before seeking, so a timer that fires after a command has already
    // flushed the seek does nothing.
    if (const auto to = std::exchange(pendingSeek_, std::nullopt))
        playback::seekExactlyUs(mpris_.form(), *to);
}

void MprisPlayerAdaptor::SetPosition(const QDBusObjectPath& trackId, qlonglong position) {
    // A position for a track no longer playing is ignored, as the rules say,
    // and so is one before the start or past the end (where the track would
    // end); without the length the end is not known.
    const qlonglong length = mpris_.player().lengthUs();
    // The id is compared with the one told to clients in the Metadata, so a request made for the
    // previous track is recognised by its different number.
    if (mpris_.player().track().isEmpty() || trackId.path() != mpris_.trackId()) return;
    // The end itself is excluded: for a length of 180000000, the position 179999999 is accepted
    // and 180000000 ignored. A length of 0 turns away every position.
    if (position < 0 || position >= length) return;
    seekTo(position);
}

void MprisPlayerAdaptor::OpenUri(const QString& uri, const QDBusMessage& message) {
    const QUrl url(uri, QUrl::StrictMode);
    if (!url.isValid() || !url.isLocalFile()) {
        mpris_.bus().send(message.createErrorReply(QDBusError::InvalidArgs,
                                                   QStringLiteral("not a file:// URI: ") + uri));
        return;
    }
    // A file of another host is not the local file of its path.
    if (!url.host().isEmpty() &&
        url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0) {
        mpris_.bus().send(message.createErrorReply(
            QDBusError::InvalidArgs, QStringLiteral("not a file of this host: ") + uri));
        return;
    }
    // The name's own bytes, which need not be UTF-8.
    const QByteArray bytes =
        QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    // A %00 in the URI decodes to a zero byte, which would end the C string passed on below and so
    // name a different file.
    if (bytes.contains('\0')) {
        mpris_.bus().send(message.createErrorReply(QDBusError::InvalidArgs,
                                                   QStringLiteral("not a file name: ") + uri));
        return;
    }
    // The final argument makes the reply wait for the engine's verdict, so the caller can learn
    // that the file was found but does not play.
    mpris_.openAndReply(engine::textOfPath(bytes.constData()), message, true);
}

PropertiesAdaptor::PropertiesAdaptor(Mpris& mpris) : QDBusAbstractAdaptor(&mpris), mpris_(mpris) {}

void PropertiesAdaptor::refuse(const QDBusMessage& message, QDBusError::ErrorType type,
                               const QString& why) {
    // The error sent here is the whole answer; without the delayed mark, Qt would also reply with
    // whatever the slot returns.
    message.setDelayedReply(true);
    mpris_.bus().send(message.createErrorReply(type, why));
}

// Searches the children of Mpris for the adaptor that declares the wanted interface. This adaptor
// leaves itself out, so asking for the properties of org.freedesktop.DBus.Properties gives
// UnknownInterface. A null result means that the error has already been sent, and the caller must
// return without replying.
QObject* PropertiesAdaptor::adaptorOf(const QString& interface, const QDBusMessage& message) {
    for (QObject* child : mpris_.children()) {
        auto* adaptor = qobject_cast<QDBusAbstractAdaptor*>(child);
        if (!adaptor || adaptor == this) continue;
        const QMetaObject* mo = adaptor->metaObject();
        const int info = mo->indexOfClassInfo("D-Bus Interface");
        if (info >= 0 && interface == QLatin1String(mo->classInfo(info).value())) return adaptor;
    }
    refuse(message, QDBusError::UnknownInterface, QStringLiteral("no interface ") + interface);
    return nullptr;
}

QDBusVariant PropertiesAdaptor::Get(const QString& interface, const QString& name,
                                    const QDBusMessage& message) {
    QObject* adaptor = adaptorOf(interface, message);
    if (!adaptor) return {};
    const QMetaObject* mo = adaptor->metaObject();
    const int at = mo->indexOfProperty(name.toLatin1().constData());
    // One comparison covers two cases: an unknown name gives -1, and properties inherited from
    // Qt's base classes, such as objectName, lie below the offset. Neither belongs to the D-Bus
    // interface.
    if (at < mo->propertyOffset()) {
        refuse(message, QDBusError::UnknownProperty, QStringLiteral("no property ") + name);
        return {};
    }
    return QDBusVariant(mo->property(at).read(adaptor));
}

QVariantMap PropertiesAdaptor::GetAll(const QString& interface, const QDBusMessage& message) {
    QVariantMap all;
    QObject* adaptor = adaptorOf(interface, message);
    if (!adaptor) return all;
    const QMetaObject* mo = adaptor->metaObject();
    // Starting at the offset leaves out the same inherited properties that Get refuses.
    for (int i = mo->propertyOffset(); i < mo->propertyCount(); ++i)
        all.insert(QString::fromLatin1(mo->property(i).name()), mo->property(i).read(adaptor));
    return all;
}

// The checks run from name to access to type to value, and each failure replies with its own error
// and returns, so the property is written only after they have all passed.
void PropertiesAdaptor::Set(const QString& interface, const QString& name,
                            const QDBusVariant& value, const QDBusMessage& message) {
    QObject* adaptor = adaptorOf(interface, message);
    if (!adaptor) return;
    const QMetaObject* mo = adaptor->metaObject();
    const int at = mo->indexOfProperty(name.toLatin1().constData());
    if (at < mo->propertyOffset())
        return refuse(message, QDBusError::UnknownProperty, QStringLiteral("no property ") + name);
    const QMetaProperty property = mo->property(at);
    if (!property.isWritable())
        return refuse(message, QDBusError::PropertyReadOnly,
                      name + QStringLiteral(" is read-only"));
    QVariant v = value.variant();
    // A number is a number: an integer sets a volume or a rate too.
    const bool numeric =
        property.metaType().id() == QMetaType::Double &&
        (v.metaType().id() == QMetaType::Int || v.metaType().id() == QMetaType::UInt ||
         v.metaType().id() == QMetaType::LongLong || v.metaType().id() == QMetaType::ULongLong);
    // Types must match exactly, except that an integer is converted in place for a double
    // property. Volume set to the integer 1 becomes 1.0, while the string "1" is refused with
    // InvalidArgs.
    if (v.metaType() != property.metaType() && !(numeric && v.convert(property.metaType())))
        return refuse(message, QDBusError::InvalidArgs,
                      QStringLiteral("%1 is of type %2, not %3")
                          .arg(name, QString::fromLatin1(property.metaType().name()),
                               QString::fromLatin1(v.metaType().name())));
    // setLoopStatus ignores an unknown name silently, so the check is made here, where the caller
    // can still be told.
    if (name == QLatin1String("LoopStatus") &&
        std::none_of(std::begin(kLoopNames), std::end(kLoopNames), [&](const auto& entry) {
            return v.toString() == QLatin1String(entry.second);
        }))
        return refuse(message, QDBusError::InvalidArgs,
                      QStringLiteral("LoopStatus is None, Track or Playlist, not ") + v.toString());
    // The write runs the property's own setter, whose rules apply as well: a Volume of 1.5 is
    // clamped to 1.0 there, and a Rate of 2 has no effect.
    property.write(adaptor, v);
}

InstanceAdaptor::InstanceAdaptor(Mpris& mpris) : QDBusAbstractAdaptor(&mpris), mpris_(mpris) {}

void InstanceAdaptor::Open(const QString& path, const QDBusMessage& message) {
    // Leaves `untilHeard` at false, so the reply comes when the opener has finished and does not
    // wait to hear whether the file plays.
    mpris_.openAndReply(path, message);
}

}  // namespace desktop
