// SPDX-License-Identifier: GPL-3.0-or-later
// The buffered reader against a plain model of reads and seeks: the first input
// byte sizes the file, the rest are operations on it.
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "FuzzFile.h"
#include "engine/decode/BufferedFile.h"
#include "engine/decode/Decoder.h"

namespace {

// Runs the buffered reader and an in-memory copy of the same file through one sequence of
// operations and traps at the first difference in a count, a position or a byte. The input is
// eaten front to back by take: three bytes for the file length, then one byte for the kind of each
// operation and up to three for its argument. Model holds the expected content and position; reads
// and good seeks move that position.
struct Model {
    std::string bytes;
    std::int64_t pos = 0;
};

// Big-endian, and p moves on in the caller. It stops at the end of the input: the bytes 01 02 with
// n = 3 give 0x0102, no bytes give 0.
std::uint32_t take(const std::uint8_t*& p, const std::uint8_t* end, int n) {
    std::uint32_t v = 0;
    for (int i = 0; i < n && p < end; ++i) v = v << 8 | *p++;
    return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::uint8_t* p = data;
    const std::uint8_t* end = data + size;
    // A file up to a few buffers long, of a known pattern.
    const std::size_t fileSize = take(p, end, 3) % (3 * engine::BufferedFile::kBufferSize + 100);
    Model model;
    model.bytes.resize(fileSize);
    // i * 131 alone repeats every 256 bytes; i >> 9 adds one every 512, so byte 0 is 0 but byte
    // 512 is 1, and data from a wrong block shows.
    for (std::size_t i = 0; i < fileSize; ++i) model.bytes[i] = char(i * 131 + (i >> 9));
    const std::string& path =
        writeInput(reinterpret_cast<const std::uint8_t*>(model.bytes.data()), model.bytes.size());
    std::unique_ptr<engine::BufferedFile> file;
    try {
        file = std::make_unique<engine::BufferedFile>(path);
    } catch (const engine::DecodeError&) {
        if (fileSize != 0) __builtin_trap();  // only the empty file is refused
        return 0;
    }
    if (file->size() != std::int64_t(fileSize)) __builtin_trap();
    std::vector<char> got(3 * engine::BufferedFile::kBufferSize);
    const auto model_read = [&](std::int64_t at, std::size_t n) {
        if (at >= std::int64_t(fileSize) || at < 0) return std::string();
        return model.bytes.substr(std::size_t(at), n);
    };
    while (p < end) {
        const int op = *p++ % 3;
        const std::uint32_t a = take(p, end, 3);
        if (op == 0) {  // read
            const std::size_t n = a % got.size();
            const std::int64_t r = file->read(got.data(), n);
            const std::string want = model_read(model.pos, n);
            if (r != std::int64_t(want.size()) ||
                want.compare(0, want.size(), got.data(), want.size()) != 0)
                __builtin_trap();
            model.pos += r;
        } else if (op == 1) {  // seek
            const int whence = int(a & 3) % 3;
            // From half a file before the base to past the end: for 100 bytes, -50 to 159.
            const off_t offset = off_t(a >> 2) % off_t(2 * fileSize + 10) - off_t(fileSize / 2);
            const std::int64_t base = whence == SEEK_SET   ? 0
                                      : whence == SEEK_CUR ? model.pos
                                                           : std::int64_t(fileSize);
            const std::int64_t target = base + offset;
            const off_t r = file->seek(offset, whence);
            // A target before the start must fail and leave the position alone; one past the end
            // is accepted, and a read there gives 0 bytes.
            if (target < 0) {
                if (r != -1) __builtin_trap();
            } else {
                if (r != target) __builtin_trap();
                model.pos = target;
            }
        } else {  // readAt, which leaves the position alone
            const std::size_t n = (a & 0xfff) + 1;
            const std::int64_t at = std::int64_t(a >> 12) % std::int64_t(fileSize + 10);
            const std::size_t r = file->readAt(at, got.data(), n);
            const std::string want = model_read(at, n);
            if (r != want.size() || want.compare(0, want.size(), got.data(), want.size()) != 0)
                __builtin_trap();
        }
    }
    return 0;
}
