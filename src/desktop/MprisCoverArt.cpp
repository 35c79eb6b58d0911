// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/MprisCoverArt.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>

#include "engine/LocalPath.h"

namespace desktop {

QString fileUrl(const QString& path) {
    const std::string bytes = engine::bytesOfPath(path);
    const QByteArray encoded =
        QByteArray(bytes.data(), qsizetype(bytes.size())).toPercentEncoding("/");
    return QStringLiteral("file://") + QString::fromLatin1(encoded);
}

namespace {

QString extensionOf(const QString& mime) {
    if (mime == QLatin1String("image/png")) return QStringLiteral("png");
    if (mime == QLatin1String("image/gif")) return QStringLiteral("gif");
    if (mime == QLatin1String("image/webp")) return QStringLiteral("webp");
    if (mime == QLatin1String("image/bmp")) return QStringLiteral("bmp");
    return QStringLiteral("jpg");  // what covers mostly are, and "image/jpg"
}

// One write may take only part of the bytes, so this goes on from `at` until all are written;
// empty input succeeds without a write.
bool writeAll(int fd, const QByteArray& bytes) {
    qsizetype at = 0;
    while (at < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + at, std::size_t(bytes.size() - at));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        at += n;
    }
    return true;
}

}  // namespace

// The folder and the cover now in it; on the worker's thread only.
struct MprisCoverArt::Files {
    std::string dir, file;
    bool complained = false;

    void removeFile() {
        if (!file.empty()) ::unlink(file.c_str());
        file.clear();
    }
    void removeAll() {
        // The cover goes first, since rmdir removes only an empty folder.
        removeFile();
        if (!dir.empty()) ::rmdir(dir.c_str());
        dir.clear();
    }
    void complain(const char* what) {
        // Taken before anything else here can change errno.
        const int err = errno;
        // Only the first failure is told; later ones, whatever their cause, stay silent for the
        // life of this object.
        if (!std::exchange(complained, true))
            engine::complain(
                engine::textOfPath(what),
                QStringLiteral("cannot write the cover for the desktop: ") + engine::reasonOf(err));
    }
    // The file's path, "" when it could not be written.
    QString write(const std::string& runtimeDir, quint64 number, const QByteArray& bytes,
                  const QString& extension) {
        // The folder is made for the first cover and then reused; after a failure `dir` stays
        // empty, so the next cover tries again.
        if (dir.empty()) {
            std::string pattern = runtimeDir + "/mp3player-XXXXXX";
            // mkdtemp puts the real name in place of the X's, in the string's own buffer.
            if (!::mkdtemp(pattern.data())) {
                complain(pattern.c_str());
                return {};
            }
            dir = pattern;
        }
        // Number 7 and "png" give cover-7.png, so the URL changes with the track number.
        const std::string path =
            dir + "/cover-" + std::to_string(number) + "." + extension.toStdString();
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0) {
            complain(path.c_str());
            return {};
        }
        const bool ok = writeAll(fd, bytes);
        ::close(fd);
        if (!ok) {
            complain(path.c_str());
            ::unlink(path.c_str());
            return {};
        }
        // Set only for a whole file, so that removeFile has it to remove; a partial one is already
        // gone.
        file = path;
        return engine::textOfPath(path.c_str());
    }
};

MprisCoverArt::MprisCoverArt()
    : runtimeDir_(qEnvironmentVariable("XDG_RUNTIME_DIR")),
      worker_(new QObject),
      files_(std::make_shared<Files>()) {
    worker_->moveToThread(&thread_);
    connect(&thread_, &QThread::finished, worker_, &QObject::deleteLater);
    thread_.setObjectName(QStringLiteral("cover art"));
    thread_.start();
}

MprisCoverArt::~MprisCoverArt() {
    // Waits until the worker has run the show calls queued before it and then removed the folder.
    // It must come before quit, since it needs the thread's event loop, and the wait also keeps
    // `this` alive for those queued calls.
    QMetaObject::invokeMethod(
        worker_, [files = files_] { files->removeAll(); }, Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
}

void MprisCoverArt::show(quint64 number, const QByteArray& bytes, const QString& mime,
                         std::function<void(const QString& url)> written) {
    const std::string runtimeDir = engine::bytesOfPath(runtimeDir_);
    QMetaObject::invokeMethod(
        worker_,
        [this, files = files_, runtimeDir, number, bytes, extension = extensionOf(mime),
         written = std::move(written)] {
            files->removeFile();
            // `written` is not called in either case.
            if (bytes.isEmpty() || runtimeDir.empty()) return;
            const QString path = files->write(runtimeDir, number, bytes, extension);
            // Queued to this object: dropped if it is gone by then.
            QMetaObject::invokeMethod(
                this, [written, url = path.isEmpty() ? QString() : fileUrl(path)] { written(url); },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

}  // namespace desktop
