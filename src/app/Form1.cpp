// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Form1.h"

#include <QCloseEvent>
#include <QIcon>
#include <QScrollBar>
#include <QTimer>

#include "app/ElementTable.h"
#include "app/FocusOutline.h"
#include "app/Fonts.h"
#include "app/SkinAccessible.h"
#include "app/WindowStates.h"
#include "library/FileList.h"

namespace app {

namespace {

// Builds the window and governs its life. Construction makes the elements and timers from the
// tables, ties them to the members of the same name, styles them, and only then lets the displays,
// handlers and subsystems use them. Editors and small fonts wait for finishSetUp(), which runs
// after the first paint or when a filtered element is shown, whichever comes first. A close
// request is turned into a press of the close button, and the window goes away only in Unload(),
// which an open modal dialog postpones.
template <typename T>
T* lookup(const Form1& form, const char* name) {
    // Null both for an unknown name and for an element of another type.
    return dynamic_cast<T*>(form.element(QString::fromUtf8(name)));
}

// Sets both pairs of roles, since text fields and lists draw with Base and Text, plain widgets and
// frames with Window and WindowText. fromRgb() ignores the alpha byte, so 0x333333 is opaque.
void paint(QWidget& w, int back, int fore) {
    QPalette p = w.palette();
    p.setColor(QPalette::Base, QColor::fromRgb(QRgb(back)));
    p.setColor(QPalette::Window, QColor::fromRgb(QRgb(back)));
    p.setColor(QPalette::Text, QColor::fromRgb(QRgb(fore)));
    p.setColor(QPalette::WindowText, QColor::fromRgb(QRgb(fore)));
    w.setPalette(p);
}

// The named elements, one row each; a text box's row carries its look.
template <typename T>
struct Row {
    // A pointer to member, so that nameElements() can fill the fields in a loop.
    T* Form1::*field;
    const char* name;
};

const Row<SkinImage> kImageRows[] = {
    {&Form1::TransImg1, "TransImg1"},   {&Form1::TransImg2, "TransImg2"},
    {&Form1::TransImg3, "TransImg3"},   {&Form1::TransImg4, "TransImg4"},
    {&Form1::TransImg5, "TransImg5"},   {&Form1::TransImg6, "TransImg6"},
    {&Form1::TransImg7, "TransImg7"},   {&Form1::TransImg8, "TransImg8"},
    {&Form1::TransImg9, "TransImg9"},   {&Form1::TransImg10, "TransImg10"},
    {&Form1::TransImg11, "TransImg11"}, {&Form1::TransImg12, "TransImg12"},
    {&Form1::TransImg13, "TransImg13"}, {&Form1::TransImg14, "TransImg14"},
    {&Form1::TransImg15, "TransImg15"}, {&Form1::TransImg16, "TransImg16"},
    {&Form1::TransImg17, "TransImg17"}, {&Form1::Image1, "Image1"},
    {&Form1::Image2, "Image2"},
};

struct TextRow {
    TextBox* Form1::*field;
    const char* name;
    bool styled;  // the hidden folder field keeps the plain look
    int back, fore;
    Qt::Alignment align;
};

// styleElements() skips a row that is not styled, so the zeros given for ПУТЬ are never applied.
const TextRow kTextRows[] = {
    {&Form1::Text1, "Text1", true, 0x333333, 0x00FF00, Qt::AlignLeft},
    {&Form1::Text2, "Text2", true, 0x333333, 0x00FF00, Qt::AlignLeft},
    {&Form1::Text3, "Text3", true, 0x333333, 0x00FF00, Qt::AlignLeft},
    {&Form1::Text4, "Text4", true, 0x333333, 0x00FF00, Qt::AlignLeft},
    {&Form1::Text5, "Text5", true, 0x333333, 0x8080FF, Qt::AlignLeft},
    {&Form1::Text6, "Text6", true, 0x000000, 0x00FF00, Qt::AlignHCenter},
    {&Form1::ПУТЬ, "ПУТЬ", false, 0, 0, {}},
};

// The table's VFmp3player1 is bound to VFmp3player1Host, because the member VFmp3player1 is the
// engine's interface and not an element.
const Row<EngineHost> kHostRows[] = {
    {&Form1::VFmp3scope1, "VFmp3scope1"},
    {&Form1::VFmp3level1, "VFmp3level1"},
    {&Form1::VFmp3level2, "VFmp3level2"},
    {&Form1::VFmp3player1Host, "VFmp3player1"},
};

const Row<SkinTimer> kTimerRows[] = {
    {&Form1::Timer1, "Timer1"},
    {&Form1::Timer2, "Timer2"},
    {&Form1::ВыдСоединение2, "ВыдСоединение2"},
    {&Form1::ВыдвиганиеИнструм, "ВыдвиганиеИнструм"},
    {&Form1::УбрСоединение2, "УбрСоединение2"},
    {&Form1::Timer3, "Timer3"},
    {&Form1::УберИнструм, "УберИнструм"},
    {&Form1::Timer4, "Timer4"},
};

}  // namespace

Form1::Form1(std::unique_ptr<engine::PlayerInterface> player, QWidget* parent)
    // The skin's accessibility comes first: a screen reader may ask for the
    // window as soon as the widget exists, and keeps what it first got.
    : QWidget((installSkinAccessibility(), parent), Qt::FramelessWindowHint | Qt::Tool),
      player_(std::move(player)) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Form1"));
    // What a screen reader calls the window; the title stays the window's own.
    setAccessibleName(QStringLiteral("MP3 player"));
    setFixedSize(260, 290);
    setAutoFillBackground(true);
    paint(*this, kWindowBackground, 0x000000);
    QIcon icon;
    icon.addFile(QStringLiteral(":/skin/icon32.gif"), QSize(32, 32));
    icon.addFile(QStringLiteral(":/skin/icon16.gif"), QSize(16, 16));
    setWindowIcon(icon);
    keepOffTaskBars(*this);
    showKeyboardFocus(*this);
    prefetchFonts();
    VFmp3player1 = player_.get();
    // The element and timer members hold no valid pointer until this has run, so whatever uses
    // them has to come after it.
    buildElements();
    announceSliderValues(*this);
    adoptDisplays();
    bindHandlers();
    setLeft(4020);
    setTop(2520);
    initAnimation();
    initPlayback();
    initLibrary();
}

// Defined here because the header only declares PlaySession, and unique_ptr needs the complete
// type to delete it.
Form1::~Form1() = default;

void Form1::buildElements() {
    makeElements();
    nameElements();
    styleElements();
}

void Form1::makeElements() {
    // Made from the back to the front, so that each element lies in front of
    // every element of higher rank.
    for (auto it = kElements.rbegin(); it != kElements.rend(); ++it) {
        Element* e = nullptr;
        // A new Kind needs its own case: without one, e stays null and is dereferenced below.
        switch (it->kind) {
            case Kind::SkinImage:
            case Kind::Picture:
                e = new SkinImage(*it, this);
                break;
            case Kind::TextBox:
                e = new TextBox(*it, this);
                break;
            case Kind::FileList:
                e = new library::FileList(*it, this);
                break;
            case Kind::Player:
            case Kind::Scope:
            case Kind::LevelMeter:
                e = new EngineHost(*it, this);
                break;
        }
        if (*it->accessibleName)
            e->widget().setAccessibleName(QString::fromUtf8(it->accessibleName));
        // The walk runs backwards, so inserting at the front restores the table's order:
        // elements_[0] ends up as TransImg17, rank 1.
        elements_.insert(elements_.begin(), e);
    }
    for (const TimerSpec& t : kTimers)
        timers_.push_back(new SkinTimer(QString::fromUtf8(t.name), t.enabled, t.intervalMs, this));
}

// Needs makeElements() to have run. A row whose name or type does not match leaves its field null,
// and styleElements() uses the fields unchecked.
void Form1::nameElements() {
    for (const auto& r : kImageRows) this->*r.field = lookup<SkinImage>(*this, r.name);
    for (const TextRow& r : kTextRows) this->*r.field = lookup<TextBox>(*this, r.name);
    for (const auto& r : kHostRows) this->*r.field = lookup<EngineHost>(*this, r.name);
    for (const auto& r : kTimerRows) this->*r.field = timer(QString::fromUtf8(r.name));
    File1 = lookup<library::FileList>(*this, "File1");
}

void Form1::styleElements() {
    for (const TextRow& r : kTextRows) {
        if (!r.styled) continue;
        TextBox* box = this->*r.field;
        paint(*box, r.back, r.fore);
        box->setFrame(false);
        box->setAlignment(r.align | Qt::AlignVCenter);
    }
    Text6->setText(QStringLiteral("100"));
    paint(*File1, 0x000000, 0x00FF00);
    QPalette listFrame = File1->palette();  // a dim line: the skin's frame does the framing
    // Only WindowText changes, the role a plain frame is drawn with; the track names keep the
    // bright Text colour.
    listFrame.setColor(QPalette::WindowText, QColor(0x1E, 0x5A, 0x1E));
    File1->setPalette(listFrame);
    File1->setFrameStyle(QFrame::Box | QFrame::Plain);
    File1->setLineWidth(1);
    // These six start hidden, so a Show event tells that one is about to appear, possibly before
    // the call queued by the first paint.
    for (QWidget* w :
         {static_cast<QWidget*>(File1), static_cast<QWidget*>(Text1), static_cast<QWidget*>(Text2),
          static_cast<QWidget*>(Text3), static_cast<QWidget*>(Text4), static_cast<QWidget*>(Text5)})
        w->installEventFilter(this);
}

void Form1::finishSetUp() {
    if (setUpFinished_) return;
    // Set before the work, so that an event raised by it cannot start the set-up again.
    setUpFinished_ = true;
    for (QObject* o : children()) o->removeEventFilter(this);
    // Waits for the prefetch thread if it is still reading fonts, which could hold up the first
    // frame if done earlier.
    Text6->setFont(volumeNumberFont());
    File1->setFont(trackListFont());
    // A slim scroll bar in the display's colours, not the desktop's.
    File1->verticalScrollBar()->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical { background: #000000; width: 6px; margin: 0; border: none; }"
        "QScrollBar::handle:vertical { background: #1E7A1E; min-height: 8px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }"));
    File1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Called for its effect: each box makes its editor now.
    for (TextBox* box : {Text1, Text2, Text3, Text4, Text5, Text6, ПУТЬ}) box->editor();
}

bool Form1::eventFilter(QObject* watched, QEvent* event) {
    // A text box or the list about to show needs its editor and face now.
    if (event->type() == QEvent::Show) finishSetUp();
    return QWidget::eventFilter(watched, event);
}

// Several paints may come before the queued call runs. Each queues another, and all but the first
// return at once from finishSetUp().
void Form1::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    // What no first frame needs waits until the first frame is on the screen.
    if (!setUpFinished_) QTimer::singleShot(0, this, &Form1::finishSetUp);
}

// Searches from front to back, so a duplicate name would give the element in front.
Element* Form1::element(const QString& name) const {
    for (Element* e : elements_)
        if (e->name() == name) return e;
    return nullptr;
}

SkinTimer* Form1::timer(const QString& name) const {
    for (SkinTimer* t : timers_)
        if (t->objectName() == name) return t;
    return nullptr;
}

void Form1::setLeft(float twips) {
    leftTwips_ = twips;
    // Halves go away from zero here, while Element::place() rounds them to even: 2.5 pixels become
    // 3 here and 2 there. leftTwips_ keeps the exact value for Left().
    move(int(std::lround(leftTwips_ / kTwipsPerPixel)), y());
}

void Form1::setTop(float twips) {
    topTwips_ = twips;
    move(x(), int(std::lround(topTwips_ / kTwipsPerPixel)));
}

void Form1::closeEvent(QCloseEvent* event) {
    // Refused so that the window stays up while the closing steps run; the last of them unloads
    // it.
    event->ignore();
    if (!unloaded_) TransImg17_MouseDown(1, 0, 0, 0);
}

void Form1::Unload() {
    if (unloaded_) return;
    // Only noted here; the outermost ModalScope calls again when it ends.
    if (modalDepth_ > 0) {
        unloadPending_ = true;
        return;
    }
    // Set before the signal, so that a listener already finds isUnloaded() true and a nested
    // Unload() or close does nothing.
    unloaded_ = true;
    // Stopped first, so that no animation step runs on after the window is gone.
    for (SkinTimer* t : timers_) t->setEnabled(false);
    hide();
    emit unloaded();
}

Form1::ModalScope::ModalScope(Form1& form) : form_(form) {
    ++form_.modalDepth_;
}

Form1::ModalScope::~ModalScope() {
    // Scopes may nest: with two open, the inner one takes the depth from 2 to 1 and does nothing,
    // the outer one reaches 0 and queues the unload. Unload() tests the depth again, so a dialog
    // opened in between postpones it once more.
    if (--form_.modalDepth_ == 0 && form_.unloadPending_) {
        form_.unloadPending_ = false;
        // After the handler that held the dialog has finished with the elements.
        QTimer::singleShot(0, &form_, [f = &form_] { f->Unload(); });
    }
}

}  // namespace app
