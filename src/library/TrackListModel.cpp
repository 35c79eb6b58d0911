// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/TrackListModel.h"

#include <algorithm>

#include "library/NaturalOrder.h"

namespace library {

int TrackListModel::rowCount(const QModelIndex& parent) const {
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(names_.size());
}

QVariant TrackListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= names_.size()) return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return names_[index.row()];
    return {};
}

int TrackListModel::rowOf(const QString& name) const {
    // Holds only while names_ is sorted by naturalLess. lower_bound gives the first name not
    // before the wanted one, which may be a different name, hence the equality test.
    const auto it = std::lower_bound(names_.begin(), names_.end(), name, naturalLess);
    return it != names_.end() && *it == name ? int(it - names_.begin()) : -1;
}

void TrackListModel::reset(const QStringList& names) {
    beginResetModel();
    names_ = names;
    endResetModel();
}

// Removes the rows from row on that sort before names[next]; returns row.
int TrackListModel::removeRun(int row, const QStringList& names, qsizetype next) {
    int end = row;
    // Once names is used up, every remaining row goes.
    while (end < names_.size() && (next == names.size() || naturalLess(names_[end], names[next])))
        ++end;
    // The last row is inclusive, so the run must hold at least one row; update() calls this only
    // when the row at row has to go.
    beginRemoveRows({}, row, end - 1);
    names_.remove(row, end - row);
    endRemoveRows();
    return row;
}

// Inserts names from next on that sort before the row; returns the next name to place.
int TrackListModel::insertRun(int row, const QStringList& names, qsizetype next) {
    qsizetype end = next;
    while (end < names.size() && (row == names_.size() || naturalLess(names[end], names_[row])))
        ++end;
    beginInsertRows({}, row, row + int(end - next) - 1);
    names_ = names_.mid(0, row) + names.mid(next, end - next) + names_.mid(row);
    endInsertRows();
    return int(end);
}

void TrackListModel::update(const QStringList& names) {
    // With one side empty there are no rows to keep, so a single reset does; with both empty no
    // signal is sent.
    if (names_.isEmpty() || names.isEmpty()) {
        if (names_ != names) reset(names);
        return;
    }
    int row = 0;
    qsizetype next = 0;
    // A merge of two sorted lists. From 1, 2, 10 to 2, 3, 10: 1 is removed, 2 matches, 3 is
    // inserted at row 1, and 10 matches at row 2.
    while (row < names_.size() || next < names.size()) {
        if (row < names_.size() && next < names.size() && names_[row] == names[next]) {
            ++row;
            ++next;
        } else if (next == names.size() ||
                   (row < names_.size() && naturalLess(names_[row], names[next]))) {
            row = removeRun(row, names, next);
        } else {
            // Here names[next] sorts before the row or the rows have ended. Different names never
            // tie under naturalLess, so at least one is inserted and the loop moves on.
            const int placed = insertRun(row, names, next);
            // Steps over the rows just inserted, which already match.
            row += int(placed - next);
            next = placed;
        }
    }
}

}  // namespace library
