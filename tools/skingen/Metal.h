// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QRgb>

// The skin's shared tones and the few strokes every piece is built from. All strokes
// fill whole pixels, so a drawing is the same on every run.
namespace tone {
constexpr QRgb see = 0xFFFFFFu;  // white: the see-through colour
constexpr QRgb black = 0x000000u;
constexpr QRgb ink = 0x101010u;        // outlines
constexpr QRgb deep = 0x1C1C1Cu;       // inner shadows
constexpr QRgb shade = 0x282828u;      // bevel shadows
constexpr QRgb lcd = 0x333333u;        // display areas
constexpr QRgb window = 0x404040u;     // the window behind everything
constexpr QRgb faceDark = 0x4A4A4Au;   // metal in shadow
constexpr QRgb face = 0x5A5A5Au;       // metal
constexpr QRgb faceLight = 0x6C6C6Cu;  // metal in light
constexpr QRgb light = 0x848484u;      // bevel highlights
constexpr QRgb bright = 0xA4A4A4u;     // sharp highlights
constexpr QRgb shine = 0xC8C8C8u;
constexpr QRgb glyph = 0xE4E4E4u;  // button symbols
constexpr QRgb green = 0x00FF00u;  // display text
constexpr QRgb red = 0xD04038u;
}  // namespace tone

namespace metal {
// A drawing surface of the given size, all see-through.
QImage canvas(int width, int height);

void fill(QPainter& p, const QRect& r, QRgb c);
// One-pixel edges: top and left in `lit`, bottom and right in `dark`.
void edges(QPainter& p, const QRect& r, QRgb lit, QRgb dark);
// A raised plate: ink outline, bevel, face; corners cut by `corner` pixels.
void plate(QPainter& p, const QRect& r, QRgb faceTone, int corner = 1);
// A sunken well: shadow on top and left, light on bottom and right, filled with `inside`.
void well(QPainter& p, const QRect& r, QRgb inside);
// Clears the corner pixels of r (a staircase of `corner` steps) back to see-through.
void cutCorners(QImage& image, const QRect& r, int corner);
// A small round screw head with its slot.
void screw(QPainter& p, int cx, int cy);

// A vertical bar shaded like a polished rod: lit a little left of centre, dark at the
// sides. Greys from `darkest` to `brightest`.
void rod(QPainter& p, const QRect& r, int darkest, int brightest);
// Grey level v as a colour.
inline QRgb grey(int v) {
    return qRgb(v, v, v) & 0xFFFFFFu;
}
// a with `percent` of b mixed in.
inline QRgb blend(QRgb a, QRgb b, int percent) {
    const auto mix = [percent](int x, int y) { return (x * (100 - percent) + y * percent) / 100; };
    return qRgb(mix(qRed(a), qRed(b)), mix(qGreen(a), qGreen(b)), mix(qBlue(a), qBlue(b))) &
           0xFFFFFFu;
}
}  // namespace metal
