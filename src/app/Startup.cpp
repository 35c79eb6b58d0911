// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Startup.h"

#include <sys/resource.h>
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QtGlobal>
#include <algorithm>
#include <chrono>
#include <thread>

#include "app/Form1.h"
#include "app/Platform.h"
#include "engine/LocalPath.h"
#include "engine/Player.h"

namespace app {

void choosePlatform() {
    const bool wayland = qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland") ||
                         qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
    if (wayland && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM") &&
        qEnvironmentVariableIsSet("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    // The displays change at every frame: for pictures so small plain image
    // requests cost less than shared-memory ones, each of which waits for the
    // X server's reply (measured: a quarter of the CPU while playing).
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) qputenv("QT_XCB_NO_MITSHM", "1");
    // Whole scale factors keep the pixel art on the pixel grid.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::Round);
}

bool enoughFileDescriptors() {
    // A playing window holds some 25 (measured with a sound server); the rest
    // is room for the scans, the folder and the bus.
    constexpr rlim_t kNeeded = 64;
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= kNeeded) return true;
    const rlim_t had = limit.rlim_cur;
    limit.rlim_cur = std::min(kNeeded, limit.rlim_max);
    if (limit.rlim_cur > had) ::setrlimit(RLIMIT_NOFILE, &limit);
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur >= kNeeded) return true;
    engine::complain(QStringLiteral("open files"),
                     QStringLiteral("the limit of %1 is too low to start (%2 are needed)")
                         .arg(qulonglong(limit.rlim_cur))
                         .arg(qulonglong(kNeeded)));
    return false;
}

namespace {

// Whether Qt will take the X11 platform (the one that ends the program when the
// display refuses it): chosen by name, or left to Qt outside a Wayland session.
bool platformIsX11() {
    const QByteArray chosen = qgetenv("QT_QPA_PLATFORM");
    if (!chosen.isEmpty()) return chosen.startsWith("xcb");
    return !qEnvironmentVariableIsSet("WAYLAND_DISPLAY") &&
           qEnvironmentVariable("XDG_SESSION_TYPE") != QLatin1String("wayland");
}

}  // namespace

DisplayHold::DisplayHold() {
    if (!platformIsX11()) return;
    const QByteArray display = qgetenv("DISPLAY");
    if (display.isEmpty()) {
        engine::complain(QStringLiteral("X display"),
                         QStringLiteral("none to open (DISPLAY is not set)"));
        reached_ = false;
        return;
    }
    // A server that resets takes a few milliseconds; one that is not there never answers.
    constexpr int kTries = 40;
    constexpr auto kPause = std::chrono::milliseconds(50);
    for (int i = 0; i < kTries; ++i) {
        connection_ = xcb_connect(display.constData(), nullptr);
        if (!xcb_connection_has_error(connection_)) return;
        xcb_disconnect(connection_);
        connection_ = nullptr;
        std::this_thread::sleep_for(kPause);
    }
    engine::complain(QStringLiteral("X display ") + QString::fromLocal8Bit(display),
                     QStringLiteral("cannot be opened"));
    reached_ = false;
}

DisplayHold::~DisplayHold() {
    if (connection_) xcb_disconnect(connection_);
}

QPoint placeOnScreens(const QRect& window, const QList<QRect>& screens, const QRect& primary) {
    const QRect titleBar(window.topLeft(), QSize(window.width(), 20));
    for (const QRect& s : screens)
        if (s.contains(titleBar)) return window.topLeft();
    const int x =
        primary.x() + std::clamp(window.x(), 0, std::max(0, primary.width() - window.width()));
    const int y =
        primary.y() + std::clamp(window.y(), 0, std::max(0, primary.height() - window.height()));
    return QPoint(x, y);
}

void keepOnScreen(Form1& window) {
    QList<QRect> screens;
    for (const QScreen* s : QGuiApplication::screens()) screens << s->geometry();
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (screens.isEmpty() || !primary) return;
    const QPoint place = placeOnScreens(window.geometry(), screens, primary->geometry());
    if (place == window.pos()) return;
    window.setLeft(float(place.x() * kTwipsPerPixel));
    window.setTop(float(place.y() * kTwipsPerPixel));
}

std::unique_ptr<engine::PlayerInterface> makePlayer() {
    return std::make_unique<engine::Player>();
}

}  // namespace app
