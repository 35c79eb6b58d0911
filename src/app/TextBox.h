// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLineEdit>
#include <QPointer>
#include <QWidget>

#include "app/Element.h"
#include "app/ElementTable.h"

namespace app {

// The single-line text box: editable, as the platform's is; the system only
// writes it (ПУТЬ is also read back). A click gives it the focus; Tab does not.
//
// The editing widget, a line edit, is made on first need (the window asks for
// it right after its first paint): the first line edit of a process waits for
// the whole font configuration, and nothing of a text box shows at the first
// paint. Until then the box keeps its text and draws it itself.
class TextBox : public QWidget, public Element {
    Q_OBJECT
  public:
    using Element::setVisible;  // the element's, so a call is not ambiguous

    TextBox(const ElementSpec& spec, QWidget* parent);

    QString Text() const;
    // A text box keeps a text only up to its first NUL character.
    void setText(const QString& value);

    Qt::Alignment alignment() const { return alignment_; }
    void setAlignment(Qt::Alignment alignment);
    bool hasFrame() const { return frame_; }
    void setFrame(bool frame);

    // The editing widget, made now if it is not there yet.
    QLineEdit* editor();
    bool hasEditor() const { return editor_ != nullptr; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    QString text_;
    Qt::Alignment alignment_ = Qt::AlignLeft | Qt::AlignVCenter;
    bool frame_ = true;
    QPointer<QLineEdit> editor_;
};

}  // namespace app
