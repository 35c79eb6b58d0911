#include "engine/displays/VisualRing.h"

#include <algorithm>

namespace engine {

VisualRing::VisualRing(std::size_t capacityFrames)
    : samples_(capacityFrames * kChannels, 0.0f), capacity_(capacityFrames) {}

void VisualRing::write(const float* samples, std::size_t frames, int channels) {
    std::scoped_lock lock(mutex_);
    for (std::size_t f = 0; f < frames; ++f) {
        const std::size_t at = std::size_t(written_ % std::int64_t(capacity_)) * kChannels;
        const float* in = samples + f * std::size_t(channels);
        samples_[at] = in[0];
        samples_[at + 1] = channels > 1 ? in[1] : in[0];
        ++written_;
    }
}

void VisualRing::unwrite(std::size_t frames) {
    std::scoped_lock lock(mutex_);
    written_ -= std::min(written_, std::int64_t(frames));
}

std::int64_t VisualRing::written() const {
    std::scoped_lock lock(mutex_);
    return written_;
}

void VisualRing::read(std::int64_t end, int channel, float* out, std::size_t count) const {
    std::scoped_lock lock(mutex_);
    const std::int64_t oldest = std::max<std::int64_t>(0, written_ - std::int64_t(capacity_));
    const std::int64_t begin = end - std::int64_t(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::int64_t frame = begin + std::int64_t(i);
        out[i] = frame >= oldest && frame < written_
                     ? samples_[std::size_t(frame % std::int64_t(capacity_)) * kChannels +
                                std::size_t(channel)]
                     : 0.0f;
    }
}

std::int64_t VisualRing::frameOf(qint32 value) const {
    const std::int64_t w = written();
    // The value trails what is written by less than 2^31 frames (13 hours).
    const auto behind = qint32(quint32(quint64(w)) - quint32(value));
    return w - behind;
}

}  // namespace engine
