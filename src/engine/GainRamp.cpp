#include "GainRamp.h"

namespace engine {

void GainRamp::moveTo(float target, std::size_t frames) {
    target_ = target;
    left_ = frames;
    if (frames == 0) gain_ = target;
    step_ = frames == 0 ? 0.0f : (target - gain_) / float(frames);
}

void GainRamp::apply(float* samples, std::size_t frames, int channels) {
    const auto ch = std::size_t(channels);
    for (std::size_t f = 0; f < frames; ++f) {
        if (left_ > 0) {
            // The last step lands on the target exactly, whatever rounding did.
            gain_ = --left_ == 0 ? target_ : gain_ + step_;
        }
        if (gain_ == 1.0f) continue;
        for (std::size_t c = 0; c < ch; ++c) samples[f * ch + c] *= gain_;
    }
}

}  // namespace engine
