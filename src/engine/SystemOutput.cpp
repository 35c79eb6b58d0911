/*
 * Plays through PulseAudio, or through SDL when PulseAudio's Open throws OutputError or
 * SDL_AUDIODRIVER is set and not empty; active_ remembers which one opened.
 */
#include "SystemOutput.h"

#include <cstdlib>

namespace engine {

void SystemOutput::Open(const AudioFormat& format) {
    const char* sdlDriver = std::getenv("SDL_AUDIODRIVER");
    std::string why;
    if (!sdlDriver || !*sdlDriver) {
        try {
            if (active_ == &sdl_) sdl_.Close();
            pulse_.Open(format);
            active_ = &pulse_;
            return;
        } catch (const OutputError& e) {
            why = std::string(e.what()) + "; ";
        }
    }
    try {
        if (active_ == &pulse_) pulse_.Close();
        // Cleared before SDL is tried, so that a failed open leaves no output active and name()
        // gives an empty string.
        active_ = nullptr;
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
