// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/FolderFollower.h"

#include "library/FolderWorker.h"

namespace library {

FolderFollower::FolderFollower(const QString& pattern, QObject* parent)
    : QObject(parent), latest_(std::make_shared<std::atomic<quint64>>(0)) {
    thread_.setObjectName(QStringLiteral("folder lister"));
    // The worker calls back into this object, which outlives the thread.
    worker_ = new FolderWorker(
        pattern, latest_,
        [this](quint64 g, const QString& f, const QStringList& n, const QString& e) {
            // Runs on the worker's thread. The lambda copies its arguments, because the references
            // would be dead by the time the queued call runs on this object's thread.
            QMetaObject::invokeMethod(
                this, [=, this] { deliver(g, f, n, e); }, Qt::QueuedConnection);
        });
    worker_->moveToThread(&thread_);
    connect(&thread_, &QThread::finished, worker_, &QObject::deleteLater);
    thread_.start();
}

FolderFollower::~FolderFollower() {
    // Makes a running listing find itself outdated and stop early, so that wait() is short.
    latest_->fetch_add(1);
    thread_.quit();
    thread_.wait();
}

void FolderFollower::follow(const QString& folder) {
    // fetch_add returns the old value, hence the + 1: from 4 this request becomes 5. Raising the
    // count before queuing lets a running listing notice at once.
    const quint64 generation = latest_->fetch_add(1) + 1;
    QMetaObject::invokeMethod(
        worker_, [w = worker_, generation, folder] { w->follow(generation, folder); },
        Qt::QueuedConnection);
}

void FolderFollower::deliver(quint64 generation, const QString& folder, const QStringList& names,
                             const QString& error) {
    // Catches a listing already queued when a newer request came: 4 arrives, latest_ is 5, and it
    // is dropped.
    if (generation == latest_->load()) emit listed(folder, names, error);
}

}  // namespace library
