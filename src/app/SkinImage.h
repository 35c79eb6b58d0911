// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QWidget>

#include "app/Element.h"
#include "app/ElementTable.h"

namespace app {

// A picture with one colour masked out. Masked pixels are neither drawn nor
// part of the element: a press on one goes to whatever lies behind, as users
// of shaped skins expect.
//
// Mouse events carry the button that was pressed or released (MouseDown,
// MouseUp) or the buttons held (MouseMove) as 1 left, 2 right, 4 middle,
// summed; shift as 1 Shift, 2 Ctrl, 4 Alt; x and y in the element's pixels.
// After a press the element gets every move and the release, also outside it.
class SkinImage : public QWidget, public Element {
    Q_OBJECT
  public:
    using Element::setVisible;  // the element's, so a call is not ambiguous
    SkinImage(const ElementSpec& spec, QWidget* parent);

    const QImage& picture() const { return picture_; }

    // A left click without a move: the press, then the release, as the keyboard
    // and screen readers press a skin button.
    void click();

    static qint16 buttonCode(Qt::MouseButtons buttons);
    static qint16 shiftCode(Qt::KeyboardModifiers modifiers);

  signals:
    void MouseDown(qint16 button, qint16 shift, float x, float y);
    void MouseMove(qint16 button, qint16 shift, float x, float y);
    void MouseUp(qint16 button, qint16 shift, float x, float y);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    void loadPicture(const SkinSettings& skin);
    QImage picture_;
    QColor backcolor_;
};

}  // namespace app
