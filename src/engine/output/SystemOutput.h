// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "engine/output/AudioOutput.h"
#include "engine/output/NullAudioOutput.h"
#include "engine/output/PulseAudioOutput.h"
#include "engine/output/SdlAudioOutput.h"

namespace engine {

// The user's sound device: a PulseAudio server (PipeWire serves one too)
// straight, when one answers, as it costs far fewer wakeups than SDL's
// backend for it; SDL's drivers otherwise (ALSA, PipeWire, ...). Setting
// SDL_AUDIODRIVER hands the choice to SDL, as for its disk and dummy drivers.
//
// A server lost in mid-play (it crashed, PipeWire restarted) is said in one
// line on standard error; a clock then stands in, going on from what the
// server had still to play, as when no device can be had, and the server is
// tried again twice a second while there is sound to hand, without waiting
// on it. When it answers, the sound goes on there, with another line.
class SystemOutput : public AudioOutput {
  public:
    // Throws OutputError with the reasons of every output tried; while a lost
    // server is awaited, it keeps the clock instead.
    void Open(const AudioFormat& format) override;
    void Close() noexcept override;
    std::size_t Play(const float* samples, std::size_t frames) override;
    std::int64_t Delay() const override;
    double Pace() const override { return active_ ? active_->Pace() : 0.0; }
    std::size_t Capacity() const override { return active_ ? active_->Capacity() : 0; }
    std::size_t Room() const override {
        watch();
        return active_ ? active_->Room() : 0;
    }
    void Pause() noexcept override {
        watch();
        if (active_) active_->Pause();
    }
    void Cancel() noexcept override {
        if (active_) active_->Cancel();
    }
    std::optional<std::size_t> Unqueue(std::size_t keep, bool fade) noexcept override {
        watch();
        return active_ ? active_->Unqueue(keep, fade) : std::nullopt;
    }
    void Describe(const std::string& title, const std::string& artist) noexcept override {
        pulse_.Describe(title, artist);
    }
    void OnCorkRequest(std::function<void(bool)> handler) override {
        pulse_.OnCorkRequest(std::move(handler));
    }

    // Frames of ours the device has taken since it was opened; any thread.
    std::int64_t handedFrames() const { return pulse_.handedFrames() + sdl_.handedFrames(); }
    // Which output plays: "PulseAudio", "SDL", "none" while a lost server is
    // awaited, or empty while none is open.
    std::string name() const;

  private:
    using Clock = std::chrono::steady_clock;
    // A server found lost hands over to the clock. Const as the device's own
    // state is: the calls that read it are the ones that notice.
    void watch() const noexcept;
    void retry();

    mutable PulseAudioOutput pulse_;  // closed by watch() once lost
    SdlAudioOutput sdl_;
    mutable NullAudioOutput clock_;
    mutable AudioOutput* active_ = nullptr;
    mutable bool awaiting_ = false;  // the server was lost: clock_ stands in
    mutable Clock::time_point nextTry_{};
    mutable std::int64_t lastDelay_ = 0;  // the device's, at the last Delay
    AudioFormat format_;
};

}  // namespace engine
