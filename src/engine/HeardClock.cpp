// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/HeardClock.h"

#include <algorithm>
#include <chrono>

namespace engine {

void HeardClock::publish(const Measure& measure, bool on) {
    std::scoped_lock lock(mutex_);
    last_ = measure;
    on_ = on;
}

void HeardClock::stop() {
    std::scoped_lock lock(mutex_);
    // The last measure stays, but both readers give none until the next publish with `on` set.
    on_ = false;
}

namespace {

// The stream frame heard at `nowNs`, run on from the measure.
std::int64_t runOn(const HeardClock::Measure& m, std::int64_t nowNs) {
    // A time before the measure counts as no time passed, so the place never falls behind `heard`.
    const double seconds = double(std::max<std::int64_t>(0, nowNs - m.atNs)) * 1e-9;
    const auto ran = std::int64_t(seconds * m.framesPerSecond);
    // With 1000 heard and 1500 handed over, a run of 800 frames stops at 1500. The inner max keeps
    // the bounds in order for clamp even if `handed` is below `heard`.
    return std::clamp(m.heard + ran, m.heard, std::max(m.heard, m.handed));
}

}  // namespace

std::optional<std::int64_t> HeardClock::heardAt(std::uint64_t track, std::int64_t nowNs) const {
    Measure m;
    {
        std::scoped_lock lock(mutex_);
        if (!on_ || last_.track != track) return std::nullopt;
        m = last_;
    }
    return runOn(m, nowNs);
}

std::optional<std::int64_t> HeardClock::trackMicrosAt(std::uint64_t track,
                                                      std::int64_t nowNs) const {
    Measure m;
    {
        std::scoped_lock lock(mutex_);
        if (!on_ || last_.track != track || last_.trackFrame < 0 || last_.rate <= 0)
            return std::nullopt;
        m = last_;
    }
    // The frames run on since the measure are added one for one to the track's place.
    std::int64_t frame = m.trackFrame + (runOn(m, nowNs) - m.heard);
    if (m.lengthFrames >= 0) frame = std::min(frame, m.lengthFrames);
    // Whole seconds and the rest are scaled apart, which keeps the products small: frame 66150 at
    // 44100 gives 1000000 + 500000 microseconds.
    return frame / m.rate * 1'000'000 + frame % m.rate * 1'000'000 / m.rate;
}

std::int64_t HeardClock::nowNs() {
    // The same clock as `atNs`; being steady, it is not moved by changes to the system time.
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace engine
