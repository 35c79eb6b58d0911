// SPDX-License-Identifier: GPL-3.0-or-later
// Starts the player's probe and the minimal program's probe alternately and
// reports the median time from process start to the first painted frame, and
// the peak resident memory then. Run it under an X server (xvfb-run).
//   bench_first_paint PLAYER_PROBE MINIMAL_PROBE [RUNS]
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace {

// Each run forks a probe, reads the one line it prints through a pipe, and subtracts the clock
// reading taken just before the fork from the paint time in that line. This works because
// CLOCK_MONOTONIC is common to the processes of one machine, so a probe has to print that same
// clock. main() runs the two programs in turn and keeps a median of the times but the largest of
// the peaks.
long long nowNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

struct Sample {
    double ms;
    long peakKiB;
};

Sample runOnce(const char* program) {
    int fds[2];
    if (pipe(fds) != 0) std::exit(2);
    const long long start = nowNs();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 1);
        close(fds[0]);
        if (!std::getenv("BENCH_SHOW_STDERR")) freopen("/dev/null", "w", stderr);
        execl(program, program, static_cast<char*>(nullptr));
        _exit(127);
    }
    // The parent has to drop its own write end, or read() would wait forever on a probe that exits
    // without printing.
    close(fds[1]);
    char buf[128] = {};
    // One byte is held back from the zeroed buffer, so the text stays terminated for sscanf.
    const ssize_t n = read(fds[0], buf, sizeof buf - 1);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    long long painted = 0;
    long peak = 0;
    // A program that could not be executed ends up here too: it writes nothing, so n is 0.
    if (n <= 0 || std::sscanf(buf, "%lld %ld", &painted, &peak) != 2) {
        std::fprintf(stderr, "%s printed no first-paint report\n", program);
        std::exit(1);
    }
    return {(painted - start) / 1e6, peak};
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    // Needs at least one value. With 21 runs this is index 10, the eleventh; an even count takes
    // the upper of the middle two, index 2 of 4.
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s PLAYER_PROBE MINIMAL_PROBE [RUNS]\n", argv[0]);
        return 2;
    }
    const int runs = argc > 3 ? std::atoi(argv[3]) : 21;
    runOnce(argv[1]);  // warm the caches for both
    runOnce(argv[2]);
    std::vector<double> player, minimal;
    long playerPeak = 0, minimalPeak = 0;
    for (int i = 0; i < runs; ++i) {
        const Sample p = runOnce(argv[1]);
        const Sample m = runOnce(argv[2]);
        player.push_back(p.ms);
        minimal.push_back(m.ms);
        playerPeak = std::max(playerPeak, p.peakKiB);
        minimalPeak = std::max(minimalPeak, m.peakKiB);
    }
    const double pm = median(player), mm = median(minimal);
    std::printf("first paint: player %.1f ms, minimal %.1f ms, ratio %.2f (goal <= 1.30)\n", pm, mm,
                pm / mm);
    std::printf(
        "peak memory at first paint: player %.1f MiB, minimal %.1f MiB, difference %.1f MiB (goal "
        "<= 10)\n",
        playerPeak / 1024.0, minimalPeak / 1024.0, (playerPeak - minimalPeak) / 1024.0);
    return 0;
}
