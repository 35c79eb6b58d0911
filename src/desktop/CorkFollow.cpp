// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/CorkFollow.h"

#include <memory>
#include <utility>

#include "app/Form1.h"
#include "desktop/SkinButtons.h"
#include "desktop/WatchedPlayer.h"

namespace desktop {

void followCorkRequests(app::Form1& form, WatchedPlayer& player) {
    // Set by a pause of ours, cleared by any change of state after it.
    auto corked = std::make_shared<bool>(false);
    QObject::connect(&player, &WatchedPlayer::stateChanged, &form, [corked] { *corked = false; });
    QObject::connect(
        &player, &engine::PlayerInterface::CorkRequested, &form,
        [&form, &player, corked](bool cork) {
            using S = WatchedPlayer::State;
            if (cork && player.state() == S::Playing) {
                // Any stateChanged raised during the press clears the flag, so it is set after the
                // press, and only if the player did end up paused.
                pressPause(form);
                *corked = player.state() == S::Paused;
            } else if (!cork && std::exchange(*corked, false) && player.state() == S::Paused) {
                pressPlay(form);
            }
        });
}

}  // namespace desktop
