#include "desktop/Shortcuts.h"

#include <QShortcut>
#include <functional>

#include "app/Form1.h"
#include "desktop/WatchedPlayer.h"
#include "library/FileList.h"
#include "playback/SliderDrive.h"

namespace desktop {

namespace {

constexpr int kSeekStepSeconds = 5;
constexpr int kVolumeStep = 10;

qint32 heardSeconds(const WatchedPlayer& p) {
    return qint32(p.positionUs() / 1'000'000);
}

struct Key {
    QKeySequence keys;
    std::function<void(app::Form1&, const WatchedPlayer&)> action;
};

const Key* keyTable(std::size_t& count) {
    using S = WatchedPlayer::State;
    static const Key keys[] = {
        {QKeySequence(Qt::Key_Space),
         [](app::Form1& f, const WatchedPlayer& p) {
             if (p.state() == S::Playing)
                 f.TransImg10_MouseUp(1, 0, 0, 0);
             else
                 f.TransImg8_MouseDown(1, 0, 0, 0);
         }},
        {QKeySequence(Qt::CTRL | Qt::Key_O),
         [](app::Form1& f, const WatchedPlayer&) { f.TransImg7_MouseUp(1, 0, 0, 0); }},
        {QKeySequence(Qt::Key_Left),
         [](app::Form1& f, const WatchedPlayer& p) {
             playback::dragSeekTo(f, heardSeconds(p) - kSeekStepSeconds);
         }},
        {QKeySequence(Qt::Key_Right),
         [](app::Form1& f, const WatchedPlayer& p) {
             playback::dragSeekTo(f, heardSeconds(p) + kSeekStepSeconds);
         }},
        {QKeySequence(Qt::CTRL | Qt::Key_Up),
         [](app::Form1& f, const WatchedPlayer&) {
             playback::dragVolumeTo(f, playback::volumeShown(f) + kVolumeStep);
         }},
        {QKeySequence(Qt::CTRL | Qt::Key_Down),
         [](app::Form1& f, const WatchedPlayer&) {
             playback::dragVolumeTo(f, playback::volumeShown(f) - kVolumeStep);
         }},
        {QKeySequence(Qt::CTRL | Qt::Key_L),
         [](app::Form1&, const WatchedPlayer& p) { p.order().cycleLoop(); }},
        {QKeySequence(Qt::CTRL | Qt::Key_R),
         [](app::Form1&, const WatchedPlayer& p) { p.order().toggleShuffle(); }},
        {QKeySequence(Qt::CTRL | Qt::Key_Q),
         [](app::Form1& f, const WatchedPlayer&) {
             if (!f.isUnloaded()) f.TransImg17_MouseDown(1, 0, 0, 0);
         }},
    };
    count = std::size(keys);
    return keys;
}

}  // namespace

void installShortcuts(app::Form1& form, const WatchedPlayer& player) {
    std::size_t count = 0;
    const Key* keys = keyTable(count);
    for (std::size_t i = 0; i < count; ++i) {
        auto* shortcut = new QShortcut(keys[i].keys, &form);
        QObject::connect(shortcut, &QShortcut::activated, &form,
                         [&form, &player, action = keys[i].action] { action(form, player); });
    }
    QWidget* order[] = {form.File1,     form.TransImg8,  form.TransImg9,  form.TransImg10,
                        form.TransImg7, form.TransImg16, form.TransImg14, form.TransImg17};
    for (std::size_t i = 1; i < std::size(order); ++i) {
        order[i]->setFocusPolicy(Qt::TabFocus);
        QWidget::setTabOrder(order[i - 1], order[i]);
    }
}

}  // namespace desktop
