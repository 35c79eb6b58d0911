#include "app/Form1.h"

namespace app {

void Form1::initAnimation() {}
void Form1::Timer1_Timer() {}
void Form1::Timer2_Timer() {}
void Form1::ВыдСоединение2_Timer() {}
void Form1::ВыдвиганиеИнструм_Timer() {}
void Form1::УбрСоединение2_Timer() {}
void Form1::Timer3_Timer() {}
void Form1::УберИнструм_Timer() {}
void Form1::Timer4_Timer() {}
void Form1::TransImg17_MouseDown(qint16, qint16, float, float) {}

}  // namespace app
