// SPDX-License-Identifier: GPL-3.0-or-later
// How the displays' pictures reach the screen. On a real X server at a whole
// scale factor, the moving displays are put straight into the window: what
// the server shows at each is its own picture, and no paint event comes. A
// display covered by another window or by a widget in front is painted by
// Qt; an expose in mid-play shows the current picture. Off X11 and at a
// fractional scale the direct path is refused and Qt paints the same pictures.
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QTest>
#include <QWindow>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "engine/displays/LevelMeter.h"
#include "engine/displays/Scope.h"
#include "engine/displays/VisualRing.h"
#include "playback/DisplayPace.h"

namespace {

constexpr int kRate = 8000;

struct PaintLog : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        paints += e->type() == QEvent::Paint;
        return false;
    }
};

struct EventCount : QObject {
    explicit EventCount(QEvent::Type t) : type(t) {}
    QEvent::Type type;
    int count = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        count += e->type() == type;
        return false;
    }
};

xcb_connection_t* qtConnection() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// What the server shows in a rectangle of the screen, in its pixels. Asked on
// Qt's own connection, so it comes after everything the window has sent.
QImage screenPixels(QRect r) {
    xcb_connection_t* c = qtConnection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_get_image_reply_t* reply = xcb_get_image_reply(
        c,
        xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root, std::int16_t(r.x()), std::int16_t(r.y()),
                      std::uint16_t(r.width()), std::uint16_t(r.height()), ~0u),
        nullptr);
    if (!reply) return {};
    // The test's server is 24 bits deep, 32 bits a pixel, in this machine's byte order.
    QImage out(xcb_get_image_data(reply), r.width(), r.height(), r.width() * 4,
               QImage::Format_RGB32);
    out = out.copy();
    std::free(reply);
    return out;
}

// The window's top-left corner on the screen, in the server's pixels.
QPoint windowOrigin(QWidget& window) {
    xcb_connection_t* c = qtConnection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    auto* reply = xcb_translate_coordinates_reply(
        c, xcb_translate_coordinates(c, xcb_window_t(window.winId()), root, 0, 0), nullptr);
    const QPoint at(reply->dst_x, reply->dst_y);
    std::free(reply);
    return at;
}

bool sameRgb(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if ((a.pixel(x, y) & 0xffffff) != (b.pixel(x, y) & 0xffffff)) return false;
    return true;
}

}  // namespace

class TestDirectPut : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void cleanup();
    void screenShowsEachPictureWithoutPaints();
    void coveredDisplaysArePaintedByQt();
    void anExposeShowsTheCurrentPicture();
    void refusedOffX11OrAtAFractionalScale();

  private:
    bool onDirectServer() const;
    void frame();  // one display frame: sound on, fed, presented
    QImage shown(engine::PixelDisplay& d);
    QImage expected(engine::PixelDisplay& d);
    bool screenIsCurrent(engine::PixelDisplay& d) { return sameRgb(shown(d), expected(d)); }

    std::unique_ptr<engine::VisualRing> ring;
    std::unique_ptr<QWidget> window;
    engine::Scope* scope = nullptr;
    engine::LevelMeter* left = nullptr;
    engine::LevelMeter* right = nullptr;
    playback::DisplayPace* pace = nullptr;
    PaintLog log;
    int frames = 0;
};

bool TestDirectPut::onDirectServer() const {
    const qreal ratio = window->windowHandle()->devicePixelRatio();
    return QGuiApplication::platformName() == QLatin1String("xcb") && ratio == std::round(ratio);
}

void TestDirectPut::init() {
    ring = std::make_unique<engine::VisualRing>();
    ring->setSampleRate(kRate);
    window = std::make_unique<QWidget>();
    window->setGeometry(40, 30, 260, 290);
    scope = new engine::Scope(ring.get(), window.get());
    left = new engine::LevelMeter(ring.get(), 0, window.get());
    right = new engine::LevelMeter(ring.get(), 1, window.get());
    scope->setGeometry(53, 60, 154, 37);
    left->setGeometry(20, 40, 7, 72);
    right->setGeometry(233, 40, 7, 72);
    pace = new playback::DisplayPace(window.get(), {scope, left, right}, [](bool) {});
    for (QWidget* d :
         {static_cast<QWidget*>(scope), static_cast<QWidget*>(left), static_cast<QWidget*>(right)})
        d->installEventFilter(&log);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    frames = 0;
}

void TestDirectPut::cleanup() {
    window.reset();
}

// A tone whose pitch and loudness move from frame to frame, so every frame's
// pictures differ from the last.
void TestDirectPut::frame() {
    const int count = kRate / 30;
    std::vector<float> s(std::size_t(count) * 2);
    const double hz = 200 + 37 * (frames % 9);
    const float l = 0.05f + 0.1f * float(frames % 10), r = 1.0f - 0.09f * float(frames % 10);
    const std::int64_t start = ring->written();
    for (int i = 0; i < count; ++i) {
        const float v = float(std::sin(2 * std::numbers::pi * hz * double(start + i) / kRate));
        s[2 * std::size_t(i)] = l * v;
        s[2 * std::size_t(i) + 1] = r * v;
    }
    ring->write(s.data(), std::size_t(count), 2);
    const qint32 value = engine::VisualRing::valueOf(ring->written());
    left->Feed(value);
    right->Feed(value);
    scope->Feed(value);
    pace->present();
    ++frames;
}

// What the screen shows at a display: the server's pixels where it lies, or
// off X11, Qt's own picture of the window there.
QImage TestDirectPut::shown(engine::PixelDisplay& d) {
    const qreal ratio = window->windowHandle()->devicePixelRatio();
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return window->grab(QRect(d.pos(), d.size()))
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    const QPoint at = windowOrigin(*window) +
                      QPoint(int(std::lround(d.x() * ratio)), int(std::lround(d.y() * ratio)));
    return screenPixels(QRect(at, expected(d).size()));
}

// At a whole scale the display's picture, each pixel a square; at any other,
// what Qt paints of it (its own grab of the window, rendered as the window is).
QImage TestDirectPut::expected(engine::PixelDisplay& d) {
    const qreal ratio = window->windowHandle()->devicePixelRatio();
    const int scale = int(std::lround(ratio));
    if (ratio == scale) return d.pictureAt(scale).copy();
    QImage all = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    return all.copy(QRect(int(std::lround(d.x() * ratio)), int(std::lround(d.y() * ratio)),
                          int(std::floor(d.width() * ratio)), int(std::floor(d.height() * ratio))));
}

void TestDirectPut::screenShowsEachPictureWithoutPaints() {
    if (!onDirectServer()) QSKIP("the direct path is for X11 at a whole scale factor");
    QTRY_VERIFY(scope->direct() && left->direct() && right->direct());
    frame();
    QTRY_VERIFY(screenIsCurrent(*scope));  // the last of Qt's paints are done
    log.paints = 0;
    for (int i = 0; i < 6; ++i) {
        const QImage before = scope->picture().copy();
        frame();
        QVERIFY(scope->picture() != before);  // it moves
        for (engine::PixelDisplay* d :
             {static_cast<engine::PixelDisplay*>(scope), static_cast<engine::PixelDisplay*>(left),
              static_cast<engine::PixelDisplay*>(right)})
            QVERIFY2(screenIsCurrent(*d), qPrintable(d->metaObject()->className()));
    }
    QCoreApplication::processEvents();
    QCOMPARE(log.paints, 0);
}

void TestDirectPut::coveredDisplaysArePaintedByQt() {
    if (!onDirectServer()) QSKIP("the direct path is for X11 at a whole scale factor");
    QTRY_VERIFY(scope->direct());
    // Another window over the left meter: the whole window is no longer uncovered.
    QWidget cover;
    cover.setWindowFlag(Qt::X11BypassWindowManagerHint);
    cover.setGeometry(window->x() + 10, window->y() + 30, 30, 30);
    cover.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cover));
    QTRY_VERIFY(!scope->direct() && !left->direct() && !right->direct());
    log.paints = 0;
    for (int i = 0; i < 4; ++i) {
        frame();
        QTRY_VERIFY(screenIsCurrent(*scope) && screenIsCurrent(*right));
    }
    QVERIFY(log.paints > 0);
    // Uncovered, it comes back to the direct path, and shows the current pictures.
    cover.hide();
    QTRY_VERIFY(scope->direct() && left->direct());
    frame();
    QTRY_VERIFY(screenIsCurrent(*scope) && screenIsCurrent(*left) && screenIsCurrent(*right));
    // A widget of the window in front of the scope: the scope alone goes to
    // Qt, and the widget stays on top of it frame after frame.
    auto* label = new QWidget(window.get());
    label->setAutoFillBackground(true);
    QPalette magenta = label->palette();
    magenta.setColor(QPalette::Window, QColor(0xff00ff));
    label->setPalette(magenta);
    label->setGeometry(scope->x() + 100, scope->y() + 30, 20, 20);
    label->show();
    const qreal ratio = window->windowHandle()->devicePixelRatio();
    const int clear = int(100 * ratio);  // left of the widget, the scope's own picture
    const QRect under(clear, int(30 * ratio), int(20 * ratio), int(7 * ratio));
    auto scopeBesideWidget = [&] {
        const QImage onScreen = shown(*scope), want = expected(*scope);
        if (!sameRgb(onScreen.copy(0, 0, clear, onScreen.height()),
                     want.copy(0, 0, clear, want.height())))
            return false;
        for (int y = under.top(); y <= under.bottom(); ++y)
            for (int x = under.left(); x <= under.right(); ++x)
                if ((onScreen.pixel(x, y) & 0xffffff) != 0xff00ff) return false;
        return true;
    };
    log.paints = 0;
    for (int i = 0; i < 4; ++i) {
        frame();
        QTRY_VERIFY(scopeBesideWidget());
        QVERIFY(screenIsCurrent(*left));
    }
    QVERIFY(log.paints > 0);
    QVERIFY(!scope->direct() && left->direct() && right->direct());
}

// An expose while the pictures go straight to the window: Qt shows what it
// holds of the window, which must be the current picture, not the last Qt painted.
void TestDirectPut::anExposeShowsTheCurrentPicture() {
    if (!onDirectServer()) QSKIP("the direct path is for X11 at a whole scale factor");
    QTRY_VERIFY(scope->direct());
    for (int i = 0; i < 5; ++i) frame();
    QVERIFY(screenIsCurrent(*scope));
    EventCount exposes(QEvent::Expose);
    window->windowHandle()->installEventFilter(&exposes);
    // The server's expose, as another client's window leaving would raise it.
    xcb_connection_t* c = qtConnection();
    xcb_expose_event_t expose{};
    expose.response_type = XCB_EXPOSE;
    expose.window = xcb_window_t(window->winId());
    expose.width = std::uint16_t(window->width() * window->devicePixelRatio());
    expose.height = std::uint16_t(window->height() * window->devicePixelRatio());
    xcb_send_event(c, false, expose.window, XCB_EVENT_MASK_EXPOSURE,
                   reinterpret_cast<const char*>(&expose));
    xcb_flush(c);
    QTRY_VERIFY(exposes.count > 0);  // Qt has it
    for (engine::PixelDisplay* d :
         {static_cast<engine::PixelDisplay*>(scope), static_cast<engine::PixelDisplay*>(left),
          static_cast<engine::PixelDisplay*>(right)})
        QTRY_VERIFY2(screenIsCurrent(*d), qPrintable(d->metaObject()->className()));
}

void TestDirectPut::refusedOffX11OrAtAFractionalScale() {
    if (onDirectServer()) QSKIP("here the direct path is taken");
    log.paints = 0;
    for (int i = 0; i < 4; ++i) {
        frame();
        QVERIFY(!scope->direct() && !left->direct() && !right->direct());
        for (engine::PixelDisplay* d :
             {static_cast<engine::PixelDisplay*>(scope), static_cast<engine::PixelDisplay*>(left),
              static_cast<engine::PixelDisplay*>(right)})
            QTRY_VERIFY2(screenIsCurrent(*d), qPrintable(d->metaObject()->className()));
    }
    QVERIFY(log.paints > 0);
    // The picture itself: the trace lies where the scope's picture has it.
    if (window->windowHandle()->devicePixelRatio() == 1.0)
        QVERIFY(sameRgb(shown(*scope), scope->picture()));
}

QTEST_MAIN(TestDirectPut)
#include "tst_directput.moc"
