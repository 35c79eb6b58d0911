#include "Scope.h"

#include <QPaintEvent>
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
    showTrace(traceOf(samples_));
}

void Scope::Clear() {
    rest_.stop();
    samples_.clear();
    showTrace(traceOf(samples_));
}

// Each column spans its share of the samples and one more, which joins it to
// the next; a flat line at rest.
std::vector<Scope::Span> Scope::traceOf(const std::vector<float>& samples) const {
    const int w = width();
    const float half = float(height() - 1) / 2.0f;
    auto yOf = [half](float v) { return int(half - std::clamp(v, -1.0f, 1.0f) * half + 0.5f); };
    std::vector<Span> trace(std::size_t(std::max(w, 0)), Span{yOf(0), yOf(0)});
    const std::size_t n = samples.size();
    for (int x = 0; x < w && n > 0; ++x) {
        const std::size_t a = n * std::size_t(x) / std::size_t(w);
        const std::size_t b =
            std::min(n, std::max(a + 1, n * std::size_t(x + 1) / std::size_t(w)) + 1);
        const auto [lo, hi] = std::minmax_element(samples.begin() + std::ptrdiff_t(a),
                                                  samples.begin() + std::ptrdiff_t(b));
        trace[std::size_t(x)] = {yOf(*hi), yOf(*lo)};
    }
    return trace;
}

// Repaints only the columns that changed: a steady trace costs nothing.
void Scope::showTrace(std::vector<Span> trace) {
    int first = -1, last = -1;
    for (std::size_t x = 0; x < trace.size(); ++x) {
        if (x < trace_.size() && trace[x] == trace_[x]) continue;
        if (first < 0) first = int(x);
        last = int(x);
    }
    trace_ = std::move(trace);
    if (first >= 0) update(first, 0, last - first + 1, height());
}

void Scope::resizeEvent(QResizeEvent*) {
    trace_ = traceOf(samples_);
}

// Drawn pixel by pixel into an image of its own: at 60 frames a second this
// is a fraction of what a painter's lines cost.
void Scope::paintEvent(QPaintEvent* event) {
    QRect r = event->rect() & rect();
    if (image_.size() != size()) {
        image_ = QImage(size(), QImage::Format_RGB32);
        r = rect();
    }
    if (trace_.size() != std::size_t(width())) trace_ = traceOf(samples_);
    const QRgb background = kDisplayBackground.rgb();
    const QRgb trace = kDisplayTrace.rgb();
    for (int x = r.left(); x <= r.right() && std::size_t(x) < trace_.size(); ++x) {
        const Span s = trace_[std::size_t(x)];
        for (int y = 0; y < height(); ++y)
            reinterpret_cast<QRgb*>(image_.scanLine(y))[x] =
                y >= s.top && y <= s.bottom ? trace : background;
    }
    QPainter(this).drawImage(r.topLeft(), image_, r);
}

}  // namespace engine
