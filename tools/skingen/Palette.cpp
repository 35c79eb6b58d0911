// SPDX-License-Identifier: GPL-3.0-or-later
#include "Palette.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace {
// Builds fixed colour tables and maps drawings onto them. White is reserved for see-through
// pixels: the ramp stops short of it and the nearest-colour search skips it, so an opaque pixel
// can't turn see-through by accident.
constexpr QRgb kWhite = 0xFFFFFFu;

// Squared distance is enough for comparing, and alpha plays no part.
int distance(QRgb a, QRgb b) {
    const int dr = qRed(a) - qRed(b);
    const int dg = qGreen(a) - qGreen(b);
    const int db = qBlue(a) - qBlue(b);
    return dr * dr + dg * dg + db * db;
}

bool listed(const std::vector<QRgb>& colours, QRgb c) {
    return std::find(colours.begin(), colours.end(), c) != colours.end();
}
}  // namespace

Palette Palette::padded(std::vector<QRgb> tones, int size) {
    Palette p;
    for (QRgb t : tones) {
        if (!listed(p.colours_, t & 0xFFFFFFu)) p.colours_.push_back(t & 0xFFFFFFu);
    }
    // Walk a grey ramp finer and finer until the table is full.
    for (int step = 32; p.size() < size && step >= 1; step /= 2) {
        // Greys already listed are skipped. The list frame's 8 tones include 40, so step 32 adds
        // 8, 72, 104, 136, 168, 200 and 232, then step 16 adds 24 to reach 16.
        for (int v = 8; v < 255 && p.size() < size; v += step) {
            const QRgb grey = qRgb(v, v, v) & 0xFFFFFFu;
            if (!listed(p.colours_, grey)) p.colours_.push_back(grey);
        }
    }
    // Also catches more distinct tones than size allows.
    if (p.size() != size) throw std::runtime_error("palette does not fit its table size");
    return p;
}

int Palette::whiteIndex() const {
    const auto it = std::find(colours_.begin(), colours_.end(), kWhite);
    return it == colours_.end() ? -1 : static_cast<int>(it - colours_.begin());
}

int Palette::nearest(QRgb colour) const {
    int best = -1;
    int bestDistance = std::numeric_limits<int>::max();
    for (int i = 0; i < size(); ++i) {
        if (colours_[i] == kWhite) continue;
        const int d = distance(colour, colours_[i]);
        // The strict comparison keeps the earlier entry on a tie, so the order of the tones
        // matters.
        if (d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

std::vector<std::uint8_t> Palette::reduce(const QImage& drawing) const {
    // Gives one plain, unpremultiplied QRgb per pixel, which the cast below relies on.
    const QImage argb = drawing.convertToFormat(QImage::Format_ARGB32);
    const int white = whiteIndex();
    std::vector<std::uint8_t> indices;
    indices.reserve(static_cast<std::size_t>(argb.width()) * argb.height());
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            const bool seeThrough = qAlpha(line[x]) < 128;
            if (seeThrough && white < 0) throw std::runtime_error("see-through pixel, no white");
            indices.push_back(static_cast<std::uint8_t>(seeThrough ? white : nearest(line[x])));
        }
    }
    return indices;
}
