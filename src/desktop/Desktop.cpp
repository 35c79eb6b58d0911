// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/Desktop.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include "app/Form1.h"
#include "desktop/CorkFollow.h"
#include "desktop/Mpris.h"
#include "desktop/Shortcuts.h"
#include "desktop/WatchedPlayer.h"
#include "library/Opener.h"

namespace desktop {

namespace {

// The first local file or folder of a drag, empty when it carries none.
QString droppedPath(const QMimeData* data) {
    if (!data || !data->hasUrls()) return {};
    // Web links are passed over: a link followed by two files gives the first file, and the second
    // is ignored.
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) return url.toLocalFile();
    return {};
}

}  // namespace

Desktop::Desktop(app::Form1& form, WatchedPlayer& player, const QDBusConnection& bus,
                 QObject* parent)
    : QObject(parent), form_(form), opener_(std::make_unique<library::Opener>(form)) {
    // Mpris gets a reference to the opener, so opener_ must be made before it and go after it; the
    // order of the members in the class sees to both.
    if (bus.isConnected()) mpris_ = std::make_unique<Mpris>(form, player, *opener_, bus);
    installShortcuts(form, player);
    followCorkRequests(form, player);
    form.setAcceptDrops(true);
    form.installEventFilter(this);
}

Desktop::~Desktop() {
    // Done while the members still exist, so no event of the form reaches a half-destroyed filter.
    // The form must outlive this object.
    form_.removeEventFilter(this);
}

void Desktop::open(const QString& path) {
    opener_->open(path);
}

bool Desktop::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &form_ && event->type() == QEvent::DragEnter) {
        auto* drag = static_cast<QDragEnterEvent*>(event);
        // Qt sends the Drop only where the enter was accepted, so a drag without a local file ends
        // here. Returning true in both cases keeps the event from the form's own handlers.
        if (!droppedPath(drag->mimeData()).isEmpty()) drag->acceptProposedAction();
        return true;
    }
    if (watched == &form_ && event->type() == QEvent::Drop) {
        auto* drop = static_cast<QDropEvent*>(event);
        const QString path = droppedPath(drop->mimeData());
        if (path.isEmpty()) return true;
        drop->acceptProposedAction();
        opener_->open(path);
        return true;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace desktop
