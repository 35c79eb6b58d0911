// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/output/NullAudioOutput.h"

#include <algorithm>

namespace engine {

namespace {
// Models a device's queue as a single point in time, queueEnd_: taking frames pushes it later, and
// the frames still queued are worked out from the time left until then. The queue so drains by
// itself as the clock runs, with no thread or timer.
constexpr int kQueueMs = 40;  // as much as a device's queue holds
}

NullAudioOutput::NullAudioOutput(double speed) : speed_(speed) {}

void NullAudioOutput::Open(const AudioFormat& format) {
    format_ = format;
    capacity_ = std::size_t(format.sampleRate) * kQueueMs / 1000;
    queueEnd_ = Clock::now();
}

std::size_t NullAudioOutput::Room() const {
    const auto queued = std::size_t(Delay());
    // Hold can queue more than capacity_, and the unsigned difference would then wrap to a huge
    // room.
    return capacity_ > queued ? capacity_ - queued : 0;
}

std::size_t NullAudioOutput::Play(const float* samples, std::size_t frames) {
    if (format_.sampleRate <= 0) return 0;
    const std::size_t taken = std::min(frames, Room());
    if (taken == 0) return 0;
    // After a dry spell the clock starts again from now, as a device would.
    queueEnd_ = std::max(queueEnd_, Clock::now());
    // 480 frames at 48000 Hz and speed 2 move the end on by 5 ms.
    queueEnd_ += std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(double(taken) / (format_.sampleRate * speed_)));
    Consume(samples, taken);
    return taken;
}

std::int64_t NullAudioOutput::Delay() const {
    if (format_.sampleRate <= 0) return 0;
    const std::chrono::duration<double> ahead = queueEnd_ - Clock::now();
    return std::max<std::int64_t>(0, std::int64_t(ahead.count() * format_.sampleRate * speed_));
}

void NullAudioOutput::Hold(std::int64_t frames) {
    if (format_.sampleRate <= 0 || frames <= 0) return;
    queueEnd_ = std::max(queueEnd_, Clock::now()) +
                std::chrono::duration_cast<Clock::duration>(
                    std::chrono::duration<double>(double(frames) / (format_.sampleRate * speed_)));
}

}  // namespace engine
