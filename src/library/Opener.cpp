// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/Opener.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <exception>

#include "app/Form1.h"
#include "engine/LocalPath.h"
#include "engine/decode/BufferedFile.h"
#include "engine/decode/MpegLayout.h"
#include "library/FileList.h"

namespace library {

namespace {

// A frame header within the first 64 KiB of audio.
QString whyNotMpeg(const std::string& path) {
    // An exception while opening or reading becomes a reason in words, so it does not leave the
    // worker's task.
    try {
        const engine::BufferedFile file(path);
        if (engine::frameHeaderNearStart(file, engine::BufferedFile::kBufferSize)) return {};
        return QString::fromLatin1(engine::kNotMpegAudio);
    } catch (const std::exception& e) {
        // The reason names the file first; the line that says it names it too.
        const std::string why = e.what(), named = path + ": ";
        // For path "/m/a.mp3", the message "/m/a.mp3: cannot read" is cut to "cannot read".
        return engine::textOfPath(
            (why.starts_with(named) ? why.substr(named.size()) : why).c_str());
    }
}

bool isFolder(const QString& path) {
    struct stat st {};
    // stat follows symbolic links, so a link to a folder counts as one. When stat fails the answer
    // is false, and show() goes on as for a track.
    return ::stat(engine::bytesOfPath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

QString whyNotOpenable(const QString& path) {
    if (path.isEmpty()) return engine::reasonOf(ENOENT);
    // By the name's own bytes: a name that is not UTF-8 is found too.
    const std::string bytes = engine::bytesOfPath(path);
    struct stat st {};
    if (::stat(bytes.c_str(), &st) != 0) return engine::reasonOf(errno);
    if (S_ISDIR(st.st_mode)) {
        // Listing a folder takes read permission and reaching its entries takes search permission.
        // AT_EACCESS tests the effective ids, as opening does.
        if (::faccessat(AT_FDCWD, bytes.c_str(), R_OK | X_OK, AT_EACCESS) != 0)
            return engine::reasonOf(errno);
        return {};
    }
    // Turned away before anything opens it: opening a FIFO, for one, could block the only worker
    // thread.
    if (!S_ISREG(st.st_mode)) return QStringLiteral("not a file or folder");
    if (QFileInfo(path).suffix().compare(QLatin1String("mp3"), Qt::CaseInsensitive) != 0)
        return QStringLiteral("not an MP3 file");
    return whyNotMpeg(bytes);
}

Opener::Opener(app::Form1& form, QObject* parent) : QObject(parent), form_(form) {
    checks_.setMaxThreadCount(1);  // in the order asked
}

Opener::~Opener() {
    // A running check uses this to post its result, so it must finish while the object is whole.
    // Results still queued are dropped with the QObject, and their done is never called.
    checks_.waitForDone();
}

void Opener::open(const QString& path, Done done) {
    // Made absolute before queueing, so a relative path means the working directory at the time of
    // the call. An empty path stays empty and gets the ENOENT reason.
    const QString absolute = path.isEmpty() ? path : QFileInfo(path).absoluteFilePath();
    checks_.start([this, absolute, done = std::move(done)] {
        const QString why = whyNotOpenable(absolute);
        QMetaObject::invokeMethod(
            this,
            [this, absolute, why, done] {
                // For a track whose folder must first be listed, show() only sets up the wait, so
                // done reports success before the track is selected. If the name then turns out to
                // be missing, only complain tells of it.
                if (why.isEmpty())
                    show(absolute);
                else
                    engine::complain(absolute, why);
                if (done) done(why.isEmpty() ? why : absolute + QStringLiteral(": ") + why);
            },
            Qt::QueuedConnection);
    });
}

void Opener::show(const QString& path) {
    // A newer request replaces a track still waiting for its listing, which would otherwise be
    // selected later.
    disconnect(pending_);
    const QFileInfo info(path);
    if (isFolder(path)) {
        const QString folder = QDir::cleanPath(path);
        form_.ПУТЬ->setText(folder);
        form_.File1->setPath(folder);
        return;
    }
    const QString folder = info.absolutePath(), name = info.fileName();
    FileList& list = *form_.File1;
    // With the folder shown and the name listed, the track is selected at once, without waiting
    // for a new listing.
    if (list.Path() == folder && form_.ПУТЬ->Text() == folder && list.names().contains(name)) {
        if (list.FileName() == name)
            form_.File1_Click();  // selected already: play it again, as asked
        else
            list.select(name);
        return;
    }
    form_.ПУТЬ->setText(folder);
    list.setPath(folder);
    playWhenListed(folder, name);
}

void Opener::playWhenListed(const QString& folder, const QString& name) {
    pending_ = connect(form_.File1, &FileList::listingApplied, this, [this, folder, name] {
        // Serves one listing only; later refreshes of the folder must not select the track again.
        disconnect(pending_);
        // The list has gone to another folder meanwhile, so the request lapses without a message.
        if (form_.File1->Path() != folder) return;
        if (!form_.File1->select(name))
            engine::complain(folder + u'/' + name, QStringLiteral("not listed in its folder"));
    });
}

}  // namespace library
