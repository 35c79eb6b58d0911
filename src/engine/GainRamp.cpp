// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/GainRamp.h"

namespace engine {

void GainRamp::moveTo(float target, std::size_t frames) {
    from_ = gain_;
    total_ = frames;
    applied_ = 0;
    target_ = target;
    left_ = frames;
    if (frames == 0) gain_ = target;
    // From 1 to 0 over 4 frames the step is -0.25, and apply gives 0.75, 0.5, 0.25 and 0.
    step_ = frames == 0 ? 0.0f : (target - gain_) / float(frames);
}

void GainRamp::apply(float* samples, std::size_t frames, int channels) {
    const auto ch = std::size_t(channels);
    // Counts on past the ramp's end, so that rewind knows how far back the ramp lies.
    applied_ += frames;
    for (std::size_t f = 0; f < frames; ++f) {
        if (left_ > 0) {
            // The last step lands on the target exactly, whatever rounding did.
            gain_ = --left_ == 0 ? target_ : gain_ + step_;
        }
        if (gain_ == 1.0f) continue;
        for (std::size_t c = 0; c < ch; ++c) samples[f * ch + c] *= gain_;
    }
}

void GainRamp::rewind(std::size_t frames) {
    applied_ = frames < applied_ ? applied_ - frames : 0;
    // With a ramp of 100 frames and 150 applied, going back 30 changes nothing; going back 80
    // leaves 70 applied, 30 to go.
    if (applied_ >= total_) return;  // still past its end
    left_ = total_ - applied_;
    gain_ = from_ + step_ * float(applied_);
}

}  // namespace engine
