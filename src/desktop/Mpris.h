// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariantMap>

#include "desktop/MprisCoverArt.h"

namespace library {
class Opener;
}

namespace app {
class Form1;
}

namespace desktop {

class WatchedPlayer;
class MprisPlayerAdaptor;

// The window on the session bus, as media keys, sound applets and playerctl
// expect (the MPRIS rules), and as a second start of the program finds it.
// Every action runs the handler that a click on the skin runs. Lives on the
// user-interface thread; every call is answered at once (opening a path is
// answered when its check on a worker thread is done).
class Mpris : public QObject {
    Q_OBJECT
  public:
    static constexpr const char* kService = "org.mpris.MediaPlayer2.mp3player";
    static constexpr const char* kPath = "/org/mpris/MediaPlayer2";

    // Exports the object at kPath on `bus` (the name is claimed before: SessionStart).
    Mpris(app::Form1& form, WatchedPlayer& player, library::Opener& opener, QDBusConnection bus,
          QObject* parent = nullptr);

    app::Form1& form() const { return form_; }
    WatchedPlayer& player() const { return player_; }
    QDBusConnection& bus() { return bus_; }

    // The object path of the track told (under the program's own path), or
    // the rules' NoTrack.
    QString trackId() const;
    QVariantMap metadata() const;
    // Opens `path` and answers `message` when it is shown or has failed;
    // with `untilHeard`, a file's answer waits until it plays or is refused.
    void openAndReply(const QString& path, const QDBusMessage& message, bool untilHeard = false);

  private:
    // Something the properties follow has changed: what did is sent once the
    // present call or event is done, so a stop and start within it (a change
    // of track) is not told at all.
    void changed();
    void sendChanges();
    // A track has begun and its Metadata is still to come: what changed with
    // it waits, so that a change of track is one signal.
    bool holding();
    QVariantMap followed() const;
    void newMetadata();
    void propertiesChanged(const QVariantMap& changed);
    void watch();

    app::Form1& form_;
    WatchedPlayer& player_;
    library::Opener& opener_;
    QDBusConnection bus_;
    MprisPlayerAdaptor* playerAdaptor_;
    MprisCoverArt covers_;
    QVariantMap sent_;  // the followed properties as last told
    bool sendQueued_ = false;
    bool metadataDue_ = false;   // the track told has changed
    bool coverPending_ = false;  // the cover is being written: the metadata waits for it
    QTimer coverWait_;
    QTimer holdLimit_;        // how long the rest may wait for a new track's Metadata
    bool holdOver_ = false;   // it has waited that long: what changed goes without it
    quint64 coverTrack_ = 0;  // the track whose cover is (being) written
    QString artUrl_;
};

}  // namespace desktop
