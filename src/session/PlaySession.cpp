// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/PlaySession.h"

#include <QRandomGenerator>
#include <algorithm>

#include "engine/LocalPath.h"
#include "engine/PlayerInterface.h"

namespace session {

namespace {

// Previous under shuffle goes back this far at most.
constexpr qsizetype kHistoryLength = 1000;

}  // namespace

PlaySession::PlaySession(engine::PlayerInterface& player, QObject* parent)
    : QObject(parent), player_(player) {
    using P = engine::PlayerInterface;
    connect(&player_, &P::TrackAdvanced, this, [this](const QString& path) {
        handed_.reset();  // the engine's next file is its track now
        autoStarted_ = false;
        started(path);
    });
    connect(&player_, &P::NextTrackRefused, this, &PlaySession::refuse);
    // The next file will be heard soon: what follows it goes ahead of it, so
    // that a short one is followed without a gap.
    connect(&player_, &P::FollowingWanted, this, [this](const QString& after) {
        if (!handed_ || *handed_ != after || after.isEmpty()) return;
        const QString following = followingOf(after);
        if (!following.isEmpty()) player_.FollowingTrackFile(after, following);
    });
    connect(&player_, &P::TrackRefused, this, [this] {
        refuse(current_);
        // A file started here that cannot play is passed like any other.
        if (std::exchange(autoStarted_, false)) trackEnded();
    });
    // The current file plays after all (it was put back, or a user's click
    // tried it again): it may follow again.
    connect(&player_, &P::StreamInfo, this, [this](qint16, qint32 hz, qint32) {
        if (hz > 0 && refused_.remove(current_)) update(false);
    });
    connect(&player_, &P::TrackEnded, this, &PlaySession::trackEnded);
}

void PlaySession::setEntries(const QString& folder, const QStringList& names) {
    if (folder != folder_) formerRow_ = -1;
    folder_ = folder;
    const QString prefix = folder + QStringLiteral("/");
    paths_.clear();
    rows_.clear();
    paths_.reserve(names.size());
    rows_.reserve(names.size());
    for (const QString& name : names) {
        rows_.insert(prefix + name, paths_.size());
        paths_ << prefix + name;
    }
    // A file that has left the listing is tried again once it is back.
    refused_.removeIf([this](const QString& path) { return !rows_.contains(path); });
    if (const auto row = rows_.constFind(current_); row != rows_.cend()) formerRow_ = *row;
    update(false);
}

void PlaySession::chosen(const QString& path) {
    autoStarted_ = !starting_.isEmpty() && path == starting_;
    starting_.clear();
    handed_.reset();  // the engine forgets its next file with a new track
    started(path);
}

void PlaySession::started(const QString& path) {
    if (path == aheadOf_ && !aheadChoice_.isEmpty()) choice_ = aheadChoice_;
    aheadOf_.clear();
    aheadChoice_.clear();
    const qsizetype at = history_.lastIndexOf(path);
    if (path == std::exchange(goingBack_, QString()) && at >= 0) {
        history_.resize(at + 1);
    } else if (history_.isEmpty() || history_.last() != path) {
        history_ << path;
        if (history_.size() > kHistoryLength) history_.removeFirst();
    }
    current_ = path;
    if (const auto row = rows_.constFind(path); row != rows_.cend()) formerRow_ = *row;
    played_.insert(path);
    update(false);
}

void PlaySession::refuse(const QString& path) {
    if (path.isEmpty() || refused_.contains(path)) return;
    refused_.insert(path);
    update(false);
}

void PlaySession::trackEnded() {
    // The engine ran out first (what follows was named late): it starts now.
    if (!following_.isEmpty()) {
        starting_ = following_;
        emit startRequested(following_);
        return;
    }
    // An empty or unreadable folder has been said by its listing.
    if (blocked_ && !paths_.isEmpty())
        engine::complain(folder_, QStringLiteral("nothing left that can play"));
}

void PlaySession::setLoop(Loop loop) {
    if (loop == loop_) return;
    loop_ = loop;
    update(true);
}

void PlaySession::setShuffle(bool on) {
    if (on == shuffle_) return;
    shuffle_ = on;
    // Shuffle counts what it has played from when it is turned on.
    played_.clear();
    choice_.clear();
    aheadOf_.clear();
    aheadChoice_.clear();
    if (!current_.isEmpty()) played_.insert(current_);
    update(true);
}

void PlaySession::cycleLoop() {
    switch (loop_) {
        case Loop::None:
            setLoop(Loop::Track);
            return;
        case Loop::Track:
            setLoop(Loop::Playlist);
            return;
        case Loop::Playlist:
            setLoop(Loop::None);
            return;
    }
}

QString PlaySession::take(int step) {
    const QString to = stepTarget(step);
    if (step < 0 && shuffle_) goingBack_ = to;
    return to;
}

void PlaySession::update(bool changed) {
    bool blocked = false, unused = false;
    const QString following = current_.isEmpty() ? QString() : target(1, true, &blocked);
    const QString next = target(1, false, &unused), previous = target(-1, false, &unused);
    const auto first = std::find_if(paths_.cbegin(), paths_.cend(),
                                    [this](const QString& p) { return !isRefused(p); });
    const QString firstEntry = first == paths_.cend() ? QString() : *first;
    changed = changed || following != following_ || next != next_ || previous != previous_ ||
              firstEntry != first_;
    following_ = following;
    next_ = next;
    previous_ = previous;
    first_ = firstEntry;
    blocked_ = blocked;
    if (!current_.isEmpty() && handed_ != following_) {
        handed_ = following_;
        player_.NextTrackFile(following_);
    }
    if (changed) emit this->changed();
}

// As the reads will be once `path` plays; shuffle's choice for it is kept
// for then, so that the file named ahead is the one that follows.
QString PlaySession::followingOf(const QString& path) {
    const QString current = std::exchange(current_, path);
    const QString choice = std::exchange(choice_, QString());
    const QSet<QString> played = played_;
    const qsizetype formerRow = formerRow_;
    if (const auto row = rows_.constFind(path); row != rows_.cend()) formerRow_ = *row;
    played_.insert(path);
    bool blocked = false;
    const QString following = target(1, true, &blocked);
    if (shuffle_) {
        aheadOf_ = path;
        aheadChoice_ = choice_;
    }
    current_ = current;
    choice_ = choice;
    played_ = played;
    formerRow_ = formerRow;
    return following;
}

// The track loop acts at a track's end only: Next and Previous step as without it.
QString PlaySession::target(int step, bool atEnd, bool* blocked) {
    if (atEnd && loop_ == Loop::Track) {
        // A file gone from its folder, or one that cannot play, ends the loop.
        *blocked = !playable(current_);
        return *blocked ? QString() : current_;
    }
    // What follows a file from another folder than the one shown is not chosen for it.
    if (atEnd && !rows_.contains(current_) && formerRow_ < 0) return {};
    if (shuffle_) return step > 0 ? shuffled(blocked) : back();
    return linear(step, blocked);
}

QString PlaySession::linear(int step, bool* blocked) const {
    const qsizetype n = paths_.size();
    if (n == 0) return {};
    const qsizetype at = rows_.value(current_, -1);
    bool round = loop_ == Loop::Playlist;
    qsizetype i = 0;
    if (at >= 0) {
        i = at + step;
    } else if (formerRow_ >= 0) {
        // The current file has left the listing: the entry now in its place follows it.
        const qsizetype place = std::min(formerRow_, n);
        i = step > 0 ? place : place - 1;
    } else {
        if (step < 0) return {};
        round = false;  // from outside the list: its first entry
    }
    for (qsizetype k = 0; k < n; ++k, i += step) {
        if (i < 0 || i >= n) {
            if (!round) break;
            i = (i % n + n) % n;
        }
        if (!refused_.contains(paths_[i])) return paths_[i];
        *blocked = true;
    }
    return {};
}

// An entry not yet played, at random, the same until it plays; with the
// playlist loop a new round begins, from the others, once all have.
QString PlaySession::shuffled(bool* blocked) {
    if (!choice_.isEmpty() && playable(choice_) && !played_.contains(choice_)) return choice_;
    QStringList left;
    for (const QString& path : paths_) {
        if (played_.contains(path)) continue;
        if (refused_.contains(path))
            *blocked = true;
        else
            left << path;
    }
    if (left.isEmpty() && loop_ == Loop::Playlist) {
        played_ = {current_};
        for (const QString& path : paths_) {
            if (path == current_) continue;
            if (refused_.contains(path))
                *blocked = true;
            else
                left << path;
        }
        if (left.isEmpty() && playable(current_)) left << current_;
    }
    choice_ = left.isEmpty() ? QString() : left[QRandomGenerator::global()->bounded(left.size())];
    return choice_;
}

// The file heard before the current one that can still play.
QString PlaySession::back() const {
    qsizetype i = history_.size() - 1;
    if (i >= 0 && history_[i] == current_) --i;
    for (; i >= 0; --i)
        if (playable(history_[i])) return history_[i];
    return {};
}

}  // namespace session
