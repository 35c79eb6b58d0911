// SPDX-License-Identifier: GPL-3.0-or-later
#include "animation/Steps.h"

namespace animation {

namespace {

// Main panel in from the left with the seek groove and thumb.
constexpr Follower kSeekParts[] = {{"TransImg15", 66}, {"TransImg16", 76}};
// The leader overshoots 0 before these run, so they set it back, and its followers to 0 plus their
// offsets. The Stop keeps the step from running again; the Start hands over to the next one.
constexpr Action kTimer1Final[] = {
    {Op::Stop, "Timer1"},          {Op::SetLeft, "TransImg15", 66}, {Op::SetLeft, "TransImg16", 76},
    {Op::SetLeft, "TransImg1", 0}, {Op::Start, "Timer2"},
};

// Top piece down; the displays appear once it has arrived.
constexpr Action kTimer2Final[] = {
    {Op::Stop, "Timer2"},      {Op::SetTop, "TransImg2", 9},  {Op::Show, "Text1"},
    {Op::Show, "Text2"},       {Op::Show, "Text3"},           {Op::Show, "Text4"},
    {Op::Show, "Text5"},       {Op::Show, "VFmp3level1"},     {Op::Show, "VFmp3level2"},
    {Op::Show, "VFmp3scope1"}, {Op::Start, "ВыдСоединение2"},
};

// Connector down from behind the main panel; then the track list.
constexpr Action kConnectorShow[] = {{Op::Show, "TransImg11"}};
// No Start here: the chain that began with Timer1 ends once the list is shown.
constexpr Action kConnectorInFinal[] = {
    {Op::SetTop, "TransImg11", 145},
    {Op::Stop, "ВыдСоединение2"},
    {Op::Show, "File1"},
};

// Tool panel down with the buttons, the wide piece and the volume slider.
constexpr Follower kToolParts[] = {
    {"TransImg8", 9},    {"TransImg9", 33}, {"TransImg10", 57}, {"TransImg7", 81},
    {"TransImg12", -24}, {"TransImg13", 0}, {"Text6", 9},       {"TransImg14", 29},
};
// The wide piece keeps where the last tick put it.
constexpr Action kToolInFinal[] = {
    {Op::Stop, "ВыдвиганиеИнструм"}, {Op::SetTop, "TransImg13", 72},
    {Op::SetTop, "Text6", 81},       {Op::SetTop, "TransImg14", 101},
    {Op::SetTop, "TransImg6", 72},   {Op::SetTop, "TransImg8", 81},
    {Op::SetTop, "TransImg9", 105},  {Op::SetTop, "TransImg10", 129},
    {Op::SetTop, "TransImg7", 153},
};

constexpr Action kListHide[] = {{Op::Hide, "File1"}};
constexpr Action kConnectorOutFinal[] = {
    {Op::Hide, "TransImg11"},
    {Op::Stop, "УбрСоединение2"},
    {Op::Start, "Timer3"},
};

// The same eight elements that kTimer2Final shows; one added there needs hiding here too.
constexpr Action kDisplaysHide[] = {
    {Op::Hide, "Text1"},       {Op::Hide, "Text2"},       {Op::Hide, "Text3"},
    {Op::Hide, "Text4"},       {Op::Hide, "Text5"},       {Op::Hide, "VFmp3level1"},
    {Op::Hide, "VFmp3level2"}, {Op::Hide, "VFmp3scope1"},
};
constexpr Action kTimer3Final[] = {{Op::Stop, "Timer3"}, {Op::Start, "УберИнструм"}};
constexpr Action kToolOutFinal[] = {{Op::Stop, "УберИнструм"}, {Op::Start, "Timer4"}};
// The end of the closing chain: the window unloads only after its last timer has stopped.
constexpr Action kTimer4Final[] = {{Op::Stop, "Timer4"}, {Op::Unload}};

// The opening timers are stopped first, since they move the same elements the other way and would
// work against the closing steps. УбрСоединение2 then starts the closing chain, which goes on
// through Timer3, УберИнструм and Timer4.
constexpr Action kClosePressActions[] = {
    {Op::Stop, "Timer1"},          {Op::Stop, "Timer2"},
    {Op::Stop, "ВыдСоединение2"},  {Op::Stop, "ВыдвиганиеИнструм"},
    {Op::Start, "УбрСоединение2"},
};

}  // namespace

// timer, leader, axis, move, end, followers, every tick, final
const Step kTimer1{"Timer1", "TransImg1", Axis::Left, 15, 0, kSeekParts, {}, kTimer1Final};
const Step kTimer2{"Timer2", "TransImg2", Axis::Top, 2, 9, {}, {}, kTimer2Final};
const Step kВыдСоединение2{"ВыдСоединение2", "TransImg11",     Axis::Top, 1, 145, {},
                           kConnectorShow,   kConnectorInFinal};
// No action in these tables starts this timer. From 72 the leader goes on to 75 and passes, which
// leaves TransImg12 at 51; the finals set the others to 72 plus their offsets, such as 72 + 33 =
// 105 for TransImg9.
const Step kВыдвиганиеИнструм{"ВыдвиганиеИнструм", "TransImg6", Axis::Top,   3, 72,
                              kToolParts,          {},          kToolInFinal};

// From 145 the leader reaches 121 after 24 ticks and passes at 120 on the next. It is then hidden,
// so its position is not corrected.
const Step kУбрСоединение2{"УбрСоединение2", "TransImg11",      Axis::Top, -1, 121, {},
                           kListHide,        kConnectorOutFinal};
const Step kTimer3{"Timer3", "TransImg2", Axis::Top, -2, -45, {}, kDisplaysHide, kTimer3Final};
// From 72, 31 ticks bring the leader to -83, the first value below -81, with the tool parts
// following at their offsets.
const Step kУберИнструм{"УберИнструм", "TransImg6", Axis::Top, -5,
                        -81,           kToolParts,  {},        kToolOutFinal};
// From 0 the leader stands at -270 after 18 ticks and passes at -285 on the 19th.
const Step kTimer4{"Timer4", "TransImg1", Axis::Left, -15, -280, kSeekParts, {}, kTimer4Final};

// checkNames walks this list, so a step left out of it would run with its names unchecked.
std::span<const Step* const> allSteps() {
    static const Step* const steps[] = {
        &kTimer1,         &kTimer2, &kВыдСоединение2, &kВыдвиганиеИнструм,
        &kУбрСоединение2, &kTimer3, &kУберИнструм,    &kTimer4};
    return steps;
}

const std::span<const Action> kClosePress = kClosePressActions;

}  // namespace animation
