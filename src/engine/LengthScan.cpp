// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/LengthScan.h"

#include <pthread.h>
#include <sys/stat.h>

#include <algorithm>

#include "engine/DecodedTrack.h"
#include "engine/LocalPath.h"

namespace engine {

namespace {
constexpr std::size_t kKnownFiles = 16;

// A file's size and time of change, to tell whether a scan of it still holds.
bool fileStamp(const std::string& path, std::int64_t* size, std::int64_t* changedNs) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    *size = st.st_size;
    *changedNs = std::int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    return true;
}
}  // namespace

struct LengthScan::Core {
    std::mutex mutex;
    std::condition_variable work;
    std::deque<LengthScan*> queue;  // asked, not yet begun
    LengthScan* current = nullptr;  // under way; null once dropped
    Decoder* decoder = nullptr;     // the one scanning `current`
    bool quit = false;
};

LengthScan::LengthScan(std::shared_ptr<Core> core, std::string path)
    : core_(std::move(core)), path_(std::move(path)) {}

LengthScan::~LengthScan() {
    std::scoped_lock lock(core_->mutex);
    std::erase(core_->queue, this);
    if (core_->current != this) return;
    core_->current = nullptr;  // its result is thrown away
    if (core_->decoder) core_->decoder->cancel();
}

LengthScanner::LengthScanner(TrackSource source, std::shared_ptr<CommandQueue> wake)
    : source_(std::move(source)),
      wake_(std::move(wake)),
      core_(std::make_shared<LengthScan::Core>()) {
    thread_ = std::thread([this] { run(); });
}

LengthScanner::~LengthScanner() {
    {
        std::scoped_lock lock(core_->mutex);
        core_->quit = true;
        if (core_->decoder) core_->decoder->cancel();
    }
    core_->work.notify_one();
    thread_.join();
}

std::shared_ptr<LengthScan> LengthScanner::scan(const std::string& path) {
    auto scan = std::make_shared<LengthScan>(core_, path);
    {
        std::scoped_lock lock(core_->mutex);
        core_->queue.push_back(scan.get());
    }
    core_->work.notify_one();
    return scan;
}

void LengthScanner::run() {
    pthread_setname_np(pthread_self(), "mp3 length scan");
    std::unique_lock lock(core_->mutex);
    for (;;) {
        core_->work.wait(lock, [this] { return core_->quit || !core_->queue.empty(); });
        if (core_->quit) return;
        LengthScan* scan = core_->queue.front();
        core_->queue.pop_front();
        core_->current = scan;
        lock.unlock();
        measure(scan);
        lock.lock();
        core_->current = nullptr;
    }
}

void LengthScanner::publishTags(LengthScan* scan, TrackTags tags) {
    std::scoped_lock lock(core_->mutex);
    if (core_->current != scan) return;
    scan->tags_ = std::move(tags);
    scan->stage_.store(LengthScan::kTags, std::memory_order_release);
    wake_->wake();
}

void LengthScanner::publish(LengthScan* scan, int stage, const StreamScan& found) {
    std::scoped_lock lock(core_->mutex);
    if (core_->current != scan) return;  // dropped: `scan` may be gone
    if (stage == LengthScan::kDone)
        scan->result_ = found;
    else
        scan->headers_ = found;
    scan->stage_.store(stage, std::memory_order_release);
    wake_->wake();
}

// Scanner's thread, without the lock; `scan` is touched only under it, in
// publish, and only while it is still wanted. The headers' stage comes first
// where the length needs a whole decode after it; the tags come before both,
// for the caption.
void LengthScanner::measure(LengthScan* scan) {
    std::string path;
    {
        std::scoped_lock lock(core_->mutex);
        if (core_->current != scan) return;
        path = scan->path();
    }
    const QString named = textOfPath(path.c_str());
    TrackTags tags;
    try {
        tags = source_.tags(named);
    } catch (const std::exception& e) {  // memory run short: the file is named by its name
        complain(named, "cannot read its tags", e.what());
        tags = tagsOfName(named);
    }
    publishTags(scan, std::move(tags));
    std::int64_t size = 0, changedNs = 0;
    const bool stamped = fileStamp(path, &size, &changedNs);
    for (const Known& k : known_)
        if (stamped && k.path == path && k.size == size && k.changedNs == changedNs)
            return publish(scan, LengthScan::kDone, k.scan);
    StreamScan found;
    std::unique_ptr<Decoder> decoder;
    try {
        decoder = source_.open(path);
        {
            std::scoped_lock lock(core_->mutex);
            if (core_->quit || core_->current != scan) return;  // dropped while it opened
            core_->decoder = decoder.get();
        }
        found = decoder->scanHeaders();
        if (!found.exact) {
            publish(scan, LengthScan::kHeaders, found);
            found = decoder->scan();
        }
    } catch (const std::exception& e) {
        std::scoped_lock lock(core_->mutex);
        // A cancelled scan is nobody's concern any more: nothing to say.
        if (!core_->quit && core_->current == scan)
            complain(textOfPath(path.c_str()), "cannot measure", e.what());
        found = {};
    }
    {
        std::scoped_lock lock(core_->mutex);
        core_->decoder = nullptr;
    }
    if (stamped && found.frames >= 0) {
        known_.push_back({path, size, changedNs, found});
        if (known_.size() > kKnownFiles) known_.pop_front();
    }
    publish(scan, LengthScan::kDone, found);
}

}  // namespace engine
