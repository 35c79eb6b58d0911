// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

namespace app {

// A window timer. It asks for `Interval` ms, and ticks at the platform's pace:
// never faster than kTickPeriodMs, the period at which window timers fire for
// short requests, and the pace of the panel animations.
class SkinTimer : public QObject {
    Q_OBJECT
  public:
    static constexpr int kTickPeriodMs = 15;

    SkinTimer(const QString& name, bool enabled, int intervalMs, QObject* parent);

    bool Enabled() const { return enabled_; }
    void setEnabled(bool on);
    int Interval() const { return interval_; }

    // The Timer event's handler, run on each tick.
    std::function<void()> onTimer;
    // Runs one tick now, as the platform would; tests drive the animations with it.
    void fire();

    // With manual pacing no timer ticks by itself; only fire() runs a tick.
    // For tests, which drive ticks and never wait on a clock. Set before the window is built.
    static void setManualPacing(bool manual);

  private:
    QTimer timer_;
    bool enabled_ = false;
    int interval_;
};

}  // namespace app
