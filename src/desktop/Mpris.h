#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <QVariantMap>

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

    // The object path of the track now in the player.
    QString trackId() const;
    QVariantMap metadata() const;
    // The list entry after / before the selected one (the first / none when
    // nothing is selected); empty when there is none.
    QString neighbour(int step) const;

    // Opens `path` and answers `message` when it is shown or has failed.
    void openAndReply(const QString& path, const QDBusMessage& message);

  private:
    void propertiesChanged(const QVariantMap& changed);
    void watch();

    app::Form1& form_;
    WatchedPlayer& player_;
    library::Opener& opener_;
    QDBusConnection bus_;
    MprisPlayerAdaptor* playerAdaptor_;
    bool canGoNext_ = false, canGoPrevious_ = false;
};

}  // namespace desktop
