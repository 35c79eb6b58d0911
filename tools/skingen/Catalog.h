// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <span>

#include "Art.h"

// What each picture file must be, and who draws it.
struct PictureSpec {
    const char* file;
    int width;
    int height;
    int colours;           // entries in the colour table
    bool whiteSeeThrough;  // white is in the table and named the transparent colour
    bool whiteFree;        // no pixel may be white
    bool alsoPng;          // the icon is also written as a PNG for the desktop
    Artwork (*draw)();
};

std::span<const PictureSpec> catalog();
