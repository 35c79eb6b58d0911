// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/CommandQueue.h"

namespace engine {

void CommandQueue::push(Command command) {
    {
        std::scoped_lock lock(mutex_);
        commands_.push_back(std::move(command));
        // Set under the same lock as the push, so the flag and the deque change together. Relaxed
        // order is enough, as the commands themselves are read under the mutex.
        waiting_.store(true, std::memory_order_relaxed);
    }
    ready_.notify_one();
}

void CommandQueue::wake() {
    {
        std::scoped_lock lock(mutex_);
        // Kept until the next wait, so a wake that comes while nobody waits is not lost.
        woken_ = true;
    }
    ready_.notify_one();
}

std::deque<Command> CommandQueue::wait(std::chrono::microseconds timeout) {
    std::unique_lock lock(mutex_);
    ready_.wait_for(lock, timeout, [this] { return woken_ || !commands_.empty(); });
    // Cleared on a timeout or a command too: several wakes before one wait count as one.
    woken_ = false;
    std::deque<Command> taken;
    taken.swap(commands_);
    waiting_.store(false, std::memory_order_relaxed);
    return taken;
}

}  // namespace engine
