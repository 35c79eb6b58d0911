// SPDX-License-Identifier: GPL-3.0-or-later
// Which handler hears which event: tables, bound once when the window is built.
#include "app/Form1.h"
#include "engine/displays/LevelMeter.h"
#include "engine/displays/Scope.h"
#include "library/FileList.h"

namespace app {

namespace {

using MouseEvent = void (SkinImage::*)(qint16, qint16, float, float);
using MouseHandler = void (Form1::*)(qint16, qint16, float, float);

// A row holds a pointer to the Form1 member that will hold the element, not the element itself, so
// the table can be a constant that names no particular window. bindHandlers() resolves it with
// this->*, which reads the member as it stands at that moment.
struct MouseBinding {
    SkinImage* Form1::*element;
    MouseEvent event;
    MouseHandler handler;
};

// One row per element and event: TransImg16 has three, for press, move and release, TransImg8 the
// press alone. SkinImage::click() emits both a press and a release, so an element bound to either
// is reached by it too.
const MouseBinding kMouseBindings[] = {
    {&Form1::TransImg3, &SkinImage::MouseDown, &Form1::TransImg3_MouseDown},
    {&Form1::TransImg3, &SkinImage::MouseMove, &Form1::TransImg3_MouseMove},
    {&Form1::TransImg17, &SkinImage::MouseDown, &Form1::TransImg17_MouseDown},
    {&Form1::TransImg8, &SkinImage::MouseDown, &Form1::TransImg8_MouseDown},
    {&Form1::TransImg9, &SkinImage::MouseUp, &Form1::TransImg9_MouseUp},
    {&Form1::TransImg10, &SkinImage::MouseUp, &Form1::TransImg10_MouseUp},
    {&Form1::TransImg16, &SkinImage::MouseDown, &Form1::TransImg16_MouseDown},
    {&Form1::TransImg16, &SkinImage::MouseMove, &Form1::TransImg16_MouseMove},
    {&Form1::TransImg16, &SkinImage::MouseUp, &Form1::TransImg16_MouseUp},
    {&Form1::TransImg14, &SkinImage::MouseDown, &Form1::TransImg14_MouseDown},
    {&Form1::TransImg14, &SkinImage::MouseMove, &Form1::TransImg14_MouseMove},
    {&Form1::TransImg7, &SkinImage::MouseUp, &Form1::TransImg7_MouseUp},
};

// Same shape as a mouse row, without an event: a timer has a single onTimer slot, and its handler
// takes no arguments.
struct TimerBinding {
    SkinTimer* Form1::*timer;
    void (Form1::*handler)();
};

const TimerBinding kTimerBindings[] = {
    {&Form1::Timer1, &Form1::Timer1_Timer},
    {&Form1::Timer2, &Form1::Timer2_Timer},
    {&Form1::ВыдСоединение2, &Form1::ВыдСоединение2_Timer},
    {&Form1::ВыдвиганиеИнструм, &Form1::ВыдвиганиеИнструм_Timer},
    {&Form1::УбрСоединение2, &Form1::УбрСоединение2_Timer},
    {&Form1::Timer3, &Form1::Timer3_Timer},
    {&Form1::УберИнструм, &Form1::УберИнструм_Timer},
    {&Form1::Timer4, &Form1::Timer4_Timer},
};

}  // namespace

// The elements, timers, File1 and VFmp3player1 must exist before this runs, as their pointers are
// read here. A second call would connect the signals again, so a single press would run its
// handler twice; the timers would merely have onTimer overwritten.
void Form1::bindHandlers() {
    for (const MouseBinding& b : kMouseBindings)
        connect(this->*b.element, b.event, this, b.handler);
    // The lambda copies the handler pointer into h, because b refers to the loop's current row and
    // is gone when the timer ticks.
    for (const TimerBinding& b : kTimerBindings)
        (this->*b.timer)->onTimer = [this, h = b.handler] { (this->*h)(); };
    connect(File1, &library::FileList::Click, this, &Form1::File1_Click);
    connect(File1, &library::FileList::listingApplied, this, &Form1::File1_ListingApplied);
    using P = engine::PlayerInterface;
    connect(VFmp3player1, &P::StreamInfo, this, &Form1::VFmp3player1_StreamInfo);
    connect(VFmp3player1, &P::TagTexts, this, &Form1::VFmp3player1_TagTexts);
    connect(VFmp3player1, &P::LengthKnown, this, &Form1::VFmp3player1_LengthKnown);
    connect(VFmp3player1, &P::VisualData, this, &Form1::VFmp3player1_VisualData);
    connect(VFmp3player1, &P::PositionTick, this, &Form1::VFmp3player1_PositionTick);
    connect(VFmp3player1, &P::TrackAdvanced, this, &Form1::VFmp3player1_TrackAdvanced);
    connect(VFmp3player1, &P::TrackEnded, this, &Form1::VFmp3player1_TrackEnded);
    connect(VFmp3player1, &P::TrackRefused, this, &Form1::VFmp3player1_TrackRefused);
}

// Needs VFmp3player1 first: its one ring is handed to the scope and both meters. The feed and
// clear hooks hold plain pointers to the displays, so they may be called only while the adopted
// display lives.
void Form1::adoptDisplays() {
    const engine::VisualRing* ring = VFmp3player1->visualRing();
    auto* scope = new engine::Scope(ring);
    VFmp3scope1->adopt(scope);
    VFmp3scope1->feed = [scope](qint32 v) { scope->Feed(v); };
    VFmp3scope1->clear = [scope] { scope->Clear(); };
    // Each meter's channel is its setting: the left meter shows channel 0, the right one 1.
    const std::pair<EngineHost*, int> meters[] = {{VFmp3level1, 0}, {VFmp3level2, 1}};
    for (auto [host, channel] : meters) {
        // The hooks below capture meter by value, so each host keeps its own: the second pass ties
        // VFmp3level2 to the meter of channel 1.
        auto* meter = new engine::LevelMeter(ring, channel);
        host->adopt(meter);
        host->feed = [meter](qint32 v) { meter->Feed(v); };
        host->clear = [meter] { meter->Clear(); };
    }
}

}  // namespace app
