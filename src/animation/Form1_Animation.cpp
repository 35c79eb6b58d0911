// SPDX-License-Identifier: GPL-3.0-or-later
// The opening and closing sequences: each timer's tick runs its step of the
// table in Steps.cpp.
#include "animation/StepRunner.h"
#include "animation/Steps.h"
#include "app/Form1.h"

namespace app {

void Form1::initAnimation() {
    animation::checkNames(*this);
}

void Form1::Timer1_Timer() {
    animation::tick(*this, animation::kTimer1);
}
void Form1::Timer2_Timer() {
    animation::tick(*this, animation::kTimer2);
}
void Form1::ВыдСоединение2_Timer() {
    animation::tick(*this, animation::kВыдСоединение2);
}
void Form1::ВыдвиганиеИнструм_Timer() {
    animation::tick(*this, animation::kВыдвиганиеИнструм);
}
void Form1::УбрСоединение2_Timer() {
    animation::tick(*this, animation::kУбрСоединение2);
}
void Form1::Timer3_Timer() {
    animation::tick(*this, animation::kTimer3);
}
void Form1::УберИнструм_Timer() {
    animation::tick(*this, animation::kУберИнструм);
}
void Form1::Timer4_Timer() {
    animation::tick(*this, animation::kTimer4);
}

// Any button closes, on the press. The engine stops before anything moves.
void Form1::TransImg17_MouseDown(qint16, qint16, float, float) {
    closing_ = true;
    VFmp3player1->Stop();
    animation::run(*this, animation::kClosePress);
}

}  // namespace app
