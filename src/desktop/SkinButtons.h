// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/Form1.h"
#include "session/PlaySession.h"

namespace desktop {

// What a click on the skin's Play, Stop and Pause buttons runs: the keys, MPRIS
// and a call's cork act through these, so the window shows what a click shows.
inline void pressPlay(app::Form1& f) {
    f.TransImg8_MouseDown(1, 0, 0, 0);
}
inline void pressStop(app::Form1& f) {
    f.TransImg9_MouseUp(1, 0, 0, 0);
}
inline void pressPause(app::Form1& f) {
    f.TransImg10_MouseUp(1, 0, 0, 0);
}

// Next (1) or Previous (-1), as the session has it: its entry plays as if chosen.
inline void stepTrack(app::Form1& f, int step) {
    f.playEntry(f.session().take(step));
}

}  // namespace desktop
