// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/FocusOutline.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFocusFrame>
#include <QPainter>
#include <QPointer>

#include "engine/displays/DisplayColours.h"

namespace app {

namespace {

// The style's focus frame, placed and moved by Qt around its widget, drawn
// as the skin's outline.
class Outline : public QFocusFrame {
  public:
    explicit Outline(QWidget* parent) : QFocusFrame(parent) {
        // The frame covers its target, so clicks have to pass through it to the widget beneath.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        const QWidget* target = widget();
        if (!target) return;
        // Just outside the widget, one pixel of the window's wide, at any scale.
        const QRect ring = QRect(target->pos() - pos(), target->size()).adjusted(-1, -1, 1, 1);
        QPainter p(this);
        const QColor green = engine::kDisplayTrace;
        // right() and bottom() are the last column and row inside a QRect, so all four strips stay
        // within the ring: with left 2 and width 15, right() is 16.
        p.fillRect(QRect(ring.left(), ring.top(), ring.width(), 1), green);
        p.fillRect(QRect(ring.left(), ring.bottom(), ring.width(), 1), green);
        p.fillRect(QRect(ring.left(), ring.top(), 1, ring.height()), green);
        p.fillRect(QRect(ring.right(), ring.top(), 1, ring.height()), green);
    }
};

// Which input came last, the keyboard's focus moves or the mouse's presses.
class KeyboardFocus : public QObject {
  public:
    explicit KeyboardFocus(QWidget& window) : QObject(&window), window_(window) {
        // A filter on the application sees the events of every object in it, other windows
        // included, hence the inWindow() tests below.
        qApp->installEventFilter(this);
    }

  protected:
    // Only watches: the base class returns false, so each event still reaches its receiver.
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick:
                if (inWindow(watched)) {
                    byKeyboard_ = false;
                    follow(nullptr);
                }
                break;
            case QEvent::FocusIn:
                // Focus on the window itself gets no outline; only its child widgets do.
                if (inWindow(watched) && watched != &window_) {
                    const auto reason = static_cast<QFocusEvent*>(event)->reason();
                    if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)
                        byKeyboard_ = true;
                    // Other focus reasons leave the flag as it was: after a Tab, focus set by code
                    // is outlined too, and after a mouse press it is not.
                    if (byKeyboard_) follow(static_cast<QWidget*>(watched));
                }
                break;
            case QEvent::FocusOut:
                if (outline_ && watched == outline_->widget()) follow(nullptr);
                break;
            default:
                break;
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    // The type test comes first because the filter also meets objects that are not widgets, for
    // which the cast would be invalid.
    bool inWindow(QObject* o) const {
        return o->isWidgetType() && static_cast<QWidget*>(o)->window() == &window_;
    }
    void follow(QWidget* target) {
        if (!target) {
            if (outline_) outline_->setWidget(nullptr);
            return;
        }
        if (!outline_) outline_ = new Outline(&window_);
        outline_->setWidget(target);
    }

    QWidget& window_;
    // The window owns the frame as well as this object, and either may be destroyed first; the
    // pointer then reads null instead of dangling.
    QPointer<Outline> outline_;
    bool byKeyboard_ = false;
};

}  // namespace

// The window owns the filter, so the caller keeps nothing; the application object has to exist
// already.
void showKeyboardFocus(QWidget& window) {
    new KeyboardFocus(window);
}

}  // namespace app
