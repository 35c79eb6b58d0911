// SPDX-License-Identifier: GPL-3.0-or-later
// The PulseAudio output's stream: made with its properties, fed at the
// server's requests, padded so that it never runs dry, corked as a pause,
// timed, and cut by rewriting what the server holds.
#include <pulse/rtclock.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "engine/output/PulseAudioDetail.h"
#include "engine/output/PulseAudioOutput.h"

namespace engine {

using namespace pulse;

// The main loop's thread: the server asks the music to make way (a call) and
// to come back.
void PulseAudioOutput::onEvent(pa_stream*, const char* name, pa_proplist*, void* self) {
    auto* output = static_cast<PulseAudioOutput*>(self);
    if (!output->corkHandler_ || !name) return;
    if (std::strcmp(name, PA_STREAM_EVENT_REQUEST_CORK) == 0)
        output->corkHandler_(true);
    else if (std::strcmp(name, PA_STREAM_EVENT_REQUEST_UNCORK) == 0)
        output->corkHandler_(false);
}

void PulseAudioOutput::OnCorkRequest(std::function<void(bool)> handler) {
    corkHandler_ = std::move(handler);
}

pa_proplist* PulseAudioOutput::streamProperties() const {
    pa_proplist* props = pa_proplist_new();
    pa_proplist_sets(props, PA_PROP_MEDIA_ROLE, "music");
    // The stream's name in the mixers stays the same whatever plays.
    pa_proplist_sets(props, PA_PROP_MEDIA_NAME, "Music");
    if (!title_.empty()) pa_proplist_sets(props, PA_PROP_MEDIA_TITLE, title_.c_str());
    if (!artist_.empty()) pa_proplist_sets(props, PA_PROP_MEDIA_ARTIST, artist_.c_str());
    return props;
}

// With the mainloop locked and the context ready: asks for the stream, corked.
void PulseAudioOutput::connectStream() {
    const pa_sample_spec spec = specOf(format_, channels());
    pa_channel_map map;
    pa_channel_map_init_auto(&map, spec.channels, PA_CHANNEL_MAP_DEFAULT);
    pa_proplist* props = streamProperties();
    stream_ = pa_stream_new_with_proplist(context_, "Music", &spec, &map, props);
    pa_proplist_free(props);
    if (!stream_) throw OutputError("PulseAudio could not make a stream: " + serverError());
    pa_stream_set_state_callback(
        stream_, [](pa_stream*, void* self) { onState(self); }, this);
    pa_stream_set_write_callback(stream_, &PulseAudioOutput::onWrite, this);
    pa_stream_set_underflow_callback(stream_, &PulseAudioOutput::onUnderflow, this);
    pa_stream_set_event_callback(stream_, &PulseAudioOutput::onEvent, this);
    pa_buffer_attr attr{};
    attr.maxlength = std::uint32_t(-1);
    attr.tlength = std::uint32_t(pa_usec_to_bytes(kServerMs * PA_USEC_PER_MSEC, &spec));
    // Once run dry it waits for a full queue again, rather than play what
    // comes late past its time.
    attr.prebuf = std::uint32_t(-1);
    attr.minreq = std::uint32_t(pa_usec_to_bytes(kRequestMs * PA_USEC_PER_MSEC, &spec));
    attr.fragsize = std::uint32_t(-1);
    // Timing is asked for when needed (see askTiming), not after every write.
    const auto flags = pa_stream_flags_t(PA_STREAM_START_CORKED | PA_STREAM_ADJUST_LATENCY |
                                         PA_STREAM_INTERPOLATE_TIMING);
    if (pa_stream_connect_playback(stream_, nullptr, &attr, flags, nullptr, nullptr) < 0)
        throw OutputError("PulseAudio could not open a stream: " + serverError());
    // Off until a start waits; without it a start waits for a full queue.
    startTimer_ = pa_context_rttime_new(context_, PA_USEC_INVALID, &onStartTimer, this);
}

void PulseAudioOutput::onWrite(pa_stream*, std::size_t, void* self) {
    auto* output = static_cast<PulseAudioOutput*>(self);
    if (!output->corked_) output->topUp(true);
}

void PulseAudioOutput::onUnderflow(pa_stream*, void* self) {
    auto* output = static_cast<PulseAudioOutput*>(self);
    output->cutJustNow_ = false;
    if (!output->corked_) output->topUp(true);
}

void PulseAudioOutput::topUp(bool padWithSilence) {
    const std::size_t frameBytes = channels() * sizeof(float);
    std::size_t room = pa_stream_writable_size(stream_);
    wanting_ = false;
    if (room == std::size_t(-1)) return;
    room -= room % frameBytes;
    std::size_t bytes = std::min(room, ring_.size() * sizeof(float));
    if (padWithSilence && bytes < room) {
        const pa_buffer_attr* attr = pa_stream_get_buffer_attr(stream_);
        const std::size_t held = attr && attr->tlength > room ? attr->tlength - room : 0;
        if (held + bytes < lowWater_) {
            bytes = room;
            // Just after a cut the next sound (a seek's, a click's) is on its
            // way and would be heard after all the silence given here: only
            // the low water then. Should it not come in time, the underflow
            // callback pads the server's queue in full.
            if (cutJustNow_) {
                std::size_t need = lowWater_ - held;
                need += (frameBytes - need % frameBytes) % frameBytes;
                bytes = std::min(room, need);
            }
        }
    }
    if (padWithSilence) cutJustNow_ = false;
    // What is not given now is given by the next Play, before the next request.
    wanting_ = bytes < room;
    if (!give(bytes, true)) wanting_ = true;
}

// With the mainloop locked: `bytes` to the server, from our queue and then
// silence, or silence alone; false when the server had no room for them all.
bool PulseAudioOutput::give(std::size_t bytes, bool ours) {
    const std::size_t frameBytes = channels() * sizeof(float);
    while (bytes > 0) {
        void* data = nullptr;
        std::size_t n = bytes;
        if (pa_stream_begin_write(stream_, &data, &n) < 0 || !data) return false;
        n = std::min(n, bytes);
        n -= n % frameBytes;
        if (n == 0) {
            pa_stream_cancel_write(stream_);
            return false;
        }
        auto* out = static_cast<float*>(data);
        const std::size_t samples = n / sizeof(float);
        const std::size_t got = ours ? ring_.read(out, samples) : 0;
        std::fill(out + got, out + samples, 0.0f);
        history_.remember(out, samples / channels(), got / channels());
        if (pa_stream_write(stream_, data, n, nullptr, 0, PA_SEEK_RELATIVE) < 0) {
            fail("the server took no sound: " + serverError());
            return true;  // lost: nothing more to give
        }
        const auto mine = std::int64_t(got / channels());
        const auto silent = std::int64_t((samples - got) / channels());
        silenceTail_ = mine > 0 ? silent : silenceTail_ + silent;
        handed_.fetch_add(mine, std::memory_order_relaxed);
        bytes -= n;
    }
    return true;
}

bool PulseAudioOutput::cork(bool corked) {
    auto answered = [](pa_stream*, int success, void* self) {
        auto* output = static_cast<PulseAudioOutput*>(self);
        if (!success)
            output->fail("the server refused to halt or start the stream: " +
                         output->serverError());
    };
    pa_operation* asked = pa_stream_cork(stream_, corked ? 1 : 0, answered, this);
    if (!asked) {
        fail(std::string("the stream could not be ") + (corked ? "halted: " : "started: ") +
             serverError());
        return false;
    }
    pa_operation_unref(asked);
    corked_ = corked;
    return true;
}

std::size_t PulseAudioOutput::Play(const float* samples, std::size_t frames) {
    if (!stream_ || lost()) return 0;
    const std::size_t taken = ring_.write(samples, frames * channels()) / channels();
    if (taken == 0) return 0;
    Locked locked(loop_);
    if (corked_) {
        // A start waits for enough to play on without padding, or a moment
        // at most (a short track, a slow file): what it holds meanwhile is
        // ours alone, to cut.
        if (ring_.size() >= startSamples() || ring_.size() == ring_.capacity())
            start();
        else if (startTimer_ && !std::exchange(startArmed_, true))
            pa_context_rttime_restart(context_, startTimer_, pa_rtclock_now() + kStartWaitUs);
        return taken;
    }
    // The server's requests take the rest; a Play only gives what the last
    // request could not have, so a full server costs no call here.
    if (wanting_) topUp(false);
    if (pa_rtclock_now() - timingAskedAt_ >= kTimingUs) askTiming();
    return taken;
}

std::size_t PulseAudioOutput::startSamples() const {
    return std::size_t(format_.sampleRate) * kStartMs / 1000 * channels();
}

// With the mainloop locked and the stream corked: a moment of silence, then
// all we have, and the stream started at once. The sink mixes a new stream in
// by rewriting what it had already played, and a start loses the first
// milliseconds that way: the silence, not the track's fade-in.
void PulseAudioOutput::start() {
    if (startTimer_) pa_context_rttime_restart(context_, startTimer_, PA_USEC_INVALID);
    startArmed_ = false;
    give(std::size_t(format_.sampleRate) * kLeadMs / 1000 * channels() * sizeof(float), false);
    topUp(false);
    if (!cork(false)) return;
    auto triggered = [](pa_stream*, int success, void* self) {
        auto* output = static_cast<PulseAudioOutput*>(self);
        if (!success) output->fail("the server did not start the stream: " + output->serverError());
    };
    pa_operation* asked = pa_stream_trigger(stream_, triggered, this);
    if (!asked) fail("the stream could not be started: " + serverError());
    drop(asked);
    askTiming();
}

// The main loop's thread: the moment a start may wait is over.
void PulseAudioOutput::onStartTimer(pa_mainloop_api*, pa_time_event*, const timeval*, void* self) {
    auto* output = static_cast<PulseAudioOutput*>(self);
    if (output->stream_ && output->corked_ && output->ring_.size() > 0 && !output->lost())
        output->start();
}

std::int64_t PulseAudioOutput::serverDelayLocked() const {
    if (corked_) return 0;
    pa_usec_t usec = 0;
    int negative = 0;
    std::int64_t frames = 0;
    if (pa_stream_get_latency(stream_, &usec, &negative) == 0) {
        frames =
            negative ? 0 : std::int64_t(usec * pa_usec_t(format_.sampleRate) / PA_USEC_PER_SEC);
    } else {
        // No timing from the server yet: all it holds is still to be heard.
        const pa_buffer_attr* attr = pa_stream_get_buffer_attr(stream_);
        const std::size_t room = pa_stream_writable_size(stream_);
        if (attr && room != std::size_t(-1) && attr->tlength > room)
            frames = std::int64_t((attr->tlength - room) / (channels() * sizeof(float)));
    }
    const std::int64_t left = frames - silenceTail_;
    if (left > 0) return left;
    // The clock runs on between the server's reports and may run ahead of
    // it: until a report itself says all of ours was played, one is left.
    const pa_timing_info* timing = pa_stream_get_timing_info(stream_);
    if (!timing || timing->write_index_corrupt || timing->read_index_corrupt) return 0;
    const double rate = format_.sampleRate;
    const double reported =
        double(timing->write_index - timing->read_index) / double(channels() * sizeof(float)) +
        double(timing->sink_usec) * rate / 1e6;
    if (reported <= double(silenceTail_)) return 0;
    if (pa_rtclock_now() - timingAskedAt_ >= kSettleAskUs) askTiming();
    return 1;
}

std::int64_t PulseAudioOutput::Delay() const {
    // A lost server plays nothing more: nothing of ours is still to be heard.
    if (!stream_ || lost()) return 0;
    Locked locked(loop_);
    return std::int64_t(ring_.size() / channels()) + serverDelayLocked();
}

void PulseAudioOutput::Pause() noexcept {
    if (!stream_ || lost()) return;
    Locked locked(loop_);
    if (corked_ || ring_.size() > 0 || serverDelayLocked() > 0) return;
    // What the server holds now is silence: drop it, so the next Play is heard at once.
    if (!cork(true)) return;
    auto flushed = [](pa_stream*, int success, void* self) {
        auto* output = static_cast<PulseAudioOutput*>(self);
        if (!success) output->fail("the server did not drop its queue: " + output->serverError());
    };
    pa_operation* asked = pa_stream_flush(stream_, flushed, this);
    if (!asked) {
        fail("the stream's queue could not be dropped: " + serverError());
        return;
    }
    pa_operation_unref(asked);
    silenceTail_ = 0;
    askTiming();  // where the server now writes, for the next rewrite
}

std::optional<std::size_t> PulseAudioOutput::Unqueue(std::size_t keep, bool fade) noexcept {
    if (!stream_ || lost()) return {};
    Locked locked(loop_);  // the server's requests wait the few microseconds this takes
    if (auto dropped = rewrite(keep, fade)) {
        cutJustNow_ = true;  // what the server held is gone: its request comes soon
        return dropped;
    }
    return ring_.cut(keep, channels(), fade);
}

void PulseAudioOutput::Describe(const std::string& title, const std::string& artist) noexcept {
    if (title == title_ && artist == artist_) return;
    title_ = title;
    artist_ = artist;
    if (!stream_ || lost()) return;  // the next stream is made with them
    Locked locked(loop_);
    pa_proplist* props = streamProperties();
    drop(pa_stream_proplist_update(stream_, PA_UPDATE_REPLACE, props, nullptr, nullptr));
    pa_proplist_free(props);
    if (artist_.empty()) {
        const char* const keys[] = {PA_PROP_MEDIA_ARTIST, nullptr};
        drop(pa_stream_proplist_remove(stream_, keys, nullptr, nullptr));
    }
}

std::size_t PulseAudioOutput::serverFrames() const {
    return std::size_t(format_.sampleRate) * kServerMs / 1000;
}

bool PulseAudioOutput::freshTiming() {
    timingAskedAt_ = pa_rtclock_now();
    fresh_ = false;
    pa_operation* asked = pa_stream_update_timing_info(
        stream_,
        [](pa_stream*, int, void* self) {
            auto* output = static_cast<PulseAudioOutput*>(self);
            output->fresh_ = true;
            pa_threaded_mainloop_signal(output->loop_, 0);
        },
        this);
    if (!asked) return false;
    pa_time_event* timer = lateAfter(kFreshUs);
    // Without a timer the wait would have no end: the cut goes to our queue alone.
    while (timer && !fresh_ && !late_ && pa_operation_get_state(asked) == PA_OPERATION_RUNNING)
        pa_threaded_mainloop_wait(loop_);
    if (timer) pa_threaded_mainloop_get_api(loop_)->time_free(timer);
    pa_operation_cancel(asked);  // a late answer finds nobody waiting
    pa_operation_unref(asked);
    return fresh_;
}

void PulseAudioOutput::askTiming() const {
    timingAskedAt_ = pa_rtclock_now();
    drop(pa_stream_update_timing_info(stream_, nullptr, nullptr));
}

// What the server has not played yet, beyond a margin, and our queue after
// it: the first `keep` frames of that are written again over what the server
// holds, faded when `fade`, and the rest is dropped. The write goes to the
// server's own index of where those frames lie, so the sound goes on sample
// for sample into the fade; should the server have read past it meanwhile,
// it plays it again from there.
std::optional<std::size_t> PulseAudioOutput::rewrite(std::size_t keep, bool fade) {
    // Where the server reads now, not where its clock is thought to be: it
    // takes from its queue a block at a time, ahead of what is heard.
    if (corked_ || !freshTiming()) return {};
    const pa_timing_info* timing = pa_stream_get_timing_info(stream_);
    if (!timing || timing->write_index_corrupt || timing->read_index_corrupt) return {};
    const std::size_t ch = channels();
    const std::size_t frameBytes = ch * sizeof(float);
    const auto margin =
        std::int64_t(format_.sampleRate) *
        (kRewriteMarginMs * std::int64_t(PA_USEC_PER_MSEC) +
         std::int64_t(std::min<pa_usec_t>(timing->sink_usec, kServerMs * PA_USEC_PER_MSEC / 4))) /
        std::int64_t(PA_USEC_PER_SEC);
    std::int64_t back =
        (timing->write_index - timing->read_index) / std::int64_t(frameBytes) - margin;
    back = std::clamp<std::int64_t>(
        back, 0, std::min<std::int64_t>(history_.end(), std::int64_t(history_.size())));
    if (back == 0) return {};
    const auto held = std::size_t(back);
    const std::size_t queue = ring_.size() / ch;
    if (held + queue < keep) return {};
    history_.compose(held, keep, ring_, fade);
    const std::int64_t at = timing->write_index - back * std::int64_t(frameBytes);
    if (at < 0 || pa_stream_write(stream_, history_.composed(), keep * frameBytes, nullptr, at,
                                  PA_SEEK_ABSOLUTE) < 0)
        return {};
    ring_.drop();
    const RewriteHistory::Replaced r = history_.replace(held);
    silenceTail_ = r.silenceTail;
    const std::size_t oursBefore = r.oursHeld + queue;
    handed_.fetch_add(std::int64_t(r.oursKept) - std::int64_t(r.oursHeld),
                      std::memory_order_relaxed);
    return oursBefore - r.oursKept;
}

}  // namespace engine
