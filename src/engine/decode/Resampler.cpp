// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/decode/Resampler.h"

#include <soxr.h>

#include <cmath>
#include <string>

#include "engine/decode/Decoder.h"

namespace engine {

// Streams interleaved float frames through one libsoxr converter, whose filter state carries over
// from block to block. process() and flush() both go through run(), which grows the caller's
// vector, has libsoxr write into the new tail and trims it to what was made.
unsigned long Resampler::recipe() {
    return SOXR_HQ;
}

Resampler::Resampler(double inRate, double outRate, int channels)
    : ratio_(outRate / inRate), channels_(channels) {
    soxr_error_t error = nullptr;
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(recipe(), 0);
    // One thread: the caller's.
    const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
    soxr_ = soxr_create(inRate, outRate, unsigned(channels), &error, &io, &quality, &runtime);
    if (error || !soxr_) {
        // The destructor does not run when the constructor throws.
        if (soxr_) soxr_delete(soxr_);
        throw DecodeError(std::string("the rate cannot be converted: ") +
                          (error ? error : "libsoxr made no converter"));
    }
}

Resampler::~Resampler() {
    soxr_delete(soxr_);
}

void Resampler::process(const float* in, std::size_t frames, std::vector<float>& out) {
    // An empty block may carry a null pointer, which run() would take for the end of the input.
    if (frames > 0) run(in, frames, out);
}

void Resampler::flush(std::vector<float>& out) {
    run(nullptr, 0, out);
}

void Resampler::clear() {
    soxr_clear(soxr_);
}

// With no input, libsoxr gives what it holds; it may take several calls.
void Resampler::run(const float* in, std::size_t frames, std::vector<float>& out) {
    const auto ch = std::size_t(channels_);
    std::size_t left = frames;
    const float* from = in;
    for (;;) {
        // The output expected plus 256 spare frames: 1000 frames from 44100 to 48000 Hz give 1089
        // + 256 = 1345. While flushing, `left` is 0, so each call has room for 256.
        const std::size_t room = std::size_t(std::ceil(double(left) * ratio_)) + 256;
        const std::size_t old = out.size();
        out.resize(old + room * ch);
        std::size_t used = 0, made = 0;
        const soxr_error_t error =
            soxr_process(soxr_, from, from ? left : 0, &used, out.data() + old, room, &made);
        // Trimmed before the error check, so no unwritten zeros stay in `out`.
        out.resize(old + made * ch);
        if (error) return;  // a converter that fails gives nothing more
        if (from) {
            from += used * ch;
            left -= used;
            // A full buffer may mean more output is waiting, so the loop asks again even with no
            // input left; `from` stays non-null, so that does not end the stream.
            if (left == 0 && made < room) return;
        } else if (made == 0) {
            return;
        }
    }
}

}  // namespace engine
