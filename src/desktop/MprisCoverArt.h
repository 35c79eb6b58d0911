// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QThread>
#include <functional>
#include <memory>

namespace desktop {

// A local file's URL from the name's own bytes, percent-encoded, so that a
// name that is not UTF-8 reads back as the same file.
QString fileUrl(const QString& path);

// The cover of the track told on the bus, as a file a client can show: one at
// a time, in a folder of its own under $XDG_RUNTIME_DIR, written and removed
// on a thread of its own. Nothing is left once it is destroyed. Lives on the
// user-interface thread.
class MprisCoverArt : public QObject {
    Q_OBJECT
  public:
    MprisCoverArt();
    ~MprisCoverArt() override;

    // Whether there is a place for covers: $XDG_RUNTIME_DIR is set.
    bool usable() const { return !runtimeDir_.isEmpty(); }
    // Removes the cover before; writes `bytes` (of MIME type `mime`) as the
    // cover of track `number`, then calls `written` on this thread with its
    // URL, "" when it could not be written. Empty bytes only remove.
    void show(quint64 number, const QByteArray& bytes, const QString& mime,
              std::function<void(const QString& url)> written);

  private:
    struct Files;
    QString runtimeDir_;
    QThread thread_;
    QObject* worker_;               // lives on thread_
    std::shared_ptr<Files> files_;  // touched on thread_ only
};

}  // namespace desktop
