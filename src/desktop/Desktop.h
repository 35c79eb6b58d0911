// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <memory>

namespace library {
class Opener;
}

namespace app {
class Form1;
}

namespace desktop {

class Mpris;
class WatchedPlayer;

// The window as a desktop citizen: opened from outside (the command line, a
// drop of a folder or an .mp3 file), on the session bus when there is one,
// and driven from the keyboard. Nothing of it acts until used.
class Desktop : public QObject {
    Q_OBJECT
  public:
    // `bus` may be disconnected: then there is no bus side.
    Desktop(app::Form1& form, WatchedPlayer& player, const QDBusConnection& bus,
            QObject* parent = nullptr);
    ~Desktop() override;

    // Opens a folder or an .mp3 file as the command line names it.
    void open(const QString& path);
    library::Opener& opener() const { return *opener_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    app::Form1& form_;
    std::unique_ptr<library::Opener> opener_;
    std::unique_ptr<Mpris> mpris_;
};

}  // namespace desktop
