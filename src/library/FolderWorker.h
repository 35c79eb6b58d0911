// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "library/FolderScan.h"

class QFileSystemWatcher;
class QTimer;

namespace library {

// The thread side of FolderFollower: lists the followed folder, watches it and
// lists it again once a burst of changes has settled; it watches the folder
// above too, so that the folder renamed away is seen as one removed. While the
// folder is missing it watches the nearest folder above, to list it again when
// one of that path comes back. Every method runs on the worker's own thread.
class FolderWorker : public QObject {
    Q_OBJECT
  public:
    using Report = std::function<void(quint64 generation, const QString& folder,
                                      const QStringList& names, const QString& error)>;
    // latest is the newest generation asked for; a listing of an older one stops.
    FolderWorker(const QString& pattern, std::shared_ptr<std::atomic<quint64>> latest,
                 Report report);

    void follow(quint64 generation, const QString& folder);

  private:
    void ensureWatcher();
    void relist();
    void changed(const QString& path);
    void watch();
    // The folder's device and inode, to tell it from another of that path.
    using Identity = std::pair<quint64, quint64>;
    static std::optional<Identity> identityOf(const QString& folder);
    bool superseded() const { return latest_->load() != generation_; }

    NameFilter filter_;
    std::shared_ptr<std::atomic<quint64>> latest_;
    Report report_;
    quint64 generation_ = 0;
    QString folder_;
    QString reportedError_;             // of the last report, empty when it listed
    std::optional<Identity> identity_;  // of the folder watched, while it is there
    QFileSystemWatcher* watcher_ = nullptr;
    QTimer* settle_ = nullptr;
};

}  // namespace library
