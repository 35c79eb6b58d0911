// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <functional>

namespace library {

// Which names a pattern such as "*.mp3" admits, without regard to case.
class NameFilter {
  public:
    explicit NameFilter(const QString& pattern);
    bool matches(const QString& name) const;

  private:
    QString suffix_;  // the fast form, for "*" followed by plain text
    QRegularExpression wildcard_;
};

// The outcome of listing one folder.
struct FolderListing {
    QStringList names;     // in natural order
    QString error;         // why the folder could not be read; empty on success
    bool stopped = false;  // given up because a newer request came
};

// Lists the names of the regular files in folder (symbolic links to them
// included) that the filter admits, hidden files (a leading ".") left out,
// sorted with naturalSort. stop is asked now and then; when it returns true the
// listing ends early with stopped set. Blocks on the file system: call it from
// a worker thread, never from the user-interface thread.
FolderListing listFolder(const QString& folder, const NameFilter& filter,
                         const std::function<bool()>& stop = {});

}  // namespace library
