// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Element.h"

#include <QWidget>

#include "app/Rounding.h"

namespace app {

// Positions stay unrounded and each change moves the widget to the nearest pixel, so small steps
// add up: 10.3, then 10.6, are drawn at 10, then 11.
Element::Element(QWidget& self, const QString& name, float left, float top, int width, int height)
    : self_(self), name_(name), left_(left), top_(top) {
    self_.setObjectName(name);
    self_.resize(width, height);
    place();
}

void Element::setLeft(float v) {
    left_ = v;
    place();
}

void Element::setTop(float v) {
    top_ = v;
    place();
}

bool Element::Visible() const {
    // isHidden() is the element's own flag; isVisible() would stay false until the window itself
    // is shown.
    return !self_.isHidden();
}

void Element::setVisible(bool v) {
    self_.setVisible(v);
}

void Element::place() {
    self_.move(static_cast<int>(roundHalfEven(left_)), static_cast<int>(roundHalfEven(top_)));
}

}  // namespace app
