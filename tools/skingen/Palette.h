// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QRgb>
#include <cstdint>
#include <vector>

// A fixed colour table and the reduction of a drawing to it. Reduction is a plain
// nearest-colour match (no dithering), so the same drawing always gives the same indices.
class Palette {
  public:
    // Tones first, then a grey ramp that fills the table up to size entries.
    // White is kept out of the ramp, so only a listed white can appear.
    static Palette padded(std::vector<QRgb> tones, int size);

    int size() const { return static_cast<int>(colours_.size()); }
    const std::vector<QRgb>& colours() const { return colours_; }

    // Index of #FFFFFF, or -1 when the table has no white.
    int whiteIndex() const;

    // Pixels with alpha below half go to white (the see-through colour); every other pixel
    // goes to the nearest non-white entry, ties to the lower index.
    // Throws std::runtime_error for a see-through pixel when the table has no white.
    std::vector<std::uint8_t> reduce(const QImage& drawing) const;

  private:
    int nearest(QRgb colour) const;
    std::vector<QRgb> colours_;
};
