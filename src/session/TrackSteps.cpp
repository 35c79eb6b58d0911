// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/TrackSteps.h"

#include <QRandomGenerator>

#include "app/Form1.h"
#include "library/FileList.h"

namespace desktop {

void PlayOrder::setLoop(Loop loop) {
    // Only a real change is signalled. cycleLoop() comes through here too, and since its next mode
    // differs from the present one, changed() goes out once per call.
    if (loop == loop_) return;
    loop_ = loop;
    emit changed();
}

void PlayOrder::setShuffle(bool on) {
    // A repeated call with the same value has to leave here, or it would wipe the record of what
    // has been played.
    if (on == shuffle_) return;
    shuffle_ = on;
    // Shuffle counts what it has played from when it is turned on.
    played_.clear();
    choice_.clear();
    if (!current_.isEmpty()) played_.insert(current_);
    emit changed();
}

void PlayOrder::cycleLoop() {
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

void PlayOrder::started(const QString& path) {
    // Recorded with shuffle off as well. choice_ is left alone: once its path is in played_,
    // shuffled() draws afresh.
    current_ = path;
    played_.insert(path);
}

QString PlayOrder::stepFrom(const QStringList& entries, const QString& from, int step) {
    if (shuffle_ && step > 0) return shuffled(entries, from);
    const qsizetype n = entries.size();
    const qsizetype at = entries.indexOf(from);
    qsizetype to = at < 0 ? (step > 0 ? 0 : -1) : at + step;
    // Adding n first keeps the left operand of % from going negative: with 5 entries, -1 becomes 4
    // and 5 becomes 0. at >= 0 also rules out an empty list, so n is not 0 here.
    if (loop_ == Loop::Playlist && at >= 0) to = (to + n) % n;
    return to >= 0 && to < n ? entries[to] : QString();
}

QString PlayOrder::shuffled(const QStringList& entries, const QString& from) {
    // Repeated queries agree until the choice has been played, passed or dropped from the list.
    if (!choice_.isEmpty() && entries.contains(choice_) && !played_.contains(choice_))
        return choice_;
    QStringList left;
    for (const QString& path : entries)
        if (!played_.contains(path)) left << path;
    // A new round: with a, b and c all played and `from` being c, played_ shrinks to c and the
    // draw is between a and b. A list holding nothing but `from` leaves no other, so it is drawn
    // again.
    if (left.isEmpty() && loop_ == Loop::Playlist && !entries.isEmpty()) {
        played_ = {from};
        for (const QString& path : entries)
            if (path != from) left << path;
        if (left.isEmpty()) left = entries;
    }
    choice_ = left.isEmpty() ? QString() : left[QRandomGenerator::global()->bounded(left.size())];
    return choice_;
}

QStringList listedPaths(const app::Form1& form) {
    QStringList paths;
    const QString folder = form.ПУТЬ->Text() + QStringLiteral("/");
    for (const QString& name : form.File1->names()) paths << folder + name;
    return paths;
}

QString neighbourEntry(const app::Form1& form, PlayOrder& order, int step) {
    const QString folder = form.ПУТЬ->Text() + QStringLiteral("/");
    const QString selected = form.File1->FileName();
    // stepFrom() compares whole paths, so the selected name gets the same prefix as in
    // listedPaths(), and that prefix is cut off again below.
    const QString path =
        order.stepFrom(listedPaths(form), selected.isEmpty() ? QString() : folder + selected, step);
    return path.startsWith(folder) ? path.mid(folder.size()) : QString();
}

void goToNeighbour(app::Form1& form, PlayOrder& order, int step) {
    const QString name = neighbourEntry(form, order, step);
    if (!name.isEmpty()) form.File1->select(name);
}

}  // namespace desktop
