// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>

#include "Palette.h"

// A drawing and the colour table it is reduced to.
struct Artwork {
    QImage drawing;
    Palette palette;
};

// One function per picture. Each draws at the picture's exact size; see-through pixels
// are left with zero alpha and become white, the transparent colour.
namespace art {
// Panels (PanelArt.cpp)
Artwork mainPanel();
Artwork topPiece();
Artwork titleBar();
Artwork bottomBar();
Artwork connector();
Artwork widePiece();
// Controls (ControlArt.cpp)
Artwork toolPanel();
Artwork folderButton();
Artwork playButton();
Artwork stopButton();
Artwork pauseButton();
Artwork volumeTrack();
Artwork volumeThumb();
Artwork seekGroove();
Artwork seekThumb();
Artwork closeButton();
// Frames and the icon (FrameArt.cpp)
Artwork listFrame();
Artwork side();
Artwork icon32();
Artwork icon16();
Artwork icon48();
}  // namespace art
