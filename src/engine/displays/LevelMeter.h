// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <vector>

#include "engine/displays/PixelDisplay.h"

namespace engine {

class VisualRing;

// A level meter for one channel (0 left, 1 right): a column of green segments
// on black that rises at once to the loudest sample heard since the frame before
// and falls slowly, by the time since the last Feed: however often it is fed,
// it falls at the same speed, and feeds of silence bring it to rest. It keeps
// no timer of its own. The owner sizes, places and shows it.
class LevelMeter : public PixelDisplay {
    Q_OBJECT
  public:
    LevelMeter(const VisualRing* ring, int channel, QWidget* parent = nullptr);

    // Shows the sound that ends at the frame `value` names (a VisualData value).
    void Feed(qint32 value);
    // Blanks the display at once.
    void Clear();

    // 0 (rest) .. 1 (full scale), on the meter's decibel scale.
    double level() const { return level_; }

  protected:
    void redraw() override;

  private:
    void rise(double level);
    int litSegments(double level) const;

    const VisualRing* ring_;
    int channel_;
    double level_ = 0;
    int lit_ = -1;  // the segments the picture shows lit
    QElapsedTimer sinceFall_;
    std::vector<float> samples_;  // kept: Feed runs at every frame
};

}  // namespace engine
