// SPDX-License-Identifier: GPL-3.0-or-later
// The decoder on a file written from the input: open, the exact length, 3 s
// decoded, a seek to the middle and back to the start.
#include <vector>

#include "FuzzFile.h"
#include "engine/decode/Decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::unique_ptr<engine::Decoder> d;
    try {
        d = engine::openDecoder(writeInput(data, size));
    } catch (const engine::DecodeError&) {
        return 0;  // refused, with a reason: fine
    }
    const engine::StreamFormat format = d->format();
    if (format.sampleRate <= 0 || format.channels < 1 || format.channels > 2) __builtin_trap();
    const std::int64_t length = d->lengthFrames();
    if (length < 0) __builtin_trap();
    std::vector<float> out(4096 * std::size_t(format.channels));
    std::int64_t decoded = 0;  // 3 s at most
    while (decoded < 3 * format.sampleRate) {
        const std::size_t n = d->read(out.data(), 4096);
        if (n == 0) break;
        decoded += std::int64_t(n);
    }
    // Checked on real files, not here: that decoding gives exactly the length
    // and that a seek lands on its sample. In a stream made of noise libmpg123
    // may resync another way on each pass, so here they hold within the length.
    try {
        for (const std::int64_t target : {length / 2, std::int64_t(0)}) {
            d->seekFrame(target);
            if (d->tellFrame() < 0 || d->tellFrame() > length) __builtin_trap();
            d->read(out.data(), 4096);
        }
    } catch (const engine::DecodeError&) {
        // a file that cannot be read there says so
    }
    return 0;
}
