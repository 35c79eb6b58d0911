// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/output/SystemOutput.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace engine {
namespace {
// How often a lost server is tried again: its return is heard within this
// and the time its answer takes.
constexpr auto kRetryEvery = std::chrono::milliseconds(500);
}  // namespace

void SystemOutput::Open(const AudioFormat& format) {
    Watch();  // a server lost since the last call is awaited as in mid-play
    format_ = format;
    const char* sdlDriver = std::getenv("SDL_AUDIODRIVER");
    const bool sdlAsked = sdlDriver && *sdlDriver;
    if (awaiting_ && !sdlAsked) {
        // A track of another format while the server is away: the clock takes
        // it, and the server is tried at once.
        clock_.Open(format);
        nextTry_ = Clock::now();
        retry();
        return;
    }
    // The output open for the last track serves the next: no device reopened
    // per track, unless SDL has since been asked for.
    if (active_ && active_ != &clock_ && !(sdlAsked && active_ == &pulse_)) {
        try {
            active_->Open(format);
            return;
        } catch (const OutputError&) {
            // Chosen afresh below, with the reasons of all that fail.
        }
    }
    Close();
    std::string why;
    if (!sdlAsked) {
        try {
            pulse_.Open(format);
            active_ = &pulse_;
            return;
        } catch (const OutputError& e) {
            why = std::string(e.what()) + "; ";
        }
    }
    try {
        sdl_.Open(format);
        active_ = &sdl_;
    } catch (const OutputError& e) {
        if (sdlAsked) throw OutputError(why + e.what());
        // A server that starts later is taken as one that comes back.
        await(format, 0);
        nextTry_ = Clock::now() + kRetryEvery;
        throw OutputAwaited(why + e.what());
    }
}

void SystemOutput::Close() noexcept {
    pulse_.Close();
    sdl_.Close();
    active_ = nullptr;
    awaiting_ = false;
    lastDelay_ = 0;
}

void SystemOutput::await(const AudioFormat& format, std::int64_t stillToPlay) {
    clock_.Open(format);
    clock_.Hold(stillToPlay);
    active_ = &clock_;
    awaiting_ = true;
    nextTry_ = Clock::now() + kRetryEvery;
}

void SystemOutput::Watch() noexcept {
    if (active_ == &sdl_) sdl_.Watch();
    if (active_ != &pulse_) return;
    if (!pulse_.lost()) {
        lastDelay_ = pulse_.Delay();
        return;
    }
    std::fprintf(stderr, "mp3player: sound lost: PulseAudio: %s; playing on without it\n",
                 pulse_.lostReason().c_str());
    // What the server had still to play at the last look is counted as heard
    // at its pace.
    pulse_.Close();
    await(format_, lastDelay_);
}

// Never waits on the server: a connection under way is looked at again on
// the next call, a refusal tried again later.
void SystemOutput::retry() {
    const auto now = Clock::now();
    if (now < nextTry_) return;
    switch (pulse_.TryOpen(format_)) {
        case PulseAudioOutput::Attempt::Waiting:
            return;
        case PulseAudioOutput::Attempt::Failed:
            nextTry_ = now + kRetryEvery;
            return;
        case PulseAudioOutput::Attempt::Ready:
            break;
    }
    // The little the clock still holds is taken as heard: the sound goes on
    // from here.
    active_ = &pulse_;
    awaiting_ = false;
    lastDelay_ = 0;
    std::fprintf(stderr, "mp3player: sound again: PulseAudio reached its server\n");
}

// A loss is looked for at every piece. What the server still holds is read
// once a round (Watch) and counted on from there: reading it costs more than
// the piece.
std::size_t SystemOutput::Play(const float* samples, std::size_t frames) {
    if (active_ != &pulse_ || pulse_.lost()) Watch();
    if (awaiting_) retry();
    if (!active_) return 0;
    const std::size_t taken = active_->Play(samples, frames);
    if (active_ == &pulse_) lastDelay_ += std::int64_t(taken);
    return taken;
}

std::string SystemOutput::name() const {
    return active_ == &pulse_ ? "PulseAudio" : active_ == &sdl_ ? "SDL" : awaiting_ ? "none" : "";
}

}  // namespace engine
