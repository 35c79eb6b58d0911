// SPDX-License-Identifier: GPL-3.0-or-later
// The tag reader (TagLib and our salvage and code-page rule behind it) on a file
// written from the input.
#include "FuzzFile.h"
#include "engine/tags/TagReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const engine::TrackTags tags = engine::readTags(QString::fromStdString(writeInput(data, size)));
    if (tags.title.isEmpty()) __builtin_trap();  // every file has a title, its name at least
    return 0;
}
