// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/Shortcuts.h"

#include <QKeyEvent>
#include <QShortcut>
#include <algorithm>
#include <functional>

#include "app/Form1.h"
#include "desktop/SkinButtons.h"
#include "desktop/WatchedPlayer.h"
#include "library/FileList.h"
#include "playback/SliderDrive.h"

namespace desktop {

namespace {

constexpr int kSeekStepSeconds = 5;
constexpr int kVolumeStep = 10;
// A focused volume slider's own arrows move its thumb one pixel, its smallest step.
constexpr int kVolumeArrowStep = 2;

using S = WatchedPlayer::State;

qint32 heardSeconds(const WatchedPlayer& p) {
    return qint32(p.positionUs() / 1'000'000);
}

// By exact seconds, whatever the track's length: the thumb's whole percents
// would round a step of a long track to nothing or to more.
void seekBy(app::Form1& f, const WatchedPlayer& p, qint32 seconds) {
    playback::seekExactly(f, heardSeconds(p) + seconds);
}

void volumeBy(app::Form1& f, qint32 delta) {
    playback::dragVolumeTo(f, playback::volumeShown(f) + delta);
}

void playOrPause(app::Form1& f, const WatchedPlayer& p) {
    if (p.state() == S::Playing)
        pressPause(f);
    else
        pressPlay(f);
}

struct Key {
    QKeySequence keys;
    std::function<void(app::Form1&, const WatchedPlayer&)> action;
};

const Key* keyTable(std::size_t& count) {
    static const Key keys[] = {
        {QKeySequence(Qt::Key_Space), playOrPause},
        {QKeySequence(Qt::CTRL | Qt::Key_O),
         [](app::Form1& f, const WatchedPlayer&) { f.TransImg7_MouseUp(1, 0, 0, 0); }},
        {QKeySequence(Qt::Key_Left),
         [](app::Form1& f, const WatchedPlayer& p) { seekBy(f, p, -kSeekStepSeconds); }},
        {QKeySequence(Qt::Key_Right),
         [](app::Form1& f, const WatchedPlayer& p) { seekBy(f, p, kSeekStepSeconds); }},
        {QKeySequence(Qt::CTRL | Qt::Key_Up),
         [](app::Form1& f, const WatchedPlayer&) { volumeBy(f, kVolumeStep); }},
        {QKeySequence(Qt::CTRL | Qt::Key_Down),
         [](app::Form1& f, const WatchedPlayer&) { volumeBy(f, -kVolumeStep); }},
        {QKeySequence(Qt::CTRL | Qt::Key_L),
         [](app::Form1& f, const WatchedPlayer&) { f.session().cycleLoop(); }},
        {QKeySequence(Qt::CTRL | Qt::Key_R),
         [](app::Form1& f, const WatchedPlayer&) { f.session().toggleShuffle(); }},
        {QKeySequence(Qt::CTRL | Qt::Key_Q),
         [](app::Form1& f, const WatchedPlayer&) {
             if (!f.isUnloaded()) f.TransImg17_MouseDown(1, 0, 0, 0);
         }},
        {QKeySequence(Qt::CTRL | Qt::Key_S),
         [](app::Form1& f, const WatchedPlayer&) { pressStop(f); }},
        {QKeySequence(Qt::CTRL | Qt::Key_N),
         [](app::Form1& f, const WatchedPlayer&) { stepTrack(f, 1); }},
        {QKeySequence(Qt::CTRL | Qt::Key_P),
         [](app::Form1& f, const WatchedPlayer&) { stepTrack(f, -1); }},
        // The keyboard's media keys, where the desktop leaves them to the window.
        {QKeySequence(Qt::Key_MediaPlay),
         [](app::Form1& f, const WatchedPlayer& p) {
             if (p.state() != S::Playing) pressPlay(f);
         }},
        {QKeySequence(Qt::Key_MediaPause),
         [](app::Form1& f, const WatchedPlayer& p) {
             if (p.state() == S::Playing) pressPause(f);
         }},
        {QKeySequence(Qt::Key_MediaTogglePlayPause), playOrPause},
        {QKeySequence(Qt::Key_MediaStop),
         [](app::Form1& f, const WatchedPlayer&) { pressStop(f); }},
        {QKeySequence(Qt::Key_MediaNext),
         [](app::Form1& f, const WatchedPlayer&) { stepTrack(f, 1); }},
        {QKeySequence(Qt::Key_MediaPrevious),
         [](app::Form1& f, const WatchedPlayer&) { stepTrack(f, -1); }},
    };
    count = std::size(keys);
    return keys;
}

// What a focused slider does with a key of its own; false for a key it leaves
// to the window. Up and Right go up, Down and Left down; Home is the lowest
// value and End the highest, as on the platform's sliders.
bool sliderKey(app::Form1& f, const WatchedPlayer& p, const QWidget* slider, int key) {
    const bool volume = slider == f.TransImg14;
    const qint32 length = f.vars.TrackLength;
    const qint32 step = volume ? kVolumeArrowStep : kSeekStepSeconds;
    const qint32 page = volume ? kVolumeStep : std::max(1, length / 10);
    auto by = [&](qint32 delta) { volume ? volumeBy(f, delta) : seekBy(f, p, delta); };
    auto to = [&](qint32 value) {
        volume ? playback::dragVolumeTo(f, value) : playback::seekExactly(f, value);
    };
    switch (key) {
        case Qt::Key_Up:
        case Qt::Key_Right:
            by(step);
            return true;
        case Qt::Key_Down:
        case Qt::Key_Left:
            by(-step);
            return true;
        case Qt::Key_PageUp:
            by(page);
            return true;
        case Qt::Key_PageDown:
            by(-page);
            return true;
        case Qt::Key_Home:
            to(0);
            return true;
        case Qt::Key_End:
            to(volume ? 100 : length);
            return true;
        default:
            return false;
    }
}

// The keys of a focused button or slider: they go to it before the window's
// own (Space presses the button instead of playing or pausing, Right on the
// volume slider turns it up instead of seeking). Modified keys stay the window's.
class FocusKeys : public QObject {
  public:
    FocusKeys(app::Form1& form, const WatchedPlayer& player)
        : QObject(&form), form_(form), player_(player) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        auto* key = static_cast<QKeyEvent*>(event);
        auto* image = static_cast<app::SkinImage*>(watched);
        const bool slider = image == form_.TransImg14 || image == form_.TransImg16;
        if (!owns(slider, key)) return QObject::eventFilter(watched, event);
        key->accept();
        if (type == QEvent::KeyPress) {
            if (slider)
                sliderKey(form_, player_, image, key->key());
            else if (!key->isAutoRepeat())
                image->click();
        }
        return true;
    }

  private:
    static bool owns(bool slider, const QKeyEvent* key) {
        if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
        switch (key->key()) {
            case Qt::Key_Space:
            case Qt::Key_Return:
            case Qt::Key_Enter:
                return !slider;
            case Qt::Key_Up:
            case Qt::Key_Down:
            case Qt::Key_Left:
            case Qt::Key_Right:
            case Qt::Key_PageUp:
            case Qt::Key_PageDown:
            case Qt::Key_Home:
            case Qt::Key_End:
                return slider;
            default:
                return false;
        }
    }

    app::Form1& form_;
    const WatchedPlayer& player_;
};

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
    auto* focusKeys = new FocusKeys(form, player);
    for (std::size_t i = 1; i < std::size(order); ++i) {
        order[i]->setFocusPolicy(Qt::TabFocus);
        order[i]->installEventFilter(focusKeys);
        QWidget::setTabOrder(order[i - 1], order[i]);
    }
    // The window itself holds the focus until Tab or a click moves it: were it
    // left to the platform, activating the window would focus the first button,
    // which draws no focus of its own, and Space would press that button.
    form.setFocus(Qt::OtherFocusReason);
}

}  // namespace desktop
