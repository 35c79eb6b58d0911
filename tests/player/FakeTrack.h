// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Test doubles for the player: decoders that make known signals, and an
// output that keeps what a device would have been handed.

#include <QString>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/TrackSource.h"
#include "engine/output/NullAudioOutput.h"

namespace fake {

constexpr int kRate = 8000;
constexpr int kModulus = 7919;  // frames are told apart modulo this (prime, ~1 s)

// What "index:<seconds>" plays: left over right names the frame, so the frame
// is known whatever gain was applied (see frameOf).
inline float indexLeft(std::int64_t frame) {
    return 0.5f * float(frame % kModulus + 1) / (kModulus + 1);
}
constexpr float kIndexRight = 0.5f;
// The frame (modulo kModulus) a captured index frame holds; -1 when silent.
inline int frameOf(float left, float right) {
    if (right <= 1e-6f) return -1;
    return int(std::lround(double(left) / double(right) * (kModulus + 1))) - 1;
}

// Paths: "index:<s>", "dc:<s>" (0.5 on both channels), "tone:<s>" (440 Hz at
// 0.5), each of kRate, or of another rate as "dc:<s>@<hz>", stereo, or mono
// as "dc:<s>@<hz>m", and each with an optional ":<kbit/s>" (128 otherwise);
// "bad" and anything else throw DecodeError.
struct Source {
    std::atomic<int> opens{0};
    std::atomic<int> scans{0};           // whole-stream scans begun
    std::atomic<int> untoldSeeks{0};     // seeks past the start that would have had to scan
    std::atomic<bool> failScans{false};  // every scan fails, as on an unreadable stretch
    std::atomic<bool> openedOnCaller{false};
    std::thread::id caller = std::this_thread::get_id();
    // While held, a length scan blocks (until cancelled).
    std::mutex scanMutex;
    std::condition_variable scanReleased;
    bool holdScans = false;
    void releaseScans();
    // While held, a tag read blocks, as on a slow or hostile file.
    bool holdTags = false;
    void releaseTags();
    std::atomic<bool> failTags{false};  // a tag read runs out of memory

    engine::TrackSource source();
};

// What a capturing output was handed; outlives the output (and the player).
class Capture {
  public:
    // Interleaved stereo frames so far.
    std::vector<float> samples() const;
    std::size_t frames() const;
    float lastLeft() const;
    std::atomic<int> opens{0};
    std::atomic<int> failures{0};  // Opens still to fail, as a missing device does
    // Called on the player's thread with the frames taken so far, after each
    // piece; set before playback starts.
    std::function<void(std::size_t)> onAppend;

    void append(const float* samples, std::size_t frames);

  private:
    mutable std::mutex mutex_;
    std::vector<float> samples_;
};

// Takes samples at `speed` times real time and keeps them in a Capture.
class CaptureOutput : public engine::NullAudioOutput {
  public:
    CaptureOutput(std::shared_ptr<Capture> capture, double speed)
        : NullAudioOutput(speed), capture_(std::move(capture)) {}
    void Open(const engine::AudioFormat& format) override;

  protected:
    void Consume(const float* samples, std::size_t frames) override {
        capture_->append(samples, frames);
    }

  private:
    std::shared_ptr<Capture> capture_;
};

}  // namespace fake
