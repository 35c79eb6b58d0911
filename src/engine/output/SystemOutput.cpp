#include "engine/output/SystemOutput.h"

#include <cstdlib>

namespace engine {

void SystemOutput::Open(const AudioFormat& format) {
    const char* sdlDriver = std::getenv("SDL_AUDIODRIVER");
    const bool sdlAsked = sdlDriver && *sdlDriver;
    // The output open for the last track serves the next: no device reopened
    // per track, unless SDL has since been asked for.
    if (active_ && !(sdlAsked && active_ == &pulse_)) {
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
        throw OutputError(why + e.what());
    }
}

void SystemOutput::Close() noexcept {
    pulse_.Close();
    sdl_.Close();
    active_ = nullptr;
}

std::string SystemOutput::name() const {
    return active_ == &pulse_ ? "PulseAudio" : active_ == &sdl_ ? "SDL" : "";
}

}  // namespace engine
