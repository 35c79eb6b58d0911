// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>

#include "engine/output/AudioOutput.h"

namespace engine {

// An output without a device: it takes samples at the pace a device would
// (speed times real time) and drops them, so positions still advance when no
// sound can be had. Tests derive from it to capture what a device would get.
class NullAudioOutput : public AudioOutput {
  public:
    // `speed` > 1 runs faster than real time (tests).
    explicit NullAudioOutput(double speed = 1.0);

    void Open(const AudioFormat& format) override;
    void Close() noexcept override {}
    std::size_t Play(const float* samples, std::size_t frames) override;
    std::int64_t Delay() const override;
    double Pace() const override { return format_.sampleRate * speed_; }
    std::size_t Capacity() const override { return capacity_; }
    std::size_t Room() const override;
    void Pause() noexcept override {}
    // What it took has been consumed already.
    std::optional<std::size_t> Unqueue(std::size_t, bool) noexcept override { return {}; }

    const AudioFormat& format() const { return format_; }
    // Counts `frames` as taken and not yet heard, as if played just now: a
    // device given up in mid-play hands on what it had still to play.
    void Hold(std::int64_t frames);

  protected:
    // What a device would be handed; nothing by default.
    virtual void Consume(const float* /*samples*/, std::size_t /*frames*/) {}

  private:
    using Clock = std::chrono::steady_clock;
    double speed_;
    std::size_t capacity_ = 0;
    AudioFormat format_;
    Clock::time_point queueEnd_{};  // when the last frame taken is heard
};

}  // namespace engine
