#include "engine/displays/LevelMeter.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/displays/DisplayColours.h"
#include "engine/displays/VisualRing.h"

namespace engine {
namespace {
constexpr int kWindowMs = 20;
constexpr double kFloorDb = -48.0;      // the bottom of the scale
constexpr double kFallPerSecond = 1.5;  // of the full height: rest in under 0.7 s
constexpr int kSegment = 3;             // pixels a segment takes, its gap included
}  // namespace

LevelMeter::LevelMeter(const VisualRing* ring, int channel, QWidget* parent)
    : QWidget(parent), ring_(ring), channel_(std::clamp(channel, 0, 1)) {
    setAttribute(Qt::WA_OpaquePaintEvent);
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
    update();
}

// Quick to rise, slow to fall: the new level wins only when above the fallen one.
void LevelMeter::rise(double level) {
    const double fallen =
        std::max(0.0, level_ - kFallPerSecond * double(sinceFall_.restart()) / 1000.0);
    const double shown = std::max(fallen, level);
    // Repaint only when a segment lights or goes out.
    if (litSegments(shown) != litSegments(level_)) update();
    level_ = shown;
}

int LevelMeter::litSegments(double level) const {
    return int(std::lround(level * (height() / kSegment)));
}

void LevelMeter::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), kDisplayBackground);
    const int segments = height() / kSegment;
    const int lit = litSegments(level_);
    for (int i = 0; i < segments; ++i) {
        const int y = height() - (i + 1) * kSegment;
        painter.fillRect(0, y + 1, width(), kSegment - 1, i < lit ? kDisplayTrace : kDisplayUnlit);
    }
}

}  // namespace engine
