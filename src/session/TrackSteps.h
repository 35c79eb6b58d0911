// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

namespace app {
class Form1;
}

namespace desktop {

// Which entry a step on or back goes to, and so which file follows at a
// track's end: the loop and shuffle, both off at start, so that the list's next
// entry follows as without them; and what shuffle has played since it was
// turned on. User-interface thread only.
class PlayOrder : public QObject {
    Q_OBJECT
  public:
    enum class Loop { None, Track, Playlist };

    Loop loop() const { return loop_; }
    bool shuffle() const { return shuffle_; }
    void setLoop(Loop loop);
    void setShuffle(bool on);
    // None -> Track -> Playlist -> None.
    void cycleLoop();
    void toggleShuffle() { setShuffle(!shuffle_); }

    // The file now playing; shuffle counts it as played.
    void started(const QString& path);
    // A file shuffle is not to choose again this round (one that cannot play).
    void passed(const QString& path) { played_.insert(path); }

    // The entry `step` entries after (1) or before (-1) `from` among `entries`
    // (paths, in the list's order): the first for a step on, none for a step
    // back, when `from` is not among them; round the ends with the playlist
    // loop. With shuffle a step on is an entry not yet played, chosen at random
    // and the same until it plays (with the playlist loop a new round begins
    // once all have). "" when there is none. The track loop acts at a track's
    // end only, not here.
    QString stepFrom(const QStringList& entries, const QString& from, int step);

  signals:
    void changed();

  private:
    QString shuffled(const QStringList& entries, const QString& from);

    Loop loop_ = Loop::None;
    bool shuffle_ = false;
    QString current_;
    QSet<QString> played_;
    QString choice_;  // shuffle's next, kept until it plays
};

// The list's entries as paths: the folder shown joined to each name.
QStringList listedPaths(const app::Form1& form);
// The list entry (its name) a step on (1) or back (-1) from the selected one
// goes to, as `order` has it; empty when there is none. The keys and MPRIS go
// to the same entry.
QString neighbourEntry(const app::Form1& form, PlayOrder& order, int step);
// Selects that entry, which plays it as a click on it does; nothing when there is none.
void goToNeighbour(app::Form1& form, PlayOrder& order, int step);

}  // namespace desktop
