// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/Form1.h"
#include "app/SkinTimer.h"

// Fires every running timer of the window, round after round, until none runs
// (at most `limit` rounds): the opening, tick by tick, without waiting on a clock.
inline void runTimersOut(app::Form1& form, int limit = 2000) {
    for (int round = 0; round < limit; ++round) {
        bool fired = false;
        for (app::SkinTimer* t : form.timers()) {
            if (!t->Enabled()) continue;
            t->fire();
            fired = true;
        }
        if (!fired) return;
    }
}
