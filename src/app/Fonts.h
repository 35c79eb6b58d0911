// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>

namespace app {

// The small faces of the volume number and the track list: sharp bitmap faces
// (misc-fixed 4x6 and 5x8, which carry Cyrillic), loaded by the application
// itself since fontconfig hides bitmap faces; a small default face otherwise.
QFont volumeNumberFont();
QFont trackListFont();

// Starts reading the font configuration and the two faces on a thread of its
// own (the font database is thread-safe), so that the window's other set-up
// runs meanwhile. The two functions above wait for it.
void prefetchFonts();

}  // namespace app
