// SPDX-License-Identifier: GPL-3.0-or-later
// The window driven from outside the skin: the window-wide keys, a screen
// reader's actions and values, and folders or files opened from the command
// line or a drop, against the fake player.
#include <unistd.h>

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include "PlaybackFixture.h"
#include "desktop/Desktop.h"
#include "desktop/WatchedPlayer.h"
#include "library/FileList.h"
#include "library/Opener.h"
#include "playback/SliderDrive.h"
#include "session/PlaySession.h"

namespace {

// The first bytes of an MPEG-1 Layer III frame (128 kbit/s, 44.1 kHz), then silence.
QByteArray mpegFrame() {
    // A Layer III frame at these settings takes 144 * 128000 / 44100 = 417.96 bytes, cut to 417
    // when it has no padding byte.
    QByteArray frame(417, '\0');
    frame[0] = char(0xff);
    frame[1] = char(0xfb);
    frame[2] = char(0x90);
    frame[3] = char(0x64);
    return frame;
}

// Replaces whatever the file held, since WriteOnly truncates, and closes it when f goes out of
// scope, so the bytes are on hand for the next reader. A QVERIFY that fails here marks the test as
// failed but returns from this helper alone; the caller runs on.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A key pressed and released on the window; QTest's own table knows no media keys.
void click(QWindow* window, int key, int modifiers = Qt::NoModifier) {
    const auto mods = Qt::KeyboardModifiers(modifiers);
    // The media keys lie between Key_Back and Key_unknown. They have no text, hence the null
    // character; letters, arrows and Space lie outside the range and go through keyClick.
    if (key >= Qt::Key_Back && key < Qt::Key_unknown)
        QTest::sendKeyEvent(QTest::Click, window, Qt::Key(key), char(0), mods);
    else
        QTest::keyClick(window, Qt::Key(key), mods);
}

}  // namespace

// Runs each test against a fresh window whose player is a WatchedPlayer wrapped around a
// FakePlayer. What the window orders passes through the watch and ends up in the fake's lists;
// what the fake emits comes back the other way, so a test can play both the user and the engine.
// Most tests set up a state, clear the recorded calls, act once, and compare what was recorded
// since. QTest runs the slots in the order they are declared, and calls init and cleanup around
// each data row as well as each plain test.
class TestDesktop : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void cleanup();

    void keys_data();
    void keys();
    void aFocusedTextBoxKeepsItsKeys();
    void theFocusedListLeavesTheWindowKeys();
    void tabGoesFromTheListToTheButtonsAndSliders();
    void aClickStillEditsADisplayBox();
    void aFocusedButtonPresses_data();
    void aFocusedButtonPresses();
    void aFocusedSliderSteps_data();
    void aFocusedSliderSteps();
    void keysSeekByExactSeconds_data();
    void keysSeekByExactSeconds();
    void newKeysReachPastAnEditedBox_data();
    void newKeysReachPastAnEditedBox();
    void screenReaderPressesButtons_data();
    void screenReaderPressesButtons();
    void screenReaderSetsSliders_data();
    void screenReaderSetsSliders();
    void whyNotOpenable_data();
    void whyNotOpenable();
    void openingAFolderOrAFile();
    void aDropOpensAsTheCommandLine();
    void theEnginesOwnEventsPassTheWatch();
    void aTrackIsToldOnceWhole();
    void whatFollowsTheNextIsNamedAhead();
    void theKeysSetThePlayOrder();
    void aCallPausesAndItsEndResumes_data();
    void aCallPausesAndItsEndResumes();

  private:
    void showActive();
    // Shows the list with three entries, `selected` chosen (none when empty).
    void listThree(const QString& selected);
    QWidget* byName(const QString& accessibleName) const;
    // Hands out the fake's own list, not a copy, so that tests can clear it and the folder hook
    // can add to it.
    QStringList& calls() { return fake->calls; }

    // Borrowed, like watched: the form owns the watch and the watch owns the fake. Both pointers
    // are good from init until cleanup destroys the form.
    FakePlayer* fake = nullptr;
    desktop::WatchedPlayer* watched = nullptr;
    std::unique_ptr<app::Form1> form;
    std::unique_ptr<desktop::Desktop> citizen;
    // Shared by all tests of the class and not emptied between them. listThree expects exactly
    // three names in it, so the test that uses it has to run before whyNotOpenable, which leaves
    // further .mp3 files here.
    QTemporaryDir dir;
};

void TestDesktop::init() {
    app::SkinTimer::setManualPacing(true);
    auto f = std::make_unique<FakePlayer>();
    // The plain pointer has to be taken before the move, which leaves f empty; the same goes for w
    // below.
    fake = f.get();
    auto w = std::make_unique<desktop::WatchedPlayer>(std::move(f));
    watched = w.get();
    form = std::make_unique<app::Form1>(std::move(w));
    placeOpenedLayout(*form);
    // Takes the place of the dialog and answers with an empty string, as if no folder came back.
    // It writes into the same list as the player's calls, so a row can expect "folder dialog" just
    // as it expects "Play".
    form->ChooseFolderHook = [this] {
        calls() << QStringLiteral("folder dialog");
        return QString();
    };
    // Naming a connection does not open one. With nothing opened under this name the object is a
    // disconnected one, so the tests do not need a session bus.
    citizen = std::make_unique<desktop::Desktop>(*form, *watched,
                                                 QDBusConnection(QStringLiteral("none")));
}

void TestDesktop::cleanup() {
    // The desktop object was built from the form and the watched player, so it goes first, while
    // both still exist.
    citizen.reset();
    form.reset();
}

// Key tests need this and not just show(): the key is sent to windowHandle(), which a widget has
// once its native window is made, and the focus checks hold only in an active window.
void TestDesktop::showActive() {
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
}

// Leaves the three files listed and no calls recorded. Choosing an entry starts it playing, so a
// caller that passes a name finds the player in the Playing state; with an empty name nothing has
// been started.
void TestDesktop::listThree(const QString& selected) {
    QVERIFY(dir.isValid());
    for (const char* name : {"a.mp3", "b.mp3", "c.mp3"}) writeFile(dir.filePath(name), mpegFrame());
    form->ПУТЬ->setText(dir.path());
    form->File1->setPath(dir.path());
    // The names come in after setPath has returned, so the check is retried while events are
    // handled. Selecting before that could miss the entry.
    QTRY_COMPARE(form->File1->names(), (QStringList{"a.mp3", "b.mp3", "c.mp3"}));
    if (!selected.isEmpty()) QVERIFY(form->File1->select(selected));
    // Drops the TrackFile and Play that the selection caused, leaving the list for what the test
    // itself does.
    calls().clear();
}

// Looks among the skin images only, so an element of another kind with the same accessible name is
// passed over. Gives null when nothing matches; the caller checks for that.
QWidget* TestDesktop::byName(const QString& accessibleName) const {
    for (app::Element* e : form->elements())
        if (e->widget().accessibleName() == accessibleName &&
            qobject_cast<app::SkinImage*>(&e->widget()))
            return &e->widget();
    return nullptr;
}

void TestDesktop::keys_data() {
    QTest::addColumn<QString>("state");  // what the player does before the key
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QStringList>("expected");  // its calls after the key
    QTest::addColumn<QString>("volumeText");
    QTest::addColumn<float>("volumeTop");
    QTest::addColumn<float>("seekLeft");

    // Kept as int because a row's value must have exactly the type its column was added with. A
    // bare Qt::Key or modifier would not match a column of int, which is also why the rows cast
    // their keys.
    const int none = Qt::NoModifier, ctrl = Qt::ControlModifier;
    // A 20 s track, heard at 10 s (the thumb at 126); volume 100 (the thumb at 101).
    QTest::newRow("Space when stopped plays") << "stopped" << int(Qt::Key_Space) << none
                                              << QStringList{"Play"} << "100" << 101.f << 126.f;
    QTest::newRow("Space when playing pauses") << "playing" << int(Qt::Key_Space) << none
                                               << QStringList{"Pause"} << "100" << 101.f << 126.f;
    QTest::newRow("Space when paused resumes")
        << "paused" << int(Qt::Key_Space) << none << QStringList{"Play"} << "100" << 101.f << 126.f;
    // The seek thumb's Left runs from 76 at the start to 176 at the end, one unit per percent.
    // Here 10 + 5 = 15 s of 20 is 75 percent, and 76 + 75 = 151.
    QTest::newRow("Right seeks 5 s on") << "playing" << int(Qt::Key_Right) << none
                                        << QStringList{"Seek 15"} << "100" << 101.f << 151.f;
    QTest::newRow("Left seeks 5 s back") << "playing" << int(Qt::Key_Left) << none
                                         << QStringList{"Seek 5"} << "100" << 101.f << 101.f;
    // The volume thumb's Top runs from 151 at volume 0 up to 101 at 100, half a unit per step of
    // volume: 151 - 90 / 2 = 106.
    QTest::newRow("Ctrl+Down takes 10 off")
        << "playing" << int(Qt::Key_Down) << ctrl << QStringList{"SetVolume 90"} << "90" << 106.f
        << 126.f;
    // The volume is held at 100, but the player is still told, so a call is expected even though
    // nothing changes.
    QTest::newRow("Ctrl+Up at full stays full")
        << "playing" << int(Qt::Key_Up) << ctrl << QStringList{"SetVolume 100"} << "100" << 101.f
        << 126.f;
    QTest::newRow("Ctrl+O opens the folder dialog")
        << "stopped" << int(Qt::Key_O) << ctrl << QStringList{"folder dialog"} << "100" << 101.f
        << 126.f;
    // Stopping sends the seek thumb back to 76, the start of the groove, where pausing leaves it
    // at 126.
    QTest::newRow("Ctrl+S stops") << "playing" << int(Qt::Key_S) << ctrl << QStringList{"Stop"}
                                  << "100" << 101.f << 76.f;
    QTest::newRow("media Play plays") << "paused" << int(Qt::Key_MediaPlay) << none
                                      << QStringList{"Play"} << "100" << 101.f << 126.f;
    // The media Play key differs from Space and from play-pause: it does not toggle, so a track
    // that is already playing gets no call at all.
    QTest::newRow("media Play while playing does nothing")
        << "playing" << int(Qt::Key_MediaPlay) << none << QStringList{} << "100" << 101.f << 126.f;
    QTest::newRow("media Pause pauses") << "playing" << int(Qt::Key_MediaPause) << none
                                        << QStringList{"Pause"} << "100" << 101.f << 126.f;
    QTest::newRow("media Pause when stopped does nothing")
        << "stopped" << int(Qt::Key_MediaPause) << none << QStringList{} << "100" << 101.f << 126.f;
    QTest::newRow("media play-pause pauses")
        << "playing" << int(Qt::Key_MediaTogglePlayPause) << none << QStringList{"Pause"} << "100"
        << 101.f << 126.f;
    QTest::newRow("media Stop stops") << "playing" << int(Qt::Key_MediaStop) << none
                                      << QStringList{"Stop"} << "100" << 101.f << 76.f;
    // Closing tells the player to stop, yet the thumb is expected to stay at 126, unlike in the
    // Ctrl+S row.
    QTest::newRow("Ctrl+Q closes, stopping first")
        << "playing" << int(Qt::Key_Q) << ctrl << QStringList{"Stop"} << "100" << 101.f << 126.f;
}

void TestDesktop::keys() {
    QFETCH(QString, state);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QStringList, expected);
    showActive();
    watched->TrackFile(QStringLiteral("/music/a.mp3"));
    // A paused player is reached by way of a playing one, so "paused" goes through both lines,
    // while "stopped" has a track loaded and nothing more.
    if (state != QLatin1String("stopped")) watched->Play();
    if (state == QLatin1String("paused")) watched->Pause();
    // The length comes first because the thumb's place is a share of it: 10 of 20 s puts it at
    // 126. Both are emitted in the stopped state too, so each row starts from the same picture.
    emit fake->LengthKnown(20);
    emit fake->PositionTick(10);
    calls().clear();

    click(form->windowHandle(), key, modifiers);

    // Only the first calls are compared, so further ones may follow the expected ones. With an
    // empty expectation that comparison would pass whatever was recorded, hence the separate check
    // that the list is empty.
    QCOMPARE(calls().mid(0, expected.size()), expected);
    if (expected.isEmpty()) QCOMPARE(calls(), QStringList());
    QTEST(form->Text6->Text(), "volumeText");
    QTEST(form->TransImg14->Top(), "volumeTop");
    QTEST(form->TransImg16->Left(), "seekLeft");
}

void TestDesktop::aFocusedTextBoxKeepsItsKeys() {
    showActive();
    watched->TrackFile(QStringLiteral("/music/a.mp3"));
    emit fake->LengthKnown(20);
    calls().clear();
    QLineEdit* editor = form->ПУТЬ->editor();
    form->ПУТЬ->setText(QStringLiteral("/music"));
    editor->setFocus();
    QTRY_VERIFY(editor->hasFocus());
    // Puts the cursor at the end, so the outcome is fixed: Left steps back over the c, and Space
    // then goes in before it, giving "/musi c". Had the window taken the keys, they would show up
    // as a Seek and a Play.
    editor->end(false);

    QTest::keyClick(form->windowHandle(), Qt::Key_Left);
    QTest::keyClick(form->windowHandle(), Qt::Key_Space);

    QCOMPARE(editor->text(), QStringLiteral("/musi c"));
    QCOMPARE(calls(), QStringList());
}

// Round and round: the list, the buttons and the sliders, never a display box.
void TestDesktop::tabGoesFromTheListToTheButtonsAndSliders() {
    showActive();
    // Tab passes over hidden widgets, so the ones the opening would have shown are shown by hand.
    // The boxes Text1 to Text6 are among them to prove that Tab skips them even when they are
    // visible.
    for (QWidget* w : {static_cast<QWidget*>(form->File1), static_cast<QWidget*>(form->TransImg17),
                       static_cast<QWidget*>(form->Text1), static_cast<QWidget*>(form->Text2),
                       static_cast<QWidget*>(form->Text3), static_cast<QWidget*>(form->Text4),
                       static_cast<QWidget*>(form->Text5), static_cast<QWidget*>(form->Text6)})
        w->show();                                      // shown by the opening
    form->finishSetUp();                                // the boxes' editors are there
    QCOMPARE(QApplication::focusWidget(), form.get());  // nothing inside has the focus yet
    QStringList order;
    // Eight stops and one more step, which must come round to the list again.
    for (int i = 0; i < 9; ++i) {
        QTest::keyClick(form->windowHandle(), Qt::Key_Tab);
        QWidget* focus = QApplication::focusWidget();
        // The list is told by its pointer and the others by their accessible names, so a name
        // changed in the window has to be changed in the expected order too.
        order << (focus == form->File1 ? QStringLiteral("list") : focus->accessibleName());
    }
    QCOMPARE(order, (QStringList{"list", "Play", "Stop", "Pause", "Choose folder", "Seek position",
                                 "Volume", "Close", "list"}));
    // Going backwards from the list must lead to the last stop, which shows that the ring closes
    // in both directions.
    QTest::keyClick(form->windowHandle(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget()->accessibleName(), QStringLiteral("Close"));
    QCOMPARE(calls(), QStringList());  // focus alone presses nothing
}

void TestDesktop::aClickStillEditsADisplayBox() {
    showActive();
    form->Text1->show();
    form->finishSetUp();
    form->Text1->setText(QStringLiteral("Artist - Title"));
    QLineEdit* editor = form->Text1->editor();
    // A box that Tab passes by must still take the focus from the mouse, so this test clicks it
    // and does not call setFocus.
    QTest::mouseClick(editor, Qt::LeftButton, {}, QPoint(2, 5));
    QTRY_VERIFY(editor->hasFocus());
    // The click near the left edge leaves the cursor close to the start of the text; without this
    // the "!" would not land after "Title".
    editor->end(false);
    QTest::keyClicks(editor, QStringLiteral("!"));
    QCOMPARE(form->Text1->Text(), QStringLiteral("Artist - Title!"));
}

void TestDesktop::aFocusedButtonPresses_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("key");
    QTest::addColumn<QStringList>("expected");
    const int space = Qt::Key_Space, ret = Qt::Key_Return, enter = Qt::Key_Enter;
    // Playing: Space on the window would pause.
    QTest::newRow("Space on Play") << "Play" << space << QStringList{"Play"};
    QTest::newRow("Return on Play") << "Play" << ret << QStringList{"Play"};
    QTest::newRow("Space on Stop") << "Stop" << space << QStringList{"Stop"};
    QTest::newRow("Enter on Stop") << "Stop" << enter << QStringList{"Stop"};
    QTest::newRow("Return on Pause") << "Pause" << ret << QStringList{"Pause"};
    QTest::newRow("Space on Choose folder")
        << "Choose folder" << space << QStringList{"folder dialog"};
    QTest::newRow("Return on Close") << "Close" << ret << QStringList{"Stop"};
}

// Presses the key twice in two ways: first as a plain click, then as a key held down with a repeat
// in between. Both must act on the focused button once, and not on the window behind it.
void TestDesktop::aFocusedButtonPresses() {
    QFETCH(QString, button);
    QFETCH(int, key);
    QFETCH(QStringList, expected);
    showActive();
    // A hidden widget cannot take the focus, and the opening that shows this one has not run here.
    form->TransImg17->show();
    watched->TrackFile(QStringLiteral("/music/a.mp3"));
    // The track must be playing, because Space on the window would then mean Pause. A key that
    // reached both the button and the window would thus be caught by the check for a stray Pause
    // below.
    watched->Play();
    calls().clear();
    QWidget* target = byName(button);
    QVERIFY(target);
    target->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(target->hasFocus());

    QTest::keyClick(form->windowHandle(), Qt::Key(key));

    QCOMPARE(calls().mid(0, expected.size()), expected);
    QVERIFY(!calls().contains(QStringLiteral("Pause")) || button == QLatin1String("Pause"));
    // A key held down presses once.
    calls().clear();
    // The first press has already closed the window, so there is nothing left to hold a key down
    // on.
    if (button == QLatin1String("Close")) return;
    // Press and release are sent apart so that the repeat can fall between them; the -1 asks for
    // QTest's default delay.
    QTest::keyEvent(QTest::Press, form->windowHandle(), Qt::Key(key), {}, -1);
    // The last argument marks the event as an auto-repeat. It is built by hand and sent straight
    // to the button, as QTest's key functions offer no such flag.
    QKeyEvent repeat(QEvent::KeyPress, key, Qt::NoModifier, QString(), true);
    QCoreApplication::sendEvent(target, &repeat);
    QTest::keyEvent(QTest::Release, form->windowHandle(), Qt::Key(key), {}, -1);
    QCOMPARE(calls().mid(0, expected.size()), expected);
    // The comparison above lets extra calls follow, so a second press could slip through it.
    // Counting the first expected call rules that out; it needs a row with at least one expected
    // call, which each row has.
    QCOMPARE(calls().count(expected[0]), 1);
}

void TestDesktop::aFocusedSliderSteps_data() {
    QTest::addColumn<QString>("slider");
    QTest::addColumn<int>("key");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("volumeText");
    // A 100 s track (a second per percent) heard at 50 s; volume 60 (the thumb at Top 121).
    const QString seek = QStringLiteral("Seek position"), volume = QStringLiteral("Volume");
    // An arrow moves the seek slider by 5 s, so 50 becomes 55 or 45. A page moves it by a tenth of
    // the length, here 10 s, giving 60 or 40.
    QTest::newRow("seek Right") << seek << int(Qt::Key_Right) << QStringList{"Seek 55"} << "60";
    QTest::newRow("seek Up") << seek << int(Qt::Key_Up) << QStringList{"Seek 55"} << "60";
    QTest::newRow("seek Left") << seek << int(Qt::Key_Left) << QStringList{"Seek 45"} << "60";
    QTest::newRow("seek Down") << seek << int(Qt::Key_Down) << QStringList{"Seek 45"} << "60";
    QTest::newRow("seek Page Up") << seek << int(Qt::Key_PageUp) << QStringList{"Seek 60"} << "60";
    QTest::newRow("seek Page Down")
        << seek << int(Qt::Key_PageDown) << QStringList{"Seek 40"} << "60";
    QTest::newRow("seek Home") << seek << int(Qt::Key_Home) << QStringList{"Seek 0"} << "60";
    QTest::newRow("seek End") << seek << int(Qt::Key_End) << QStringList{"Seek 100"} << "60";
    // An arrow moves the volume by 2 and a page by 10, so 60 becomes 62 or 58, and 70 or 50.
    QTest::newRow("volume Up") << volume << int(Qt::Key_Up) << QStringList{"SetVolume 62"} << "62";
    // On the bare window Right and Left seek. With the volume slider focused they must change the
    // volume instead, and leave no Seek in the calls.
    QTest::newRow("volume Right never seeks")
        << volume << int(Qt::Key_Right) << QStringList{"SetVolume 62"} << "62";
    QTest::newRow("volume Down") << volume << int(Qt::Key_Down) << QStringList{"SetVolume 58"}
                                 << "58";
    QTest::newRow("volume Left never seeks")
        << volume << int(Qt::Key_Left) << QStringList{"SetVolume 58"} << "58";
    QTest::newRow("volume Page Up")
        << volume << int(Qt::Key_PageUp) << QStringList{"SetVolume 70"} << "70";
    QTest::newRow("volume Page Down")
        << volume << int(Qt::Key_PageDown) << QStringList{"SetVolume 50"} << "50";
    QTest::newRow("volume Home") << volume << int(Qt::Key_Home) << QStringList{"SetVolume 0"}
                                 << "0";
    QTest::newRow("volume End") << volume << int(Qt::Key_End) << QStringList{"SetVolume 100"}
                                << "100";
    // Space is the window's still: it pauses.
    QTest::newRow("Space on a slider")
        << seek << int(Qt::Key_Space) << QStringList{"Pause"} << "60";
}

void TestDesktop::aFocusedSliderSteps() {
    QFETCH(QString, slider);
    QFETCH(int, key);
    QFETCH(QStringList, expected);
    showActive();
    watched->TrackFile(QStringLiteral("/music/a.mp3"));
    watched->Play();
    emit fake->LengthKnown(100);
    emit fake->PositionTick(50);
    // Brings the volume to the 60 that the rows count from, before the calls are cleared, so that
    // it is not taken for a step.
    playback::dragVolumeTo(*form, 60);
    calls().clear();
    QWidget* target = slider == QLatin1String("Volume") ? form->TransImg14 : form->TransImg16;
    QVERIFY(target);
    target->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(target->hasFocus());

    QTest::keyClick(form->windowHandle(), Qt::Key(key));

    // The whole list is compared here, not just its start: one key must give exactly one call.
    QCOMPARE(calls(), expected);
    QTEST(form->Text6->Text(), "volumeText");
    // The window's own Ctrl keys are not the slider's.
    calls().clear();
    QTest::keyClick(form->windowHandle(), Qt::Key_Up, Qt::ControlModifier);
    // The volume differs from row to row by now, so the test asks for a single SetVolume and
    // leaves the number open.
    QCOMPARE(calls().size(), 1);
    QVERIFY(calls()[0].startsWith(QLatin1String("SetVolume ")));
}

void TestDesktop::keysSeekByExactSeconds_data() {
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("position");  // heard when the keys come
    QTest::addColumn<bool>("focused");  // the seek slider has the focus
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<float>("thumb");  // its Left after the last key
    const int left = Qt::Key_Left, right = Qt::Key_Right, up = Qt::Key_PageUp,
              down = Qt::Key_PageDown;
    QTest::newRow("20 s: on, held at the end, back")
        << 20 << 10 << false << QList<int>{right, right, left}
        << QStringList{"Seek 15", "Seek 20", "Seek 15"} << 151.f;
    // 200 - 5 = 195, then 200, then 205. That is 20.5 percent of 1000 s, so the thumb stands at 76
    // + 20.5 = 96.5.
    QTest::newRow("1000 s at 200") << 1000 << 200 << false << QList<int>{left, right, right}
                                   << QStringList{"Seek 195", "Seek 200", "Seek 205"} << 96.5f;
    // One percent of an hour is 36 s, so a step of 5 s cannot be reached by whole percents; the
    // thumb has to stand between them. 605 / 3600 is 16.805556 percent, and 76 more gives
    // 92.805556.
    QTest::newRow("3600 s at 600") << 3600 << 600 << false << QList<int>{right, right, left}
                                   << QStringList{"Seek 605", "Seek 610", "Seek 605"} << 92.805556f;
    // 2 - 5 would be below zero and is held at 0. The second press changes nothing but is still
    // sent on as a seek.
    QTest::newRow("3600 s at 2: held at the start")
        << 3600 << 2 << false << QList<int>{left, left} << QStringList{"Seek 0", "Seek 0"} << 76.f;
    QTest::newRow("focused, 1000 s at 200")
        << 1000 << 200 << true << QList<int>{left, right, right}
        << QStringList{"Seek 195", "Seek 200", "Seek 205"} << 96.5f;
    // A tenth of 3600 s is 360: 600 + 360 = 960, back to 600, then 240. 240 s is 6.666667 percent,
    // which puts the thumb at 82.666667.
    QTest::newRow("focused, 3600 s at 600: a page is a tenth")
        << 3600 << 600 << true << QList<int>{up, down, down}
        << QStringList{"Seek 960", "Seek 600", "Seek 240"} << 82.666667f;
}

// Each step counts from where the last one went, by exact seconds whatever
// the length, and the thumb stands where playback there shows it.
void TestDesktop::keysSeekByExactSeconds() {
    QFETCH(int, length);
    QFETCH(int, position);
    QFETCH(bool, focused);
    QFETCH(QList<int>, keys);
    showActive();
    watched->TrackFile(QStringLiteral("/music/a.mp3"));
    watched->Play();
    emit fake->LengthKnown(length);
    emit fake->PositionTick(position);
    if (focused) {
        form->TransImg16->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(form->TransImg16->hasFocus());
    }
    calls().clear();

    // No PositionTick comes between the keys. If a step counted from the last position heard, the
    // second Right in the 20 s row would give "Seek 15" again and not "Seek 20".
    for (int key : keys) QTest::keyClick(form->windowHandle(), Qt::Key(key));

    QTEST(calls(), "expected");
    QTEST(form->TransImg16->Left(), "thumb");
}

void TestDesktop::newKeysReachPastAnEditedBox_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("selected");  // the list's entry before the key
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("selectedAfter");
    const int none = Qt::NoModifier, ctrl = Qt::ControlModifier;
    QTest::newRow("Ctrl+S") << int(Qt::Key_S) << ctrl << "b.mp3" << QStringList{"Stop"} << "b.mp3";
    QTest::newRow("Ctrl+N") << int(Qt::Key_N) << ctrl << "b.mp3" << QStringList{"Play"} << "c.mp3";
    // At either end of the list the key does nothing: no call, and the same entry stays chosen. It
    // does not wrap round, as no loop is set.
    QTest::newRow("Ctrl+N after the last")
        << int(Qt::Key_N) << ctrl << "c.mp3" << QStringList{} << "c.mp3";
    // With no entry chosen, the next one is the first in the list.
    QTest::newRow("Ctrl+N with none chosen")
        << int(Qt::Key_N) << ctrl << "" << QStringList{"Play"} << "a.mp3";
    QTest::newRow("Ctrl+P") << int(Qt::Key_P) << ctrl << "b.mp3" << QStringList{"Play"} << "a.mp3";
    QTest::newRow("Ctrl+P before the first")
        << int(Qt::Key_P) << ctrl << "a.mp3" << QStringList{} << "a.mp3";
    QTest::newRow("media Next") << int(Qt::Key_MediaNext) << none << "a.mp3" << QStringList{"Play"}
                                << "b.mp3";
    QTest::newRow("media Previous")
        << int(Qt::Key_MediaPrevious) << none << "c.mp3" << QStringList{"Play"} << "b.mp3";
    QTest::newRow("media Stop") << int(Qt::Key_MediaStop) << none << "b.mp3" << QStringList{"Stop"}
                                << "b.mp3";
    // Expects Pause, since choosing b.mp3 in the set-up has already started it.
    QTest::newRow("media play-pause")
        << int(Qt::Key_MediaTogglePlayPause) << none << "b.mp3" << QStringList{"Pause"} << "b.mp3";
}

// Each of these works while a display box is being edited, and the box's text stays.
void TestDesktop::newKeysReachPastAnEditedBox() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, selected);
    QFETCH(QStringList, expected);
    showActive();
    form->File1->show();
    form->Text1->show();
    listThree(selected);
    // No entry was chosen, so nothing has started the player. It is set playing by hand so that
    // this row begins in the same state as the others.
    if (selected.isEmpty()) {
        watched->TrackFile(QStringLiteral("/music/a.mp3"));
        watched->Play();
        calls().clear();
    }
    QLineEdit* editor = form->Text1->editor();
    form->Text1->setText(QStringLiteral("typed"));
    QTest::mouseClick(editor, Qt::LeftButton, {}, QPoint(2, 5));
    QTRY_VERIFY(editor->hasFocus());

    // Uses the helper and not QTest::keyClick, because some rows send media keys.
    click(form->windowHandle(), key, modifiers);

    QStringList heard = calls();
    // The TrackFile lines hold the temporary folder's path, which differs from run to run, so they
    // are taken out of this copy. The chosen entry shows which file was meant.
    heard.removeIf([](const QString& c) { return c.startsWith(QLatin1String("TrackFile ")); });
    QCOMPARE(heard.mid(0, expected.size()), expected);
    if (expected.isEmpty()) QCOMPARE(heard, QStringList());
    QTEST(form->File1->FileName(), "selectedAfter");
    QCOMPARE(editor->text(), QStringLiteral("typed"));
    QVERIFY(editor->hasFocus());
}

void TestDesktop::theFocusedListLeavesTheWindowKeys() {
    showActive();
    form->File1->show();
    form->File1->setFocus();
    QTRY_VERIFY(form->File1->hasFocus());
    watched->TrackFile(QStringLiteral("/music/a.mp3"));
    watched->Play();
    emit fake->LengthKnown(20);
    emit fake->PositionTick(10);
    calls().clear();

    // The list has the focus, yet these keys must act as on the bare window: 10 + 5 = 15, 15 - 5 =
    // 10, then a pause.
    for (Qt::Key key : {Qt::Key_Right, Qt::Key_Left, Qt::Key_Space})
        QTest::keyClick(form->windowHandle(), key);

    // Each seek counts from where the last one went.
    QCOMPARE(calls(), (QStringList{"Seek 15", "Seek 10", "Pause"}));
}

void TestDesktop::screenReaderPressesButtons_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("Play") << "Play" << QStringList{"Play"};
    QTest::newRow("Stop") << "Stop" << QStringList{"Stop"};
    // No track is playing in this test, only loaded, and the button still passes Pause on to the
    // player. The media Pause key differs: when stopped it sends nothing.
    QTest::newRow("Pause") << "Pause" << QStringList{"Pause"};
    QTest::newRow("Choose folder") << "Choose folder" << QStringList{"folder dialog"};
    QTest::newRow("Close") << "Close" << QStringList{"Stop"};
}

void TestDesktop::screenReaderPressesButtons() {
    QFETCH(QString, button);
    QFETCH(QStringList, expected);
    // Accessible actions do not travel through the keyboard focus, so the window need not be
    // active here.
    form->show();
    QWidget* target = nullptr;
    for (app::Element* e : form->elements())
        if (e->widget().accessibleName() == button) target = &e->widget();
    QVERIFY(target);
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(target);
    QVERIFY(a && a->actionInterface());
    // Compares the whole list in order, so adding an action to the buttons, or swapping the two,
    // makes this fail.
    QCOMPARE(a->actionInterface()->actionNames(),
             (QStringList{QAccessibleActionInterface::pressAction(),
                          QAccessibleActionInterface::setFocusAction()}));
    watched->TrackFile(QStringLiteral("/music/a.mp3"));
    calls().clear();

    a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());

    // Retried, so the press may take effect after doAction has returned. As with the keys, calls
    // after the expected ones are allowed.
    QTRY_COMPARE(calls().mid(0, expected.size()), expected);
}

void TestDesktop::screenReaderSetsSliders_data() {
    QTest::addColumn<QString>("slider");
    QTest::addColumn<double>("value");
    // For the volume this is a fixed 100; for the seek slider it is the track's length in seconds,
    // so its values are seconds and not percents.
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("shown");  // the value read back
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<float>("thumb");  // the volume thumb's Top, the seek thumb's Left
    // The track is 200 s long: a percent of the groove is 2 s.
    QTest::newRow("volume 40") << "Volume" << 40.0 << 100 << 40 << QStringList{"SetVolume 40"}
                               << 131.f;
    // The thumb's Top is 151 - value / 2, so 0 gives 151, the lowest place, and 40 in the row
    // above gives 131.
    QTest::newRow("volume 0") << "Volume" << 0.0 << 100 << 0 << QStringList{"SetVolume 0"} << 151.f;
    QTest::newRow("volume past 100 held")
        << "Volume" << 250.0 << 100 << 100 << QStringList{"SetVolume 100"} << 101.f;
    // 50 of 200 s is 25 percent, and 76 + 25 = 101.
    QTest::newRow("seek to 50 s") << "Seek position" << 50.0 << 200 << 50 << QStringList{"Seek 50"}
                                  << 101.f;
    QTest::newRow("seek past the end held")
        << "Seek position" << 999.0 << 200 << 200 << QStringList{"Seek 200"} << 176.f;
}

void TestDesktop::screenReaderSetsSliders() {
    QFETCH(QString, slider);
    QFETCH(double, value);
    QFETCH(QStringList, expected);
    form->show();
    watched->TrackFile(QStringLiteral("/music/a.mp3"));
    // Without a length the seek slider would have no 200 to give as its maximum, nor a scale for
    // its thumb.
    emit fake->LengthKnown(200);
    calls().clear();
    app::SkinImage* thumb = slider == QLatin1String("Volume") ? form->TransImg14 : form->TransImg16;
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(thumb);
    QVERIFY(a && a->valueInterface());
    QAccessibleValueInterface* v = a->valueInterface();

    v->setCurrentValue(value);

    QCOMPARE(v->minimumValue().toInt(), 0);
    QTEST(v->maximumValue().toInt(), "maximum");
    QTEST(v->currentValue().toInt(), "shown");
    QCOMPARE(calls(), expected);
    // No position is emitted in this test, so the thumb must have been moved by the new value
    // itself.
    QTEST(slider == QLatin1String("Volume") ? thumb->Top() : thumb->Left(), "thumb");
}

void TestDesktop::whyNotOpenable_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");  // a file of these bytes; a folder when null
    QTest::addColumn<QString>("expected");
    // The length is given because the bytes contain zeros, which would otherwise end the string
    // early. The tag's header states a size of ten bytes, and the ten x's are that body.
    const QByteArray id3 = QByteArray("ID3\x03\x00\x00\x00\x00\x00\x0a", 10) + QByteArray(10, 'x');
    QTest::newRow("an MPEG file") << "a.mp3" << mpegFrame() << "";
    // The name in capitals also shows that the extension is matched without regard to case.
    QTest::newRow("MPEG after an ID3v2 tag") << "b.MP3" << id3 + mpegFrame() << "";
    QTest::newRow("MPEG after junk") << "c.mp3" << QByteArray(300, 'j') + mpegFrame() << "";
    QTest::newRow("a folder") << "folder" << QByteArray() << "";
    QTest::newRow("text named .mp3")
        << "text.mp3" << QByteArray("just some words\n") << "not an MPEG audio file";
    QTest::newRow("an ID3v2 tag and nothing") << "tag.mp3" << id3 << "not an MPEG audio file";
    // The bytes are a good frame, so the refusal can come only from the name.
    QTest::newRow("not named .mp3") << "tone.wav" << mpegFrame() << "not an MP3 file";
    // The empty name stands for a path that is not created; the test turns it into missing.mp3.
    QTest::newRow("missing") << "" << QByteArray() << "no such file or folder";
    QTest::newRow("a folder without read permission")
        << "locked" << QByteArray() << "permission denied";
}

void TestDesktop::whyNotOpenable() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QVERIFY(dir.isValid());
    const QString path = name.isEmpty() ? dir.filePath("missing.mp3") : dir.filePath(name);
    // Permissions do not keep root from reading, so the expected refusal could not occur there.
    if (name == QLatin1String("locked") && geteuid() == 0) QSKIP("root reads every folder");
    // Null bytes with a name mean a folder. This also makes the "locked" one, whose permissions
    // are cut down only after it exists.
    if (bytes.isNull() && !name.isEmpty()) QVERIFY(QDir().mkpath(path));
    // Leaves the owner with write permission alone, so the folder is there but cannot be listed.
    if (name == QLatin1String("locked"))
        QFile::setPermissions(path, QFile::WriteOwner);
    else if (!bytes.isNull())
        writeFile(path, bytes);

    QTEST(library::whyNotOpenable(path), "expected");
}

void TestDesktop::openingAFolderOrAFile() {
    QTemporaryDir music;
    for (const char* name : {"a.mp3", "b.mp3", "c.mp3"})
        writeFile(music.filePath(name), mpegFrame());
    writeFile(music.filePath("broken.mp3"), "not sound");
    QStringList errors;
    // Waits for the outcome before returning, which keeps the openings in order and keeps `done`
    // alive for the callback that sets it. An empty string is added to `errors` for a success.
    auto open = [&](const QString& path) {
        bool done = false;
        citizen->opener().open(path, [&](const QString& error) {
            errors << error;
            done = true;
        });
        QTRY_VERIFY(done);
    };

    open(music.path());  // a folder: shown, nothing plays
    QCOMPARE(form->ПУТЬ->Text(), music.path());
    // broken.mp3 is listed as well: the list goes by name, and the contents are looked at when the
    // file is opened.
    QTRY_COMPARE(form->File1->names(), (QStringList{"a.mp3", "b.mp3", "broken.mp3", "c.mp3"}));
    QCOMPARE(calls(), QStringList());

    open(music.filePath("c.mp3"));  // a file: selected and played once listed
    QTRY_COMPARE(form->File1->FileName(), QStringLiteral("c.mp3"));
    QCOMPARE(calls(), (QStringList{"TrackFile " + music.path() + "/c.mp3", "Play"}));

    calls().clear();
    open(music.filePath("broken.mp3"));  // refused: nothing changes
    open(QStringLiteral("/no/such/place"));
    QCOMPARE(form->File1->FileName(), QStringLiteral("c.mp3"));
    QCOMPARE(calls(), QStringList());
    // One entry per call of open, in order: two successes, then the two refusals, each the path
    // followed by the reason that library::whyNotOpenable gives.
    QCOMPARE(errors, (QStringList{"", "", music.path() + "/broken.mp3: not an MPEG audio file",
                                  "/no/such/place: no such file or folder"}));
}

void TestDesktop::aDropOpensAsTheCommandLine() {
    QTemporaryDir music;
    writeFile(music.filePath("dropped.mp3"), mpegFrame());
    form->show();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(music.filePath("dropped.mp3"))});
    // A drop follows a drag that the window has accepted, so the enter event is sent and checked
    // first. Both events point to `data`, which must outlive them.
    QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(form.get(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(form.get(), &drop);

    // The file is listed before it is played, so the calls come some time after the drop event has
    // been handled.
    QTRY_COMPARE(calls(), (QStringList{"TrackFile " + music.path() + "/dropped.mp3", "Play"}));
    QCOMPARE(form->ПУТЬ->Text(), music.path());
}

// The window sits behind the watch: the next file reaches the engine, and the
// move-on, the end and a refusal reach the window and the desktop's state.
void TestDesktop::theEnginesOwnEventsPassTheWatch() {
    QTemporaryDir music;
    for (const char* name : {"a.mp3", "b.mp3"}) writeFile(music.filePath(name), mpegFrame());
    form->ПУТЬ->setText(music.path());
    form->File1->setPath(music.path());
    QTRY_COMPARE(form->File1->names(), (QStringList{"a.mp3", "b.mp3"}));
    // Choosing an entry plays it and hands the engine the one after it, which is why the state and
    // `nexts` can be checked at once.
    QVERIFY(form->File1->select("a.mp3"));
    QCOMPARE(fake->nexts.last(), music.path() + "/b.mp3");
    QCOMPARE(watched->state(), desktop::WatchedPlayer::State::Playing);
    const quint64 first = watched->trackNumber();

    QSignalSpy advanced(watched, &engine::PlayerInterface::TrackAdvanced);
    // The fake reports that the engine went on to b.mp3 by itself. The window must follow with its
    // selection, and the watch must count a new track.
    emit fake->TrackAdvanced(music.path() + "/b.mp3");
    QCOMPARE(advanced.count(), 1);
    QCOMPARE(form->File1->FileName(), QStringLiteral("b.mp3"));
    QCOMPARE(watched->track(), music.path() + "/b.mp3");
    QCOMPARE(watched->trackNumber(), first + 1);
    QCOMPARE(fake->nexts.last(), QString());  // nothing after the last entry

    // Moves the thumb away from the start, so that finding it at 76 afterwards proves it was sent
    // back. The refusal below is prepared in the same way.
    form->TransImg16->setLeft(150);
    emit fake->TrackEnded();
    QCOMPARE(watched->state(), desktop::WatchedPlayer::State::Stopped);
    QCOMPARE(form->TransImg16->Left(), 76.f);

    // Goes through the window's own player member, showing that what the window drives is the
    // watch: its state changes with the call.
    form->VFmp3player1->Play();
    QCOMPARE(watched->state(), desktop::WatchedPlayer::State::Playing);
    form->TransImg16->setLeft(150);
    emit fake->TrackRefused();
    QCOMPARE(watched->state(), desktop::WatchedPlayer::State::Stopped);
    QCOMPARE(form->TransImg16->Left(), 76.f);

    fake->displaysShown.clear();
    form->VFmp3player1->setDisplaysShown(true);
    form->VFmp3player1->setDisplaysShown(false);
    QCOMPARE(fake->displaysShown, (QList<bool>{true, false}));
}

// What the desktop is told of a track comes whole, once: with its tags and
// its length, at the move-on for tags read ahead, by its name when refused.
void TestDesktop::aTrackIsToldOnceWhole() {
    QSignalSpy told(watched, &desktop::WatchedPlayer::metadataChanged);
    // A reference to the watch's own record, so the checks below see each change without asking
    // again.
    const desktop::TrackInfo& shown = watched->shown();
    watched->TrackFile(QStringLiteral("/music/a.mp3"));
    watched->Play();
    emit fake->TagExtras(4, "picture", "image/png");
    emit fake->TagTexts("Tone", "Tester", "Sines", "2001", "", "");
    QCOMPARE(told.count(), 0);  // the length is on its way
    emit fake->LengthKnown(20);
    QCOMPARE(told.count(), 1);
    QCOMPARE(shown.path, QStringLiteral("/music/a.mp3"));
    QCOMPARE(shown.title + "|" + shown.artist + "|" + shown.album,
             QStringLiteral("Tone|Tester|Sines"));
    QCOMPARE(shown.trackNumber, 4);
    QCOMPARE(shown.length, 20);
    QCOMPARE(shown.cover, QByteArray("picture"));
    QCOMPARE(shown.coverMime, QStringLiteral("image/png"));
    // Copied by value, because `shown` changes under the reference when the next track is told.
    const quint64 first = shown.number;

    // The next file's tags and length come before its move-on: the track told stays.
    emit fake->TagExtras(0, {}, {});
    emit fake->TagTexts("High", "Tester", "", "", "", "");
    emit fake->LengthKnown(30);
    QCOMPARE(told.count(), 1);
    QCOMPARE(shown.title, QStringLiteral("Tone"));
    // The 30 s belong to the file read ahead; until the move-on the watch goes on giving the
    // length of the one being heard.
    QCOMPARE(watched->length(), 20);
    emit fake->TrackAdvanced(QStringLiteral("/music/b.mp3"));
    QCOMPARE(told.count(), 2);
    QCOMPARE(shown.path + "|" + shown.title, QStringLiteral("/music/b.mp3|High"));
    QCOMPARE(shown.length, 30);
    QCOMPARE(shown.number, first + 1);
    // The next file has no picture and no track number, and those of the first must not linger.
    QCOMPARE(shown.cover, QByteArray());
    QCOMPARE(shown.trackNumber, 0);

    // A length that takes long: told without it, then once more with it.
    watched->TrackFile(QStringLiteral("/music/long.mp3"));
    watched->Play();
    emit fake->TagExtras(0, {}, {});
    emit fake->TagTexts("Long", "", "", "", "", "");
    // No signal sets this off: with the length still missing, the watch tells the track by itself
    // after a while, with 0 for the length. The check is therefore retried.
    QTRY_COMPARE(told.count(), 3);
    QCOMPARE(shown.title, QStringLiteral("Long"));
    QCOMPARE(shown.length, 0);
    emit fake->LengthKnown(600);
    QCOMPARE(told.count(), 4);
    QCOMPARE(shown.length, 600);
    // The same length again brings no news, so the count stays at 4.
    emit fake->LengthKnown(600);
    QCOMPARE(told.count(), 4);

    // A file that cannot play: told at once, by its name.
    watched->TrackFile(QStringLiteral("/music/bad.mp3"));
    watched->Play();
    emit fake->TagExtras(0, {}, {});
    emit fake->TagTexts("bad", "", "", "", "", "");
    // The zeros and the name in place of a title arrive before the refusal. Together they must
    // lead to one telling, not one for each signal.
    emit fake->StreamInfo(0, 0, 0);
    emit fake->LengthKnown(0);
    emit fake->PositionTick(0);
    emit fake->TrackRefused();
    QCOMPARE(told.count(), 5);
    QCOMPARE(shown.title, QStringLiteral("bad"));
    QVERIFY(watched->refused());
    QCOMPARE(watched->state(), desktop::WatchedPlayer::State::Stopped);
}

// Ctrl+L cycles the loop, Ctrl+R turns shuffle on and off; the file handed to
// the engine to follow is the one they choose, and the one Ctrl+N plays.
void TestDesktop::theKeysSetThePlayOrder() {
    using Loop = session::PlaySession::Loop;
    QTemporaryDir music;
    for (const char* name : {"a.mp3", "b.mp3", "c.mp3"})
        writeFile(music.filePath(name), mpegFrame());
    const QString a = music.filePath("a.mp3"), b = music.filePath("b.mp3"),
                  c = music.filePath("c.mp3");
    showActive();
    form->ПУТЬ->setText(music.path());
    form->File1->setPath(music.path());
    QTRY_COMPARE(form->File1->names().size(), 3);
    session::PlaySession& order = form->session();
    QCOMPARE(order.loop(), Loop::None);
    QVERIFY(!order.shuffle());
    QVERIFY(form->File1->select("b.mp3"));
    QCOMPARE(fake->nexts.last(), c);
    // Sends a letter with Ctrl held, to the window as a whole, as the user would press it.
    auto key = [&](Qt::Key k) { QTest::keyClick(form->windowHandle(), k, Qt::ControlModifier); };

    key(Qt::Key_L);
    QCOMPARE(order.loop(), Loop::Track);
    QCOMPARE(fake->nexts.last(), b);  // again
    key(Qt::Key_L);
    QCOMPARE(order.loop(), Loop::Playlist);
    QCOMPARE(fake->nexts.last(), c);
    QVERIFY(form->File1->select("c.mp3"));
    QCOMPARE(fake->nexts.last(), a);  // round to the first
    key(Qt::Key_L);
    QCOMPARE(order.loop(), Loop::None);
    QCOMPARE(fake->nexts.last(), QString());

    key(Qt::Key_R);  // c plays: a and b are left, each once
    QVERIFY(order.shuffle());
    // Shuffle may pick either file, so the test takes what it was handed and builds its later
    // expectations on that.
    const QString second = fake->nexts.last();
    QVERIFY2(second == a || second == b, qPrintable(second));
    key(Qt::Key_N);  // the key plays the file the engine was handed to follow
    QCOMPARE(music.path() + "/" + form->File1->FileName(), second);
    QCOMPARE(watched->track(), second);
    const QString third = fake->nexts.last();
    // Compared as sets because the order is left to chance: after c, the two picks must be a and
    // b, neither twice.
    QCOMPARE(QSet<QString>({second, third}), QSet<QString>({a, b}));
    emit fake->TrackAdvanced(third);
    QCOMPARE(fake->nexts.last(), QString());  // every entry has played
    // Two presses, as the cycle runs from none to track to playlist.
    key(Qt::Key_L);
    key(Qt::Key_L);  // the playlist loop: a new round, from the others
    QCOMPARE(order.loop(), Loop::Playlist);
    // A new round may begin with any entry except the one being played, so that no file follows
    // itself.
    QVERIFY(fake->nexts.last() != third && !fake->nexts.last().isEmpty());

    key(Qt::Key_R);
    key(Qt::Key_L);
    QVERIFY(!order.shuffle());
    QCOMPARE(order.loop(), Loop::None);
    // `third` is playing and is either a or b. In the list's order a is followed by b, and b by c.
    QCOMPARE(fake->nexts.last(), third == a ? b : c);  // the list's own next again

    key(Qt::Key_R);  // a new count: the two others are left
    const QString refused = fake->nexts.last();
    QVERIFY(refused != third && !refused.isEmpty());
    emit fake->NextTrackRefused(refused);  // not handed again: the one left instead
    // Three names make up the whole set only if the replacement is neither the file playing nor
    // the one refused.
    QCOMPARE(QSet<QString>({third, refused, fake->nexts.last()}), QSet<QString>({a, b, c}));
}

// Once the next file is on its way, what follows it is named ahead, as it
// will be once that file plays: in the list's order, on the track loop, and
// under shuffle the same choice then as ahead. An ask about another file
// than the one handed is old news.
void TestDesktop::whatFollowsTheNextIsNamedAhead() {
    QTemporaryDir music;
    for (const char* name : {"a.mp3", "b.mp3", "c.mp3", "d.mp3"})
        writeFile(music.filePath(name), mpegFrame());
    auto path = [&](const char* name) { return music.filePath(name); };
    showActive();
    form->ПУТЬ->setText(music.path());
    form->File1->setPath(music.path());
    QTRY_COMPARE(form->File1->names().size(), 4);
    session::PlaySession& order = form->session();
    QVERIFY(form->File1->select("b.mp3"));
    QCOMPARE(fake->nexts.last(), path("c.mp3"));
    // c.mp3 was handed over, so a question about a.mp3 gets no answer.
    emit fake->FollowingWanted(path("a.mp3"));  // not the file handed
    QVERIFY(fake->followings.isEmpty());
    emit fake->FollowingWanted(path("c.mp3"));
    QCOMPARE(fake->followings, QStringList{path("c.mp3") + " > " + path("d.mp3")});
    // Once c.mp3 plays, d.mp3 is handed over as the next: the same file that was named ahead.
    emit fake->TrackAdvanced(path("c.mp3"));
    QCOMPARE(fake->nexts.last(), path("d.mp3"));

    order.setLoop(session::PlaySession::Loop::Track);
    QCOMPARE(fake->nexts.last(), path("c.mp3"));
    emit fake->FollowingWanted(path("c.mp3"));
    // On the track loop a file follows itself, so both sides of the line are c.mp3.
    QCOMPARE(fake->followings.last(), path("c.mp3") + " > " + path("c.mp3"));

    order.setLoop(session::PlaySession::Loop::None);
    order.setShuffle(true);
    const QString next = fake->nexts.last();
    QVERIFY(!next.isEmpty() && next != path("c.mp3"));
    emit fake->FollowingWanted(next);
    // Takes the part after the separator that FakePlayer puts between the two paths.
    const QString ahead = fake->followings.last().section(" > ", 1);
    QVERIFY2(!ahead.isEmpty() && ahead != next && ahead != path("c.mp3"), qPrintable(ahead));
    emit fake->TrackAdvanced(next);
    // The shuffled pick named ahead must be kept and used. A fresh pick at the move-on could hand
    // over another file than the one already announced.
    QCOMPARE(fake->nexts.last(), ahead);
}

// The sound server asks the music to make way (a call) and then to go on:
// the window acts as its Pause button does, and resumes only its own pause.
void TestDesktop::aCallPausesAndItsEndResumes_data() {
    QTest::addColumn<QString>("before");        // what the user does before the call
    QTest::addColumn<QString>("during");        // ... and while it lasts
    QTest::addColumn<QStringList>("expected");  // the player's calls from the call on
    QTest::addColumn<int>("after");             // WatchedPlayer::State at its end
    using S = desktop::WatchedPlayer::State;
    QTest::newRow("playing") << ""
                             << "" << QStringList{"Pause", "Play"} << int(S::Playing);
    QTest::newRow("paused by the user") << "pause"
                                        << "" << QStringList{} << int(S::Paused);
    QTest::newRow("stopped") << "stop"
                             << "" << QStringList{} << int(S::Stopped);
    // The first Pause comes from the call, the next two from the user, whose first press resumes
    // and whose second pauses again. The last pause is then the user's own, so the end of the call
    // must not add a Play.
    QTest::newRow("resumed and paused again by the user")
        << ""
        << "pause pause" << QStringList{"Pause", "Pause", "Pause"} << int(S::Paused);
    // After a Stop there is no pause left to undo, so the end of the call adds nothing.
    QTest::newRow("stopped during the call")
        << ""
        << "stop" << QStringList{"Pause", "Stop"} << int(S::Stopped);
}

void TestDesktop::aCallPausesAndItsEndResumes() {
    QFETCH(QString, before);
    QFETCH(QString, during);
    QFETCH(QStringList, expected);
    QFETCH(int, after);
    QTemporaryDir music;
    writeFile(music.filePath("a.mp3"), mpegFrame());
    form->ПУТЬ->setText(music.path());
    form->File1->setPath(music.path());
    QTRY_COMPARE(form->File1->names(), QStringList{"a.mp3"});
    QVERIFY(form->File1->select("a.mp3"));
    QCOMPARE(watched->state(), desktop::WatchedPlayer::State::Playing);
    // Calls the mouse handlers of the Pause and Stop buttons for each word, in order. Empty parts
    // are skipped, so an empty column does nothing.
    auto act = [&](const QString& what) {
        for (const QString& press : what.split(' ', Qt::SkipEmptyParts)) {
            if (press == "pause") form->TransImg10_MouseUp(1, 0, 0, 0);
            if (press == "stop") form->TransImg9_MouseUp(1, 0, 0, 0);
        }
    };
    act(before);
    // Cleared after the user's first actions, so the rows list what is called from the start of
    // the call on. Each row begins with a.mp3 playing.
    calls().clear();
    emit fake->CorkRequested(true);
    act(during);
    emit fake->CorkRequested(false);
    QCOMPARE(calls(), expected);
    QCOMPARE(int(watched->state()), after);
}

// The window's widgets need a QApplication, which this macro sets up.
QTEST_MAIN(TestDesktop)
#include "tst_desktop.moc"
