// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "Palette.h"

// One indexed picture as a one-frame GIF89a file: a global colour table of the palette's
// size and, when transparentIndex is given, a graphic control extension naming it.
struct IndexedPicture {
    int width = 0;
    int height = 0;
    Palette palette;
    std::vector<std::uint8_t> indices;  // row by row, width * height entries
    std::optional<int> transparentIndex;
};

// Writes the picture to path. Throws std::runtime_error with giflib's message on failure.
void writeGif(const QString& path, const IndexedPicture& picture);
