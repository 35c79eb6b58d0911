// SPDX-License-Identifier: GPL-3.0-or-later
// The list frame, the side speakers and the icon.
#include "Art.h"
#include "Metal.h"

using namespace metal;

namespace art {

// Paints the list frame, the speaker panel and the icons, each on its own canvas and from the
// outside inwards, so later fills cover the middle of earlier ones. Each function ends its painter
// and returns the drawing with a 16-entry palette of its tones. The three icon sizes share one
// routine that derives its measures from the size.
Artwork listFrame() {
    QImage image = canvas(189, 73);
    QPainter p(&image);
    fill(p, image.rect(), tone::ink);
    edges(p, QRect(1, 1, 187, 71), tone::light, tone::shade);
    fill(p, QRect(2, 2, 185, 69), tone::face);
    // The one-pixel edge leaves 178 x 62 black pixels from (6, 6), the box where preview places
    // File1.
    well(p, QRect(5, 5, 180, 64), tone::black);  // the list sits on the black inside
    p.end();
    return {image, Palette::padded({tone::see, tone::black, tone::ink, tone::deep, tone::shade,
                                    tone::faceDark, tone::face, tone::light},
                                   16)};
}

Artwork side() {
    QImage image = canvas(24, 64);
    QPainter p(&image);
    plate(p, image.rect(), tone::face, 3);
    // Thirteen rows (6 to 54) of four holes, each lit along its lower edge.
    for (int y = 6; y <= 56; y += 4) {
        for (int x = 5; x <= 17; x += 4) {
            fill(p, QRect(x, y, 2, 2), tone::ink);
            fill(p, QRect(x + 1, y + 2, 2, 1), tone::light);
        }
    }
    p.end();
    return {image,
            Palette::padded({tone::see, tone::ink, tone::shade, tone::face, tone::light}, 16)};
}

namespace {
Artwork icon(int size) {
    QImage image = canvas(size, size);
    QPainter p(&image);
    const int corner = size / 8;
    plate(p, image.rect(), tone::face, corner);
    const int m = size / 5;
    well(p, QRect(m, m, size - 2 * m, size - 2 * m), tone::lcd);
    // A play symbol in display green.
    const int h = size - 2 * m - 4;
    // Each column is two pixels shorter than the last: for size 16, h is 6 and the heights are 6,
    // 4, 2 and 0.
    for (int i = 0; i <= h / 2; ++i) {
        fill(p, QRect(m + 2 + size / 10 + i, m + 2 + i, 1, h - 2 * i), tone::green);
    }
    p.end();
    return {image, Palette::padded({tone::see, tone::ink, tone::deep, tone::shade, tone::lcd,
                                    tone::face, tone::light, tone::green},
                                   16)};
}
}  // namespace

Artwork icon32() {
    return icon(32);
}
Artwork icon16() {
    return icon(16);
}
Artwork icon48() {
    return icon(48);
}

}  // namespace art
