// SPDX-License-Identifier: GPL-3.0-or-later
// CPU per hour of audio: our decode path (buffered reader, libmpg123, float
// frames through Decoder::read) against the mpg123 program's test mode
// (`mpg123 -t`, decoding without output) on the same file. Goal: at most 1.05.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "BenchFile.h"
#include "engine/decode/Decoder.h"

namespace {

// Returns CPU seconds to decode the whole file; `hours` gets its length.
double ourDecode(const std::string& path, double& hours) {
    const double start = processCpuSeconds();
    auto d = engine::openDecoder(path);
    std::vector<float> buf(4096 * 2);
    std::int64_t frames = 0;
    while (const std::size_t n = d->read(buf.data(), 4096)) frames += std::int64_t(n);
    hours = double(frames) / double(d->format().sampleRate) / 3600;
    return processCpuSeconds() - start;
}

double mpg123Decode(const std::string& path) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execlp("mpg123", "mpg123", "-q", "-t", path.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    rusage u{};
    ::wait4(pid, &status, 0, &u);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "mpg123 -t failed (apt-get install mpg123)\n");
        std::exit(2);
    }
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

}  // namespace

int main() {
    const std::string path = sixtyMinuteVbrFile();
    double hours = 0, ours = 1e9, theirs = 1e9;
    // Alternate and keep the best of three each, so neither side pays for a
    // cold cache or a busy moment alone.
    for (int i = 0; i < 3; ++i) {
        ours = std::min(ours, ourDecode(path, hours));
        theirs = std::min(theirs, mpg123Decode(path));
    }
    std::printf("decode, CPU per hour of audio: ours %.3f s, mpg123 -t %.3f s\n", ours / hours,
                theirs / hours);
    std::printf("ratio ours/mpg123: %.3f (goal <= 1.05)\n", ours / theirs);
    return 0;
}
