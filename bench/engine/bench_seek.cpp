// SPDX-License-Identifier: GPL-3.0-or-later
// Seeks on a 60-minute VBR file once its length is known: the time from
// seekFrame() to the first decoded frame at the target, over many targets
// spread through the file. Goal: at most 1 ms each.
#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

#include "BenchFile.h"
#include "engine/decode/Decoder.h"

int main() {
    const std::string path = sixtyMinuteVbrFile();
    auto d = engine::openDecoder(path);
    const std::int64_t length = d->lengthFrames();
    std::mt19937_64 random(42);
    std::uniform_int_distribution<std::int64_t> anywhere(0, length - 1);
    std::vector<float> buf(1152 * 2);
    std::vector<double> times;
    for (int i = 0; i < 400; ++i) {
        const std::int64_t target = anywhere(random);
        const double start = wallSeconds();
        d->seekFrame(target);
        d->read(buf.data(), 1);  // the first frame heard after the seek
        times.push_back(wallSeconds() - start);
        if (d->tellFrame() != target + 1) {
            std::fprintf(stderr, "seek to %lld landed at %lld\n", static_cast<long long>(target),
                         static_cast<long long>(d->tellFrame() - 1));
            return 1;
        }
    }
    std::sort(times.begin(), times.end());
    double sum = 0;
    for (double t : times) sum += t;
    const double mean = sum / double(times.size()), worst = times.back();
    std::printf(
        "seek on 60 min VBR, length known: mean %.3f ms, median %.3f ms, worst %.3f ms "
        "over %zu seeks\n",
        mean * 1e3, times[times.size() / 2] * 1e3, worst * 1e3, times.size());
    std::printf("ratio worst/goal of 1 ms: %.3f; mean/goal: %.3f\n", worst / 0.001, mean / 0.001);
    return 0;
}
