// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "engine/output/AudioOutput.h"
#include "engine/output/SampleRing.h"

namespace engine {

// Sound through SDL2's audio (PipeWire, PulseAudio, ALSA, or its disk and dummy
// drivers). SDL converts our float frames to whatever the device takes. Only the
// audio subsystem is initialised, without SDL's signal handlers, and only while
// a device is open, so a failed start is tried afresh on the next Open.
class SdlAudioOutput : public AudioOutput {
  public:
    SdlAudioOutput();
    ~SdlAudioOutput() override;
    SdlAudioOutput(const SdlAudioOutput&) = delete;
    SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

    void Open(const AudioFormat& format) override;
    void Close() noexcept override;
    std::size_t Play(const float* samples, std::size_t frames) override;
    std::int64_t Delay() const override;
    double Pace() const override { return format_.sampleRate; }
    std::size_t Capacity() const override { return ring_.capacity() / std::size_t(channels()); }
    std::size_t Room() const override {
        return (ring_.capacity() - ring_.size()) / std::size_t(channels());
    }
    void Pause() noexcept override;
    void Watch() noexcept override;
    std::optional<std::size_t> Unqueue(std::size_t keep, bool fade) noexcept override;

    // Frames of ours the device has taken since it was opened; any thread.
    std::int64_t handedFrames() const { return handed_.load(std::memory_order_relaxed); }

  private:
    static void callback(void* self, std::uint8_t* stream, int bytes);
    void fill(float* out, std::size_t samples);
    int channels() const { return format_.channels > 0 ? format_.channels : 1; }
    void startSdl();
    // Unpauses the device when it holds anything.
    void start() noexcept;
    [[noreturn]] void fail(const std::string& what) const;

    AudioFormat format_;
    std::uint32_t device_ = 0;
    bool sdlStarted_ = false;
    bool paused_ = true;
    std::size_t bufferFrames_ = 0;  // the device's buffer, in frames
    std::string driver_;
    SampleRing ring_;
    // Written by the callback: frames of ours handed over in its last call,
    // and when that call came (steady clock, ns).
    std::atomic<std::int64_t> lastChunk_{0};
    std::atomic<std::int64_t> lastCallNs_{0};
    std::atomic<std::int64_t> handed_{0};
};

}  // namespace engine
