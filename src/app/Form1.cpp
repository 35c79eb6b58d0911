#include "app/Form1.h"

#include <QCloseEvent>
#include <QIcon>
#include <QScrollBar>
#include <QTimer>

#include "app/ElementTable.h"
#include "app/Fonts.h"
#include "app/SkinAccessible.h"

namespace app {

namespace {

template <typename T>
T* lookup(const Form1& form, const char* name) {
    return dynamic_cast<T*>(form.element(QString::fromUtf8(name)));
}

void paint(QWidget& w, int back, int fore) {
    QPalette p = w.palette();
    p.setColor(QPalette::Base, QColor::fromRgb(QRgb(back)));
    p.setColor(QPalette::Window, QColor::fromRgb(QRgb(back)));
    p.setColor(QPalette::Text, QColor::fromRgb(QRgb(fore)));
    p.setColor(QPalette::WindowText, QColor::fromRgb(QRgb(fore)));
    w.setPalette(p);
}

// Colours, fonts and frames of the text boxes and the list.
struct TextLook {
    const char* name;
    int back, fore;
    bool small;
    Qt::Alignment align;
};

constexpr TextLook kTextLooks[] = {
    {"Text1", 0x333333, 0x00FF00, false, Qt::AlignLeft},
    {"Text2", 0x333333, 0x00FF00, false, Qt::AlignLeft},
    {"Text3", 0x333333, 0x00FF00, false, Qt::AlignLeft},
    {"Text4", 0x333333, 0x00FF00, false, Qt::AlignLeft},
    {"Text5", 0x333333, 0x8080FF, false, Qt::AlignLeft},
    {"Text6", 0x000000, 0x00FF00, true, Qt::AlignHCenter},
};

}  // namespace

Form1::Form1(std::unique_ptr<engine::PlayerInterface> player, QWidget* parent)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::Tool), player_(std::move(player)) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Form1"));
    setFixedSize(260, 290);
    setAutoFillBackground(true);
    paint(*this, kWindowBackground, 0x000000);
    QIcon icon;
    icon.addFile(QStringLiteral(":/skin/icon32.gif"), QSize(32, 32));
    icon.addFile(QStringLiteral(":/skin/icon16.gif"), QSize(16, 16));
    setWindowIcon(icon);
    prefetchFonts();
    VFmp3player1 = player_.get();
    installSkinAccessibility();
    buildElements();
    adoptDisplays();
    bindHandlers();
    setLeft(4020);
    setTop(2520);
    initAnimation();
    initPlayback();
    initLibrary();
}

Form1::~Form1() = default;

void Form1::buildElements() {
    // Made from the back to the front, so that each element lies in front of
    // every element of higher rank.
    for (auto it = kElements.rbegin(); it != kElements.rend(); ++it) {
        Element* e = nullptr;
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
        elements_.insert(elements_.begin(), e);
    }
    for (const TimerSpec& t : kTimers)
        timers_.push_back(new SkinTimer(QString::fromUtf8(t.name), t.enabled, t.intervalMs, this));

    SkinImage** images[] = {&TransImg1,  &TransImg2,  &TransImg3,  &TransImg4,  &TransImg5,
                            &TransImg6,  &TransImg7,  &TransImg8,  &TransImg9,  &TransImg10,
                            &TransImg11, &TransImg12, &TransImg13, &TransImg14, &TransImg15,
                            &TransImg16, &TransImg17};
    for (int i = 0; i < 17; ++i)
        *images[i] = lookup<SkinImage>(*this, QStringLiteral("TransImg%1").arg(i + 1).toUtf8());
    Image1 = lookup<SkinImage>(*this, "Image1");
    Image2 = lookup<SkinImage>(*this, "Image2");
    TextBox** texts[] = {&Text1, &Text2, &Text3, &Text4, &Text5, &Text6};
    for (int i = 0; i < 6; ++i) *texts[i] = lookup<TextBox>(*this, kTextLooks[i].name);
    ПУТЬ = lookup<TextBox>(*this, "ПУТЬ");
    File1 = lookup<library::FileList>(*this, "File1");
    VFmp3scope1 = lookup<EngineHost>(*this, "VFmp3scope1");
    VFmp3level1 = lookup<EngineHost>(*this, "VFmp3level1");
    VFmp3level2 = lookup<EngineHost>(*this, "VFmp3level2");
    VFmp3player1Host = lookup<EngineHost>(*this, "VFmp3player1");
    SkinTimer** named[] = {&Timer1,         &Timer2, &ВыдСоединение2, &ВыдвиганиеИнструм,
                           &УбрСоединение2, &Timer3, &УберИнструм,    &Timer4};
    for (int i = 0; i < 8; ++i) *named[i] = timers_[size_t(i)];

    for (int i = 0; i < 6; ++i) {
        const TextLook& look = kTextLooks[i];
        TextBox* box = *texts[i];
        paint(*box, look.back, look.fore);
        box->setFrame(false);
        box->setAlignment(look.align | Qt::AlignVCenter);
    }
    Text6->setText(QStringLiteral("100"));
    paint(*File1, 0x000000, 0x00FF00);
    QPalette listFrame = File1->palette();  // a dim line: the skin's frame does the framing
    listFrame.setColor(QPalette::WindowText, QColor(0x1E, 0x5A, 0x1E));
    File1->setPalette(listFrame);
    File1->setFrameStyle(QFrame::Box | QFrame::Plain);
    File1->setLineWidth(1);
    for (QWidget* w :
         {static_cast<QWidget*>(File1), static_cast<QWidget*>(Text1), static_cast<QWidget*>(Text2),
          static_cast<QWidget*>(Text3), static_cast<QWidget*>(Text4), static_cast<QWidget*>(Text5)})
        w->installEventFilter(this);
}

void Form1::finishSetUp() {
    if (setUpFinished_) return;
    setUpFinished_ = true;
    for (QObject* o : children()) o->removeEventFilter(this);
    Text6->setFont(volumeNumberFont());
    File1->setFont(trackListFont());
    // A slim scroll bar in the display's colours, not the desktop's.
    File1->verticalScrollBar()->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical { background: #000000; width: 6px; margin: 0; border: none; }"
        "QScrollBar::handle:vertical { background: #1E7A1E; min-height: 8px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }"));
    File1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (TextBox* box : {Text1, Text2, Text3, Text4, Text5, Text6, ПУТЬ}) box->editor();
}

bool Form1::eventFilter(QObject* watched, QEvent* event) {
    // A text box or the list about to show needs its editor and face now.
    if (event->type() == QEvent::Show) finishSetUp();
    return QWidget::eventFilter(watched, event);
}

void Form1::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    // What no first frame needs waits until the first frame is on the screen.
    if (!setUpFinished_) QTimer::singleShot(0, this, &Form1::finishSetUp);
}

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
    move(int(std::lround(leftTwips_ / kTwipsPerPixel)), y());
}

void Form1::setTop(float twips) {
    topTwips_ = twips;
    move(x(), int(std::lround(topTwips_ / kTwipsPerPixel)));
}

void Form1::Unload() {
    if (unloaded_) return;
    if (modalDepth_ > 0) {
        unloadPending_ = true;
        return;
    }
    unloaded_ = true;
    for (SkinTimer* t : timers_) t->setEnabled(false);
    hide();
    emit unloaded();
}

Form1::ModalScope::ModalScope(Form1& form) : form_(form) {
    ++form_.modalDepth_;
}

Form1::ModalScope::~ModalScope() {
    if (--form_.modalDepth_ == 0 && form_.unloadPending_) {
        form_.unloadPending_ = false;
        // After the handler that held the dialog has finished with the elements.
        QTimer::singleShot(0, &form_, [f = &form_] { f->Unload(); });
    }
}

}  // namespace app
