// SPDX-License-Identifier: GPL-3.0-or-later
#include "Preview.h"

#include <QFont>
#include <QPainter>
#include <cmath>
#include <cstring>
#include <optional>

#include "Catalog.h"
#include "Metal.h"
#include "SkinWriter.h"

namespace preview {
namespace {

// Composes a picture of the whole window from a table of elements. For each element the layout
// picks a position, then the kind picks a painter: pictures are rendered through SkinWriter and
// masked, while displays get made-up content. Since pictures take the same path as the written
// files, the preview shows their reduced colours. The table runs front to back, so its order is
// the stacking order and is walked in reverse.
enum class Kind { picture, text, list, scope, meter };

// One window element with its place in both layouts. For pictures, name also selects the file in
// the catalogue.
struct Element {
    const char* name;
    Kind kind;
    // Displays fill width x height. Pictures are drawn at their own size from the top left corner,
    // so a wrong size here doesn't scale them.
    int openedX, openedY, designX, designY, width, height;
    // When false, the element is left out of the design layout, as the displays are.
    bool shownAtDesign;
    std::optional<QRgb> mask;  // for pictures: the colour left undrawn
    QRgb back = 0, ink = 0;    // for text boxes
    const char* sample = "";
};

// Holds no alpha bits, so masked() compares only the lower 24 bits.
constexpr std::optional<QRgb> kWhite = tone::see;
constexpr std::optional<QRgb> kNone = std::nullopt;

// Front to back; painted back to front.
// clang-format off
const Element kElements[] = {
    {"TransImg17", Kind::picture, 242, 4, 242, 4, 12, 12, true, kNone},
    {"TransImg16", Kind::picture, 76, 177, -116, 177, 13, 13, true, kWhite},
    {"TransImg15", Kind::picture, 66, 175, -126, 175, 133, 17, true, kWhite},
    {"Text5", Kind::text, 123, 96, 123, 96, 40, 16, false, kNone, 0x333333, 0x8080FF, "1:07"},
    {"TransImg3", Kind::picture, 0, 0, 0, 0, 260, 20, true, kNone},
    {"TransImg10", Kind::picture, 208, 129, 208, -18, 13, 13, true, kNone},
    {"TransImg9", Kind::picture, 208, 105, 208, -42, 13, 13, true, kNone},
    {"TransImg8", Kind::picture, 208, 81, 208, -66, 13, 13, true, kNone},
    {"TransImg7", Kind::picture, 208, 153, 208, 6, 13, 13, true, kNone},
    {"TransImg6", Kind::picture, 204, 72, 204, -81, 21, 100, true, kWhite},
    {"Text4", Kind::text, 63, 96, 63, 96, 40, 16, false, kNone, 0x333333, 0x00FF00, "44100"},
    {"Text3", Kind::text, 33, 96, 33, 96, 31, 16, false, kNone, 0x333333, 0x00FF00, "128"},
    {"Text2", Kind::text, 162, 78, 162, 78, 34, 16, false, kNone, 0x333333, 0x00FF00, "3:25"},
    {"VFmp3scope1", Kind::scope, 33, 132, 33, 132, 154, 37, false, kNone},
    {"VFmp3level2", Kind::meter, 189, 96, 189, 96, 7, 72, false, kNone},
    {"VFmp3level1", Kind::meter, 24, 96, 24, 96, 7, 72, false, kNone},
    {"Text1", Kind::text, 24, 78, 24, 78, 139, 16, false, kNone, 0x333333, 0x00FF00, "Artist - Title"},
    {"TransImg1", Kind::picture, 0, 72, -195, 72, 200, 100, true, kWhite},
    {"File1", Kind::list, 42, 201, 42, 201, 178, 62, false, kNone},
    {"TransImg2", Kind::picture, 30, 9, 30, -45, 41, 64, true, kWhite},
    {"TransImg4", Kind::picture, 0, 270, 0, 270, 260, 20, true, kNone},
    {"TransImg5", Kind::picture, 36, 195, 36, 195, 189, 73, true, kWhite},
    {"TransImg11", Kind::picture, 36, 145, 36, 121, 23, 50, false, kWhite},
    {"TransImg12", Kind::picture, 93, 51, 93, 0, 103, 25, true, tone::lcd},
    {"Text6", Kind::text, 231, 81, 231, -72, 13, 10, true, kNone, 0x000000, 0x00FF00, "100"},
    {"TransImg14", Kind::picture, 232, 101, 232, -52, 13, 13, true, kWhite},
    {"TransImg13", Kind::picture, 228, 72, 228, -81, 21, 100, true, kWhite},
    {"Image2", Kind::picture, 231, 204, 231, 204, 24, 64, true, kWhite},
    {"Image1", Kind::picture, 6, 204, 6, 204, 24, 64, true, kWhite},
};
// clang-format on

QString pictureFile(const char* name) {
    // Image1 and Image2 share one file; TransImg names don't start with "Image" and keep their
    // own.
    if (std::strncmp(name, "Image", 5) == 0) return QStringLiteral("Side.gif");
    return QString::fromLatin1(name) + QStringLiteral(".gif");
}

// Draws the picture afresh on each call. A name that isn't in the catalogue gives a null image,
// which paints nothing.
QImage pictureOf(const char* name) {
    const QString file = pictureFile(name);
    for (const PictureSpec& spec : catalog()) {
        if (file == QLatin1String(spec.file)) return SkinWriter::toImage(SkinWriter::render(spec));
    }
    return {};
}

// Pixels of the mask colour become see-through; with no mask everything is drawn.
QImage masked(const QImage& picture, std::optional<QRgb> mask) {
    QImage out = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        for (int x = 0; x < out.width(); ++x) {
            const QRgb c = out.pixel(x, y);
            // Without a mask, even the palette's see-through entry is made opaque and shows as
            // white. With one, only exact matches are cleared, which works because reduction has
            // already snapped each pixel to a table entry.
            if (!mask)
                out.setPixel(x, y, c | 0xFF000000u);
            else if ((c & 0xFFFFFFu) == *mask)
                out.setPixel(x, y, 0);
        }
    }
    return out;
}

void drawText(QPainter& p, const Element& e, const QRect& r) {
    p.fillRect(r, QColor::fromRgb(e.back));
    // Uses the painter's default font, so unlike pixelfont's labels this lettering can vary
    // between machines.
    QFont font = p.font();
    // Boxes 16 pixels high get 11-pixel type; the 10-pixel Text6 gets 8.
    font.setPixelSize(r.height() >= 16 ? 11 : 8);
    p.setFont(font);
    p.setPen(QColor::fromRgb(e.ink));
    const int align =
        std::strcmp(e.name, "Text6") == 0 ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter;
    p.drawText(r.adjusted(1, 0, 0, 0), align, QString::fromLatin1(e.sample));
}

void drawList(QPainter& p, const QRect& r) {
    p.fillRect(r, Qt::black);
    QFont font = p.font();
    font.setPixelSize(9);
    p.setFont(font);
    const char* names[] = {"01 Intro.mp3",         "02 Morning Drive.mp3", "03 Static.mp3",
                           "04 Long Way Home.mp3", "05 Outro.mp3",         "06 Bonus.mp3"};
    for (int i = 0; i < 6; ++i) {
        // Six lines of 10 below a one-pixel margin take 61 of the list's 62 rows.
        const QRect line(r.left(), r.top() + 1 + i * 10, r.width(), 10);
        // The second line stands in for a selected entry; its bar must be filled before the text.
        if (i == 1) p.fillRect(line, QColor(0x00, 0x60, 0x00));
        p.setPen(QColor::fromRgb(tone::green));
        p.drawText(line.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                   QString::fromLatin1(names[i]));
    }
}

void drawScope(QPainter& p, const QRect& r) {
    p.fillRect(r, Qt::black);
    p.setPen(QColor::fromRgb(tone::green));
    // Each segment ends where the next begins. Stopping one short of the width keeps x + 1 inside
    // the box.
    for (int x = 0; x < r.width() - 1; ++x) {
        const auto y = [&](int i) {
            // Swings at most 12 pixels either way, within the 18 rows on each side of the centre
            // of a 37-pixel box.
            return r.center().y() + int(12 * std::sin(i * 0.21) * std::cos(i * 0.05));
        };
        p.drawLine(r.left() + x, y(x), r.left() + x + 1, y(x + 1));
    }
}

void drawMeter(QPainter& p, const QRect& r, int level) {
    p.fillRect(r, Qt::black);
    // Two-pixel bars with a one-pixel gap, from the bottom up; level is a height in pixels, so 50
    // gives 17 bars and 38 gives 13.
    for (int y = r.bottom() - 1; y > r.bottom() - level; y -= 3) {
        // Red is kept for the top 12 rows, which neither sample level reaches in a 72-pixel meter.
        const QColor c = y < r.top() + 12 ? QColor(0xFF, 0x40, 0x40) : QColor::fromRgb(tone::green);
        p.fillRect(QRect(r.left() + 1, y - 1, r.width() - 2, 2), c);
    }
}

void drawElement(QPainter& p, const Element& e, const QRect& r) {
    switch (e.kind) {
        case Kind::picture:
            // In the table only TransImg12 (103 x 25) meets this. Its whole box gets the window
            // tone first, so that tone shows through the masked pixels.
            if (r.width() > 100 && r.height() == 25) p.fillRect(r, QColor::fromRgb(tone::window));
            p.drawImage(r.topLeft(), masked(pictureOf(e.name), e.mask));
            break;
        case Kind::text:
            drawText(p, e, r);
            break;
        case Kind::list:
            drawList(p, r);
            break;
        case Kind::scope:
            drawScope(p, r);
            break;
        case Kind::meter:
            // Tells the meters apart by position: the left one, at x = 24, reads higher than the
            // right one at 189.
            drawMeter(p, r, e.openedX < 100 ? 50 : 38);
            break;
    }
}

}  // namespace

QImage compose(Layout layout) {
    QImage window(260, 290, QImage::Format_RGB32);
    window.fill(QColor::fromRgb(tone::window));
    QPainter p(&window);
    const bool opened = layout == Layout::opened;
    // Reversed so that the front elements are painted last and cover the others.
    for (auto it = std::rbegin(kElements); it != std::rend(kElements); ++it) {
        if (!opened && !it->shownAtDesign) continue;
        // Design positions may lie outside the window, where the painter clips them: TransImg1 at
        // x = -195 and 200 wide shows just its last 5 columns.
        const QPoint at =
            opened ? QPoint(it->openedX, it->openedY) : QPoint(it->designX, it->designY);
        drawElement(p, *it, QRect(at, QSize(it->width, it->height)));
    }
    return window;
}

}  // namespace preview
