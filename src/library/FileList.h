#pragma once

#include <QListWidget>

#include "app/Element.h"
#include "app/ElementTable.h"

namespace library {

// The file list box: the names of the files in `Path` that match `Pattern`.
// Click is raised when the selected entry changes, by mouse or keyboard.
class FileList : public QListWidget, public app::Element {
    Q_OBJECT
  public:
    using Element::setVisible;  // the element\'s, so a call is not ambiguous
    FileList(const app::ElementSpec& spec, QWidget* parent);

    QString Path() const { return path_; }
    void setPath(const QString& folder);
    QString Pattern() const { return pattern_; }
    // The selected entry's name, without its folder; empty when none is selected.
    QString FileName() const;

  signals:
    void Click();

  private:
    QString path_;
    QString pattern_ = QStringLiteral("*.mp3");
};

}  // namespace library
