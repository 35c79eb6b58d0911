#pragma once

#include <QFont>

namespace app {

// The small faces of the volume number and the track list: sharp bitmap faces
// (misc-fixed 4x6 and 5x8, which carry Cyrillic), loaded by the application
// itself since fontconfig hides bitmap faces; a small default face otherwise.
QFont volumeNumberFont();
QFont trackListFont();

}  // namespace app
