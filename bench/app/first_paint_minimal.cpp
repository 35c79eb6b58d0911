// SPDX-License-Identifier: GPL-3.0-or-later
// The smallest comparable Qt program: a frameless 260 x 290 window with 30 children.
#include <QApplication>
#include <QWidget>

#include "FirstPaintProbe.h"

// Shows a plain window under the probe, which is attached before show() so that the first paint
// cannot slip past it, and which then ends the process from inside exec().
int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget window(nullptr, Qt::FramelessWindowHint | Qt::Tool);
    window.setFixedSize(260, 290);
    window.move(268, 168);
    window.setAutoFillBackground(true);
    QPalette p = window.palette();
    p.setColor(QPalette::Window, QColor(0x40, 0x40, 0x40));
    window.setPalette(p);
    for (int i = 0; i < 30; ++i) {
        auto* child = new QWidget(&window);
        // Six columns by five rows: child 29 sits at (200, 200) and ends at (230, 240), inside the
        // window.
        child->setGeometry((i % 6) * 40, (i / 6) * 50, 30, 40);
        child->setAutoFillBackground(true);
        QPalette cp = child->palette();
        cp.setColor(QPalette::Window, QColor(0x33, 0x33 + i * 4, 0x33));
        child->setPalette(cp);
    }
    FirstPaintProbe probe(&window);
    window.show();
    return application.exec();
}
