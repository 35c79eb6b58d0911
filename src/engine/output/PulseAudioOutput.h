#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/output/AudioOutput.h"
#include "engine/output/SampleRing.h"

struct pa_threaded_mainloop;
struct pa_context;
struct pa_stream;
struct pa_time_event;

namespace engine {

// Sound straight to a PulseAudio server (or PipeWire's PulseAudio service).
// The server holds a quarter of a second and asks for sound about ten times a
// second, where SDL's backend wakes for every few milliseconds of it; a
// stopped stream is corked and asks nothing. Our queue sits in front of the
// server's; Unqueue cuts both, rewriting what the server holds, so a change is
// heard after only what its device has already taken.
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
    // Ours and the server's.
    std::size_t Capacity() const override { return ring_.capacity() / channels() + serverFrames(); }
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
    // With the mainloop locked: keeps a copy of frames handed to the server,
    // the first `ours` of them ours, the rest silence.
    void remember(const float* samples, std::size_t frames, std::size_t ours);
    std::optional<std::size_t> rewrite(std::size_t keep, bool fade);
    void askTiming() const;
    // With the mainloop locked: asks for the server's timing and waits for it.
    bool freshTiming();
    pa_time_event* lateAfter(std::uint64_t us);
    std::size_t serverFrames() const;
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
    bool late_ = false;   // the server kept silent past the time allowed
    bool fresh_ = false;  // the timing asked for has come
    // Silent frames handed to the server since its last frame of ours.
    std::int64_t silenceTail_ = 0;
    std::size_t lowWater_ = 0;  // bytes: below this the server is padded with silence
    SampleRing ring_;
    std::vector<float> sent_;         // the last frames handed to the server, a ring
    std::vector<std::uint8_t> ours_;  // a frame each: ours, not silence
    std::uint64_t sentEnd_ = 0;       // frames handed to the server, silence included
    std::vector<float> scratch_;
    std::vector<std::uint8_t> scratchOurs_;
    mutable std::uint64_t timingAskedAt_ = 0;  // pa_rtclock_now() of the last ask
    // The server asked for more than it was given; written with the mainloop locked.
    std::atomic<bool> wanting_{false};
    std::atomic<std::int64_t> handed_{0};
};

}  // namespace engine
