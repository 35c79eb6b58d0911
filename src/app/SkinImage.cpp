// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SkinImage.h"

#include <QBitmap>
#include <QMouseEvent>
#include <QPainter>

#include "engine/LocalPath.h"

namespace app {

// Builds an element from its table entry, then paints it and reports the mouse on it. The order
// matters: the picture is loaded and its masked pixels cleared first, an autosized element then
// takes the picture's size, and only then is the input shape cut from the final rectangle.
// Painting leaves the cleared pixels out, and mouse events go out as signals with buttons and
// modifiers packed into small codes.
SkinImage::SkinImage(const ElementSpec& spec, QWidget* parent)
    : QWidget(parent),
      Element(*this, QString::fromUtf8(spec.name), spec.left, spec.top, spec.width, spec.height) {
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);  // moves without a button are events too
    loadPicture(spec.skin);
    if (spec.skin.autosize && !picture_.isNull()) resize(picture_.size());
    if (spec.skin.transparent) {
        // The input shape: the drawn pixels plus whatever the picture does not cover.
        const QRegion opaque(QBitmap::fromImage(picture_.createAlphaMask()));
        // Only cleared pixels are cut out. With a 10 x 10 picture in a 12 x 10 element, the
        // 2-pixel strip beside the picture still takes presses.
        setMask(QRegion(rect()) - (QRegion(picture_.rect()) - opaque));
    }
    // A negative value means no background: backcolor_ stays invalid and paintEvent() fills
    // nothing.
    if (spec.skin.backcolor >= 0) backcolor_ = QColor::fromRgb(QRgb(spec.skin.backcolor));
    QWidget::setVisible(spec.visible);
}

// On failure picture_ stays null, so autosize is skipped and the element keeps the size from its
// table entry.
void SkinImage::loadPicture(const SkinSettings& skin) {
    QImage image(QString::fromUtf8(skin.picture));
    if (image.isNull()) {
        engine::complain(QString::fromUtf8(skin.picture),
                         QStringLiteral("skin picture missing or unreadable"));
        return;
    }
    // The loops below treat each pixel as one 32-bit QRgb, which this format guarantees.
    picture_ = image.convertToFormat(QImage::Format_ARGB32);
    if (!skin.transparent) return;
    // Alpha is forced to opaque on both sides, so only the colour is compared. A match becomes 0,
    // fully transparent, which the constructor's alpha mask relies on.
    const QRgb mask = QRgb(skin.maskcolor >= 0 ? skin.maskcolor : kDefaultMaskColor) | 0xFF000000u;
    for (int y = 0; y < picture_.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture_.scanLine(y));
        for (int x = 0; x < picture_.width(); ++x)
            if ((line[x] | 0xFF000000u) == mask) line[x] = 0;
    }
}

void SkinImage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (backcolor_.isValid()) {
        // Just the part beyond the picture is filled, so masked pixels inside it do not take the
        // background colour.
        QRegion uncovered = QRegion(rect()) - QRegion(QRect(QPoint(), picture_.size()));
        for (const QRect& r : uncovered) p.fillRect(r, backcolor_);
    }
    // Nearest neighbour at any device pixel ratio: skins stay sharp.
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.drawImage(0, 0, picture_);
}

// Serves a single button as well as a set of held ones: left and right together give 1 + 2 = 3.
qint16 SkinImage::buttonCode(Qt::MouseButtons buttons) {
    qint16 code = 0;
    if (buttons & Qt::LeftButton) code |= 1;
    if (buttons & Qt::RightButton) code |= 2;
    if (buttons & Qt::MiddleButton) code |= 4;
    return code;
}

qint16 SkinImage::shiftCode(Qt::KeyboardModifiers modifiers) {
    qint16 code = 0;
    if (modifiers & Qt::ShiftModifier) code |= 1;
    if (modifiers & Qt::ControlModifier) code |= 2;
    if (modifiers & Qt::AltModifier) code |= 4;
    return code;
}

// Carries no position or modifiers, so handlers see the element's top left corner.
void SkinImage::click() {
    emit MouseDown(1, 0, 0, 0);
    emit MouseUp(1, 0, 0, 0);
}

void SkinImage::mousePressEvent(QMouseEvent* e) {
    const QPointF p = e->position();
    emit MouseDown(buttonCode(e->button()), shiftCode(e->modifiers()), float(p.x()), float(p.y()));
}

void SkinImage::mouseMoveEvent(QMouseEvent* e) {
    const QPointF p = e->position();
    emit MouseMove(buttonCode(e->buttons()), shiftCode(e->modifiers()), float(p.x()), float(p.y()));
}

void SkinImage::mouseReleaseEvent(QMouseEvent* e) {
    const QPointF p = e->position();
    emit MouseUp(buttonCode(e->button()), shiftCode(e->modifiers()), float(p.x()), float(p.y()));
}

}  // namespace app
