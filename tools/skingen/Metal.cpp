// SPDX-License-Identifier: GPL-3.0-or-later
#include "Metal.h"

#include <cmath>

namespace metal {

// Supplies the surface and the strokes that the artwork is built from. Each stroke paints opaque
// rectangles through fill(), and the compound ones layer them, so the order of calls decides what
// stays visible. Only cutting corners bypasses the painter and writes to the image itself.
QImage canvas(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    return image;
}

void fill(QPainter& p, const QRect& r, QRgb c) {
    // The tones carry no alpha bits; fromRgb ignores that and makes the colour opaque.
    p.fillRect(r, QColor::fromRgb(c));
}

void edges(QPainter& p, const QRect& r, QRgb lit, QRgb dark) {
    fill(p, QRect(r.left(), r.top(), r.width(), 1), lit);
    fill(p, QRect(r.left(), r.top(), 1, r.height()), lit);
    // Dark comes second and so owns the top right and bottom left corner pixels.
    fill(p, QRect(r.left(), r.bottom(), r.width(), 1), dark);
    fill(p, QRect(r.right(), r.top(), 1, r.height()), dark);
}

void plate(QPainter& p, const QRect& r, QRgb faceTone, int corner) {
    fill(p, r, tone::ink);
    edges(p, r.adjusted(1, 1, -1, -1), tone::light, tone::shade);
    fill(p, r.adjusted(2, 2, -2, -2), faceTone);
    // The cast needs a QImage behind the painter. The cut uses plain image coordinates, so the
    // painter must have no transform.
    if (corner > 0 && p.device()->devType() == QInternal::Image) {
        cutCorners(*static_cast<QImage*>(p.device()), r, corner);
    }
}

void well(QPainter& p, const QRect& r, QRgb inside) {
    edges(p, r, tone::deep, tone::light);
    fill(p, r.adjusted(1, 1, -1, -1), inside);
}

void cutCorners(QImage& image, const QRect& r, int corner) {
    for (int i = 0; i < corner; ++i) {
        // With corner 3 the rows lose 3, 2 and 1 pixels at each corner.
        for (int j = 0; j < corner - i; ++j) {
            image.setPixel(r.left() + j, r.top() + i, 0);
            image.setPixel(r.right() - j, r.top() + i, 0);
            image.setPixel(r.left() + j, r.bottom() - i, 0);
            image.setPixel(r.right() - j, r.bottom() - i, 0);
        }
    }
}

void screw(QPainter& p, int cx, int cy) {
    fill(p, QRect(cx - 1, cy - 2, 3, 5), tone::shade);
    fill(p, QRect(cx - 2, cy - 1, 5, 3), tone::shade);
    fill(p, QRect(cx - 1, cy - 1, 3, 3), tone::light);
    fill(p, QRect(cx - 1, cy, 3, 1), tone::ink);
    fill(p, QRect(cx + 1, cy + 1, 1, 1), tone::faceDark);
}

void rod(QPainter& p, const QRect& r, int darkest, int brightest) {
    const double pi = 3.14159265358979323846;
    for (int i = 0; i < r.width(); ++i) {
        // Sampled at the pixel's centre. For width 25 and greys 48 to 176, column 0 gets 51 and
        // column 8 the full 176.
        const double t = (i + 0.5) / r.width();
        // Highlight at a third of the width: skew t before the bell curve.
        const double skewed = t < 0.35 ? t / 0.35 * 0.5 : 0.5 + (t - 0.35) / 0.65 * 0.5;
        const double bell = std::pow(std::sin(pi * skewed), 1.6);
        const int v = darkest + static_cast<int>(std::lround((brightest - darkest) * bell));
        fill(p, QRect(r.left() + i, r.top(), 1, r.height()), grey(v));
    }
}
}  // namespace metal
