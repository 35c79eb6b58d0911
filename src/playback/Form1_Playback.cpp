#include "app/Form1.h"

namespace app {

void Form1::initPlayback() {}
void Form1::TransImg8_MouseDown(qint16, qint16, float, float) {}
void Form1::TransImg9_MouseUp(qint16, qint16, float, float) {}
void Form1::TransImg10_MouseUp(qint16, qint16, float, float) {}
void Form1::TransImg16_MouseDown(qint16, qint16, float, float) {}
void Form1::TransImg16_MouseMove(qint16, qint16, float, float) {}
void Form1::TransImg16_MouseUp(qint16, qint16, float, float) {}
void Form1::TransImg14_MouseDown(qint16, qint16, float, float) {}
void Form1::TransImg14_MouseMove(qint16, qint16, float, float) {}
void Form1::VFmp3player1_StreamInfo(qint16, qint32, qint32) {}
void Form1::VFmp3player1_TagTexts(const QString&, const QString&, const QString&, const QString&,
                                  const QString&, const QString&) {}
void Form1::VFmp3player1_LengthKnown(qint32) {}
void Form1::VFmp3player1_VisualData(qint32) {}
void Form1::VFmp3player1_PositionTick(qint32) {}

}  // namespace app
