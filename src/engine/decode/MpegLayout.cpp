#include "engine/decode/MpegLayout.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <string>

namespace engine {

namespace {

std::uint32_t littleEndian32(const unsigned char* p) {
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
        const bool hasHeader = littleEndian32(tail.data() + 20) & 0x80000000u;
        return std::int64_t(littleEndian32(tail.data() + 12)) + (hasHeader ? 32 : 0);
    }
    if (end >= 15 && file.readAt(end - 15, tail.data(), 15) == 15 &&
        std::memcmp(tail.data() + 6, "LYRICS200", 9) == 0) {
        const std::string digits(reinterpret_cast<const char*>(tail.data()), 6);
        return std::strtoll(digits.c_str(), nullptr, 10) + 15;
    }
    return 0;
}

}  // namespace

std::int64_t audioEndOffset(const BufferedFile& file) {
    std::int64_t end = file.size();
    for (int i = 0; i < 4; ++i) {
        const std::int64_t tag = trailingTagBytes(file, end);
        if (tag <= 0 || tag > end) break;
        end -= tag;
    }
    return end;
}

int frameFormatKey(const BufferedFile& file, std::int64_t offset) {
    std::array<unsigned char, 4> h{};
    if (file.readAt(offset, h.data(), 4) != 4 || h[0] != 0xff || (h[1] & 0xe0) != 0xe0) return -1;
    return ((h[1] >> 3) & 3) << 3 | ((h[2] >> 2) & 3) << 1 | ((h[3] >> 6) == 3 ? 1 : 0);
}

std::int64_t audioStartOffset(const BufferedFile& file) {
    std::array<unsigned char, 10> h{};
    if (file.readAt(0, h.data(), 10) != 10 || std::memcmp(h.data(), "ID3", 3) != 0) return 0;
    const std::int64_t size =
        (h[6] & 0x7f) << 21 | (h[7] & 0x7f) << 14 | (h[8] & 0x7f) << 7 | (h[9] & 0x7f);
    return 10 + size + ((h[5] & 0x10) ? 10 : 0);  // the footer flag adds ten bytes
}

bool frameHeaderAtStart(const BufferedFile& file) {
    std::array<unsigned char, 4> h{};
    if (file.readAt(audioStartOffset(file), h.data(), 4) != 4) return false;
    const bool sync = h[0] == 0xff && (h[1] & 0xe0) == 0xe0;
    const bool version = ((h[1] >> 3) & 3) != 1, layer = ((h[1] >> 1) & 3) != 0;
    const bool bitrate = (h[2] >> 4) != 15, rate = ((h[2] >> 2) & 3) != 3;
    return sync && version && layer && bitrate && rate;
}

}  // namespace engine
