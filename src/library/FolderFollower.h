// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>
#include <atomic>
#include <memory>

namespace library {

class FolderWorker;

// Lists one folder on a thread of its own and lists it again whenever files
// are added to it or removed from it. Lives on the user-interface thread,
// which it never blocks: requests go to the worker by queued calls and the
// listings come back by the queued signal listed.
class FolderFollower : public QObject {
    Q_OBJECT
  public:
    explicit FolderFollower(const QString& pattern, QObject* parent = nullptr);
    // Gives up any listing still running and waits for the worker to end.
    ~FolderFollower() override;

    // Follows folder from now on, in place of the one before; an empty text
    // follows none and lists nothing. A listing of an older folder still
    // running is given up and never reported.
    void follow(const QString& folder);

  signals:
    // The folder's names in natural order, or empty names and the reason why
    // the folder could not be read. Raised for the current folder only.
    void listed(const QString& folder, const QStringList& names, const QString& error);

  private:
    void deliver(quint64 generation, const QString& folder, const QStringList& names,
                 const QString& error);

    std::shared_ptr<std::atomic<quint64>> latest_;
    QThread thread_;
    FolderWorker* worker_;
};

}  // namespace library
