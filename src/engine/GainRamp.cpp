#include "GainRamp.h"

namespace engine {

void GainRamp::moveTo(float target, std::size_t frames) {
    target_ = target;
    step_ = frames == 0 ? 0.0f : (target - gain_) / float(frames);
    if (frames == 0) gain_ = target;
}

void GainRamp::apply(float* samples, std::size_t frames, int channels) {
    for (std::size_t f = 0; f < frames; ++f) {
        if (gain_ != target_) {
            gain_ += step_;
            // Land exactly on the target rather than overshoot it.
            if ((step_ > 0 && gain_ >= target_) || (step_ < 0 && gain_ <= target_) || step_ == 0)
                gain_ = target_;
        }
        if (gain_ == 1.0f) continue;
        for (int c = 0; c < channels; ++c)
            samples[f * std::size_t(channels) + std::size_t(c)] *= gain_;
    }
}

}  // namespace engine
