// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/AlsaQuiet.h"

#include <alsa/asoundlib.h>

namespace app {

namespace {

// The library's trace of a failure whose outcome SDL hands up to the output,
// which says it in the program's wording.
extern "C" void dropAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

void quietAlsa() {
    // SDL opens the same libasound later; the handler is the library's, for all its users.
    snd_lib_error_set_handler(dropAlsaMessage);
}

}  // namespace app
