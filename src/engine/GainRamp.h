// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>

namespace engine {

// A gain that moves to its target in a straight line over a fixed number of
// frames, so fades and volume changes make no click and no zipper noise.
class GainRamp {
  public:
    explicit GainRamp(float gain = 1.0f) : gain_(gain), target_(gain), from_(gain) {}

    // Starts moving from where it is to `target` over `frames` frames (0: at once).
    void moveTo(float target, std::size_t frames);
    void set(float gain) {
        gain_ = target_ = from_ = gain;
        step_ = 0;
        left_ = total_ = applied_ = 0;
    }
    // Multiplies `frames` interleaved frames of `channels` channels in place.
    void apply(float* samples, std::size_t frames, int channels);
    // Goes back `frames` frames along the ramp, as if they had never been
    // applied (they are to be applied again); not past where it began.
    void rewind(std::size_t frames);

    float gain() const { return gain_; }
    bool settled() const { return left_ == 0; }

  private:
    float gain_;
    float target_;
    float step_ = 0;
    std::size_t left_ = 0;  // frames until it is there
    float from_;            // where the ramp began
    std::size_t total_ = 0;
    std::size_t applied_ = 0;  // frames since it began
};

}  // namespace engine
