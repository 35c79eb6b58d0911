// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SkinTimer.h"

#include <algorithm>

namespace app {

namespace {
// One switch shared by all timers; setEnabled() reads it only when a timer goes from off to on.
bool gManualPacing = false;
}

void SkinTimer::setManualPacing(bool manual) {
    gManualPacing = manual;
}

SkinTimer::SkinTimer(const QString& name, bool enabled, int intervalMs, QObject* parent)
    : QObject(parent), interval_(intervalMs) {
    setObjectName(name);
    timer_.setTimerType(Qt::PreciseTimer);
    // A request for 1 ms ticks every 15 ms, while Interval() still reports 1.
    timer_.setInterval(std::max(intervalMs, kTickPeriodMs));
    connect(&timer_, &QTimer::timeout, this, [this] { fire(); });
    // enabled_ is still false here, so passing true gets past the no-change test and starts the
    // timer.
    setEnabled(enabled);
}

void SkinTimer::setEnabled(bool on) {
    // Enabling a running timer keeps its rhythm, as window timers do.
    if (on == enabled_) return;
    enabled_ = on;
    // With manual pacing Enabled() still turns true, though the QTimer stays stopped.
    if (on && !gManualPacing)
        timer_.start();
    else
        timer_.stop();
}

void SkinTimer::fire() {
    if (onTimer) onTimer();
}

}  // namespace app
