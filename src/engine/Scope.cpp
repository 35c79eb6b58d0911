#include "Scope.h"

#include <QPainter>
#include <algorithm>

#include "DisplayColours.h"
#include "VisualRing.h"

namespace engine {
namespace {
constexpr int kWindowMs = 20;
constexpr int kRestAfterMs = 100;  // six missed frames: the sound has stopped
}  // namespace

Scope::Scope(const VisualRing* ring, QWidget* parent) : QWidget(parent), ring_(ring) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    rest_.setSingleShot(true);
    rest_.setInterval(kRestAfterMs);
    connect(&rest_, &QTimer::timeout, this, &Scope::Clear);
}

void Scope::Feed(qint32 value) {
    if (!ring_) return;
    const std::size_t count = std::size_t(std::max(ring_->sampleRate(), 1000) * kWindowMs / 1000);
    const std::int64_t end = ring_->frameOf(value);
    samples_.resize(count);
    right_.resize(count);
    ring_->read(end, 0, samples_.data(), count);
    ring_->read(end, 1, right_.data(), count);
    for (std::size_t i = 0; i < count; ++i) samples_[i] = (samples_[i] + right_[i]) * 0.5f;
    rest_.start();
    update();
}

void Scope::Clear() {
    rest_.stop();
    samples_.clear();
    update();
}

// Drawn pixel by pixel into an image of its own: at 60 frames a second this
// is a fraction of what a painter's lines cost.
void Scope::paintEvent(QPaintEvent*) {
    if (image_.size() != size()) image_ = QImage(size(), QImage::Format_RGB32);
    image_.fill(kDisplayBackground);
    const int w = width();
    const float half = float(height() - 1) / 2.0f;
    auto yOf = [half](float v) { return int(half - std::clamp(v, -1.0f, 1.0f) * half + 0.5f); };
    const QRgb trace = kDisplayTrace.rgb();
    const std::size_t n = samples_.size();
    for (int x = 0; x < w; ++x) {
        int top = yOf(0), bottom = top;
        if (n > 0) {
            // Each column spans its share of the samples and one more, which
            // joins it to the next, drawn from the lowest to the highest.
            const std::size_t a = n * std::size_t(x) / std::size_t(w);
            const std::size_t b =
                std::min(n, std::max(a + 1, n * std::size_t(x + 1) / std::size_t(w)) + 1);
            const auto [lo, hi] = std::minmax_element(samples_.begin() + std::ptrdiff_t(a),
                                                      samples_.begin() + std::ptrdiff_t(b));
            top = yOf(*hi);
            bottom = yOf(*lo);
        }
        for (int y = top; y <= bottom; ++y) reinterpret_cast<QRgb*>(image_.scanLine(y))[x] = trace;
    }
    QPainter(this).drawImage(0, 0, image_);
}

}  // namespace engine
