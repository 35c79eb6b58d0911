// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

namespace engine {
class PlayerInterface;
}

namespace session {

// What plays next, decided in one place: the entries of the folder the list
// shows, the entry heard, the loop and shuffle, the files that could not play,
// and so the file that follows at a track's end and the entries that Next and
// Previous go to. It alone names the engine's next file. The window, the keys
// and the bus ask it and show what it says. Knows no widget; user-interface
// thread only.
//
// A file that cannot play is skipped by every way of moving on until the
// folder's listing shows it anew (it leaves the listing and comes back); the
// engine says why once. When nothing that could follow can play, the track
// ends, and that is said once.
class PlaySession : public QObject {
    Q_OBJECT
  public:
    enum class Loop { None, Track, Playlist };

    // Follows `player`'s move-ons, ends and refusals, and names its next file.
    explicit PlaySession(engine::PlayerInterface& player, QObject* parent = nullptr);

    // The folder's entries, in the list's order, each time it is listed.
    void setEntries(const QString& folder, const QStringList& names);
    // The window has started `path` (a click on its entry, a file opened).
    void chosen(const QString& path);

    Loop loop() const { return loop_; }
    bool shuffle() const { return shuffle_; }
    void setLoop(Loop loop);
    void setShuffle(bool on);
    // None -> Track -> Playlist -> None.
    void cycleLoop();
    void toggleShuffle() { setShuffle(!shuffle_); }

    // The file heard (or last started), "" before the first.
    QString current() const { return current_; }
    // What the engine has been told follows the current track; "" for none.
    QString following() const { return following_; }
    // The file that Next (1) or Previous (-1) plays: the list's next or
    // previous entry that can play, round the ends with the playlist loop;
    // under shuffle, Next is shuffle's choice and Previous the file heard
    // before. "" when there is none. Kept up to date: reading it costs nothing.
    QString stepTarget(int step) const { return step > 0 ? next_ : previous_; }
    // Like stepTarget, and a Previous under shuffle goes back in the history.
    QString take(int step);
    bool isRefused(const QString& path) const { return refused_.contains(path); }
    // The first entry that can play, for a Play with nothing loaded.
    QString firstEntry() const { return first_; }

  signals:
    // The loop, shuffle, or what follows or a step goes to has changed.
    void changed();
    // The engine has run out before the file that follows reached it: the
    // window is to start that file as a click on its entry does.
    void startRequested(const QString& path);

  private:
    void started(const QString& path);
    void refuse(const QString& path);
    void trackEnded();
    // Works out the reads again; `changed` says the loop or shuffle changed.
    void update(bool changed);
    QString target(int step, bool atEnd, bool* blocked);
    // What will follow `path` once it plays, worked out now.
    QString followingOf(const QString& path);
    QString linear(int step, bool* blocked) const;
    QString shuffled(bool* blocked);
    QString back() const;
    bool playable(const QString& path) const { return rows_.contains(path) && !isRefused(path); }

    engine::PlayerInterface& player_;
    QString folder_;
    QStringList paths_;
    QHash<QString, qsizetype> rows_;
    QString current_;
    // Where the current file stood when it left the listing: the entry now
    // at that row follows it. -1 when it never was listed.
    qsizetype formerRow_ = -1;
    QSet<QString> refused_;
    Loop loop_ = Loop::None;
    bool shuffle_ = false;
    QSet<QString> played_;  // what shuffle has played since it was turned on
    QString choice_;        // shuffle's next, kept until it plays
    // Shuffle's choice to follow the next file, made ahead of time, kept
    // until that file plays.
    QString aheadOf_, aheadChoice_;
    QStringList history_;       // the files heard, the current one last
    QString goingBack_;         // a Previous under shuffle, on its way
    QString starting_;          // asked of the window by startRequested
    bool autoStarted_ = false;  // the current file was started so, not by the user
    // What the reads give, worked out on every change.
    QString following_, next_, previous_, first_;
    bool blocked_ = false;           // nothing follows only because what would cannot play
    std::optional<QString> handed_;  // what the engine was last told
};

}  // namespace session
