// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/PixelText.h"

#include <QImage>
#include <QPaintDevice>
#include <QPainter>

#include "app/Fonts.h"

namespace app {

// Draws straight through unless the device ratio is above 1, the face is a bitmap one and the
// target has an area; then the text goes to an offscreen picture that is enlarged onto the
// painter.
void paintPixelExact(QPainter& painter, const QRect& target, const QFont& font,
                     const std::function<void(QPainter&)>& draw) {
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    if (ratio <= 1.0 || !isBitmapFace(font) || target.isEmpty()) {
        draw(painter);
        return;
    }
    QImage picture(target.size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    {
        // Only the font and pen carry over. The scope ends this painter before the picture is
        // drawn.
        QPainter p(&picture);
        p.setFont(font);
        p.setPen(painter.pen());
        // Keeps the caller's coordinates valid: with a target at (10, 20), that point lands on the
        // picture's (0, 0).
        p.translate(-target.topLeft());
        draw(p);
    }
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(target, picture);
    painter.restore();
}

}  // namespace app
