// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/displays/PixelDisplay.h"

#include <QPainter>
#include <cmath>
#include <cstring>

namespace engine {

PixelDisplay::PixelDisplay(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

const QImage& PixelDisplay::pictureAt(int scale) {
    if (scale <= 1) return picture_;
    if (scaledFor_ == scale) return scaled_;
    const int w = picture_.width(), h = picture_.height();
    if (scaled_.size() != QSize(w * scale, h * scale)) {
        scaled_ = QImage(w * scale, h * scale, QImage::Format_RGB32);
        scaled_.setDevicePixelRatio(scale);  // so Qt paints it 1:1
    }
    for (int y = 0; y < h; ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(picture_.constScanLine(y));
        auto* first = reinterpret_cast<QRgb*>(scaled_.scanLine(y * scale));
        for (int x = 0; x < w; ++x)
            for (int i = 0; i < scale; ++i) first[x * scale + i] = in[x];
        for (int i = 1; i < scale; ++i)
            std::memcpy(scaled_.scanLine(y * scale + i), first, std::size_t(w * scale) * 4);
    }
    scaledFor_ = scale;
    return scaled_;
}

void PixelDisplay::setDirect(bool direct) {
    if (direct == direct_) return;
    direct_ = direct;
    changed_ = direct;  // the first frame shows it whole
    // What Qt holds of the display may be older than the picture.
    if (!direct) update();
}

void PixelDisplay::pictureChanged() {
    scaledFor_ = 0;
    if (direct_)
        changed_ = true;
    else
        update();
}

void PixelDisplay::restPictureChanged() {
    scaledFor_ = 0;
    changed_ = false;
    update();
}

bool PixelDisplay::fitPicture() {
    if (picture_.size() == size()) return false;
    picture_ = QImage(size(), QImage::Format_RGB32);
    scaledFor_ = 0;
    return true;
}

void PixelDisplay::resizeEvent(QResizeEvent*) {
    if (!fitPicture()) return;
    redraw();
    changed_ = direct_;
}

// At a whole scale the picture is enlarged here, as the direct path puts it,
// so both show the same pixels; at any other scale Qt enlarges it.
void PixelDisplay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const qreal ratio = devicePixelRatioF();
    const int scale = int(std::lround(ratio));
    if (scale >= 1 && qFuzzyCompare(ratio, qreal(scale))) {
        painter.drawImage(0, 0, pictureAt(scale));
    } else {
        painter.drawImage(rect(), picture_);
    }
}

}  // namespace engine
