#include "playback/DisplayPace.h"

#include <QEvent>
#include <QWindow>
#include <algorithm>

#include "app/Platform.h"

namespace playback {

DisplayPace::DisplayPace(QWidget* window, std::vector<QWidget*> displays,
                         std::function<void(bool)> changed)
    : QObject(window),
      window_(window),
      displays_(std::move(displays)),
      changed_(std::move(changed)) {
    window_->installEventFilter(this);
    for (QWidget* d : displays_) d->installEventFilter(this);
    changed_(false);  // nothing is seen before the window is shown
    recheckSoon();
}

bool DisplayPace::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::Expose:
        case QEvent::WindowStateChange:
        case QEvent::WinIdChange:
            recheckSoon();
            break;
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

// Once the event has been handled: a widget's visibility is settled by then.
void DisplayPace::recheckSoon() {
    if (std::exchange(due_, true)) return;
    QMetaObject::invokeMethod(this, &DisplayPace::recheck, Qt::QueuedConnection);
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
    if (seen == seen_) return;
    seen_ = seen;
    changed_(seen);
}

}  // namespace playback
