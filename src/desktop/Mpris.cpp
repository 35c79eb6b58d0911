#include "desktop/Mpris.h"

#include <QDBusObjectPath>
#include <QUrl>

#include "app/Form1.h"
#include "desktop/MprisAdaptors.h"
#include "desktop/SessionBus.h"
#include "desktop/TrackSteps.h"
#include "desktop/WatchedPlayer.h"
#include "library/FileList.h"
#include "library/Opener.h"

namespace desktop {

namespace {

const QString kPlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");

}  // namespace

Mpris::Mpris(app::Form1& form, WatchedPlayer& player, library::Opener& opener, QDBusConnection bus,
             QObject* parent)
    : QObject(parent), form_(form), player_(player), opener_(opener), bus_(std::move(bus)) {
    new MprisRootAdaptor(*this);
    playerAdaptor_ = new MprisPlayerAdaptor(*this);
    new InstanceAdaptor(*this);
    watch();
    exportPlayer(bus_, QString::fromLatin1(kPath), this);
}

void Mpris::watch() {
    connect(&player_, &WatchedPlayer::stateChanged, this, [this] {
        propertiesChanged({{QStringLiteral("PlaybackStatus"), playerAdaptor_->playbackStatus()}});
    });
    connect(&player_, &WatchedPlayer::metadataChanged, this, [this] {
        propertiesChanged({{QStringLiteral("Metadata"), metadata()}});
    });
    connect(&player_, &WatchedPlayer::volumeSet, this, [this] {
        propertiesChanged({{QStringLiteral("Volume"), playerAdaptor_->volume()}});
    });
    connect(&player_, &WatchedPlayer::seeked, playerAdaptor_, &MprisPlayerAdaptor::Seeked);
    auto neighbours = [this] {
        const bool next = !neighbour(1).isEmpty(), previous = !neighbour(-1).isEmpty();
        QVariantMap changed;
        if (next != canGoNext_) changed.insert(QStringLiteral("CanGoNext"), next);
        if (previous != canGoPrevious_) changed.insert(QStringLiteral("CanGoPrevious"), previous);
        canGoNext_ = next;
        canGoPrevious_ = previous;
        if (!changed.isEmpty()) propertiesChanged(changed);
    };
    connect(form_.File1, &library::FileList::listingApplied, this, neighbours);
    connect(form_.File1, &library::FileList::Click, this, neighbours);
}

QString Mpris::trackId() const {
    if (player_.track().isEmpty())
        return QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack");
    return QStringLiteral("/org/mpris/MediaPlayer2/mp3player/track/%1").arg(player_.trackNumber());
}

QVariantMap Mpris::metadata() const {
    QVariantMap m;
    m.insert(QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(trackId())));
    const QString path = player_.track();
    if (path.isEmpty()) return m;
    if (player_.length() > 0)
        m.insert(QStringLiteral("mpris:length"), qlonglong(player_.length()) * 1'000'000);
    // The caption's texts: the title falls back to the file name in the tags already.
    if (!player_.title().isEmpty()) m.insert(QStringLiteral("xesam:title"), player_.title());
    if (!player_.artist().isEmpty())
        m.insert(QStringLiteral("xesam:artist"), QStringList{player_.artist()});
    m.insert(QStringLiteral("xesam:url"), QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded));
    return m;
}

QString Mpris::neighbour(int step) const {
    return neighbourEntry(*form_.File1, step);
}

void Mpris::openAndReply(const QString& path, const QDBusMessage& message) {
    message.setDelayedReply(true);
    opener_.open(path, [this, message](const QString& error) {
        if (error.isEmpty())
            bus_.send(message.createReply());
        else
            bus_.send(message.createErrorReply(
                QStringLiteral("org.mpris.MediaPlayer2.Error.CannotOpen"), error));
    });
}

void Mpris::propertiesChanged(const QVariantMap& changed) {
    QDBusMessage signal = QDBusMessage::createSignal(
        QString::fromLatin1(kPath), QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("PropertiesChanged"));
    signal << kPlayerInterface << changed << QStringList();
    bus_.send(signal);
}

}  // namespace desktop
