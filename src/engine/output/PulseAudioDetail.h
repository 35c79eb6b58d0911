// SPDX-License-Identifier: GPL-3.0-or-later
// What the PulseAudio output's files share: its figures and small helpers.
#pragma once

#include <pulse/pulseaudio.h>

#include <cstddef>
#include <cstdint>

#include "engine/output/AudioOutput.h"

namespace engine::pulse {

// The server's queue, asked for in big pieces so that its thread and ours
// sleep between them, as a plain command-line player's do. What it holds is
// rewritten for a change (see Unqueue), so its depth is not heard.
constexpr int kServerMs = 230;
// It asks for this much at a time: about 10 wakeups a second while playing.
constexpr int kRequestMs = 100;
// Below this much held by the server, and nothing of ours to give, it is
// given silence so that it never runs dry while the stream plays: the next
// request would come too late.
constexpr int kLowWaterMs = 60;
// Ours, in front of the server's; Unqueue cuts it. The player refills it with
// half of it and the server's queue left (see AudioOutput::Capacity), and it
// must still hold a whole request then: each request is answered from it in
// one piece, and the player's thread, waking three times a second, never has
// to hand the server what a request could not find.
constexpr int kQueueMs = 500;
static_assert(kQueueMs - (kQueueMs + kServerMs) / 2 >= kRequestMs);
// A corked stream starts once we hold this much, or this long after the
// first sound came, whichever is first: enough that the server's first
// requests find sound, not silence to pad with.
constexpr int kStartMs = 120;
constexpr pa_usec_t kStartWaitUs = 30'000;
// The silence a start leads with, more than a sink mixes in late.
constexpr int kLeadMs = 60;
// What we handed the server, kept for rewriting: more than it can hold.
constexpr int kSentMs = 500;
// A rewrite starts this far past where the server reads, and as much again
// as its device holds (the device takes from the queue that much at a time):
// for the time the request takes to reach it, our thread's included on a busy
// machine. Should the server read past all of it meanwhile, the fade would be
// lost. The server's device is asked to hold (kServerMs - 2 kRequestMs) / 2.
constexpr int kRewriteMarginMs = 10;
// How often the server is asked for its timing while playing; between times
// the heard clock runs on by itself.
constexpr pa_usec_t kTimingUs = 1'000'000;
// While the last of the sound drains, how often it is asked whether it has played.
constexpr pa_usec_t kSettleAskUs = 10'000;
// A cut waits this long at most for the server to say where it reads.
constexpr pa_usec_t kFreshUs = 50'000;
// A server that neither answers nor refuses in this time is given up.
constexpr pa_usec_t kAnswerUs = 2'000'000;

// The player as the server's mixers name it.
constexpr const char* kAppName = "MP3 Player";
constexpr const char* kAppId = "mp3player";  // its desktop entry and its icon

class Locked {
  public:
    explicit Locked(pa_threaded_mainloop* loop) : loop_(loop) { pa_threaded_mainloop_lock(loop_); }
    ~Locked() { pa_threaded_mainloop_unlock(loop_); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

  private:
    pa_threaded_mainloop* loop_;
};

inline void drop(pa_operation* operation) {
    if (operation) pa_operation_unref(operation);
}

inline pa_sample_spec specOf(const AudioFormat& format, std::size_t channels) {
    return {PA_SAMPLE_FLOAT32NE, std::uint32_t(format.sampleRate), std::uint8_t(channels)};
}

}  // namespace engine::pulse
