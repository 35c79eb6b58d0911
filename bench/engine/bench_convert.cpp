// SPDX-License-Identifier: GPL-3.0-or-later
// CPU per second of audio: converting a track to another rate on the player's
// thread (libsoxr, the player's recipe and the "very high quality" one beside it)
// against decoding it. Ten minutes of the benchmarks' file, decoded once,
// then converted from its 44.1 kHz to 48 kHz and from 48 kHz back, in the
// pieces the player hands over. Goal: the player's recipe at most twice the
// decoder's own cost.
#include <soxr.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "BenchFile.h"
#include "engine/decode/Decoder.h"
#include "engine/decode/Resampler.h"

namespace {

constexpr std::size_t kPiece = 1152;  // a decoder's read, as the player makes it

// CPU seconds to convert `in` (stereo at `from`) to `to` in pieces, with the
// player's converter.
double withPlayersConverter(const std::vector<float>& in, double from, double to) {
    const double start = processCpuSeconds();
    engine::Resampler r(from, to, 2);
    std::vector<float> out;
    out.reserve(std::size_t(double(in.size()) * to / from) + 4096);
    for (std::size_t f = 0; f < in.size() / 2; f += kPiece) {
        r.process(in.data() + 2 * f, std::min(kPiece, in.size() / 2 - f), out);
        if (out.size() > (1u << 20)) out.clear();  // the player hands them on
    }
    r.flush(out);
    return processCpuSeconds() - start;
}

// The same with libsoxr's `recipe`, straight.
double withRecipe(const std::vector<float>& in, double from, double to, unsigned long recipe) {
    const double start = processCpuSeconds();
    const soxr_quality_spec_t quality = soxr_quality_spec(recipe, 0);
    soxr_t s = soxr_create(from, to, 2, nullptr, nullptr, &quality, nullptr);
    std::vector<float> out(kPiece * 4 * 2);
    for (std::size_t f = 0; f < in.size() / 2; f += kPiece) {
        std::size_t used = 0, made = 0;
        soxr_process(s, in.data() + 2 * f, std::min(kPiece, in.size() / 2 - f), &used, out.data(),
                     out.size() / 2, &made);
    }
    soxr_delete(s);
    return processCpuSeconds() - start;
}

}  // namespace

int main() {
    const std::string path = sixtyMinuteVbrFile();
    auto decoder = engine::openDecoder(path, true);
    const double rate = double(decoder->format().sampleRate);
    const auto frames = std::size_t(rate * 600);
    std::vector<float> pcm(frames * 2);
    double decode = processCpuSeconds();
    std::size_t got = 0;
    while (got < frames) {
        const std::size_t n = decoder->read(pcm.data() + 2 * got, std::min(kPiece, frames - got));
        if (n == 0) break;
        got += n;
    }
    decode = processCpuSeconds() - decode;
    pcm.resize(got * 2);
    const double seconds = double(got) / rate;
    const double other = rate == 48000 ? 44100 : 48000;
    std::printf("per second of audio (%.0f s, %.0f Hz):\n", seconds, rate);
    std::printf("  decode                 %.3f ms\n", decode / seconds * 1e3);
    double best[4] = {1e9, 1e9, 1e9, 1e9};
    for (int i = 0; i < 3; ++i) {  // the best of three each, alternated
        best[0] = std::min(best[0], withPlayersConverter(pcm, rate, other));
        best[1] = std::min(best[1], withRecipe(pcm, rate, other, SOXR_VHQ));
        best[2] = std::min(best[2], withPlayersConverter(pcm, other, rate));
        best[3] = std::min(best[3], withRecipe(pcm, other, rate, SOXR_VHQ));
    }
    std::printf("  %.0f -> %.0f, player's  %.3f ms (%.2f of the decode)\n", rate, other,
                best[0] / seconds * 1e3, best[0] / decode);
    std::printf("  %.0f -> %.0f, VHQ       %.3f ms\n", rate, other, best[1] / seconds * 1e3);
    std::printf("  %.0f -> %.0f, player's  %.3f ms (%.2f of the decode)\n", other, rate,
                best[2] / seconds * 1e3, best[2] / decode);
    std::printf("  %.0f -> %.0f, VHQ       %.3f ms\n", other, rate, best[3] / seconds * 1e3);
    std::printf("ratio converting/decoding: %.2f (goal <= 2)\n",
                std::max(best[0], best[2]) / decode);
    return 0;
}
