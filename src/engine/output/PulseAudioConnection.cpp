// SPDX-License-Identifier: GPL-3.0-or-later
// The PulseAudio output's connection: reaching the server, in one wait or in
// steps that never wait, closing, and noticing the loss of either the
// connection or the stream.
#include <pulse/rtclock.h>

#include "engine/output/PulseAudioDetail.h"
#include "engine/output/PulseAudioOutput.h"

namespace engine {

using namespace pulse;

PulseAudioOutput::PulseAudioOutput() = default;

PulseAudioOutput::~PulseAudioOutput() {
    Close();
}

std::string PulseAudioOutput::serverError() const {
    return pa_strerror(context_ ? pa_context_errno(context_) : PA_ERR_INTERNAL);
}

void PulseAudioOutput::fail(const std::string& why) const {
    {
        std::lock_guard<std::mutex> hold(lostMutex_);
        if (lost_.load(std::memory_order_relaxed)) return;  // the first reason is the one
        lostReason_ = why;
    }
    lost_.store(true, std::memory_order_release);
}

std::string PulseAudioOutput::lostReason() const {
    std::lock_guard<std::mutex> hold(lostMutex_);
    return lostReason_;
}

// The main loop's thread. A context or stream that ends without our asking
// (Close clears these callbacks first) has lost the server.
void PulseAudioOutput::onState(void* self) {
    auto* output = static_cast<PulseAudioOutput*>(self);
    if (output->context_ && !PA_CONTEXT_IS_GOOD(pa_context_get_state(output->context_)))
        output->fail("the connection to the server ended: " + output->serverError());
    else if (output->stream_ && !PA_STREAM_IS_GOOD(pa_stream_get_state(output->stream_)))
        output->fail("the server ended the stream: " + output->serverError());
    pa_threaded_mainloop_signal(output->loop_, 0);
}

// With the mainloop locked: clears late_ and sets it, waking the waiter, once
// `us` have passed; the caller frees the timer (null if none could be made).
pa_time_event* PulseAudioOutput::lateAfter(std::uint64_t us) {
    late_ = false;
    auto onLate = [](pa_mainloop_api*, pa_time_event*, const timeval*, void* self) {
        auto* output = static_cast<PulseAudioOutput*>(self);
        output->late_ = true;
        pa_threaded_mainloop_signal(output->loop_, 0);
    };
    return pa_context_rttime_new(context_, pa_rtclock_now() + us, onLate, this);
}

// With the mainloop locked: waits until `ready`, or the context or stream
// fails, or the server has kept silent too long; throws in the last two
// cases, and at once when no timer can bound the wait.
void PulseAudioOutput::waitReady(const char* what, bool (*ready)(PulseAudioOutput&)) {
    pa_time_event* timer = lateAfter(kAnswerUs);
    if (!timer && !ready(*this))
        throw OutputError(std::string("PulseAudio ") + what +
                          ": no timer for the wait: " + serverError());
    auto failed = [this] {
        return !PA_CONTEXT_IS_GOOD(pa_context_get_state(context_)) ||
               (stream_ && !PA_STREAM_IS_GOOD(pa_stream_get_state(stream_)));
    };
    // The timer's wakeup is what ends the wait when it fires.
    while (!ready(*this) && !failed() && !late_) pa_threaded_mainloop_wait(loop_);
    if (timer) pa_threaded_mainloop_get_api(loop_)->time_free(timer);
    if (ready(*this)) return;
    throw OutputError(std::string("PulseAudio ") + what + ": " +
                      (late_ ? "the server did not answer" : serverError()));
}

// Nothing runs the callbacks yet (the main loop is stopped or not made), so
// the state they read is set for the new format before any request comes.
void PulseAudioOutput::reset(const AudioFormat& format) {
    format_ = format;
    const pa_sample_spec spec = specOf(format, channels());
    corked_ = true;
    startArmed_ = false;
    wanting_ = false;
    silenceTail_ = 0;
    lowWater_ = pa_usec_to_bytes(kLowWaterMs * PA_USEC_PER_MSEC, &spec);
    ring_.reset(std::size_t(format.sampleRate) * kQueueMs / 1000 * channels());
    history_.reset(std::size_t(format.sampleRate) * kSentMs / 1000, channels());
    std::lock_guard<std::mutex> hold(lostMutex_);
    lostReason_.clear();
    lost_.store(false, std::memory_order_release);
}

void PulseAudioOutput::startConnect() {
    loop_ = pa_threaded_mainloop_new();
    if (!loop_) throw OutputError("PulseAudio could not start its main loop");
    pa_proplist* props = pa_proplist_new();
    pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, kAppName);
    pa_proplist_sets(props, PA_PROP_APPLICATION_ID, kAppId);
    pa_proplist_sets(props, PA_PROP_APPLICATION_ICON_NAME, kAppId);
    context_ = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(loop_), kAppName, props);
    pa_proplist_free(props);
    if (!context_) throw OutputError("PulseAudio could not make a context");
    pa_context_set_state_callback(
        context_, [](pa_context*, void* self) { onState(self); }, this);
    // Never start a server of our own: a user without one gets the next output.
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        throw OutputError("PulseAudio could not reach a server: " + serverError());
    if (pa_threaded_mainloop_start(loop_) < 0)
        throw OutputError("PulseAudio could not start its main loop");
}

void PulseAudioOutput::Open(const AudioFormat& format) {
    if (streamReady(format)) return;
    Close();
    reset(format);
    try {
        startConnect();
        Locked locked(loop_);
        waitReady("could not reach a server", [](PulseAudioOutput& o) {
            return pa_context_get_state(o.context_) == PA_CONTEXT_READY;
        });
        connectStream();
        waitReady("could not open a stream", [](PulseAudioOutput& o) {
            return pa_stream_get_state(o.stream_) == PA_STREAM_READY;
        });
        askTiming();
    } catch (...) {
        Close();
        throw;
    }
}

bool PulseAudioOutput::streamReady(const AudioFormat& format) const {
    if (!stream_ || format != format_ || lost()) return false;
    Locked locked(loop_);
    return pa_stream_get_state(stream_) == PA_STREAM_READY;
}

// Each step is one look under the lock: the connection and then the stream
// are asked for, and their answers looked at on later calls.
PulseAudioOutput::Attempt PulseAudioOutput::TryOpen(const AudioFormat& format) {
    if (streamReady(format)) return Attempt::Ready;
    if (!loop_ || lost() || format != format_) {
        Close();
        reset(format);
        try {
            startConnect();
        } catch (const OutputError&) {
            Close();
            return Attempt::Failed;
        }
        connectStartedAt_ = pa_rtclock_now();
        return Attempt::Waiting;
    }
    bool failed = false;
    {
        Locked locked(loop_);
        const pa_context_state_t state = pa_context_get_state(context_);
        if (!PA_CONTEXT_IS_GOOD(state)) {
            failed = true;
        } else if (state == PA_CONTEXT_READY && !stream_) {
            try {
                connectStream();
            } catch (const OutputError&) {
                failed = true;
            }
        } else if (stream_) {
            const pa_stream_state_t streamState = pa_stream_get_state(stream_);
            if (streamState == PA_STREAM_READY) {
                askTiming();
                return Attempt::Ready;
            }
            failed = !PA_STREAM_IS_GOOD(streamState);
        }
    }
    if (failed || pa_rtclock_now() - connectStartedAt_ >= kAnswerUs) {
        Close();
        return Attempt::Failed;
    }
    return Attempt::Waiting;
}

void PulseAudioOutput::Close() noexcept {
    if (loop_) pa_threaded_mainloop_stop(loop_);
    // What we end ourselves is no lost server.
    if (stream_) {
        pa_stream_set_state_callback(stream_, nullptr, nullptr);
        pa_stream_set_write_callback(stream_, nullptr, nullptr);
        pa_stream_set_underflow_callback(stream_, nullptr, nullptr);
        pa_stream_set_event_callback(stream_, nullptr, nullptr);
        pa_stream_disconnect(stream_);
        pa_stream_unref(stream_);
    }
    if (context_) {
        pa_context_set_state_callback(context_, nullptr, nullptr);
        pa_context_disconnect(context_);
        pa_context_unref(context_);
    }
    if (startTimer_) pa_threaded_mainloop_get_api(loop_)->time_free(startTimer_);
    startTimer_ = nullptr;
    if (loop_) pa_threaded_mainloop_free(loop_);
    stream_ = nullptr;
    context_ = nullptr;
    loop_ = nullptr;
}

}  // namespace engine
