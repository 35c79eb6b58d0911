// SPDX-License-Identifier: GPL-3.0-or-later
// The window as built from its table: places, stacking, input routing, texts.
#include <QAccessible>
#include <QtTest>

#include "FakePlayer.h"
#include "app/ElementTable.h"
#include "app/Form1.h"
#include "app/Startup.h"
#include "library/FileList.h"

namespace {

// One mouse event as a skin image reported it: kind is "down", "move" or "up", button is the
// numeric code from the signal, and x and y are relative to that image's own corner, so they can
// be negative.
struct Event {
    QString element, kind;
    int button;
    float x, y;
};

// Records every mouse event of every skin image of the window.
struct Recorder {
    QList<Event> events;
    // Text boxes, the list and other elements that are not skin images are skipped, so a press
    // that lands on one of them leaves no entry. Tests rely on that to tell "went elsewhere" from
    // "went to the image behind".
    explicit Recorder(app::Form1& form) {
        for (app::Element* e : form.elements()) {
            auto* img = dynamic_cast<app::SkinImage*>(e);
            if (!img) continue;
            const QString n = img->name();
            // The lambdas keep this and a copy of the name. The recorder must therefore stay at
            // the same address for as long as the images can still send events.
            QObject::connect(img, &app::SkinImage::MouseDown,
                             [this, n](qint16 b, qint16, float x, float y) {
                                 events << Event{n, "down", b, x, y};
                             });
            QObject::connect(img, &app::SkinImage::MouseMove,
                             [this, n](qint16 b, qint16, float x, float y) {
                                 events << Event{n, "move", b, x, y};
                             });
            QObject::connect(img, &app::SkinImage::MouseUp,
                             [this, n](qint16 b, qint16, float x, float y) {
                                 events << Event{n, "up", b, x, y};
                             });
        }
    }
    // Names of the pressed elements in the order of the presses; moves and releases are left out
    // because hover moves can turn up at any time.
    QStringList downs() const {
        QStringList out;
        for (const Event& e : events)
            if (e.kind == "down") out << e.element;
        return out;
    }
};

}  // namespace

// Each test builds its own Form1 around a new FakePlayer, so nothing a test moves or shows carries
// over to the next. Tests of places and texts mostly work on the unshown window, while those of
// input show it and send events to its native window, so that the real routing between elements is
// exercised.
class TestForm1 : public QObject {
    Q_OBJECT
  private slots:
    // QtTest calls this before each test function and each data row, so the pacing is set before
    // any Form1 exists.
    void init() { app::SkinTimer::setManualPacing(true); }
    void windowProperties();
    void everyElementStandsWhereItBelongs_data();
    void everyElementStandsWhereItBelongs();
    void stackingFollowsTheRanks();
    void positionsReadBackExactlyAndDrawAtTheNearestPixel();
    void negativePositionsAreKept();
    void textBoxes();
    void timersStartAsTheTableSays();
    void pressGoesToTheFrontmostVisibleElement();
    void hiddenElementGetsNoInput();
    void pressOnAMaskedPixelGoesBehind();
    void movesAndReleaseFollowThePressedElement();
    void buttonCodes();
    void accessibleNamesAndRoles();
    void unloadWaitsForAnOpenDialog();
    void closeFromTheWindowManagerRunsTheCloseButtonsPath();
    void waylandSessionsGetX11_data();
    void waylandSessionsGetX11();
};

void TestForm1::windowProperties() {
    app::Form1 form(std::make_unique<FakePlayer>());
    QCOMPARE(form.size(), QSize(260, 290));
    QCOMPARE(form.pos(), QPoint(268, 168));
    // The form measures itself in twips, 260 x 15 and 290 x 15, while size() and pos() above are
    // in pixels.
    QCOMPARE(form.Width(), 3900.f);
    QCOMPARE(form.Height(), 4350.f);
    QVERIFY(form.windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(form.windowFlags() & Qt::Tool);
    QCOMPARE(form.palette().color(QPalette::Window), QColor(0x40, 0x40, 0x40));
    QCOMPARE(form.windowTitle(), QStringLiteral("Form1"));
}

// Each element's place, size and visibility at start, written out: a changed
// place in the window's own table fails here.
void TestForm1::everyElementStandsWhereItBelongs_data() {
    // The row's tag is the element's name, and the rows run from front to back. Places are in
    // pixels relative to the window, and many lie partly or wholly outside it: TransImg1 at -195
    // with a width of 200 shows just its last 5 columns.
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("visible");
    QTest::newRow("TransImg17") << 242 << 4 << 12 << 12 << true;
    QTest::newRow("TransImg16") << -116 << 177 << 13 << 13 << true;
    QTest::newRow("TransImg15") << -126 << 175 << 133 << 17 << true;
    QTest::newRow("Text5") << 123 << 96 << 40 << 16 << false;
    QTest::newRow("TransImg3") << 0 << 0 << 260 << 20 << true;
    QTest::newRow("ПУТЬ") << 297 << 153 << 91 << 19 << false;
    QTest::newRow("TransImg10") << 208 << -18 << 13 << 13 << true;
    QTest::newRow("TransImg9") << 208 << -42 << 13 << 13 << true;
    QTest::newRow("TransImg8") << 208 << -66 << 13 << 13 << true;
    QTest::newRow("TransImg7") << 208 << 6 << 13 << 13 << true;
    QTest::newRow("TransImg6") << 204 << -81 << 21 << 100 << true;
    QTest::newRow("Text4") << 63 << 96 << 40 << 16 << false;
    QTest::newRow("Text3") << 33 << 96 << 31 << 16 << false;
    QTest::newRow("Text2") << 162 << 78 << 34 << 16 << false;
    QTest::newRow("VFmp3scope1") << 33 << 132 << 154 << 37 << false;
    QTest::newRow("VFmp3level2") << 189 << 96 << 7 << 72 << false;
    QTest::newRow("VFmp3level1") << 24 << 96 << 7 << 72 << false;
    QTest::newRow("Text1") << 24 << 78 << 139 << 16 << false;
    QTest::newRow("TransImg1") << -195 << 72 << 200 << 100 << true;
    QTest::newRow("File1") << 42 << 201 << 178 << 62 << false;
    QTest::newRow("TransImg2") << 30 << -45 << 41 << 64 << true;
    QTest::newRow("TransImg4") << 0 << 270 << 260 << 20 << true;
    QTest::newRow("VFmp3player1") << 285 << 186 << 32 << 32 << true;
    QTest::newRow("TransImg5") << 36 << 195 << 189 << 73 << true;
    QTest::newRow("TransImg11") << 36 << 121 << 23 << 50 << false;
    QTest::newRow("TransImg12") << 93 << 0 << 103 << 25 << true;
    QTest::newRow("Text6") << 231 << -72 << 13 << 10 << true;
    QTest::newRow("TransImg14") << 232 << -52 << 13 << 13 << true;
    QTest::newRow("TransImg13") << 228 << -81 << 21 << 100 << true;
    QTest::newRow("Image2") << 231 << 204 << 24 << 64 << true;
    QTest::newRow("Image1") << 6 << 204 << 24 << 64 << true;
}

void TestForm1::everyElementStandsWhereItBelongs() {
    QFETCH(int, left);
    QFETCH(int, top);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(bool, visible);
    app::Form1 form(std::make_unique<FakePlayer>());
    // There is one row for each of the 31 elements. The count makes a newly added element fail
    // here until it gets a row of its own.
    QCOMPARE(form.elements().size(), std::size_t(31));
    // Tags are plain bytes, and one name is Cyrillic, so it has to be read as UTF-8 to match.
    const QString name = QString::fromUtf8(QTest::currentDataTag());
    app::Element* e = form.element(name);
    QVERIFY2(e, qPrintable(name));
    // The object name must equal the element name, since the stacking test identifies the widgets
    // by it.
    QCOMPARE(e->widget().objectName(), name);
    // Left() and Top() are compared as well as the widget's size because they are the stored
    // places, not the rounded ones the widget is drawn at.
    QCOMPARE(e->Left(), float(left));
    QCOMPARE(e->Top(), float(top));
    QCOMPARE(e->widget().size(), QSize(width, height));
    QCOMPARE(e->Visible(), visible);
}

void TestForm1::stackingFollowsTheRanks() {
    app::Form1 form(std::make_unique<FakePlayer>());
    // Qt paints later children in front: the children, back to front, are rank 31 .. 1.
    QStringList backToFront;
    // The cast drops children that are not widgets. The whole list is compared, so an extra widget
    // directly under the form fails the test as surely as a wrong order does.
    for (QObject* child : form.children())
        if (auto* w = qobject_cast<QWidget*>(child)) backToFront << w->objectName();
    // Written front to back, as the ranks count, then reversed to match the order of children().
    QStringList frontToBack{
        "TransImg17", "TransImg16", "TransImg15",  "Text5",       "TransImg3",    "ПУТЬ",
        "TransImg10", "TransImg9",  "TransImg8",   "TransImg7",   "TransImg6",    "Text4",
        "Text3",      "Text2",      "VFmp3scope1", "VFmp3level2", "VFmp3level1",  "Text1",
        "TransImg1",  "File1",      "TransImg2",   "TransImg4",   "VFmp3player1", "TransImg5",
        "TransImg11", "TransImg12", "Text6",       "TransImg14",  "TransImg13",   "Image2",
        "Image1"};
    std::reverse(frontToBack.begin(), frontToBack.end());
    QCOMPARE(backToFront, frontToBack);
}

// An element keeps its place as a float and rounds just for drawing. If it read the place back
// from the widget, 77.5 would return as 78 and repeated small steps would drift.
void TestForm1::positionsReadBackExactlyAndDrawAtTheNearestPixel() {
    app::Form1 form(std::make_unique<FakePlayer>());
    form.TransImg16->setLeft(77.5f);
    QCOMPARE(form.TransImg16->Left(), 77.5f);
    QCOMPARE(form.TransImg16->pos().x(), 78);  // halves to even
    // The second half shows the tie rule: 77.5 goes up to 78, 76.5 goes down to 76. Rounding
    // halves upward would give 77 here.
    form.TransImg16->setLeft(76.5f);
    QCOMPARE(form.TransImg16->pos().x(), 76);
    form.Text6->setTop(81.25f);
    QCOMPARE(form.Text6->Top(), 81.25f);
    QCOMPARE(form.Text6->pos().y(), 81);
}

void TestForm1::negativePositionsAreKept() {
    app::Form1 form(std::make_unique<FakePlayer>());
    QCOMPARE(form.TransImg1->Left(), -195.f);
    // Nothing may clamp a negative place to 0, or the parked parts would slide into view. Being
    // outside the window does not count as hidden either.
    QCOMPARE(form.TransImg1->pos(), QPoint(-195, 72));
    QVERIFY(form.TransImg1->Visible());
}

void TestForm1::textBoxes() {
    app::Form1 form(std::make_unique<FakePlayer>());
    QCOMPARE(form.Text6->Text(), QStringLiteral("100"));
    QVERIFY(form.Text6->alignment() & Qt::AlignHCenter);
    QCOMPARE(form.Text6->palette().color(QPalette::Base), QColor(Qt::black));
    QCOMPARE(form.Text6->palette().color(QPalette::Text), QColor(0, 0xFF, 0));
    QCOMPARE(form.Text5->palette().color(QPalette::Text), QColor(0x80, 0x80, 0xFF));
    QCOMPARE(form.Text1->palette().color(QPalette::Base), QColor(0x33, 0x33, 0x33));
    QVERIFY(form.Text1->Text().isEmpty());
    QVERIFY(!form.ПУТЬ->Visible());
    // The string is 11 characters long, six of path and five NULs, as from a fixed-size buffer.
    // Text() must end before the first NUL.
    form.ПУТЬ->setText(QStringLiteral("/music") + QString(5, QChar(u'\0')));
    QCOMPARE(form.ПУТЬ->Text(), QStringLiteral("/music"));  // kept up to the first NUL
    // The small face must fit its boxes; it comes with the rest of the set-up after the first
    // paint.
    QVERIFY(!form.setUpFinished());
    form.show();
    // The rest of the set-up runs from the event loop, so this has to keep it turning and poll.
    // The font checks below come after it because they would otherwise measure a face that is not
    // the final one.
    QTRY_VERIFY(form.setUpFinished());
    // The editor must take over the text that the box already held.
    QCOMPARE(form.Text6->editor()->text(), QStringLiteral("100"));
    QVERIFY(QFontMetrics(form.Text6->font()).height() <= form.Text6->height());
    // "100" is the text the box opens with, and the box is just 13 pixels wide and 10 high.
    QVERIFY(QFontMetrics(form.Text6->font()).horizontalAdvance("100") <= form.Text6->width());
    QVERIFY(QFontMetrics(form.Text1->font()).height() <= form.Text1->height());
}

void TestForm1::timersStartAsTheTableSays() {
    app::Form1 form(std::make_unique<FakePlayer>());
    // Walks the window's own table, so it checks that the timers were built from it, not that the
    // table itself is right. The interval is the exception: it must be 1 for every timer.
    for (const app::TimerSpec& spec : app::kTimers) {
        app::SkinTimer* t = form.timer(QString::fromUtf8(spec.name));
        QVERIFY2(t, spec.name);
        QCOMPARE(t->Enabled(), spec.enabled);
        QCOMPARE(t->Interval(), 1);
    }
}

void TestForm1::pressGoesToTheFrontmostVisibleElement() {
    app::Form1 form(std::make_unique<FakePlayer>());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Attached after the window is exposed, so whatever happened while it was opening is not
    // recorded.
    Recorder rec(form);
    // Each point lies on the element expected to win. At (247, 9) the close button covers the
    // title bar, at (100, 10) the title bar covers TransImg12, and (3, 180) hits the last columns
    // of TransImg15, which spans -126 to 6.
    QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {}, QPoint(247, 9));
    QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {}, QPoint(100, 10));
    QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {}, QPoint(3, 180));
    QCOMPARE(rec.downs(), (QStringList{"TransImg17", "TransImg3", "TransImg15"}));
}

void TestForm1::hiddenElementGetsNoInput() {
    app::Form1 form(std::make_unique<FakePlayer>());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    Recorder rec(form);
    // The hidden list lies in front of its frame; the frame gets the press.
    QVERIFY(!form.File1->Visible());
    QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {}, QPoint(100, 230));
    QCOMPARE(rec.downs(), QStringList{"TransImg5"});
    form.File1->setVisible(true);
    QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {}, QPoint(100, 230));
    // Still one entry: the list, now visible, took the second press, and it is not a skin image,
    // so it is not recorded. A second "TransImg5" would mean the press fell through to the frame.
    QCOMPARE(rec.downs(), QStringList{"TransImg5"});
}

void TestForm1::pressOnAMaskedPixelGoesBehind() {
    app::Form1 form(std::make_unique<FakePlayer>());
    // At their starting places both lie mostly outside the window. Here the groove covers 66 to
    // 198 across and the thumb 76 to 88, so the thumb stands wholly in front of the groove.
    form.TransImg15->setLeft(66);  // the seek groove and its thumb as opened
    form.TransImg16->setLeft(76);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QImage& thumb = form.TransImg16->picture();
    // The loop ends with the last fully transparent pixel in masked and the last other one in
    // drawn; (-1, -1) means that none was found.
    QPoint masked(-1, -1), drawn(-1, -1);
    for (int y = 0; y < thumb.height(); ++y)
        for (int x = 0; x < thumb.width(); ++x)
            (qAlpha(thumb.pixel(x, y)) == 0 ? masked : drawn) = QPoint(x, y);
    if (masked.x() < 0) QSKIP("the thumb's picture has no masked pixel");
    Recorder rec(form);
    const QPoint at = form.TransImg16->pos();
    // The same element gets two presses that differ only in the pixel hit. The transparent one
    // must reach the groove behind, the drawn one the thumb itself.
    QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {}, at + masked);
    QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {}, at + drawn);
    QCOMPARE(rec.downs(), (QStringList{"TransImg15", "TransImg16"}));
}

void TestForm1::movesAndReleaseFollowThePressedElement() {
    app::Form1 form(std::make_unique<FakePlayer>());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    Recorder rec(form);
    // The press lands on the close button; the move and the release happen far outside it, over
    // other elements.
    QTest::mousePress(form.windowHandle(), Qt::LeftButton, {}, QPoint(247, 9));
    QTest::mouseMove(form.windowHandle(), QPoint(100, 150));
    QTest::mouseRelease(form.windowHandle(), Qt::LeftButton, {}, QPoint(100, 150));
    // Hover moves may come first; from the press on, everything goes to the close button.
    while (!rec.events.isEmpty() && rec.events.first().kind != "down") rec.events.removeFirst();
    // Exactly press, move and release. The indexes below depend on this and on the leading hover
    // moves having been removed.
    QCOMPARE(rec.events.size(), 3);
    for (const Event& e : rec.events) QCOMPARE(e.element, QStringLiteral("TransImg17"));
    QCOMPARE(rec.events[1].kind, QStringLiteral("move"));
    QCOMPARE(rec.events[1].button, 1);
    // Coordinates stay relative to the pressed element even outside it: 100 - 242 = -142 across
    // and 150 - 4 = 146 down.
    QCOMPARE(rec.events[1].x, float(100 - 242));
    QCOMPARE(rec.events[1].y, float(150 - 4));
    QCOMPARE(rec.events[2].kind, QStringLiteral("up"));
    // On release the code names the button let go, even though it is no longer held down.
    QCOMPARE(rec.events[2].button, 1);
}

// Each button has its own bit, so held buttons add up: left and right give 1 + 2 = 3, and with the
// middle one 7. Modifiers combine in the same way.
void TestForm1::buttonCodes() {
    using S = app::SkinImage;
    QCOMPARE(S::buttonCode(Qt::LeftButton), 1);
    QCOMPARE(S::buttonCode(Qt::RightButton), 2);
    QCOMPARE(S::buttonCode(Qt::MiddleButton), 4);
    QCOMPARE(S::buttonCode(Qt::LeftButton | Qt::RightButton), 3);
    QCOMPARE(S::buttonCode(Qt::LeftButton | Qt::RightButton | Qt::MiddleButton), 7);
    QCOMPARE(S::shiftCode(Qt::ShiftModifier | Qt::AltModifier), 5);
}

void TestForm1::accessibleNamesAndRoles() {
    app::Form1 form(std::make_unique<FakePlayer>());
    struct Want {
        QWidget* widget;
        const char* name;
        QAccessible::Role role;
    };
    // Text boxes are asked through their editor, since the editable role belongs to the inner
    // widget and not to the box around it. The masked images have no text of their own, so these
    // names are all a screen reader gets.
    const Want wants[] = {
        {form.TransImg8, "Play", QAccessible::Button},
        {form.TransImg9, "Stop", QAccessible::Button},
        {form.TransImg10, "Pause", QAccessible::Button},
        {form.TransImg7, "Choose folder", QAccessible::Button},
        {form.TransImg17, "Close", QAccessible::Button},
        {form.TransImg16, "Seek position", QAccessible::Slider},
        {form.TransImg14, "Volume", QAccessible::Slider},
        {form.Text1->editor(), "Caption", QAccessible::EditableText},
        {form.Text2->editor(), "Total time", QAccessible::EditableText},
        {form.Text5->editor(), "Elapsed time", QAccessible::EditableText},
        {form.File1, "Tracks", QAccessible::List},
    };
    for (const Want& w : wants) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w.widget);
        // Checked first because Qt returns null for a widget without an interface, and the next
        // line would dereference it. The message names the failing entry.
        QVERIFY2(a, w.name);
        QCOMPARE(a->text(QAccessible::Name), QString::fromUtf8(w.name));
        QCOMPARE(a->role(), w.role);
    }
    // Text set on the box must reach the editor, where assistive tools read it as the value.
    form.Text1->setText(QStringLiteral("Artist - Title"));
    QAccessibleInterface* caption = QAccessible::queryAccessibleInterface(form.Text1->editor());
    QCOMPARE(caption->text(QAccessible::Value), QStringLiteral("Artist - Title"));
}

// A close from the window manager (its button, Alt+F4) is a press on the close
// button: the player stops and the closing sequence starts; the window stays
// until the sequence ends.
void TestForm1::closeFromTheWindowManagerRunsTheCloseButtonsPath() {
    auto fake = std::make_unique<FakePlayer>();
    // The form takes ownership of the player, so the plain pointer has to be taken before the
    // move. It stays valid as long as the form lives.
    FakePlayer* player = fake.get();
    app::Form1 form(std::move(fake));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // close() returns false when the window refuses the close event, which is what keeps it on
    // screen for the closing sequence.
    QVERIFY(!form.close());
    QVERIFY(form.isVisible());
    // The whole call list is compared: showing the window must not have called the player, and the
    // close must stop it exactly once.
    QCOMPARE(player->calls, QStringList{"Stop"});
    QStringList running;
    for (app::SkinTimer* t : form.timers())
        if (t->Enabled()) running << t->objectName();
    // Just the sequence's first timer may be on; any other one still running would act on a window
    // that is closing.
    QCOMPARE(running, QStringList{"УбрСоединение2"});
}

void TestForm1::unloadWaitsForAnOpenDialog() {
    app::Form1 form(std::make_unique<FakePlayer>());
    QSignalSpy unloaded(&form, &app::Form1::unloaded);
    {
        // The scope object marks a dialog as open until the end of the block. Unload() inside it
        // must only note the request, because the dialog's code is still running on top of the
        // form.
        app::Form1::ModalScope dialog(form);
        form.Unload();
        QVERIFY(!form.isUnloaded());
        QCOMPARE(unloaded.count(), 0);
    }
    // QSignalSpy::wait counts only signals that arrive while it waits. The unload therefore has to
    // come from the event loop after the block, not directly from the scope's destructor, or this
    // would time out.
    QVERIFY(unloaded.wait(1000));
    QVERIFY(form.isUnloaded());
}

void TestForm1::waylandSessionsGetX11_data() {
    QTest::addColumn<QByteArray>("session");
    // The dash lets a row tell an unset variable from one that is set, both in the input and in
    // the expected result.
    QTest::addColumn<QByteArray>("chosen");  // the user's QT_QPA_PLATFORM, "-" for none
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("wayland, nothing chosen")
        << QByteArray("wayland") << QByteArray("-") << QByteArray("xcb");
    QTest::newRow("wayland, the user's choice")
        << QByteArray("wayland") << QByteArray("wayland") << QByteArray("wayland");
    QTest::newRow("x11 session") << QByteArray("x11") << QByteArray("-") << QByteArray("-");
}

void TestForm1::waylandSessionsGetX11() {
    QFETCH(QByteArray, session);
    QFETCH(QByteArray, chosen);
    QFETCH(QByteArray, expected);
    // Saved first because the test rewrites the variable of its own process.
    const QByteArray saved = qgetenv("QT_QPA_PLATFORM");
    qputenv("XDG_SESSION_TYPE", session);
    // With this removed, the session type alone tells the code that it runs under Wayland;
    // DISPLAY, set next, names an X server to go to.
    qunsetenv("WAYLAND_DISPLAY");
    qputenv("DISPLAY", ":0");
    if (chosen == "-")
        qunsetenv("QT_QPA_PLATFORM");
    else
        qputenv("QT_QPA_PLATFORM", chosen);
    // QTEST_MAIN has already built the application on its platform, so this call changes the
    // environment but not the running test.
    app::choosePlatform();
    const QByteArray got =
        qEnvironmentVariableIsSet("QT_QPA_PLATFORM") ? qgetenv("QT_QPA_PLATFORM") : "-";
    // Put back before the comparison, because a failing QCOMPARE returns at once and would leave
    // the changed value for what follows.
    qputenv("QT_QPA_PLATFORM", saved);
    QCOMPARE(got, expected);
}

QTEST_MAIN(TestForm1)
#include "tst_form1.moc"
