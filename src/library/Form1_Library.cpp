#include "app/Form1.h"

namespace app {

void Form1::initLibrary() {}
void Form1::TransImg7_MouseUp(qint16, qint16, float, float) {}
void Form1::File1_Click() {}

}  // namespace app
