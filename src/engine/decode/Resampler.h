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
    // libsoxr's recipe: "high quality" (20 bits, a passband to 91% of
    // Nyquist), as `sox rate -h`: its error lies 120 dB down, under what a
    // 16-bit master or the decoder itself can hold. Its single precision
    // costs a sixth less than "very high quality" (28 bits, double
    // precision), and playing a converted track has to stay as light as
    // playing a native one.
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
