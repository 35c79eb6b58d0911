// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/displays/LevelMeter.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/displays/DisplayColours.h"
#include "engine/displays/VisualRing.h"

namespace engine {
namespace {
// As long as the time between two frames: no peak falls between them.
constexpr int kWindowMs = VisualRing::kFrameMs;
constexpr double kFloorDb = -48.0;      // the bottom of the scale
constexpr double kFallPerSecond = 1.5;  // of the full height: rest in under 0.7 s
constexpr int kSegment = 3;             // pixels a segment takes, its gap included
}  // namespace

LevelMeter::LevelMeter(const VisualRing* ring, int channel, QWidget* parent)
    : PixelDisplay(parent), ring_(ring), channel_(std::clamp(channel, 0, 1)) {
    sinceFall_.start();
}

void LevelMeter::Feed(qint32 value) {
    if (!ring_) return;
    const std::size_t count = std::size_t(std::max(ring_->sampleRate(), 1000) * kWindowMs / 1000);
    samples_.resize(count);
    ring_->read(ring_->frameOf(value), channel_, samples_.data(), count);
    float peak = 0;
    for (float s : samples_) peak = std::max(peak, std::fabs(s));
    const double db = peak > 0 ? 20.0 * std::log10(double(peak)) : kFloorDb;
    rise(std::clamp(1.0 - db / kFloorDb, 0.0, 1.0));
}

void LevelMeter::Clear() {
    level_ = 0;
    if (fitPicture() || lit_ != 0) {
        redraw();
        restPictureChanged();
    }
}

// Quick to rise, slow to fall: the new level wins only when above the fallen one.
void LevelMeter::rise(double level) {
    const double fallen =
        std::max(0.0, level_ - kFallPerSecond * double(sinceFall_.restart()) / 1000.0);
    const double shown = std::max(fallen, level);
    level_ = shown;
    // Redrawn only when a segment lights or goes out.
    if (fitPicture() || litSegments(level_) != lit_) {
        redraw();
        pictureChanged();
    }
}

int LevelMeter::litSegments(double level) const {
    return int(std::lround(level * (height() / kSegment)));
}

void LevelMeter::redraw() {
    lit_ = litSegments(level_);
    if (picture_.isNull()) return;
    picture_.fill(kDisplayBackground);
    const int w = picture_.width(), h = picture_.height();
    const QRgb on = kDisplayTrace.rgb(), off = kDisplayUnlit.rgb();
    for (int i = 0; i < h / kSegment; ++i) {
        const int y = h - (i + 1) * kSegment;
        for (int row = y + 1; row < y + kSegment; ++row)
            std::fill_n(reinterpret_cast<QRgb*>(picture_.scanLine(row)), w, i < lit_ ? on : off);
    }
}

}  // namespace engine
