// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QString>

#include "Catalog.h"
#include "GifWriter.h"

// Turns catalogue entries into files. Throws std::runtime_error when a drawing breaks
// its entry's rules (size, table size, a white pixel where none may be).
class SkinWriter {
  public:
    static IndexedPicture render(const PictureSpec& spec);
    // The picture as the window shows it: the transparent colour has zero alpha.
    static QImage toImage(const IndexedPicture& picture);
    // The picture as SVG rectangles, one per run of a colour along a row.
    static QByteArray toSvg(const IndexedPicture& picture);
    // Writes every picture of the catalogue into folder (and the icon's PNG copies).
    static void writeAll(const QString& folder);
};
