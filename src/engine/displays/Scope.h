// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

#include "engine/displays/PixelDisplay.h"

namespace engine {

class VisualRing;

// An oscilloscope: the last ~20 ms of sound heard, both channels mixed, green
// on black. Draws a flat line at rest: after Clear, with a null ring, and when
// fed silence (the player feeds it silence for a moment after the sound
// stops), so it holds no picture of sound no longer heard. It keeps no timer
// of its own. The owner sizes, places and shows it.
class Scope : public PixelDisplay {
    Q_OBJECT
  public:
    explicit Scope(const VisualRing* ring, QWidget* parent = nullptr);

    // Shows the sound that ends at the frame `value` names (a VisualData value).
    void Feed(qint32 value);
    // Blanks the display at once.
    void Clear();

    bool atRest() const { return samples_.empty(); }

  protected:
    void redraw() override;

  private:
    struct Span {
        int top, bottom;  // the rows a column lights, top to bottom
        bool operator==(const Span&) const = default;
    };
    void traceOf(const std::vector<float>& samples, std::vector<Span>& trace) const;
    bool showTrace();
    void drawTrace();

    const VisualRing* ring_;
    std::vector<float> samples_;  // empty at rest
    std::vector<float> right_;
    std::vector<Span> trace_;  // a column each
    std::vector<Span> next_;   // kept: Feed runs at every frame
    std::vector<Span> drawn_;  // what the picture shows
};

}  // namespace engine
