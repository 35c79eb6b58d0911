// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ElementTable.h"

namespace app {

namespace {
// Supplies the fixed data from which Form1 builds its elements and timers. Form1 makes one object
// per row and then finds it again by the name given here, so a name has to match its row in
// Form1.cpp to the letter. Positions are the starting ones and may lie partly outside the window:
// TransImg1, 200 wide at left -195, shows only 5 pixels. Keep the array sizes equal to the rows,
// since a missing row would become a zeroed entry whose null accessibleName Form1 dereferences.
constexpr std::int32_t kWhite = 0xFFFFFF;
// The same value as the back colour of Text1 to Text5 in Form1.cpp; change them together.
constexpr std::int32_t kDisplay = 0x333333;

// Defaults cover only trailing arguments, so a row that wants autosize has to spell out both
// colours first, as in skin(path, false, -1, -1, true).
constexpr SkinSettings skin(const char* picture, bool transparent, std::int32_t mask = -1,
                            std::int32_t back = -1, bool autosize = false) {
    // Filled by position: the order has to follow the fields of SkinSettings, and swapping the two
    // colours would still compile.
    return SkinSettings{picture, transparent, mask, back, autosize};
}
}  // namespace

// clang-format off
const std::array<ElementSpec, 31> kElements = {{
    {"TransImg17", Kind::SkinImage, 242, 4, 12, 12, true, "Close", skin(":/skin/TransImg17.gif", false, -1, -1, true)},
    {"TransImg16", Kind::SkinImage, -116, 177, 13, 13, true, "Seek position", skin(":/skin/TransImg16.gif", true, kWhite)},
    {"TransImg15", Kind::SkinImage, -126, 175, 133, 17, true, "", skin(":/skin/TransImg15.gif", true, kWhite)},
    {"Text5", Kind::TextBox, 123, 96, 40, 16, false, "Elapsed time", {}},
    {"TransImg3", Kind::SkinImage, 0, 0, 260, 20, true, "Title bar", skin(":/skin/TransImg3.gif", false)},
    {"ПУТЬ", Kind::TextBox, 297, 153, 91, 19, false, "Folder", {}},
    {"TransImg10", Kind::SkinImage, 208, -18, 13, 13, true, "Pause", skin(":/skin/TransImg10.gif", false, -1, -1, true)},
    {"TransImg9", Kind::SkinImage, 208, -42, 13, 13, true, "Stop", skin(":/skin/TransImg9.gif", false, -1, -1, true)},
    {"TransImg8", Kind::SkinImage, 208, -66, 13, 13, true, "Play", skin(":/skin/TransImg8.gif", false, -1, -1, true)},
    {"TransImg7", Kind::SkinImage, 208, 6, 13, 13, true, "Choose folder", skin(":/skin/TransImg7.gif", false, -1, -1, true)},
    {"TransImg6", Kind::SkinImage, 204, -81, 21, 100, true, "", skin(":/skin/TransImg6.gif", true, kWhite)},
    {"Text4", Kind::TextBox, 63, 96, 40, 16, false, "Sample rate", {}},
    {"Text3", Kind::TextBox, 33, 96, 31, 16, false, "Bitrate", {}},
    {"Text2", Kind::TextBox, 162, 78, 34, 16, false, "Total time", {}},
    {"VFmp3scope1", Kind::Scope, 33, 132, 154, 37, false, "Oscilloscope", {}},
    {"VFmp3level2", Kind::LevelMeter, 189, 96, 7, 72, false, "Right level", {}},
    {"VFmp3level1", Kind::LevelMeter, 24, 96, 7, 72, false, "Left level", {}},
    {"Text1", Kind::TextBox, 24, 78, 139, 16, false, "Caption", {}},
    {"TransImg1", Kind::SkinImage, -195, 72, 200, 100, true, "", skin(":/skin/TransImg1.gif", true, kWhite, kWindowBackground)},
    {"File1", Kind::FileList, 42, 201, 178, 62, false, "Tracks", {}},
    {"TransImg2", Kind::SkinImage, 30, -45, 41, 64, true, "", skin(":/skin/TransImg2.gif", true, kWhite)},
    {"TransImg4", Kind::SkinImage, 0, 270, 260, 20, true, "", skin(":/skin/TransImg4.gif", false, -1, -1, true)},
    {"VFmp3player1", Kind::Player, 285, 186, 32, 32, true, "", {}},
    {"TransImg5", Kind::SkinImage, 36, 195, 189, 73, true, "", skin(":/skin/TransImg5.gif", true)},
    {"TransImg11", Kind::SkinImage, 36, 121, 23, 50, false, "", skin(":/skin/TransImg11.gif", true, kWhite)},
    {"TransImg12", Kind::SkinImage, 93, 0, 103, 25, true, "", skin(":/skin/TransImg12.gif", true, kDisplay, kWindowBackground)},
    {"Text6", Kind::TextBox, 231, -72, 13, 10, true, "Volume", {}},
    {"TransImg14", Kind::SkinImage, 232, -52, 13, 13, true, "Volume", skin(":/skin/TransImg14.gif", true, kWhite)},
    {"TransImg13", Kind::SkinImage, 228, -81, 21, 100, true, "", skin(":/skin/TransImg13.gif", true, kWhite, -1, true)},
    {"Image2", Kind::Picture, 231, 204, 24, 64, true, "", skin(":/skin/Side.gif", true, kWhite)},
    {"Image1", Kind::Picture, 6, 204, 24, 64, true, "", skin(":/skin/Side.gif", true, kWhite)},
}};

// Only the first step of each opening chain is enabled here, Timer1 for the main panel and
// ВыдвиганиеИнструм for the tool panel; the other six wait to be started.
const std::array<TimerSpec, 8> kTimers = {{
    {"Timer1", true, 1},
    {"Timer2", false, 1},
    {"ВыдСоединение2", false, 1},
    {"ВыдвиганиеИнструм", true, 1},
    {"УбрСоединение2", false, 1},
    {"Timer3", false, 1},
    {"УберИнструм", false, 1},
    {"Timer4", false, 1},
}};
// clang-format on

}  // namespace app
