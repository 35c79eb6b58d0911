// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace engine {

// The last moments of sound handed to the output, for the scope and the level
// meters. Frames are numbered from the player's start, over every track, in
// the order they are heard ("stream frames"); a mono track is held as two
// equal channels. The player writes on its own thread; displays read on the
// user-interface thread.
//
// A VisualData value is the low 32 bits of the stream frame that is being
// heard at the moment the event was raised: the displays read the frames that
// end there (see frameOf).
class VisualRing {
  public:
    static constexpr int kChannels = 2;
    // The displays' pace: a VisualData value this often while sound plays, 20
    // frames a second. Each frame wakes the user-interface thread and the X
    // server, and that, not the drawing, is most of what playing costs.
    static constexpr int kFrameMs = 50;
    // Enough for all an output holds ahead of the ear (some 0.75 s at
    // 48 kHz) and a frame's worth more.
    explicit VisualRing(std::size_t capacityFrames = 1 << 16);

    // Player thread: appends `frames` interleaved frames of `channels` channels.
    void write(const float* samples, std::size_t frames, int channels);
    void setSampleRate(int hz) { sampleRate_.store(hz); }
    // Player thread: forgets the last `frames` written (they will not be heard).
    void unwrite(std::size_t frames);

    int sampleRate() const { return sampleRate_.load(); }
    // Stream frames written so far.
    std::int64_t written() const;
    // Copies channel `channel` (0 left, 1 right) of the `count` frames that end
    // at stream frame `end` (exclusive) to out; frames no longer or not yet held
    // read as silence.
    void read(std::int64_t end, int channel, float* out, std::size_t count) const;

    // The stream frame a VisualData value names: the one nearest to what has been written.
    std::int64_t frameOf(qint32 value) const;
    static qint32 valueOf(std::int64_t frame) { return qint32(quint32(quint64(frame))); }

  private:
    mutable std::mutex mutex_;
    std::vector<float> samples_;
    std::size_t capacity_;
    std::int64_t written_ = 0;
    std::atomic<int> sampleRate_{44100};
};

}  // namespace engine
