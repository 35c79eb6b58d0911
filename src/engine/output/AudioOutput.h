// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

namespace engine {

struct AudioFormat {
    int sampleRate = 0;  // Hz
    int channels = 0;    // 1 or 2
    bool operator==(const AudioFormat&) const = default;
};

// Thrown by an output with one sentence that names the driver and the reason.
class OutputError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Thrown by Open when no device answers now but the output stands in with a
// clock of its own and takes a device as soon as one answers: the player
// plays on it all the same.
class OutputAwaited : public OutputError {
  public:
    using OutputError::OutputError;
};

// Where the player's samples go: a sound device, or a clock that only paces.
// Every method is called on the player's own thread. Open and Close take as
// long as opening or closing the device does (a sound server that does not
// answer is given up after about 2 s); Unqueue may wait up to 50 ms for the
// device to say where it plays; the others never wait on the device.
class AudioOutput {
  public:
    virtual ~AudioOutput() = default;
    // Opens (or reopens, for another format) the device for interleaved float
    // frames of `format`. Throws OutputError when no device can be had.
    virtual void Open(const AudioFormat& format) = 0;
    // Releases the device; Open may be called again afterwards.
    virtual void Close() noexcept = 0;
    // Queues up to `frames` frames without blocking; returns how many it took,
    // 0 when its queue is full.
    virtual std::size_t Play(const float* samples, std::size_t frames) = 0;
    // Frames taken by Play and not yet heard.
    virtual std::int64_t Delay() const = 0;
    // Frames heard per second of real time while sound plays.
    virtual double Pace() const = 0;
    // Frames the queue holds when full: the player wakes with about half of it left.
    virtual std::size_t Capacity() const = 0;
    // Frames Play would take now.
    virtual std::size_t Room() const = 0;
    // Halts the device once its queue has run dry (saves waking it for silence);
    // the next Play starts it again.
    virtual void Pause() noexcept = 0;
    // Keeps the next `keep` queued frames, faded to silence over them when
    // `fade`, and drops the rest, so that a change is heard at once however
    // deep the queue. Returns the frames dropped (never to be heard), or
    // nothing when the queue holds fewer than `keep` frames or cannot be
    // reached: then it is left as it was.
    virtual std::optional<std::size_t> Unqueue(std::size_t keep, bool fade) noexcept = 0;
    // Notices a device lost since the last call, and hands over to what stands
    // in for it; the player calls it at every wakeup. Never waits.
    virtual void Watch() noexcept {}
    // The track now heard, for the sound server's mixers (UTF-8, either may
    // be empty); outputs without such a server ignore it.
    virtual void Describe(const std::string& /*title*/, const std::string& /*artist*/) noexcept {}
    // `handler(true)` is called, on any thread, when the sound server asks the
    // music to pause (a call comes in), `handler(false)` when it may go on.
    // Outputs whose device never asks ignore it. Set before the first Open.
    virtual void OnCorkRequest(std::function<void(bool)> /*handler*/) {}
};

}  // namespace engine
