// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace app {

class Form1;

// SIGTERM, SIGINT and SIGHUP end the program as a Quit does, so that whatever
// is cleaned up at exit (the covers under $XDG_RUNTIME_DIR) is: SIGINT by the
// close button's path, with its closing; SIGTERM and SIGHUP, sent as the
// session goes away, at once (playback stopped, an open dialog closed, the
// window unloaded); a second signal while the closing runs, at once too.
// The handlers only write to a pipe that the user-interface thread reads.
// False, with a line on standard error, when the pipe cannot be had.
bool endOnSignals(Form1& form);

}  // namespace app
