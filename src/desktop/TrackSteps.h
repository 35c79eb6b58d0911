#pragma once

#include <QString>

namespace app {
class Form1;
}

namespace library {
class FileList;
}

namespace desktop {

// The list entry `step` entries after (1) or before (-1) the selected one: the
// first for a step on, none for a step back, when nothing is selected; empty
// when there is none. The keys and MPRIS go to the same entry.
QString neighbourEntry(const library::FileList& list, int step);
// Selects that entry, which plays it as a click on it does; nothing when there is none.
void goToNeighbour(app::Form1& form, int step);

}  // namespace desktop
