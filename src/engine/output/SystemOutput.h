// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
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
// server had still to play, and the server is tried again twice a second
// while there is sound to hand, without waiting on it. When it answers, the
// sound goes on there, with another line. No server at the start, and no
// other device, is awaited the same way.
class SystemOutput : public AudioOutput {
  public:
    // Throws OutputError with the reasons of every output tried; while a lost
    // server is awaited, it keeps the clock instead. When no server answers
    // and no other device can be had, it throws OutputAwaited: its clock
    // plays, and the server is tried twice a second as after a loss.
    void Open(const AudioFormat& format) override;
    void Close() noexcept override;
    std::size_t Play(const float* samples, std::size_t frames) override;
    std::int64_t Delay() const override { return active_ ? active_->Delay() : 0; }
    double Pace() const override { return active_ ? active_->Pace() : 0.0; }
    std::size_t Capacity() const override { return active_ ? active_->Capacity() : 0; }
    std::size_t Room() const override { return active_ ? active_->Room() : 0; }
    void Pause() noexcept override {
        if (active_) active_->Pause();
    }
    std::optional<std::size_t> Unqueue(std::size_t keep, bool fade) noexcept override {
        if (!active_) return std::nullopt;
        const auto dropped = active_->Unqueue(keep, fade);
        if (dropped && active_ == &pulse_)
            lastDelay_ = std::max<std::int64_t>(0, lastDelay_ - std::int64_t(*dropped));
        return dropped;
    }
    void Watch() noexcept override;
    void Describe(const std::string& title, const std::string& artist) noexcept override {
        pulse_.Describe(title, artist);
    }
    void OnCorkRequest(std::function<void(bool)> handler) override {
        pulse_.OnCorkRequest(std::move(handler));
    }

    // Frames of ours the device has taken since the output it plays on was
    // opened (each reconnection starts again from 0); any thread.
    std::int64_t handedFrames() const { return pulse_.handedFrames() + sdl_.handedFrames(); }
    // Which output plays: "PulseAudio", "SDL", "none" while a server is
    // awaited, or empty while none is open.
    std::string name() const;

  private:
    using Clock = std::chrono::steady_clock;
    // The clock stands in from now on, and the server is tried again.
    void await(const AudioFormat& format, std::int64_t stillToPlay);
    void retry();

    PulseAudioOutput pulse_;
    SdlAudioOutput sdl_;
    NullAudioOutput clock_;
    AudioOutput* active_ = nullptr;
    bool awaiting_ = false;  // no server answers: clock_ stands in
    Clock::time_point nextTry_{};
    std::int64_t lastDelay_ = 0;  // the server's at the last look, and what was given since
    AudioFormat format_;
};

}  // namespace engine
