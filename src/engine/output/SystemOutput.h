#pragma once

#include <cstdint>
#include <string>

#include "engine/output/AudioOutput.h"
#include "engine/output/PulseAudioOutput.h"
#include "engine/output/SdlAudioOutput.h"

namespace engine {

// The user's sound device: a PulseAudio server (PipeWire serves one too)
// straight, when one answers, as it costs far fewer wakeups than SDL's
// backend for it; SDL's drivers otherwise (ALSA, PipeWire, ...). Setting
// SDL_AUDIODRIVER hands the choice to SDL, as for its disk and dummy drivers.
class SystemOutput : public AudioOutput {
  public:
    // Throws OutputError with the reasons of every output tried.
    void Open(const AudioFormat& format) override;
    void Close() noexcept override;
    std::size_t Play(const float* samples, std::size_t frames) override {
        return active_ ? active_->Play(samples, frames) : 0;
    }
    std::int64_t Delay() const override { return active_ ? active_->Delay() : 0; }
    double Pace() const override { return active_ ? active_->Pace() : 0.0; }
    std::size_t Capacity() const override { return active_ ? active_->Capacity() : 0; }
    std::size_t Room() const override { return active_ ? active_->Room() : 0; }
    void Pause() noexcept override {
        if (active_) active_->Pause();
    }
    void Cancel() noexcept override {
        if (active_) active_->Cancel();
    }
    std::optional<std::size_t> Unqueue(std::size_t keep, bool fade) noexcept override {
        return active_ ? active_->Unqueue(keep, fade) : std::nullopt;
    }

    // Frames of ours the device has taken since it was opened; any thread.
    std::int64_t handedFrames() const { return pulse_.handedFrames() + sdl_.handedFrames(); }
    // Which output plays: "PulseAudio", "SDL", or empty while none is open.
    std::string name() const;

  private:
    PulseAudioOutput pulse_;
    SdlAudioOutput sdl_;
    AudioOutput* active_ = nullptr;
};

}  // namespace engine
