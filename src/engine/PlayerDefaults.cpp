// SPDX-License-Identifier: GPL-3.0-or-later
// The constructors that reach the real decoder and tag reader, apart so that
// tests with fakes link without them.
#include "engine/Player.h"
#include "engine/output/SystemOutput.h"

namespace engine {

Player::Player(QObject* parent) : Player(std::make_unique<SystemOutput>(), parent) {}

Player::Player(std::unique_ptr<AudioOutput> output, QObject* parent)
    : Player(std::move(output), fileTrackSource(), parent) {}

TrackSource fileTrackSource() {
    // Mono as stereo: a change of mode between tracks is a join like any other.
    return {[](const std::string& path) { return openDecoder(path, true); },
            [](const QString& path) { return readTags(path); }};
}

}  // namespace engine
