// SPDX-License-Identifier: GPL-3.0-or-later
#include "SkinWriter.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <stdexcept>
#include <string>

namespace {
// Turns catalogue entries into the skin's files. render() draws an entry, checks it against its
// spec and reduces it to an indexed picture; the GIF, PNG and SVG forms are then all made from
// that one result, so they agree pixel for pixel. writeAll() runs this for the whole catalogue and
// stops at the first failure by throwing, leaving files already written in place.
void require(bool ok, const PictureSpec& spec, const char* what) {
    if (!ok) throw std::runtime_error(std::string(spec.file) + ": " + what);
}

QString pngName(const QString& gifName) {
    QString name = gifName;
    return name.replace(QLatin1String(".gif"), QLatin1String(".png"));
}
}  // namespace

// Checks come in an order that matters: size and table first, then reduction, then the rules about
// white, which need the finished indices.
IndexedPicture SkinWriter::render(const PictureSpec& spec) {
    const Artwork artwork = spec.draw();
    // The result takes its width and height from the spec but its indices from the drawing, so a
    // mismatch would shift every row.
    require(artwork.drawing.width() == spec.width && artwork.drawing.height() == spec.height, spec,
            "drawing has the wrong size");
    require(artwork.palette.size() == spec.colours, spec, "colour table has the wrong size");
    IndexedPicture picture{spec.width, spec.height, artwork.palette, {}, std::nullopt};
    try {
        picture.indices = artwork.palette.reduce(artwork.drawing);
    } catch (const std::runtime_error& e) {
        // reduce() doesn't know which picture it works on, so the file name is added here.
        throw std::runtime_error(std::string(spec.file) + ": " + e.what());
    }
    const int white = artwork.palette.whiteIndex();
    require(!spec.whiteSeeThrough || white >= 0, spec, "no white to be see-through");
    // Without white the index is -1, which no unsigned byte equals, so this is false.
    const bool usesWhite =
        std::find(picture.indices.begin(), picture.indices.end(), white) != picture.indices.end();
    // Only see-through pixels are reduced to white, so this finds spots that a supposedly solid
    // drawing left unpainted.
    require(!(spec.whiteFree && usesWhite), spec, "white pixel in a picture that has none");
    // Otherwise the index stays empty and any white in the picture is written as ordinary opaque
    // white.
    if (spec.whiteSeeThrough) picture.transparentIndex = white;
    return picture;
}

QImage SkinWriter::toImage(const IndexedPicture& picture) {
    QImage image(picture.width, picture.height, QImage::Format_Indexed8);
    QList<QRgb> table;
    for (int i = 0; i < picture.palette.size(); ++i) {
        const QRgb c = picture.palette.colours()[i];
        // An empty transparentIndex equals no i, so every entry is then opaque. Palette colours
        // have no alpha bits, hence the OR.
        table.append(picture.transparentIndex == i ? qRgba(qRed(c), qGreen(c), qBlue(c), 0)
                                                   : (c | 0xFF000000u));
    }
    image.setColorTable(table);
    for (int y = 0; y < picture.height; ++y) {
        // Copied row by row because QImage pads its scan lines to four bytes, while indices are
        // packed without gaps.
        const auto* row = picture.indices.data() + static_cast<std::size_t>(y) * picture.width;
        std::copy(row, row + picture.width, image.scanLine(y));
    }
    return image;
}

QByteArray SkinWriter::toSvg(const IndexedPicture& picture) {
    // Pixel art at any size: one rectangle per run of a colour along a row,
    // edges kept crisp; see-through pixels are left out.
    QByteArray svg = QStringLiteral(
                         "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\" "
                         "viewBox=\"0 0 %1 %2\" shape-rendering=\"crispEdges\">\n")
                         .arg(picture.width)
                         .arg(picture.height)
                         .toUtf8();
    for (int y = 0; y < picture.height; ++y) {
        const auto* row = picture.indices.data() + static_cast<std::size_t>(y) * picture.width;
        for (int x = 0; x < picture.width;) {
            // Finds the end of the run: indices 2 2 2 5 give one rectangle at x = 0 of width 3 and
            // one at x = 3 of width 1.
            int end = x + 1;
            while (end < picture.width && row[end] == row[x]) ++end;
            if (picture.transparentIndex != int(row[x])) {
                const QRgb c = picture.palette.colours()[row[x]];
                // The colour is padded to six hex digits; without that, 0x00FF00 would come out as
                // ff00.
                svg += QStringLiteral(
                           "<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"1\" "
                           "fill=\"#%4\"/>\n")
                           .arg(x)
                           .arg(y)
                           .arg(end - x)
                           .arg(c & 0xFFFFFFu, 6, 16, QLatin1Char('0'))
                           .toUtf8();
            }
            // Jumps past the whole run, also when it was see-through and drew nothing.
            x = end;
        }
    }
    return svg + "</svg>\n";
}

void SkinWriter::writeAll(const QString& folder) {
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder)) throw std::runtime_error("cannot create " + folder.toStdString());
    const QDir dir(folder);
    for (const PictureSpec& spec : catalog()) {
        // Rendered before the file is opened, so a drawing that fails its checks doesn't touch an
        // existing GIF.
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
        // The larger desktop sizes are the 32-pixel art blown up by whole
        // factors, each of its pixels a square block: no blur, no new pixels.
        if (QLatin1String(spec.file) == QLatin1String("icon32.gif")) {
            // A width of 32 gives icon64.png, icon128.png and icon256.png.
            for (const int factor : {2, 4, 8}) {
                const QString png =
                    dir.filePath(QStringLiteral("icon%1.png").arg(spec.width * factor));
                const QImage big =
                    toImage(picture).scaled(spec.width * factor, spec.height * factor,
                                            Qt::IgnoreAspectRatio, Qt::FastTransformation);
                if (!big.save(png, "PNG"))
                    throw std::runtime_error("cannot write " + png.toStdString());
            }
        }
        // The largest icon also as the desktop's scalable one.
        if (QLatin1String(spec.file) == QLatin1String("icon48.gif")) {
            QFile svg(dir.filePath(QStringLiteral("icon.svg")));
            // The write is tried only if opening worked, and a negative count means it failed.
            if (!svg.open(QIODevice::WriteOnly) || svg.write(toSvg(picture)) < 0)
                throw std::runtime_error("cannot write " + svg.fileName().toStdString());
        }
    }
}
