// SPDX-License-Identifier: GPL-3.0-or-later
// The controls: tool panel and its buttons, both sliders, the close button.
#include <array>

#include "Art.h"
#include "Metal.h"
#include "PixelFont.h"

using namespace metal;
using pixelfont::Size;

namespace art {

namespace {
// The tops are 24 pixels apart. Each recess drawn round them covers 15 rows from one above the
// top, so the last fills rows 80 to 94 of the panel's 100.
constexpr int kButtonTops[] = {9, 33, 57, 81};  // where the four buttons sit on the tool panel

using Glyph = std::array<const char*, 7>;  // 7 x 7, '#' is the symbol

// clang-format off
constexpr Glyph kPlay   = {"..#....", "..##...", "..###..", "..####.", "..###..", "..##...", "..#...."};
constexpr Glyph kStop   = {".......", ".#####.", ".#####.", ".#####.", ".#####.", ".#####.", "......."};
constexpr Glyph kPause  = {".......", ".##.##.", ".##.##.", ".##.##.", ".##.##.", ".##.##.", "......."};
constexpr Glyph kFolder = {".......", "###....", "#######", "#.....#", "#.....#", "#######", "......."};
// clang-format on

// A 13 x 13 key: ink rim, lit top-left edge, metal face, the symbol in the middle.
Artwork button(const Glyph& glyph) {
    QImage image = canvas(13, 13);
    QPainter p(&image);
    fill(p, image.rect(), tone::ink);
    fill(p, QRect(1, 1, 11, 11), tone::face);
    fill(p, QRect(1, 1, 11, 1), tone::shine);
    fill(p, QRect(1, 1, 1, 11), tone::shine);
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 7; ++x) {
            // The 7 x 7 symbol starts at 3 because (13 - 7) / 2 = 3. There is no length check, so
            // every glyph needs seven strings of at least seven characters.
            if (glyph[y][x] == '#') fill(p, QRect(3 + x, 3 + y, 1, 1), tone::shine);
        }
    }
    p.end();
    // The ink fill covers the whole key, so no pixel stays see-through. tone::see is in the table
    // all the same, because the catalogue wants white named as the transparent colour for these
    // pictures.
    return {image, Palette::padded({tone::see, tone::ink, tone::face, tone::shine}, 4)};
}

// Each fill covers part of the one before, so the order matters: ink rim, light body, lit top and
// left edges, then the grip line. The flag gives the direction of the line, not of the slider. The
// line leaves 3 pixels free at both ends, so the body must be longer than 6 that way.
void thumbGrip(QPainter& p, const QRect& body, bool vertical) {
    fill(p, body, tone::ink);
    fill(p, body.adjusted(1, 1, -1, -1), tone::light);
    fill(p, QRect(body.left() + 1, body.top() + 1, body.width() - 2, 1), tone::shine);
    fill(p, QRect(body.left() + 1, body.top() + 1, 1, body.height() - 2), tone::shine);
    const QPoint c = body.center();
    if (vertical)
        fill(p, QRect(c.x(), body.top() + 3, 1, body.height() - 6), tone::ink);
    else
        fill(p, QRect(body.left() + 3, c.y(), body.width() - 6, 1), tone::ink);
}
}  // namespace

Artwork toolPanel() {
    QImage image = canvas(21, 100);
    QPainter p(&image);
    fill(p, image.rect(), tone::ink);
    fill(p, QRect(1, 1, 19, 98), tone::face);
    fill(p, QRect(1, 1, 19, 1), tone::light);
    fill(p, QRect(1, 1, 1, 98), tone::light);
    for (int top : kButtonTops) {
        // The recess leaves one pixel of ink round a 13 x 13 key. The light lines below and to the
        // right make it look sunken: for top 9 the recess fills rows 8 to 22 and the lower line is
        // row 23.
        fill(p, QRect(3, top - 1, 15, 15), tone::ink);
        fill(p, QRect(4, top + 14, 14, 1), tone::light);
        fill(p, QRect(18, top, 1, 15), tone::light);
    }
    // Painting ends before cutCorners() works on the same image.
    p.end();
    cutCorners(image, image.rect(), 2);
    return {image, Palette::padded({tone::see, tone::ink, tone::face, tone::light}, 4)};
}

Artwork playButton() {
    return button(kPlay);
}
Artwork stopButton() {
    return button(kStop);
}
Artwork pauseButton() {
    return button(kPause);
}
Artwork folderButton() {
    return button(kFolder);
}

Artwork volumeTrack() {
    QImage image = canvas(21, 100);
    QPainter p(&image);
    plate(p, image.rect(), tone::face, 2);
    well(p, QRect(2, 8, 15, 12), tone::black);  // behind the volume number
    well(p, QRect(8, 31, 5, 60), tone::ink);
    // Six marks, from 35 to 85, with the first and last 3 pixels long and the others 2. The left
    // ones grow outwards from x = 4 and the right ones from x = 16, which leaves three columns
    // free on each side of the groove at 8 to 12.
    for (int y = 35; y <= 85; y += 10) {
        const int length = (y == 35 || y == 85) ? 3 : 2;
        fill(p, QRect(5 - length, y, length, 1), tone::ink);
        fill(p, QRect(16, y, length, 1), tone::ink);
    }
    pixelfont::draw(p, 5, 93, QStringLiteral("VOL"), tone::ink, Size::small);
    p.end();
    return {image, Palette::padded({tone::see, tone::black, tone::ink, tone::deep, tone::shade,
                                    tone::faceDark, tone::face, tone::light},
                                   16)};
}

Artwork volumeThumb() {
    QImage image = canvas(13, 13);
    QPainter p(&image);
    // The body fills rows 2 to 10, and the two rows above and below it are left undrawn. The line
    // runs from x = 3 to 9 on row 6.
    thumbGrip(p, QRect(0, 2, 13, 9), false);
    p.end();
    return {image, Palette::padded({tone::see, tone::ink, tone::light, tone::shine}, 4)};
}

Artwork seekThumb() {
    QImage image = canvas(13, 13);
    QPainter p(&image);
    // The same grip turned upright: columns 2 to 10 are drawn and two on each side are not.
    thumbGrip(p, QRect(2, 0, 9, 13), true);
    p.end();
    return {image, Palette::padded({tone::see, tone::ink, tone::light, tone::shine}, 4)};
}

Artwork seekGroove() {
    QImage image = canvas(133, 17);
    QPainter p(&image);
    plate(p, image.rect(), tone::face, 3);
    well(p, QRect(6, 6, 121, 5), tone::ink);
    // Eleven marks, with longer ones at both ends and in the middle (16, 66 and 116). The upper
    // ones end at row 3 and the lower ones start at row 12, so the extra pixel points away from
    // the groove.
    for (int x = 16; x <= 116; x += 10) {
        const int length = (x == 16 || x == 66 || x == 116) ? 2 : 1;
        fill(p, QRect(x, 4 - length, 1, length), tone::faceDark);
        fill(p, QRect(x, 12, 1, length), tone::faceDark);
    }
    p.end();
    // These eight colours fill the table. One more would need a larger table here, in the
    // catalogue and in the skin test.
    return {image, Palette::padded({tone::see, tone::ink, tone::deep, tone::shade, tone::faceDark,
                                    tone::face, tone::light, tone::bright},
                                   8)};
}

Artwork closeButton() {
    QImage image = canvas(12, 12);
    QPainter p(&image);
    fill(p, image.rect(), tone::ink);
    // The face darkens downwards: 128 - 5 = 123 in row 1 to 128 - 50 = 78 in row 10. The bright
    // line drawn next covers row 1.
    for (int y = 1; y < 11; ++y) fill(p, QRect(1, y, 10, 1), grey(0x80 - y * 5));
    fill(p, QRect(1, 1, 10, 1), tone::bright);
    fill(p, QRect(1, 1, 1, 10), tone::light);
    // A bold cross: each stroke a full diagonal with a softer pixel beside it.
    const QRgb soft = blend(tone::red, grey(0x5C), 35);
    for (int i = 0; i < 6; ++i) {
        // At i = 5 the soft pixels would land at x = 9 and x = 2, outside the cross, which spans 3
        // to 8.
        if (i < 5) {
            fill(p, QRect(4 + i, 3 + i, 1, 1), soft);
            fill(p, QRect(7 - i, 3 + i, 1, 1), soft);
        }
        // Red goes on after the soft pixels because the strokes meet in the middle: at i = 2 both
        // soft pixels fall on x = 5 and 6, where red belongs.
        fill(p, QRect(3 + i, 3 + i, 1, 1), tone::red);
        fill(p, QRect(8 - i, 3 + i, 1, 1), tone::red);
    }
    p.end();
    return {image, Palette::padded(
                       {tone::see, tone::ink, tone::red, soft, tone::light, tone::bright}, 32)};
}

}  // namespace art
