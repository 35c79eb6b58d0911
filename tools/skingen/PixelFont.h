// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPainter>
#include <QRgb>
#include <QString>

// A tiny bitmap font for labels painted into the skin, so the pictures do not depend on
// the fonts a machine happens to have. Capitals, digits and a few signs.
namespace pixelfont {
enum class Size { small, large };  // 3 x 5 and 5 x 7 cells

// Draws text with its top-left at x, y, one blank column between letters.
// Returns the width drawn, in pixels.
int draw(QPainter& p, int x, int y, const QString& text, QRgb colour, Size size);
int width(const QString& text, Size size);
}  // namespace pixelfont
