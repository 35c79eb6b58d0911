#include "engine/LengthScan.h"

#include "engine/LocalPath.h"

namespace engine {

std::pair<std::shared_ptr<LengthScan>, std::thread> LengthScan::start(
    const TrackSource& source, const std::string& path, std::shared_ptr<CommandQueue> wake) {
    auto scan = std::make_shared<LengthScan>();
    std::thread thread([scan, open = source.open, path, wake = std::move(wake)] {
        try {
            auto decoder = open(path);
            scan->frames_ = decoder->lengthFrames();
            scan->bitrate_ = decoder->format().bitrateKbps;
        } catch (const std::exception& e) {
            complain(textOfPath(path.c_str()), "cannot measure", e.what());
        }
        scan->done_.store(true, std::memory_order_release);
        wake->wake();
    });
    return {scan, std::move(thread)};
}

}  // namespace engine
