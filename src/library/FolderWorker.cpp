// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/FolderWorker.h"

#include <sys/stat.h>

#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QTimer>

#include "engine/LocalPath.h"

namespace library {

namespace {
// A copy of many files raises one change per file; one listing follows the burst.
constexpr int kSettleMs = 25;
}  // namespace

FolderWorker::FolderWorker(const QString& pattern, std::shared_ptr<std::atomic<quint64>> latest,
                           Report report)
    : filter_(pattern), latest_(std::move(latest)), report_(std::move(report)) {}

void FolderWorker::ensureWatcher() {
    // Made here, on the worker's thread, so that its notifier belongs to it.
    if (watcher_) return;
    watcher_ = new QFileSystemWatcher(this);
    settle_ = new QTimer(this);
    settle_->setSingleShot(true);
    settle_->setInterval(kSettleMs);
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this, &FolderWorker::changed);
    connect(settle_, &QTimer::timeout, this, &FolderWorker::relist);
}

void FolderWorker::follow(quint64 generation, const QString& folder) {
    ensureWatcher();
    settle_->stop();
    if (!watcher_->directories().isEmpty()) watcher_->removePaths(watcher_->directories());
    generation_ = generation;
    folder_ = folder;
    reportedError_.clear();
    relist();
}

void FolderWorker::relist() {
    if (superseded() || folder_.isEmpty()) return;
    // Watched before it is read, so that no change slips between the two.
    watch();
    FolderListing listing = listFolder(folder_, filter_, [this] { return superseded(); });
    if (listing.stopped) return;
    if (!listing.error.isEmpty()) {
        watch();  // it may have gone meanwhile: watch for it to come back
        // A change beside a missing folder is no news.
        if (listing.error == reportedError_) return;
    }
    reportedError_ = listing.error;
    report_(generation_, folder_, listing.names, listing.error);
}

void FolderWorker::changed(const QString& path) {
    // In the folder above, only the folder itself going or coming is news.
    if (path != QDir::cleanPath(folder_) && identity_ && identityOf(folder_) == identity_) return;
    settle_->start();
}

// The folder itself and the one above it while it is there (a rename away is
// seen only from above); else the nearest folder above it, so that a folder of
// that path coming back is seen.
void FolderWorker::watch() {
    const QString folder = QDir::cleanPath(folder_);
    QString target = folder;
    while (!identityOf(target)) {
        const QString up = QFileInfo(target).path();
        if (up == target) break;
        target = up;
    }
    QStringList wanted{target};
    identity_.reset();
    if (target == folder) {
        identity_ = identityOf(folder);
        const QString up = QFileInfo(folder).path();
        if (up != folder) wanted << up;
    }
    const QStringList watched = watcher_->directories();
    if (watched == wanted) return;
    if (!watched.isEmpty()) watcher_->removePaths(watched);
    watcher_->addPaths(wanted);
}

std::optional<FolderWorker::Identity> FolderWorker::identityOf(const QString& folder) {
    struct stat st {};
    if (::stat(engine::bytesOfPath(folder).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return {};
    return Identity{st.st_dev, st.st_ino};
}

}  // namespace library
