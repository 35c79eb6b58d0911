#include "library/Opener.h"

#include <QDir>
#include <QFileInfo>
#include <exception>

#include "app/Form1.h"
#include "engine/LocalPath.h"
#include "engine/decode/BufferedFile.h"
#include "engine/decode/MpegLayout.h"
#include "library/FileList.h"

namespace library {

namespace {

// A frame header within the first 64 KiB of audio.
QString whyNotMpeg(const QString& path) {
    try {
        const engine::BufferedFile file(engine::bytesOfPath(path));
        if (engine::frameHeaderNearStart(file, engine::BufferedFile::kBufferSize)) return {};
        return QStringLiteral("no MPEG audio in the file");
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    }
}

}  // namespace

QString whyNotOpenable(const QString& path) {
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists()) return QStringLiteral("no such file or folder");
    if (info.isDir()) {
        if (!info.isReadable() || !info.isExecutable())
            return QStringLiteral("the folder cannot be read");
        return {};
    }
    if (!info.isFile()) return QStringLiteral("not a file or folder");
    if (info.suffix().compare(QLatin1String("mp3"), Qt::CaseInsensitive) != 0)
        return QStringLiteral("not an MP3 file");
    return whyNotMpeg(path);
}

Opener::Opener(app::Form1& form, QObject* parent) : QObject(parent), form_(form) {
    checks_.setMaxThreadCount(1);  // in the order asked
}

Opener::~Opener() {
    checks_.waitForDone();
}

void Opener::open(const QString& path, Done done) {
    const QString absolute = path.isEmpty() ? path : QFileInfo(path).absoluteFilePath();
    checks_.start([this, absolute, done = std::move(done)] {
        const QString why = whyNotOpenable(absolute);
        const QString error =
            why.isEmpty() ? why : QStringLiteral("cannot open \"%1\": %2").arg(absolute, why);
        QMetaObject::invokeMethod(
            this,
            [this, absolute, error, done] {
                if (error.isEmpty())
                    show(absolute);
                else
                    qWarning("mp3player: %s", qUtf8Printable(error));
                if (done) done(error);
            },
            Qt::QueuedConnection);
    });
}

void Opener::show(const QString& path) {
    disconnect(pending_);
    const QFileInfo info(path);
    if (info.isDir()) {
        const QString folder = QDir::cleanPath(path);
        form_.ПУТЬ->setText(folder);
        form_.File1->setPath(folder);
        return;
    }
    const QString folder = info.absolutePath(), name = info.fileName();
    FileList& list = *form_.File1;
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
        disconnect(pending_);
        if (form_.File1->Path() != folder) return;
        if (!form_.File1->select(name))
            qWarning("mp3player: \"%s\" is not listed in \"%s\"", qUtf8Printable(name),
                     qUtf8Printable(folder));
    });
}

}  // namespace library
