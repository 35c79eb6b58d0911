// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>

namespace engine {

struct Command {
    enum class Kind { Track, Play, Stop, Pause, Seek, Volume, Quit, Next, Following };
    Kind kind;
    int value = 0;             // seconds for Seek, 0 .. 100 for Volume
    QString path;              // for Track, Next and Following
    std::uint64_t track = 0;   // the track it was given for (see Player's generations)
    std::uint64_t number = 0;  // its place among the commands sent, from 1
    std::int64_t micros = -1;  // for Seek, when set: the place to the microsecond
    QString after;             // for Following: the next file `path` follows
};

// The window's commands on their way to the player's thread: one mutex and
// one condition variable. Any thread may push or wake; one thread waits.
class CommandQueue {
  public:
    void push(Command command);
    // Wakes the waiting thread without a command (a scan has finished).
    void wake();
    // Waits until there is a command or a wake, or `timeout` passes; returns
    // what has been queued, in order.
    std::deque<Command> wait(std::chrono::microseconds timeout);
    // Whether a command waits to be taken: the feeding thread stops handing
    // sound over for it, so a command acts before more is queued.
    bool waiting() const noexcept { return waiting_.load(std::memory_order_relaxed); }

  private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<Command> commands_;
    bool woken_ = false;
    std::atomic<bool> waiting_{false};
};

}  // namespace engine
