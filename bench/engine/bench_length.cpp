// SPDX-License-Identifier: GPL-3.0-or-later
// Time to the exact length of a 60-minute VBR file without a header, from
// opening the file; against a plain mpg123_scan through a stdio-buffered
// reader, the cheapest exact count libmpg123 offers. Goal: at most 50 ms.
#include <mpg123.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "BenchFile.h"
#include "engine/decode/Decoder.h"

namespace {

ssize_t fileRead(void* f, void* out, size_t n) {
    const size_t got = std::fread(out, 1, n, static_cast<FILE*>(f));
    return got == 0 && std::ferror(static_cast<FILE*>(f)) ? -1 : ssize_t(got);
}
off_t fileSeek(void* f, off_t offset, int whence) {
    return std::fseek(static_cast<FILE*>(f), offset, whence) == 0
               ? std::ftell(static_cast<FILE*>(f))
               : -1;
}

// Returns seconds; `frames` gets the length.
double referenceScan(const std::string& path, std::int64_t& frames) {
    const double start = wallSeconds();
    FILE* f = std::fopen(path.c_str(), "rb");
    std::setvbuf(f, nullptr, _IOFBF, 64 * 1024);
    mpg123_handle* h = mpg123_new(nullptr, nullptr);
    mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET, 0.);
    mpg123_replace_reader_handle(h, &fileRead, &fileSeek, nullptr);
    mpg123_open_handle(h, f);
    mpg123_scan(h);
    frames = mpg123_length(h);
    mpg123_delete(h);
    std::fclose(f);
    return wallSeconds() - start;
}

// libmpg123 reading the file itself: two read() calls per frame.
double ownReaderScan(const std::string& path) {
    const double start = wallSeconds();
    mpg123_handle* h = mpg123_new(nullptr, nullptr);
    mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET, 0.);
    mpg123_open(h, path.c_str());
    mpg123_scan(h);
    mpg123_delete(h);
    return wallSeconds() - start;
}

double ourLength(const std::string& path, std::int64_t& frames) {
    const double start = wallSeconds();
    frames = engine::openDecoder(path)->lengthFrames();
    return wallSeconds() - start;
}

}  // namespace

int main() {
    const std::string path = sixtyMinuteVbrFile();
    std::int64_t ourFrames = 0, refFrames = 0;
    double ours = 1e9, ref = 1e9, own = 1e9;
    for (int i = 0; i < 5; ++i) {  // best of five, caches warm
        ours = std::min(ours, ourLength(path, ourFrames));
        ref = std::min(ref, referenceScan(path, refFrames));
        own = std::min(own, ownReaderScan(path));
    }
    std::printf(
        "exact length, 60 min VBR without header: ours %.1f ms (%lld frames), "
        "plain buffered mpg123_scan %.1f ms (%lld frames)\n",
        ours * 1e3, static_cast<long long>(ourFrames), ref * 1e3,
        static_cast<long long>(refFrames));
    std::printf("libmpg123 with its own reader: %.1f ms\n", own * 1e3);
    std::printf("ratio ours/scan: %.3f; ours/goal of 50 ms: %.3f\n", ours / ref, ours / 0.050);
    return ourFrames == refFrames ? 0 : 1;
}
