#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "engine/output/AudioOutput.h"
#include "engine/output/SampleRing.h"

struct pa_threaded_mainloop;
struct pa_context;
struct pa_stream;

namespace engine {

// Sound straight to a PulseAudio server (or PipeWire's PulseAudio service).
// The server asks for sound a few tens of times a second, where SDL's backend
// wakes for every few milliseconds of it; a stopped stream is corked and asks
// nothing. Our queue sits in front of the server's short one, so Unqueue cuts
// a change short of all but the server's few tens of milliseconds.
class PulseAudioOutput : public AudioOutput {
  public:
    PulseAudioOutput();
    ~PulseAudioOutput() override;
    PulseAudioOutput(const PulseAudioOutput&) = delete;
    PulseAudioOutput& operator=(const PulseAudioOutput&) = delete;

    // Throws OutputError, naming PulseAudio and the reason, when no server
    // answers; it starts none.
    void Open(const AudioFormat& format) override;
    void Close() noexcept override;
    std::size_t Play(const float* samples, std::size_t frames) override;
    std::int64_t Delay() const override;
    double Pace() const override { return format_.sampleRate; }
    std::size_t Capacity() const override { return ring_.capacity() / channels(); }
    std::size_t Room() const override { return (ring_.capacity() - ring_.size()) / channels(); }
    void Pause() noexcept override;
    void Cancel() noexcept override;
    std::optional<std::size_t> Unqueue(std::size_t keep, bool fade) noexcept override;

    // Frames of ours the server has taken since the stream was opened; any thread.
    std::int64_t handedFrames() const { return handed_.load(std::memory_order_relaxed); }

  private:
    static void onWrite(pa_stream* stream, std::size_t bytes, void* self);
    static void onState(void* self);
    // With the mainloop locked: hands the server what it has room for.
    void topUp(bool padWithSilence);
    std::int64_t serverDelayLocked() const;
    void waitReady(const char* what, bool (*ready)(PulseAudioOutput&));
    std::size_t channels() const {
        return format_.channels > 0 ? std::size_t(format_.channels) : 1;
    }
    std::string serverError() const;

    AudioFormat format_;
    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    bool corked_ = true;
    bool late_ = false;  // the server kept silent past the time allowed
    // Silent frames handed to the server since its last frame of ours.
    std::int64_t silenceTail_ = 0;
    std::size_t lowWater_ = 0;  // bytes: below this the server is padded with silence
    SampleRing ring_;
    std::atomic<std::int64_t> handed_{0};
};

}  // namespace engine
