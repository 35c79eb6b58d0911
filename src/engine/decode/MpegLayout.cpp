// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/decode/MpegLayout.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace engine {

namespace {

std::uint32_t littleEndian32(const unsigned char* p) {
    // The top byte is made unsigned before the shift: as an int, a value of 0x80 or more would run
    // into the sign bit.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24);
}

// Bytes of the tag that ends at `end` (ID3v1, APEv2, Lyrics3v2), 0 if none.
std::int64_t trailingTagBytes(const BufferedFile& file, std::int64_t end) {
    std::array<unsigned char, 32> tail{};
    if (end >= 128 && file.readAt(end - 128, tail.data(), 3) == 3 &&
        std::memcmp(tail.data(), "TAG", 3) == 0)
        return 128;
    if (end >= 32 && file.readAt(end - 32, tail.data(), 32) == 32 &&
        std::memcmp(tail.data(), "APETAGEX", 8) == 0) {
        // The size in an APEv2 footer covers the items and the footer, but not the optional
        // 32-byte header that the top flag bit announces.
        const bool hasHeader = littleEndian32(tail.data() + 20) & 0x80000000u;
        return std::int64_t(littleEndian32(tail.data() + 12)) + (hasHeader ? 32 : 0);
    }
    if (end >= 15 && file.readAt(end - 15, tail.data(), 15) == 15 &&
        std::memcmp(tail.data() + 6, "LYRICS200", 9) == 0) {
        const std::string digits(reinterpret_cast<const char*>(tail.data()), 6);
        // The six digits count neither themselves nor the nine-byte mark after them, hence the 15:
        // "000200" gives 215.
        return std::strtoll(digits.c_str(), nullptr, 10) + 15;
    }
    return 0;
}

// The size in bytes of the frame whose header is `h`; 0 when `h` is no header
// or a free-format one.
int frameBytes(const std::array<unsigned char, 4>& h) {
    // Column 0 is free format, where the header does not tell the bitrate. Index 15 has no column
    // and must be turned away before the lookup.
    static constexpr int kKbps[2][3][15] = {
        // MPEG-1: layers I, II, III
        {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
         {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
         {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},
        // MPEG-2 and 2.5
        {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}}};
    static constexpr int kRates[3] = {44100, 48000, 32000};
    if (h[0] != 0xff || (h[1] & 0xe0) != 0xe0) return 0;
    const int version = (h[1] >> 3) & 3;  // 0: 2.5, 2: 2, 3: 1
    const int layer = 4 - ((h[1] >> 1) & 3);
    const int bitrateIndex = h[2] >> 4, rateIndex = (h[2] >> 2) & 3;
    if (version == 1 || layer == 4 || bitrateIndex == 15 || rateIndex == 3) return 0;
    const bool mpeg1 = version == 3;
    const int kbps = kKbps[mpeg1 ? 0 : 1][layer - 1][bitrateIndex];
    if (kbps == 0) return 0;
    // The table holds the MPEG-1 rates; MPEG-2 halves them and 2.5 quarters them, so 44100 becomes
    // 22050 or 11025.
    const int rate = kRates[rateIndex] >> (mpeg1 ? 0 : version == 2 ? 1 : 2);
    const int padding = (h[2] >> 1) & 1;
    if (layer == 1) return (12000 * kbps / rate + padding) * 4;
    const int perKbps = layer == 3 && !mpeg1 ? 72000 : 144000;
    // MPEG-1 layer III at 128 kbit/s and 44100 Hz gives 417 bytes, or 418 with padding.
    return perKbps * kbps / rate + padding;
}

// Sync, and no reserved version, layer, bitrate or sample rate.
bool validHeader(const unsigned char* h) {
    // Unlike frameBytes, this accepts a free-format header, since only bitrate index 15 is
    // refused.
    const bool sync = h[0] == 0xff && (h[1] & 0xe0) == 0xe0;
    const bool version = ((h[1] >> 3) & 3) != 1, layer = ((h[1] >> 1) & 3) != 0;
    const bool bitrate = (h[2] >> 4) != 15, rate = ((h[2] >> 2) & 3) != 3;
    return sync && version && layer && bitrate && rate;
}

int kindOf(const std::array<unsigned char, 4>& h) {
    // Keeps the version, layer and sample rate bits and drops bitrate, padding and the CRC bit, so
    // that the frames of a VBR stream share one kind.
    return (h[1] & 0x1e) << 8 | (h[2] & 0x0c);
}

}  // namespace

int frameKind(const BufferedFile& file, std::int64_t offset) {
    std::array<unsigned char, 4> h{};
    // Free-format frames also give -1, because their size cannot be told from the header.
    if (file.readAt(offset, h.data(), 4) != 4 || frameBytes(h) == 0) return -1;
    return kindOf(h);
}

// Follows back-to-back frames from `offset` by adding up their sizes, until `count` is reached or
// a header does not fit. `kind` is a value from frameKind.
FrameRun walkFrames(const BufferedFile& file, std::int64_t offset, std::int64_t count, int kind) {
    // Read a window at a time: a read per header would be most of the time
    // it takes to measure a long file.
    std::vector<unsigned char> window(64 * 1024);
    std::int64_t windowStart = 0;
    std::size_t windowFill = 0;
    FrameRun run;
    std::array<unsigned char, 4> h{};
    while (run.frames < count) {
        const std::int64_t at = offset + run.bytes;
        // A header that straddles the window's end starts a new window at its own first byte, so
        // the four bytes copied below always lie in one piece.
        if (at < windowStart || at + 4 > windowStart + std::int64_t(windowFill)) {
            windowStart = at;
            windowFill = file.readAt(at, window.data(), window.size());
            if (windowFill < 4) break;
        }
        std::memcpy(h.data(), window.data() + (at - windowStart), 4);
        const int bytes = frameBytes(h);
        // A last frame cut short by the end of the file is not counted.
        if (bytes == 0 || kindOf(h) != kind || offset + run.bytes + bytes > file.size()) break;
        run.bytes += bytes;
        ++run.frames;
    }
    return run;
}

std::int64_t audioEndOffset(const BufferedFile& file) {
    std::int64_t end = file.size();
    // Tags can be stacked, such as APEv2 before ID3v1, so each pass looks again at the end left by
    // the one before, for four tags at most.
    for (int i = 0; i < 4; ++i) {
        const std::int64_t tag = trailingTagBytes(file, end);
        // A damaged tag can claim more bytes than are left, which would put the end below zero.
        if (tag <= 0 || tag > end) break;
        end -= tag;
    }
    return end;
}

int frameFormatKey(const BufferedFile& file, std::int64_t offset) {
    std::array<unsigned char, 4> h{};
    if (file.readAt(offset, h.data(), 4) != 4 || h[0] != 0xff || (h[1] & 0xe0) != 0xe0) return -1;
    // The version sits above the rate, and the lowest bit is set for mono: MPEG-1 at 44100 Hz
    // gives 24 for two channels and 25 for mono.
    return ((h[1] >> 3) & 3) << 3 | ((h[2] >> 2) & 3) << 1 | ((h[3] >> 6) == 3 ? 1 : 0);
}

std::int64_t audioStartOffset(const BufferedFile& file) {
    std::array<unsigned char, 10> h{};
    if (file.readAt(0, h.data(), 10) != 10 || std::memcmp(h.data(), "ID3", 3) != 0) return 0;
    // ID3v2 sizes carry seven bits a byte: 0, 0, 2, 1 is 257, so without a footer the audio starts
    // at 267.
    const std::int64_t size =
        (h[6] & 0x7f) << 21 | (h[7] & 0x7f) << 14 | (h[8] & 0x7f) << 7 | (h[9] & 0x7f);
    return 10 + size + ((h[5] & 0x10) ? 10 : 0);  // the footer flag adds ten bytes
}

bool frameHeaderAtStart(const BufferedFile& file) {
    std::array<unsigned char, 4> h{};
    return file.readAt(audioStartOffset(file), h.data(), 4) == 4 && validHeader(h.data());
}

bool frameHeaderNearStart(const BufferedFile& file, std::size_t span) {
    std::vector<unsigned char> head(span);
    const std::size_t got = file.readAt(audioStartOffset(file), head.data(), head.size());
    // A short file can give fewer bytes than `span`; the loop is bound by `got`, so each header
    // tested lies within what was read.
    for (std::size_t i = 0; i + 4 <= got; ++i)
        if (validHeader(&head[i])) return true;
    return false;
}

}  // namespace engine
