// SPDX-License-Identifier: GPL-3.0-or-later
#include "BenchFile.h"

#include <sys/resource.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

// Gives the benchmarks their common input and two clocks in seconds, meant to be read twice and
// subtracted. The input is encoded under a ".part" name and renamed only once lame succeeds, so a
// run stopped midway leaves nothing that the size check would accept later.
std::string sixtyMinuteVbrFile() {
    const std::string dir = "/tmp/mp3player-bench";
    const std::string path = dir + "/vbr-60min-noheader.mp3";
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && st.st_size > 0) return path;
    ::mkdir(dir.c_str(), 0755);
    std::fprintf(stderr, "making %s (about a minute, once)...\n", path.c_str());
    // Noise under a sweeping tone gives lame's VBR a spread of frame sizes.
    const std::string cmd =
        "sox -n -r 44100 -c 2 -b 16 -t wav - synth 3600 pinknoise vol 0.3 "
        "synth 3600 sine mix 100-3000 2>/dev/null | lame --quiet -V 2 -t - '" +
        path + ".part' && mv '" + path + ".part' '" + path + "'";
    if (std::system(cmd.c_str()) != 0) {
        std::fprintf(stderr, "cannot make the benchmark file with sox and lame\n");
        std::exit(2);
    }
    return path;
}

double processCpuSeconds() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    // Seconds and microseconds are summed apart: 1.7 s user and 0.6 s system give 1 + 1,300,000 /
    // 1e6 = 2.3. RUSAGE_SELF covers all threads but no child processes.
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double wallSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}
