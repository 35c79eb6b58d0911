// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <vector>

struct soxr;

namespace engine {

// One track's frames converted to another rate with libsoxr, on the thread
// that calls it. Its output is aligned with its input: the filter's delay is
// taken off at the start and given back by flush() at the end, so a track
// converted whole is as long as it lasts, to a frame, and the next one
// follows it with nothing lost or doubled.
class Resampler {
  public:
    // libsoxr's recipe: "very high quality" (28 bits, a passband to 91% of
    // Nyquist), as `sox rate -v`. It takes about 1.25 ms of CPU per second of
    // stereo audio between 44.1 and 48 kHz, 1.4 times the decoding, where
    // "high quality" takes 0.9 to 1.0 ms (bench_convert): either is about a
    // thousandth of a core, and the better one is kept.
    static unsigned long recipe();

    // Throws DecodeError when libsoxr refuses the rates.
    Resampler(double inRate, double outRate, int channels);
    ~Resampler();
    Resampler(const Resampler&) = delete;
    Resampler& operator=(const Resampler&) = delete;

    // Converts `frames` interleaved frames and appends what comes out to `out`.
    void process(const float* in, std::size_t frames, std::vector<float>& out);
    // At the end of the input: appends what the filter still holds.
    void flush(std::vector<float>& out);
    // Forgets the input so far, for a signal that starts afresh (a seek).
    void clear();
    double ratio() const { return ratio_; }

  private:
    void run(const float* in, std::size_t frames, std::vector<float>& out);

    soxr* soxr_ = nullptr;
    double ratio_;
    int channels_;
};

}  // namespace engine
