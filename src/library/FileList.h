// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QListView>

#include "app/Element.h"
#include "app/ElementTable.h"

namespace library {

class FolderFollower;
class TrackListModel;

// The file list box: the names of the files in `Path` that match `Pattern`
// (without regard to case, hidden files left out), in natural order, kept up
// to date while files come and go. The folder is read on a worker thread; the
// list fills when the listing arrives, and a newer Path supersedes an older
// listing still running. A folder that cannot be read leaves the list empty
// and says why on standard error.
//
// Click is raised when the selected entry changes, by mouse or keyboard; not
// when the list is filled or refreshed. A refresh keeps the selection on the
// same name while that name is still listed. User-interface thread only.
class FileList : public QListView, public app::Element {
    Q_OBJECT
  public:
    using Element::setVisible;  // the element's, so a call is not ambiguous
    FileList(const app::ElementSpec& spec, QWidget* parent);
    ~FileList() override;

    QString Path() const { return path_; }
    // Lists folder from now on; an empty text lists nothing.
    void setPath(const QString& folder);
    QString Pattern() const { return pattern_; }
    // The selected entry's name, without its folder; empty when none is selected.
    QString FileName() const;

    // The names listed now, in their order.
    QStringList names() const;
    // Selects the entry of that name, as a click on it would (Click follows
    // when the selection changes); false when no entry has that name.
    bool select(const QString& name);
    // Selects the entry of that name without raising Click (it plays already);
    // with no such entry, the selection is left as it is.
    void follow(const QString& name);

  signals:
    void Click();
    // A listing of Path has been shown (the first or a refresh).
    void listingApplied();

  protected:
    void focusInEvent(QFocusEvent* event) override;

  private:
    void apply(const QString& folder, const QStringList& names, const QString& error);
    void selectionMoved();
    int selectedRow() const;

    QString path_;
    QString pattern_ = QStringLiteral("*.mp3");
    TrackListModel* model_;
    FolderFollower* follower_;
    QString selected_;       // the name of the selected entry, as last reported
    bool updating_ = false;  // the program, not the user, is changing the rows
};

}  // namespace library
