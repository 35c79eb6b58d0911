#include "library/FolderWorker.h"

#include <QFileSystemWatcher>
#include <QTimer>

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
    connect(watcher_, &QFileSystemWatcher::directoryChanged, settle_, qOverload<>(&QTimer::start));
    connect(settle_, &QTimer::timeout, this, &FolderWorker::relist);
}

void FolderWorker::follow(quint64 generation, const QString& folder) {
    ensureWatcher();
    settle_->stop();
    if (!watcher_->directories().isEmpty()) watcher_->removePaths(watcher_->directories());
    generation_ = generation;
    folder_ = folder;
    if (superseded() || folder_.isEmpty()) return;
    // Watched before it is read, so that no change slips between the two.
    watcher_->addPath(folder_);
    relist();
}

void FolderWorker::relist() {
    if (superseded() || folder_.isEmpty()) return;
    FolderListing listing = listFolder(folder_, filter_, [this] { return superseded(); });
    if (listing.stopped) return;
    // The watch could not be set before the listing if the folder came into
    // being meanwhile.
    if (listing.error.isEmpty() && watcher_->directories().isEmpty()) watcher_->addPath(folder_);
    report_(generation_, folder_, listing.names, listing.error);
}

}  // namespace library
