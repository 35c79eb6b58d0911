#include "library/Opener.h"

#include <QDir>
#include <QFileInfo>
#include <array>
#include <exception>
#include <vector>

#include "app/Form1.h"
#include "engine/decode/BufferedFile.h"
#include "engine/decode/MpegLayout.h"
#include "library/FileList.h"

namespace library {

namespace {

bool frameHeaderAt(const unsigned char* h) {
    const bool sync = h[0] == 0xff && (h[1] & 0xe0) == 0xe0;
    const bool version = ((h[1] >> 3) & 3) != 1, layer = ((h[1] >> 1) & 3) != 0;
    const bool bitrate = (h[2] >> 4) != 15, rate = ((h[2] >> 2) & 3) != 3;
    return sync && version && layer && bitrate && rate;
}

// A frame header within the first 64 KiB of audio: real files may have junk
// before their first frame.
QString whyNotMpeg(const QString& path) {
    try {
        const engine::BufferedFile file(QFile::encodeName(path).toStdString());
        std::vector<unsigned char> head(engine::BufferedFile::kBufferSize);
        const std::size_t got =
            file.readAt(engine::audioStartOffset(file), head.data(), head.size());
        for (std::size_t i = 0; i + 4 <= got; ++i)
            if (frameHeaderAt(&head[i])) return {};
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
