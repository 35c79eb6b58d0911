// SPDX-License-Identifier: GPL-3.0-or-later
#include "Catalog.h"

namespace {
// clang-format off
constexpr PictureSpec kPictures[] = {
    {"TransImg1.gif",  200, 100,  8, true,  false, false, art::mainPanel},
    {"TransImg2.gif",   41,  64, 64, true,  false, false, art::topPiece},
    {"TransImg3.gif",  260,  20, 32, true,  true,  false, art::titleBar},
    {"TransImg4.gif",  260,  20, 16, true,  true,  false, art::bottomBar},
    {"TransImg5.gif",  189,  73, 16, true,  true,  false, art::listFrame},
    {"TransImg6.gif",   21, 100,  4, true,  false, false, art::toolPanel},
    {"TransImg7.gif",   13,  13,  4, true,  true,  false, art::folderButton},
    {"TransImg8.gif",   13,  13,  4, true,  true,  false, art::playButton},
    {"TransImg9.gif",   13,  13,  4, true,  true,  false, art::stopButton},
    {"TransImg10.gif",  13,  13,  4, true,  true,  false, art::pauseButton},
    {"TransImg11.gif",  23,  50, 32, true,  false, false, art::connector},
    // Its element masks the display grey instead, so it carries no transparent colour.
    {"TransImg12.gif", 100,  25, 32, false, false, false, art::widePiece},
    {"TransImg13.gif",  21, 100, 16, true,  false, false, art::volumeTrack},
    {"TransImg14.gif",  13,  13,  4, true,  false, false, art::volumeThumb},
    {"TransImg15.gif", 133,  17,  8, true,  false, false, art::seekGroove},
    {"TransImg16.gif",  13,  13,  4, true,  false, false, art::seekThumb},
    {"TransImg17.gif",  12,  12, 32, true,  true,  false, art::closeButton},
    {"Side.gif",        24,  64, 16, true,  false, false, art::side},
    {"icon32.gif",      32,  32, 16, true,  false, true,  art::icon32},
    {"icon16.gif",      16,  16, 16, true,  false, true,  art::icon16},
    {"icon48.gif",      48,  48, 16, true,  false, true,  art::icon48},
};
// clang-format on
}  // namespace

// Hands out a view of the constant table, so nothing is copied and the span stays valid for the
// whole run. Its length comes from the array: a new row needs no count changed. Nothing is drawn
// until a caller uses a row's draw pointer. The width and height must equal the canvas that
// function makes, as with TransImg13.gif at 21 x 100 and volumeTrack(). In the table, each row
// marked whiteFree is also whiteSeeThrough, and only the three icons are also written as PNG.
std::span<const PictureSpec> catalog() {
    return kPictures;
}
