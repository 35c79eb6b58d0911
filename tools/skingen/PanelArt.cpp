// SPDX-License-Identifier: GPL-3.0-or-later
// The large pieces: main panel, the struts that join it to the bars, the bars.
#include "Art.h"
#include "Metal.h"
#include "PixelFont.h"

using namespace metal;
using pixelfont::Size;

namespace art {

namespace {
// Paints the main panel, the struts and the bars. Each piece is layered back to front, with plates
// and wells laid over whatever they should hide, and is returned with a palette padded to a power
// of two. The tones listed there decide how the drawing is reduced later, so a new tone in a
// drawing may need a place in its list.
void leftGrip(QPainter& p) {
    screw(p, 11, 10);
    screw(p, 11, 89);
    for (int y = 30; y <= 66; y += 4) {
        fill(p, QRect(6, y, 11, 1), tone::shade);
        fill(p, QRect(6, y + 1, 11, 1), tone::light);
    }
}

// The display well: caption row on top, figures, meters down both sides, scope below.
void display(QPainter& p) {
    well(p, QRect(21, 4, 176, 94), tone::lcd);
    // Row 22 separates the boxes that preview puts in rows 6 to 21 and 24 to 39 of the panel.
    fill(p, QRect(22, 22, 174, 1), tone::shade);
    // A bezel around the scope.
    fill(p, QRect(32, 59, 156, 1), tone::faceDark);
    // The sides end at row 96 and the well's own edge in row 97 closes the bezel. Inside remain
    // 154 x 37 pixels from (33, 60), the box of the scope in preview.
    fill(p, QRect(32, 59, 1, 38), tone::faceDark);
    fill(p, QRect(187, 59, 1, 38), tone::faceDark);
    pixelfont::draw(p, 34, 42, QStringLiteral("KBPS"), tone::face, Size::small);
    pixelfont::draw(p, 64, 42, QStringLiteral("HZ"), tone::face, Size::small);
    pixelfont::draw(p, 124, 42, QStringLiteral("TIME"), tone::face, Size::small);
    pixelfont::draw(p, 164, 42, QStringLiteral("STEREO"), tone::face, Size::small);
}
}  // namespace

Artwork mainPanel() {
    QImage image = canvas(200, 100);
    QPainter p(&image);
    plate(p, image.rect(), tone::face, 2);
    leftGrip(p);
    display(p);
    p.end();
    // Eight distinct tones fill the table exactly, so a ninth would make padded() throw. The
    // well's deep edge (28) isn't listed and lies 12 from both ink (16) and shade (40); ink comes
    // first and wins the tie.
    return {image, Palette::padded({tone::see, tone::ink, tone::shade, tone::lcd, tone::faceDark,
                                    tone::face, tone::light, tone::bright},
                                   8)};
}

Artwork topPiece() {
    QImage image = canvas(41, 64);
    QPainter p(&image);
    fill(p, QRect(7, 0, 27, 56), tone::ink);
    // One pixel narrower than the ink on either side, which leaves an outline.
    rod(p, QRect(8, 0, 25, 56), 0x30, 0xB0);
    for (int y : {22, 40}) {
        fill(p, QRect(8, y, 25, 1), tone::ink);
        fill(p, QRect(8, y + 1, 25, 1), tone::bright);
    }
    // Drawn last, because the foot covers the rod's bottom three rows, 53 to 55.
    plate(p, QRect(0, 53, 41, 11), tone::face, 2);
    p.end();
    // Six tones leave 58 entries for greys, which the rod's smooth shading needs since reduction
    // doesn't dither.
    return {image,
            Palette::padded(
                {tone::see, tone::ink, tone::shade, tone::face, tone::light, tone::bright}, 64)};
}

Artwork connector() {
    QImage image = canvas(23, 50);
    QPainter p(&image);
    fill(p, QRect(4, 0, 15, 46), tone::ink);
    rod(p, QRect(5, 0, 13, 46), 0x30, 0xA8);
    fill(p, QRect(5, 34, 13, 1), tone::ink);
    fill(p, QRect(5, 35, 13, 1), tone::bright);
    plate(p, QRect(0, 43, 23, 7), tone::face, 1);
    p.end();
    return {image,
            Palette::padded(
                {tone::see, tone::ink, tone::shade, tone::face, tone::light, tone::bright}, 32)};
}

Artwork widePiece() {
    QImage image(100, 25, QImage::Format_ARGB32);
    image.fill(QColor::fromRgb(tone::lcd));  // the element masks this grey
    QPainter p(&image);
    // A name plate on a short neck that stands on the main panel's top edge.
    fill(p, QRect(38, 17, 24, 8), tone::ink);
    edges(p, QRect(39, 18, 22, 7), tone::light, tone::shade);
    // Reaches down to row 24 and covers the middle of the neck's shaded bottom edge, so the neck
    // stays open where it meets the panel.
    fill(p, QRect(40, 19, 20, 6), tone::faceDark);
    // Corner 0, because cutting would leave see-through pixels and this palette has no white to
    // take them. The corners are dotted with the masked grey instead.
    plate(p, QRect(24, 3, 52, 16), tone::face, 0);
    for (QPoint c : {QPoint(24, 3), QPoint(75, 3), QPoint(24, 18), QPoint(75, 18)}) {
        fill(p, QRect(c, QSize(1, 1)), tone::lcd);
    }
    screw(p, 29, 10);
    screw(p, 70, 10);
    // The light copy goes first, one pixel down and right, so the ink letters on top look
    // engraved.
    pixelfont::draw(p, 36, 8, QStringLiteral("AUDIO"), tone::light, Size::large);
    pixelfont::draw(p, 35, 7, QStringLiteral("AUDIO"), tone::ink, Size::large);
    p.end();
    return {image, Palette::padded({tone::lcd, tone::ink, tone::shade, tone::faceDark, tone::face,
                                    tone::light, tone::bright},
                                   32)};
}

Artwork titleBar() {
    QImage image = canvas(260, 20);
    QPainter p(&image);
    fill(p, image.rect(), tone::ink);
    // Darkens by 3 a row, from 121 to 70; the first and last rows are then covered by the
    // highlight and the shadow.
    for (int y = 1; y < 19; ++y) fill(p, QRect(1, y, 258, 1), grey(0x7C - y * 3));
    fill(p, QRect(1, 1, 258, 1), tone::bright);
    fill(p, QRect(1, 18, 258, 1), tone::shade);
    fill(p, QRect(1, 1, 1, 18), tone::light);
    pixelfont::draw(p, 9, 7, QStringLiteral("MP3 PLAYER"), tone::ink, Size::large);
    pixelfont::draw(p, 8, 6, QStringLiteral("MP3 PLAYER"), tone::glyph, Size::large);
    for (int y = 7; y <= 12; y += 3) {
        fill(p, QRect(72, y, 162, 1), tone::shade);
        fill(p, QRect(72, y + 1, 162, 1), tone::bright);
    }
    // The inside is 14 x 14 from (241, 3), one pixel wider all round than the 12 x 12 picture
    // preview sets at (242, 4).
    well(p, QRect(240, 2, 16, 16), tone::ink);
    p.end();
    return {image,
            Palette::padded(
                {tone::see, tone::ink, tone::shade, tone::light, tone::bright, tone::glyph}, 32)};
}

Artwork bottomBar() {
    QImage image = canvas(260, 20);
    QPainter p(&image);
    fill(p, image.rect(), tone::ink);
    for (int y = 1; y < 19; ++y) fill(p, QRect(1, y, 258, 1), grey(0x6C - y * 2));
    edges(p, QRect(1, 1, 258, 18), tone::light, tone::shade);
    // Twelve ridges, from x = 112 to 145, about the middle of the bar.
    for (int x = 112; x <= 146; x += 3) {
        fill(p, QRect(x, 6, 1, 8), tone::shade);
        fill(p, QRect(x + 1, 6, 1, 8), tone::light);
    }
    screw(p, 9, 10);
    screw(p, 250, 10);
    p.end();
    return {image, Palette::padded({tone::see, tone::ink, tone::shade, tone::faceDark, tone::face,
                                    tone::faceLight, tone::light},
                                   16)};
}

}  // namespace art
