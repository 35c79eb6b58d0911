#include "engine/displays/Scope.h"

#include <QPainter>
#include <algorithm>

#include "engine/displays/DisplayColours.h"
#include "engine/displays/VisualRing.h"

namespace engine {
namespace {
constexpr int kWindowMs = 20;
}  // namespace

Scope::Scope(const VisualRing* ring, QWidget* parent) : QWidget(parent), ring_(ring) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void Scope::Feed(qint32 value) {
    if (!ring_) return;
    const std::size_t count = std::size_t(std::max(ring_->sampleRate(), 1000) * kWindowMs / 1000);
    const std::int64_t end = ring_->frameOf(value);
    samples_.resize(count);
    right_.resize(count);
    ring_->read(end, 0, samples_.data(), count);
    ring_->read(end, 1, right_.data(), count);
    bool silent = true;
    for (std::size_t i = 0; i < count; ++i) {
        samples_[i] = (samples_[i] + right_[i]) * 0.5f;
        silent = silent && samples_[i] == 0.0f;
    }
    if (silent) samples_.clear();  // at rest
    showTrace(traceOf(samples_));
}

void Scope::Clear() {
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

// Repaints only when the trace moved: a steady one costs nothing.
void Scope::showTrace(std::vector<Span> trace) {
    if (trace == trace_) return;
    trace_ = std::move(trace);
    update();
}

void Scope::resizeEvent(QResizeEvent*) {
    trace_ = traceOf(samples_);
}

// Drawn pixel by pixel into an image of its own: at 30 frames a second this
// is a fraction of what a painter's lines cost.
void Scope::paintEvent(QPaintEvent*) {
    if (image_.size() != size()) image_ = QImage(size(), QImage::Format_RGB32);
    if (trace_.size() != std::size_t(width())) trace_ = traceOf(samples_);
    image_.fill(kDisplayBackground);
    const QRgb trace = kDisplayTrace.rgb();
    for (std::size_t x = 0; x < trace_.size(); ++x) {
        for (int y = trace_[x].top; y <= trace_[x].bottom; ++y)
            reinterpret_cast<QRgb*>(image_.scanLine(y))[x] = trace;
    }
    QPainter(this).drawImage(0, 0, image_);
}

}  // namespace engine
