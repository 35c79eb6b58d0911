// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "engine/output/AudioOutput.h"
#include "engine/output/RewriteHistory.h"
#include "engine/output/SampleRing.h"

struct pa_threaded_mainloop;
struct pa_context;
struct pa_stream;
struct pa_time_event;
struct pa_proplist;
struct pa_mainloop_api;
struct timeval;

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
    // None once lost, as Play takes none then.
    std::size_t Room() const override {
        return lost() ? 0 : (ring_.capacity() - ring_.size()) / channels();
    }
    void Pause() noexcept override;
    std::optional<std::size_t> Unqueue(std::size_t keep, bool fade) noexcept override;
    void Describe(const std::string& title, const std::string& artist) noexcept override;
    void OnCorkRequest(std::function<void(bool)> handler) override;

    // Open in steps that never wait on the server, for a retry on a thread
    // that must not stall: the first call starts connecting, later ones go on
    // from where it is. Ready when the stream is open as after Open; Failed
    // when the server refused, or kept silent too long (then it is closed).
    enum class Attempt { Waiting, Ready, Failed };
    Attempt TryOpen(const AudioFormat& format);

    // The connection or the stream has failed since Open (the server went
    // away, or refused a request): it plays nothing until opened again. Any thread.
    bool lost() const { return lost_.load(std::memory_order_acquire); }
    // Why, in a few words; set before lost() turns true.
    std::string lostReason() const;

    // Frames of ours the server has taken since the stream was opened; any thread.
    std::int64_t handedFrames() const { return handed_.load(std::memory_order_relaxed); }

  private:
    static void onWrite(pa_stream* stream, std::size_t bytes, void* self);
    static void onUnderflow(pa_stream* stream, void* self);
    static void onState(void* self);
    static void onEvent(pa_stream* stream, const char* name, pa_proplist* data, void* self);
    // The state the server's callbacks read, made for `format` while no
    // callback can run (before the main loop starts).
    void reset(const AudioFormat& format);
    // Starts the main loop connecting to the server; throws when it cannot.
    void startConnect();
    // With the mainloop locked and the context ready: asks for the stream,
    // without waiting for it; throws when the request cannot be made.
    void connectStream();
    // The stream is open for `format` and plays.
    bool streamReady(const AudioFormat& format) const;
    // With the mainloop locked: hands the server what it has room for.
    void topUp(bool padWithSilence);
    // With the mainloop locked: starts the corked stream with what we hold.
    void start();
    static void onStartTimer(pa_mainloop_api* api, pa_time_event* event, const timeval* tv,
                             void* self);
    std::size_t startSamples() const;
    bool give(std::size_t bytes, bool ours);
    std::optional<std::size_t> rewrite(std::size_t keep, bool fade);
    void askTiming() const;
    // With the mainloop locked: asks for the server's timing and waits for it.
    bool freshTiming();
    pa_time_event* lateAfter(std::uint64_t us);
    std::size_t serverFrames() const;
    std::int64_t serverDelayLocked() const;
    void waitReady(const char* what, bool (*ready)(PulseAudioOutput&));
    // With the mainloop locked: corks or starts the stream; false (and lost)
    // when the request could not be sent.
    bool cork(bool corked);
    // Marks the output lost for `why` (kept for lostReason); any thread.
    void fail(const std::string& why) const;
    pa_proplist* streamProperties() const;
    std::size_t channels() const {
        return format_.channels > 0 ? std::size_t(format_.channels) : 1;
    }
    std::string serverError() const;

    AudioFormat format_;
    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    pa_time_event* startTimer_ = nullptr;  // ends the wait of a start; off between starts
    bool startArmed_ = false;              // it runs: the first sound of a start has come
    std::uint64_t connectStartedAt_ = 0;   // pa_rtclock_now() when TryOpen began
    bool corked_ = true;
    // The server asked for more than the queue had: the next Play tops it up.
    bool wanting_ = false;
    // The server's queue was cut and the next sound is on its way: its first
    // request is padded to the low water only.
    bool cutJustNow_ = false;
    bool late_ = false;   // the server kept silent past the time allowed
    bool fresh_ = false;  // the timing asked for has come
    // Silent frames handed to the server since its last frame of ours.
    std::int64_t silenceTail_ = 0;
    std::size_t lowWater_ = 0;  // bytes: below this the server is padded with silence
    SampleRing ring_;
    RewriteHistory history_;                   // the last frames handed to the server
    mutable std::uint64_t timingAskedAt_ = 0;  // pa_rtclock_now() of the last ask
    std::atomic<std::int64_t> handed_{0};
    // The track's texts for the stream's properties.
    std::string title_, artist_;
    std::function<void(bool)> corkHandler_;
    mutable std::atomic<bool> lost_{false};
    mutable std::mutex lostMutex_;
    mutable std::string lostReason_;
};

}  // namespace engine
