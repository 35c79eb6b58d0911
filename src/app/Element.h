// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QWidget;

namespace app {

// What the window keeps for every placed element: its name and a position in
// single precision that reads back exactly as written. The widget is drawn at
// the nearest pixel, and the parent clips it to the client area.
class Element {
  public:
    virtual ~Element() = default;
    Element(const Element&) = delete;
    Element& operator=(const Element&) = delete;

    const QString& name() const { return name_; }
    float Left() const { return left_; }
    float Top() const { return top_; }
    void setLeft(float v);
    void setTop(float v);
    bool Visible() const;
    // Hiding takes the element out of painting and mouse input at once.
    void setVisible(bool v);
    QWidget& widget() { return self_; }

  protected:
    Element(QWidget& self, const QString& name, float left, float top, int width, int height);

  private:
    void place();
    QWidget& self_;
    QString name_;
    float left_;
    float top_;
};

}  // namespace app
