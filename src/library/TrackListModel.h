// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractListModel>
#include <QStringList>

namespace library {

// The names the track list shows, in natural order. User-interface thread.
class TrackListModel : public QAbstractListModel {
    Q_OBJECT
  public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    const QStringList& names() const { return names_; }
    // Row of name, or -1; a binary search, since the names are sorted.
    int rowOf(const QString& name) const;
    // Replaces every name at once.
    void reset(const QStringList& names);
    // Brings the rows to names (sorted the same way) by removing and inserting
    // only the rows that differ, so that the selection and the scroll place of
    // the rows that stay are kept.
    void update(const QStringList& names);

  private:
    int removeRun(int row, const QStringList& names, qsizetype next);
    int insertRun(int row, const QStringList& names, qsizetype next);

    QStringList names_;
};

}  // namespace library
