// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/DisplayPace.h"

#include <QEvent>
#include <QWindow>
#include <algorithm>
#include <cmath>

#include "app/Platform.h"
#include "engine/displays/PixelDisplay.h"
#include "playback/XDirectPut.h"

namespace playback {

DisplayPace::DisplayPace(QWidget* window, std::vector<engine::PixelDisplay*> displays,
                         std::function<void(bool)> changed)
    : QObject(window),
      window_(window),
      displays_(std::move(displays)),
      at_(displays_.size()),
      changed_(std::move(changed)) {
    // Every widget of the window: any of them may come to cover a display.
    watch(window_);
    for (QWidget* w : window_->findChildren<QWidget*>()) watch(w);
    changed_(false);  // nothing is seen before the window is shown
    if (window_->internalWinId()) openDirect();
    recheckSoon();
}

DisplayPace::~DisplayPace() = default;

void DisplayPace::watch(QObject* object) {
    object->removeEventFilter(this);  // once each
    object->installEventFilter(this);
}

bool DisplayPace::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::Expose:
            // Qt shows what it holds of each display: bring that up to date
            // first, in the same paint as the rest of the window.
            if (watched == handle_)
                for (engine::PixelDisplay* d : displays_)
                    if (d->direct()) d->update();
            recheckSoon();
            break;
        case QEvent::WinIdChange:
            // Before the window is mapped, so the server reports it uncovered.
            if (watched == window_) openDirect();
            recheckSoon();
            break;
        case QEvent::ChildAdded:
            if (auto* child = static_cast<QChildEvent*>(event)->child(); child->isWidgetType())
                watch(child);
            recheckSoon();
            break;
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::ZOrderChange:
        case QEvent::ParentChange:
        case QEvent::ChildRemoved:
        case QEvent::WindowStateChange:
        case QEvent::ScreenChangeInternal:
            recheckSoon();
            break;
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

void DisplayPace::openDirect() {
    direct_.reset();
    if (QWindow* handle = window_->windowHandle())
        direct_ = playback::XDirectPut::forWindow(handle, [this] { recheckSoon(); });
}

// Once the event has been handled: a widget's visibility is settled by then.
void DisplayPace::recheckSoon() {
    if (std::exchange(due_, true)) return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (due_) recheck();
        },
        Qt::QueuedConnection);
}

void DisplayPace::recheck() {
    due_ = false;
    // The window's own expose reports go to its platform window, made once shown.
    if (QWindow* handle = window_->windowHandle(); handle != handle_) {
        if (handle_) handle_->removeEventFilter(this);
        handle_ = handle;
        if (handle_) handle_->installEventFilter(this);
    }
    const bool shown = std::any_of(displays_.begin(), displays_.end(),
                                   [](const QWidget* d) { return d->isVisible(); });
    const bool seen = shown && app::windowExposed(*window_);
    const qreal ratio = handle_ ? handle_->devicePixelRatio() : window_->devicePixelRatioF();
    const int scale = int(std::lround(ratio));
    scale_ = scale >= 1 && std::fabs(ratio - scale) < 1e-6 ? scale : 0;
    const bool directWindow = seen && direct_ && direct_->unobscured() && scale_ > 0;
    for (std::size_t i = 0; i < displays_.size(); ++i) {
        engine::PixelDisplay* d = displays_[i];
        const bool direct = directWindow && d->isVisible() && uncovered(*d);
        if (direct) at_[i] = d->mapTo(window_, QPoint()) * scale_;
        d->setDirect(direct);
    }
    if (seen == seen_) return;
    seen_ = seen;
    changed_(seen);
}

// Wholly inside every widget that holds it, and under none of the widgets
// stacked in front of it (later siblings of it or of what holds it).
bool DisplayPace::uncovered(const QWidget& display) const {
    if (!window_->isAncestorOf(&display)) return false;
    const QRect r(display.mapTo(window_, QPoint()), display.size());
    auto inWindow = [this](const QWidget& w) {
        return QRect(w.mapTo(window_, QPoint()), w.size());
    };
    for (const QObject* child : display.children())
        if (child->isWidgetType() && static_cast<const QWidget*>(child)->isVisible()) return false;
    for (const QWidget* w = &display; w != window_; w = w->parentWidget()) {
        const QWidget* parent = w->parentWidget();
        if (!(parent == window_ ? window_->rect() : inWindow(*parent)).contains(r)) return false;
        const QObjectList& siblings = parent->children();
        for (auto it = std::find(siblings.begin(), siblings.end(), w) + 1; it < siblings.end();
             ++it) {
            if (!(*it)->isWidgetType()) continue;
            const auto* s = static_cast<const QWidget*>(*it);
            if (!s->isWindow() && s->isVisible() && inWindow(*s).intersects(r)) return false;
        }
    }
    return true;
}

void DisplayPace::present() {
    if (due_) recheck();  // an event since the last frame may have changed the choice
    if (!direct_) return;
    // The small pictures first: they wait in the connection's buffer and go
    // out with the largest in one write, not one write each.
    order_.clear();
    for (std::size_t i = 0; i < displays_.size(); ++i)
        if (displays_[i]->direct() && displays_[i]->takeChange()) order_.push_back(i);
    const auto area = [this](std::size_t i) {
        const QSize size = displays_[i]->size();
        return size.width() * size.height();
    };
    std::sort(order_.begin(), order_.end(),
              [&](std::size_t a, std::size_t b) { return area(a) < area(b); });
    for (const std::size_t i : order_) direct_->put(displays_[i]->pictureAt(scale_), at_[i]);
    if (!order_.empty()) direct_->flush();
}

}  // namespace playback
