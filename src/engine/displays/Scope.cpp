// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/displays/Scope.h"

#include <algorithm>

#include "engine/displays/DisplayColours.h"
#include "engine/displays/VisualRing.h"

namespace engine {
namespace {
constexpr int kWindowMs = 20;
}  // namespace

Scope::Scope(const VisualRing* ring, QWidget* parent) : PixelDisplay(parent), ring_(ring) {}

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
    if (showTrace()) pictureChanged();
}

void Scope::Clear() {
    samples_.clear();
    if (showTrace()) restPictureChanged();
}

// Each column spans its share of the samples and one more, which joins it to
// the next; a flat line at rest.
void Scope::traceOf(const std::vector<float>& samples, std::vector<Span>& trace) const {
    const int w = width();
    const float half = float(height() - 1) / 2.0f;
    auto yOf = [half](float v) { return int(half - std::clamp(v, -1.0f, 1.0f) * half + 0.5f); };
    trace.assign(std::size_t(std::max(w, 0)), Span{yOf(0), yOf(0)});
    const std::size_t n = samples.size();
    for (int x = 0; x < w && n > 0; ++x) {
        const std::size_t a = n * std::size_t(x) / std::size_t(w);
        const std::size_t b =
            std::min(n, std::max(a + 1, n * std::size_t(x + 1) / std::size_t(w)) + 1);
        const auto [lo, hi] = std::minmax_element(samples.begin() + std::ptrdiff_t(a),
                                                  samples.begin() + std::ptrdiff_t(b));
        trace[std::size_t(x)] = {yOf(*hi), yOf(*lo)};
    }
}

// Redraws only when the trace moved: a steady one costs nothing.
bool Scope::showTrace() {
    const bool fitted = fitPicture();
    traceOf(samples_, next_);
    if (!fitted && next_ == trace_) return false;
    trace_.swap(next_);
    if (fitted) drawn_.clear();
    drawTrace();
    return true;
}

void Scope::redraw() {
    traceOf(samples_, trace_);
    drawn_.clear();
    drawTrace();
}

// Pixel by pixel, and only the columns that moved: at every frame this is a
// fraction of what a painter's lines cost.
void Scope::drawTrace() {
    if (picture_.isNull()) return;
    const QRgb back = kDisplayBackground.rgb();
    const QRgb trace = kDisplayTrace.rgb();
    const bool whole = drawn_.size() != trace_.size();
    if (whole) picture_.fill(back);
    auto* bits = reinterpret_cast<QRgb*>(picture_.bits());
    const std::size_t stride = std::size_t(picture_.bytesPerLine()) / sizeof(QRgb);
    for (std::size_t x = 0; x < trace_.size(); ++x) {
        if (!whole) {
            if (drawn_[x] == trace_[x]) continue;
            for (int y = drawn_[x].top; y <= drawn_[x].bottom; ++y)
                bits[std::size_t(y) * stride + x] = back;
        }
        for (int y = trace_[x].top; y <= trace_[x].bottom; ++y)
            bits[std::size_t(y) * stride + x] = trace;
    }
    drawn_ = trace_;
}

}  // namespace engine
