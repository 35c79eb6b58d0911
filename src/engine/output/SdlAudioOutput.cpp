// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/output/SdlAudioOutput.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace engine {
namespace {

constexpr int kDeviceMs = 20;  // the device's buffer: fewer wakeups, latency still small
// Ours ahead of it: the player's thread wakes about twice per queue. Changes
// need not wait for it to play out: Unqueue cuts it short.
constexpr int kQueueMs = 200;

// A power of two (as some drivers need) of at least kDeviceMs: 1024 at 44.1 kHz.
std::uint16_t deviceFrames(int rate) {
    std::uint16_t frames = 256;
    while (frames < rate * kDeviceMs / 1000 && frames < 8192) frames = std::uint16_t(frames * 2);
    return frames;
}

std::int64_t nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The driver asked for, or the list SDL tries in turn when none is.
std::string requestedDriver() {
    const char* env = std::getenv("SDL_AUDIODRIVER");
    if (env && *env) return env;
    std::string tried;
    for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i) {
        const std::string name = SDL_GetAudioDriver(i);
        if (name == "disk" || name == "dummy") continue;  // SDL never picks these itself
        tried += (tried.empty() ? "" : ", ") + name;
    }
    return "default (tried " + tried + ")";
}

}  // namespace

SdlAudioOutput::SdlAudioOutput() = default;

SdlAudioOutput::~SdlAudioOutput() {
    Close();
}

void SdlAudioOutput::startSdl() {
    if (sdlStarted_) return;
    // SDL's handlers would swallow SIGINT and SIGTERM meant for the program.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        fail("SDL audio driver '" + requestedDriver() + "' did not start: " + SDL_GetError());
    }
    sdlStarted_ = true;
    const char* name = SDL_GetCurrentAudioDriver();
    driver_ = name ? name : requestedDriver();
}

void SdlAudioOutput::fail(const std::string& what) const {
    throw OutputError(what);
}

void SdlAudioOutput::Open(const AudioFormat& format) {
    if (device_ != 0 && format == format_) return;
    // Closing waits for the callback to end; the next device calls it only
    // once opened, and finds the queue made for the new format.
    Close();
    startSdl();
    SDL_AudioSpec want{};
    want.freq = format.sampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = std::uint8_t(format.channels);
    want.samples = deviceFrames(format.sampleRate);
    want.callback = &SdlAudioOutput::callback;
    want.userdata = this;
    SDL_AudioSpec got{};
    format_ = format;
    ring_.reset(std::size_t(format.sampleRate) * kQueueMs / 1000 * std::size_t(format.channels));
    // allowed_changes 0: SDL converts rate and channels to what the device takes.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &got, 0);
    if (device_ == 0) {
        const std::string why = SDL_GetError();
        Close();
        fail("SDL audio driver '" + driver_ + "' could not open a sound device: " + why);
    }
    paused_ = true;
    bufferFrames_ = got.samples;
}

void SdlAudioOutput::Close() noexcept {
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    device_ = 0;
    if (sdlStarted_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    sdlStarted_ = false;
    lastChunk_ = 0;
}

std::size_t SdlAudioOutput::Play(const float* samples, std::size_t frames) {
    if (device_ == 0) return 0;
    const std::size_t ch = std::size_t(channels());
    const std::size_t taken = ring_.write(samples, frames * ch) / ch;
    // Started once the queue fills the device's first buffer, which the rest
    // of this wakeup's sound does at once: the first call never finds it
    // short. Less than that is started by the next Watch or Pause.
    if (taken > 0 && ring_.size() / ch >= bufferFrames_) start();
    return taken;
}

void SdlAudioOutput::start() noexcept {
    if (!paused_ || ring_.size() == 0) return;
    paused_ = false;
    SDL_PauseAudioDevice(device_, 0);
}

void SdlAudioOutput::Watch() noexcept {
    if (device_ != 0) start();
}

std::int64_t SdlAudioOutput::Delay() const {
    if (device_ == 0) return 0;
    // The last chunk handed over plays out from the moment it was asked for.
    const double sinceCall = double(nowNs() - lastCallNs_.load()) * 1e-9;
    const auto playedOfChunk = std::int64_t(sinceCall * format_.sampleRate);
    const std::int64_t chunkLeft = std::max<std::int64_t>(0, lastChunk_.load() - playedOfChunk);
    return std::int64_t(ring_.size() / std::size_t(channels())) + chunkLeft;
}

void SdlAudioOutput::Pause() noexcept {
    if (device_ == 0) return;
    start();  // what is queued is all there is: it plays out first
    if (paused_ || Delay() > 0) return;
    paused_ = true;
    SDL_PauseAudioDevice(device_, 1);
}

std::optional<std::size_t> SdlAudioOutput::Unqueue(std::size_t keep, bool fade) noexcept {
    if (device_ == 0) return {};
    // The callback waits the few microseconds this takes.
    SDL_LockAudioDevice(device_);
    const auto dropped = ring_.cut(keep, std::size_t(channels()), fade);
    SDL_UnlockAudioDevice(device_);
    return dropped;
}

void SdlAudioOutput::callback(void* self, std::uint8_t* stream, int bytes) {
    static_cast<SdlAudioOutput*>(self)->fill(reinterpret_cast<float*>(stream),
                                             std::size_t(bytes) / sizeof(float));
}

// The audio thread: copy what is queued, pad with silence, return.
void SdlAudioOutput::fill(float* out, std::size_t samples) {
    const std::size_t got = ring_.read(out, samples);
    std::fill(out + got, out + samples, 0.0f);
    lastChunk_.store(std::int64_t(got) / channels());
    handed_.fetch_add(std::int64_t(got) / channels(), std::memory_order_relaxed);
    lastCallNs_.store(nowNs());
}

}  // namespace engine
