// SPDX-License-Identifier: GPL-3.0-or-later
#include "animation/StepRunner.h"

#include <QtGlobal>

#include "animation/Steps.h"
#include "app/Form1.h"

namespace animation {

namespace {

// The name must exist, because the lookup result is dereferenced without a check; checkNames, run
// from Form1::initAnimation, establishes this for the names in the tables. Some of those names are
// Cyrillic, hence the UTF-8 conversion.
app::Element& elementOf(const app::Form1& form, const char* name) {
    return *form.element(QString::fromUtf8(name));
}

app::SkinTimer& timerOf(const app::Form1& form, const char* name) {
    return *form.timer(QString::fromUtf8(name));
}

float position(const app::Element& e, Axis axis) {
    return axis == Axis::Left ? e.Left() : e.Top();
}

void place(app::Element& e, Axis axis, float value) {
    if (axis == Axis::Left)
        e.setLeft(value);
    else
        e.setTop(value);
}

// Strictly past the end value, in the direction of the move.
bool passed(const Step& step, float value) {
    // Landing exactly on the end does not count: with move 15 and end 0, a leader at 0 goes on to
    // 15 before it passes. A move of 0 would be judged like a negative one.
    return step.move > 0 ? value > step.end : value < step.end;
}

void perform(app::Form1& form, const Action& a) {
    switch (a.op) {
        case Op::Start:
            timerOf(form, a.target).setEnabled(true);
            break;
        case Op::Stop:
            timerOf(form, a.target).setEnabled(false);
            break;
        case Op::SetLeft:
            elementOf(form, a.target).setLeft(a.value);
            break;
        case Op::SetTop:
            elementOf(form, a.target).setTop(a.value);
            break;
        case Op::Show:
            elementOf(form, a.target).setVisible(true);
            break;
        case Op::Hide:
            elementOf(form, a.target).setVisible(false);
            break;
        case Op::Unload:
            form.Unload();
            break;
    }
}

bool names(const app::Form1& form, const Action& a) {
    switch (a.op) {
        case Op::Start:
        case Op::Stop:
            return form.timer(QString::fromUtf8(a.target)) != nullptr;
        // Unload carries a null target, so it is accepted here without a lookup, and require never
        // prints that name.
        case Op::Unload:
            return true;
        default:
            return form.element(QString::fromUtf8(a.target)) != nullptr;
    }
}

void require(bool found, const char* name) {
    if (!found) qFatal("animation: the window has no element or timer named %s", name);
}

}  // namespace

void run(app::Form1& form, std::span<const Action> actions) {
    for (const Action& a : actions) perform(form, a);
}

void tick(app::Form1& form, const Step& step) {
    // These run again on each tick until the timer stops, so they must bear repetition, as showing
    // or hiding an element does.
    run(form, step.everyTick);
    app::Element& leader = elementOf(form, step.leader);
    place(leader, step.axis, position(leader, step.axis) + step.move);
    // Each follower from the leader as it reads back, not from the sum above.
    for (const Follower& f : step.followers)
        place(elementOf(form, f.element), step.axis, position(leader, step.axis) + f.offset);
    // Last, so that positions set by the finals replace the ones just given. In kTimer1 a leader
    // at 0 moves to 15 and its followers to 81 and 91; the finals then put them at 0, 66 and 76.
    if (passed(step, position(leader, step.axis))) run(form, step.finals);
}

void checkNames(const app::Form1& form) {
    auto checkActions = [&](std::span<const Action> actions) {
        for (const Action& a : actions) require(names(form, a), a.target);
    };
    for (const Step* s : allSteps()) {
        require(form.timer(QString::fromUtf8(s->timer)) != nullptr, s->timer);
        require(form.element(QString::fromUtf8(s->leader)) != nullptr, s->leader);
        for (const Follower& f : s->followers)
            require(form.element(QString::fromUtf8(f.element)) != nullptr, f.element);
        checkActions(s->everyTick);
        checkActions(s->finals);
    }
    // The close-press actions belong to no Step, so the loop above does not reach them.
    checkActions(kClosePress);
}

}  // namespace animation
