// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace app {
class Form1;
}

namespace desktop {

class WatchedPlayer;

// The sound server's requests to make way (a call) reach the window as its
// Pause button would: playing, it pauses; at the request's end it resumes,
// but only if that pause was the request's and nothing was pressed since.
void followCorkRequests(app::Form1& form, WatchedPlayer& player);

}  // namespace desktop
