// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/EngineHost.h"

namespace app {

// Gives an engine display a place on the window and keeps it filling that place, at adoption and
// at each later resize.
EngineHost::EngineHost(const ElementSpec& spec, QWidget* parent)
    : QWidget(parent),
      Element(*this, QString::fromUtf8(spec.name), spec.left, spec.top, spec.width, spec.height) {
    setAttribute(Qt::WA_NoSystemBackground);
    QWidget::setVisible(spec.visible);
}

void EngineHost::adopt(QWidget* display) {
    display_ = display;
    if (!display_) return;
    display_->setParent(this);
    display_->setGeometry(rect());
    // setParent() leaves a widget hidden, even one that was showing.
    display_->show();
}

void EngineHost::resizeEvent(QResizeEvent*) {
    if (display_) display_->setGeometry(rect());
}

}  // namespace app
