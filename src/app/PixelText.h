// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRect>
#include <functional>

class QFont;
class QPainter;

namespace app {

// Bitmap faces have glyphs of one size only: on a screen of 2 or more device
// pixels a pixel, Qt draws them at that size on a scaled advance. Text in such
// a face is drawn at one device pixel a pixel instead and scaled up by whole
// pixels, so it looks as at 1x, only bigger.

// Whether `font` is one of the bitmap faces of Fonts.h.
bool isBitmapFace(const QFont& font);

// Runs `draw` on `painter`, or, when its device has more than one device pixel
// a pixel and `font` is a bitmap face, on a 1x picture of `target` that is
// then drawn over `target` scaled by whole pixels (nearest neighbour).
void paintPixelExact(QPainter& painter, const QRect& target, const QFont& font,
                     const std::function<void(QPainter&)>& draw);

}  // namespace app
