// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <QThreadPool>
#include <functional>

namespace app {
class Form1;
}

namespace library {

// Why `path` cannot be opened as a folder or a track: empty when it can. A
// folder must be readable; a file must be named *.mp3 and hold an MPEG audio
// frame header near its start (after any ID3v2 tag). Reads the file: not on
// the user-interface thread.
QString whyNotOpenable(const QString& path);

// Opens a folder or a track named from outside the window (the command line,
// the bus, a drop). A folder shows as if chosen in the folder dialog; a track
// shows its folder and plays, selected, as soon as the list shows it. The path
// is checked on a worker thread; the window changes on the user-interface thread.
class Opener : public QObject {
    Q_OBJECT
  public:
    explicit Opener(app::Form1& form, QObject* parent = nullptr);
    ~Opener() override;

    // Called on the user-interface thread with "" once the path is shown, or with
    // "<path>: <why not>" (then nothing changed). The line is also on standard error.
    using Done = std::function<void(const QString& error)>;
    void open(const QString& path, Done done = {});

  private:
    void show(const QString& path);
    void playWhenListed(const QString& folder, const QString& name);

    app::Form1& form_;
    QThreadPool checks_;
    QMetaObject::Connection pending_;
};

}  // namespace library
