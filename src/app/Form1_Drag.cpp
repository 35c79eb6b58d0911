// Dragging the window by its title bar, held flush at the screen's edges.
#include "app/Form1.h"
#include "app/Rounding.h"
#include "app/WindowDrag.h"

namespace app {

void Form1::TransImg3_MouseDown(qint16, qint16, float x, float y) {
    vars.GrabX = toInt16(x);
    vars.GrabY = toInt16(y);
}

void Form1::TransImg3_MouseMove(qint16 button, qint16, float, float) {
    const QPoint cursor = GetCursorPos();
    const DragWrites w = dragStep(vars, cursor, button, ScreenAt(cursor), Width(), Height());
    if (w.top) setTop(*w.top);
    if (w.left) setLeft(*w.left);
}

}  // namespace app
