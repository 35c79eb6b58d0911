// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <string>

#include "engine/decode/Decoder.h"
#include "engine/tags/TagReader.h"

namespace engine {

// How the player gets at a file: libmpg123 and TagLib in the program, fakes in
// tests. Both are called on the player's threads, never on the caller's.
struct TrackSource {
    std::function<std::unique_ptr<Decoder>(const std::string& path)> open;  // throws DecodeError
    std::function<TrackTags(const QString& path)> tags;
};

// libmpg123 and TagLib.
TrackSource fileTrackSource();

}  // namespace engine
