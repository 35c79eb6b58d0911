// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace app {

// Keeps libasound's own lines ("ALSA lib conf.c:...") off standard error: with
// no sound server and no card it writes eight of them as SDL tries its ALSA
// driver, and the refusal is already said in the program's one line. Call at
// start-up, before any sound output is opened.
void quietAlsa();

}  // namespace app
