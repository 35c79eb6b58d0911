// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/Mpris.h"

#include <QDBusObjectPath>
#include <QFileInfo>
#include <memory>

#include "app/Form1.h"
#include "desktop/MprisAdaptors.h"
#include "desktop/SessionBus.h"
#include "desktop/WatchedPlayer.h"
#include "library/FileList.h"
#include "library/Opener.h"
#include "session/PlaySession.h"

namespace desktop {

namespace {

// Puts the player on the bus as one object and tells clients what has changed, in batches. Signals
// from the player, the session and the file list lead to changed(), which queues a single
// sendChanges(); that compares followed() with sent_ and emits the difference. Metadata travels by
// its own flags, because it may wait for the cover's file, and holding() keeps the other changes
// back so that they go out with it. Calls that open a path are answered later, through
// openAndReply.
const QString kPlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
// The longest a track's Metadata waits for its cover's file.
constexpr int kCoverWaitMs = 500;
// The longest the other changes wait for a new track's Metadata; the length
// it waits for comes well within this.
constexpr int kHoldLimitMs = 1000;
// The longest an opened file's answer waits to hear whether it plays.
constexpr int kVerdictWaitMs = 5000;

}  // namespace

// The order matters: followed() reads through playerAdaptor_, so the adaptors come first, and
// sent_ needs its starting values before watch() can bring a change to compare. Exporting comes
// last, when the object is complete. The adaptors are children of this object, which deletes them.
Mpris::Mpris(app::Form1& form, WatchedPlayer& player, library::Opener& opener, QDBusConnection bus,
             QObject* parent)
    : QObject(parent), form_(form), player_(player), opener_(opener), bus_(std::move(bus)) {
    new MprisRootAdaptor(*this);
    playerAdaptor_ = new MprisPlayerAdaptor(*this);
    new InstanceAdaptor(*this);
    new PropertiesAdaptor(*this);
    sent_ = followed();
    coverWait_.setSingleShot(true);
    coverWait_.setInterval(kCoverWaitMs);
    // metadataDue_ stays set here, so the queued send tells the Metadata without a cover. If the
    // file is ready later, the callback in newMetadata marks the Metadata due again.
    connect(&coverWait_, &QTimer::timeout, this, [this] {
        coverPending_ = false;
        changed();
    });
    holdLimit_.setSingleShot(true);
    holdLimit_.setInterval(kHoldLimitMs);
    connect(&holdLimit_, &QTimer::timeout, this, [this] {
        holdOver_ = true;
        changed();
    });
    watch();
    exportPlayer(bus_, QString::fromLatin1(kPath), this);
}

void Mpris::watch() {
    auto follow = [this] { changed(); };
    connect(&player_, &WatchedPlayer::stateChanged, this, follow);
    connect(&player_, &WatchedPlayer::metadataChanged, this, &Mpris::newMetadata);
    connect(&player_, &WatchedPlayer::volumeSet, this, follow);
    connect(&player_, &WatchedPlayer::TrackRefused, this, follow);
    connect(&form_.session(), &session::PlaySession::changed, this, follow);
    // A seek goes straight to the adaptor's D-Bus signal and is not batched with the property
    // changes.
    connect(&player_, &WatchedPlayer::seeked, playerAdaptor_, &MprisPlayerAdaptor::Seeked);
    connect(form_.File1, &library::FileList::listingApplied, this, follow);
    connect(form_.File1, &library::FileList::Click, this, follow);
}

void Mpris::newMetadata() {
    const TrackInfo& shown = player_.shown();
    metadataDue_ = true;
    // New details for the same track number skip this block: the Metadata is told again, but the
    // cover is neither cleared nor written anew.
    if (shown.number != coverTrack_) {
        // The cover before goes with its track; the new one is told with the
        // rest, or on its own when writing it takes too long.
        coverTrack_ = shown.number;
        artUrl_.clear();
        coverPending_ = !shown.cover.isEmpty() && covers_.usable();
        if (coverPending_) coverWait_.start();
        covers_.show(shown.number, shown.cover, shown.coverMime,
                     [this, number = shown.number](const QString& url) {
                         // The callback may arrive after the next track has begun; its number then
                         // no longer matches and the old cover is dropped.
                         if (number != coverTrack_) return;
                         artUrl_ = url;
                         // An empty url that comes while the Metadata waits still lets it go,
                         // without a cover. After the wait has run out, an empty url adds nothing,
                         // so no second Metadata is sent.
                         if (!url.isEmpty() || coverPending_) metadataDue_ = true;
                         coverPending_ = false;
                         coverWait_.stop();
                         changed();
                     });
    }
    changed();
}

void Mpris::changed() {
    // sendQueued_ stays true until sendChanges runs, so a burst of signals queues one call.
    if (std::exchange(sendQueued_, true)) return;
    QMetaObject::invokeMethod(this, &Mpris::sendChanges, Qt::QueuedConnection);
}

// What is compared and sent as a change. A property missing here is never announced by that
// comparison; Metadata is handled apart, and Position, which moves constantly, is left for clients
// to ask for.
QVariantMap Mpris::followed() const {
    const MprisPlayerAdaptor& p = *playerAdaptor_;
    return {{QStringLiteral("PlaybackStatus"), p.playbackStatus()},
            {QStringLiteral("Volume"), p.volume()},
            {QStringLiteral("CanPlay"), p.canPlay()},
            {QStringLiteral("CanPause"), p.canPause()},
            {QStringLiteral("CanSeek"), p.canSeek()},
            {QStringLiteral("CanGoNext"), p.canGoNext()},
            {QStringLiteral("CanGoPrevious"), p.canGoPrevious()},
            {QStringLiteral("LoopStatus"), p.loopStatus()},
            {QStringLiteral("Shuffle"), p.shuffle()}};
}

// Waits in two cases: the player is on a track whose details are not shown yet, or the Metadata is
// due but its cover is still being written. Once the limit has passed, holdOver_ stays set until
// neither case holds, so further changes in the meantime go out without a new wait.
bool Mpris::holding() {
    const bool untold = player_.trackNumber() != player_.shown().number;
    if (!untold && !(metadataDue_ && coverPending_)) {
        holdLimit_.stop();
        holdOver_ = false;
        return false;
    }
    if (holdOver_) return false;
    if (!holdLimit_.isActive()) holdLimit_.start();
    return true;
}

void Mpris::sendChanges() {
    // Cleared before anything else, so that a change after this point queues another run, even
    // when this one returns early.
    sendQueued_ = false;
    if (holding()) return;  // the Metadata's arrival, or the limit, calls again
    const QVariantMap now = followed();
    QVariantMap changes;
    for (auto it = now.begin(); it != now.end(); ++it)
        if (sent_.value(it.key()) != it.value()) changes.insert(it.key(), it.value());
    // Only the state at this moment counts: a volume that went from 0.5 to 0.7 and back to 0.5
    // since the last run is not announced.
    sent_ = now;
    if (metadataDue_ && !coverPending_) {
        metadataDue_ = false;
        changes.insert(QStringLiteral("Metadata"), metadata());
    }
    if (!changes.isEmpty()) propertiesChanged(changes);
}

QString Mpris::trackId() const {
    const TrackInfo& shown = player_.shown();
    if (shown.path.isEmpty()) return QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack");
    return QStringLiteral("/org/mp3player/track/%1").arg(shown.number);
}

QVariantMap Mpris::metadata() const {
    QVariantMap m;
    m.insert(QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(trackId())));
    const TrackInfo& t = player_.shown();
    if (t.path.isEmpty()) return m;
    // The length in microseconds is preferred; otherwise whole seconds are scaled, 215 becoming
    // 215000000. The cast comes before the multiplication because 2148 seconds in microseconds no
    // longer fit in 32 signed bits.
    if (t.lengthUs > 0)
        m.insert(QStringLiteral("mpris:length"), qlonglong(t.lengthUs));
    else if (t.length > 0)
        m.insert(QStringLiteral("mpris:length"), qlonglong(t.length) * 1'000'000);
    // The caption's texts: the title falls back to the file name in the tags already.
    if (!t.title.isEmpty()) m.insert(QStringLiteral("xesam:title"), t.title);
    // MPRIS defines the artist as a list of strings, so the single text is wrapped in one.
    if (!t.artist.isEmpty()) m.insert(QStringLiteral("xesam:artist"), QStringList{t.artist});
    if (!t.album.isEmpty()) m.insert(QStringLiteral("xesam:album"), t.album);
    if (t.trackNumber > 0) m.insert(QStringLiteral("xesam:trackNumber"), t.trackNumber);
    if (!artUrl_.isEmpty()) m.insert(QStringLiteral("mpris:artUrl"), artUrl_);
    m.insert(QStringLiteral("xesam:url"), fileUrl(t.path));
    return m;
}

void Mpris::openAndReply(const QString& path, const QDBusMessage& message, bool untilHeard) {
    // Stops QtDBus from replying when the slot returns. From here on the caller hears only what
    // `answer` sends, so each path through the callback has to end in it once.
    message.setDelayedReply(true);
    const QString file = QFileInfo(path).absoluteFilePath();
    opener_.open(path, [this, message, file, untilHeard](const QString& error) {
        auto answer = [this, message](const QString& why) {
            bus_.send(why.isEmpty()
                          ? message.createReply()
                          : message.createErrorReply(
                                QStringLiteral("org.mpris.MediaPlayer2.Error.CannotOpen"), why));
        };
        // A failure, a caller that does not wait for the verdict, and a folder are answered at
        // once.
        if (!error.isEmpty() || !untilHeard || QFileInfo(file).isDir()) return answer(error);
        // The engine is the judge of whether the file plays: its answer, or
        // after a while the file shown.
        auto* wait = new QObject(this);
        // Three things can end the wait: a refusal, stream details or the timer. `done` is copied
        // into each of them, so the flag is shared between the copies and lets only the first one
        // answer. Deleting `wait` drops both connections and the timer, but deleteLater acts only
        // afterwards, and the flag covers the time between.
        auto done = [wait, answer, answered = std::make_shared<bool>(false)](const QString& why) {
            if (std::exchange(*answered, true)) return;
            answer(why);
            wait->deleteLater();
        };
        connect(&player_, &WatchedPlayer::TrackRefused, wait,
                [this, file, done](const QString& reason) {
                    if (player_.track() == file)
                        done(file + QStringLiteral(": cannot play") +
                             (reason.isEmpty() ? QString() : QStringLiteral(": ") + reason));
                });
        connect(&player_, &WatchedPlayer::StreamInfo, wait,
                [this, file, done](qint16, qint32 hz, qint32) {
                    // Signals about another track are passed over by comparing the path; a
                    // positive sample rate is taken as the sign that this file plays.
                    if (hz > 0 && player_.track() == file) done({});
                });
        // With no verdict in time, the empty reason makes this a plain success reply.
        QTimer::singleShot(kVerdictWaitMs, wait, [done] { done({}); });
    });
}

void Mpris::propertiesChanged(const QVariantMap& changed) {
    QDBusMessage signal = QDBusMessage::createSignal(
        QString::fromLatin1(kPath), QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("PropertiesChanged"));
    // The last argument lists properties that changed without a value being given; it is empty
    // because `changed` carries the values.
    signal << kPlayerInterface << changed << QStringList();
    bus_.send(signal);
}

}  // namespace desktop
