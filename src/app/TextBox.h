#pragma once

#include <QLineEdit>

#include "app/Element.h"
#include "app/ElementTable.h"

namespace app {

// The single-line text box: editable, as the platform's is; the system only
// writes it (ПУТЬ is also read back). Its text reaches screen readers through
// QLineEdit's own accessibility.
class TextBox : public QLineEdit, public Element {
    Q_OBJECT
  public:
    using Element::setVisible;  // the element\'s, so a call is not ambiguous
    TextBox(const ElementSpec& spec, QWidget* parent);

    QString Text() const { return text(); }
    // A text box keeps a text only up to its first NUL character.
    void setText(const QString& value);

protected:
    // While it is not being edited the box draws its text itself, edge to edge:
    // the line edit's own margins would scroll "100" out of a 13-pixel box.
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace app
