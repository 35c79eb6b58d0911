#include "SkinWriter.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <stdexcept>
#include <string>

namespace {
void require(bool ok, const PictureSpec& spec, const char* what) {
    if (!ok) throw std::runtime_error(std::string(spec.file) + ": " + what);
}

QString pngName(const QString& gifName) {
    QString name = gifName;
    return name.replace(QLatin1String(".gif"), QLatin1String(".png"));
}
}  // namespace

IndexedPicture SkinWriter::render(const PictureSpec& spec) {
    const Artwork artwork = spec.draw();
    require(artwork.drawing.width() == spec.width && artwork.drawing.height() == spec.height, spec,
            "drawing has the wrong size");
    require(artwork.palette.size() == spec.colours, spec, "colour table has the wrong size");
    IndexedPicture picture{spec.width, spec.height, artwork.palette, {}, std::nullopt};
    try {
        picture.indices = artwork.palette.reduce(artwork.drawing);
    } catch (const std::runtime_error& e) {
        throw std::runtime_error(std::string(spec.file) + ": " + e.what());
    }
    const int white = artwork.palette.whiteIndex();
    require(!spec.whiteSeeThrough || white >= 0, spec, "no white to be see-through");
    const bool usesWhite =
        std::find(picture.indices.begin(), picture.indices.end(), white) != picture.indices.end();
    require(!(spec.whiteFree && usesWhite), spec, "white pixel in a picture that has none");
    if (spec.whiteSeeThrough) picture.transparentIndex = white;
    return picture;
}

QImage SkinWriter::toImage(const IndexedPicture& picture) {
    QImage image(picture.width, picture.height, QImage::Format_Indexed8);
    QList<QRgb> table;
    for (int i = 0; i < picture.palette.size(); ++i) {
        const QRgb c = picture.palette.colours()[i];
        table.append(picture.transparentIndex == i ? qRgba(qRed(c), qGreen(c), qBlue(c), 0)
                                                   : (c | 0xFF000000u));
    }
    image.setColorTable(table);
    for (int y = 0; y < picture.height; ++y) {
        const auto* row = picture.indices.data() + static_cast<std::size_t>(y) * picture.width;
        std::copy(row, row + picture.width, image.scanLine(y));
    }
    return image;
}

void SkinWriter::writeAll(const QString& folder) {
    if (!QDir().mkpath(folder)) throw std::runtime_error("cannot create " + folder.toStdString());
    const QDir dir(folder);
    for (const PictureSpec& spec : catalog()) {
        const IndexedPicture picture = render(spec);
        const QString gif = dir.filePath(QString::fromLatin1(spec.file));
        writeGif(gif, picture);
        // giflib creates files readable by their owner only.
        QFile::setPermissions(
            gif, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        if (spec.alsoPng) {
            const QString png = dir.filePath(pngName(QString::fromLatin1(spec.file)));
            if (!toImage(picture).save(png, "PNG"))
                throw std::runtime_error("cannot write " + png.toStdString());
        }
    }
}
