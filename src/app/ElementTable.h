// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace app {

enum class Kind { SkinImage, TextBox, FileList, Picture, Player, Scope, LevelMeter };

// The stored settings of a picture element. A colour is 0xRRGGBB; -1 means unset.
struct SkinSettings {
    const char* picture = nullptr;  // resource path
    bool transparent = false;
    std::int32_t maskcolor = -1;
    std::int32_t backcolor = -1;
    bool autosize = false;
};

// One element placed on the window. Ranks run from 1 (in front) to 31 (behind);
// the table is in rank order, so an element's index is its rank less one.
struct ElementSpec {
    const char* name;  // UTF-8
    Kind kind;
    float left, top;
    int width, height;
    bool visible;
    const char* accessibleName;  // empty: nothing a person uses
    SkinSettings skin;
};

struct TimerSpec {
    const char* name;
    bool enabled;
    int intervalMs;
};

// The default mask colour of a transparent skin image that names none.
inline constexpr std::int32_t kDefaultMaskColor = 0xFFFFFF;
inline constexpr std::int32_t kWindowBackground = 0x404040;

extern const std::array<ElementSpec, 31> kElements;
extern const std::array<TimerSpec, 8> kTimers;

}  // namespace app
