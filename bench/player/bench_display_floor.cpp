// SPDX-License-Identifier: GPL-3.0-or-later
// What the display frames cost, at the player's pace, without sound or decoding, by the way
// the pixels reach the X server, to set the player's displays against:
//   qt_timer    a Qt timer at the displays' pace, and nothing else
//   qt_paint    also Qt's paint path: update() of a scope-sized widget and
//               two meter-sized ones each time (how the displays once drew)
//   direct_put  also xcb_put_image of three changing pictures of those sizes
//               into the window on Qt's connection, one flush a frame
//   timerfd     a plain timerfd and poll at the same pace, no Qt at all
//   bench_display_floor MODE [SECONDS]
#include <poll.h>
#include <sys/timerfd.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "BenchFile.h"
#include "engine/displays/VisualRing.h"

namespace {

constexpr int kPaceMs = engine::VisualRing::kFrameMs;  // the player's display pace

// A moving dot per column: every frame differs from the last, as the scope's do.
void drawDots(QImage& image, int frame) {
    image.fill(Qt::black);
    for (int x = 0; x < image.width(); ++x)
        reinterpret_cast<QRgb*>(image.scanLine((x * 7 + frame) % image.height()))[x] = 0xff00ff00;
}

class Dots : public QWidget {
  public:
    using QWidget::QWidget;
    int frame = 0;

  protected:
    void paintEvent(QPaintEvent*) override {
        if (image_.size() != size()) image_ = QImage(size(), QImage::Format_RGB32);
        drawDots(image_, frame);
        QPainter(this).drawImage(0, 0, image_);
    }

  private:
    QImage image_;
};

int timerfdOnly(int seconds) {
    const int fd = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC);
    itimerspec pace{};
    pace.it_interval.tv_nsec = pace.it_value.tv_nsec = kPaceMs * 1'000'000L;
    timerfd_settime(fd, 0, &pace, nullptr);
    pollfd p{fd, POLLIN, 0};
    for (long ticks = 0; ticks < long(seconds) * 1000 / kPaceMs;) {
        if (poll(&p, 1, -1) <= 0) continue;
        std::uint64_t n = 0;
        if (read(fd, &n, sizeof n) == sizeof n) ticks += long(n);
    }
    close(fd);
    std::printf("cpu_total_s %.3f\n", processCpuSeconds());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr,
                     "usage: bench_display_floor qt_timer|qt_paint|direct_put|timerfd [SECONDS]\n");
        return 2;
    }
    const QByteArray mode = argv[1];
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 30;
    if (mode == "timerfd") return timerfdOnly(seconds);
    if (mode != "qt_timer" && mode != "qt_paint" && mode != "direct_put") {
        std::fprintf(stderr, "bench_display_floor: unknown mode %s\n", mode.constData());
        return 2;
    }
    // As the player does: no shared-memory images.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) qputenv("QT_XCB_NO_MITSHM", "1");
    QApplication app(argc, argv);
    QWidget window;
    window.resize(260, 290);
    const QRect places[] = {{53, 60, 154, 37}, {20, 40, 7, 72}, {233, 40, 7, 72}};
    std::vector<Dots*> widgets;
    for (const QRect& r : places) {
        widgets.push_back(new Dots(&window));
        widgets.back()->setGeometry(r);
    }
    window.show();
    auto* x11 = app.nativeInterface<QNativeInterface::QX11Application>();
    if (mode == "direct_put" && !x11) {
        std::fprintf(stderr, "bench_display_floor: direct_put needs X11\n");
        return 1;
    }
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    xcb_gcontext_t gc = 0;
    std::vector<QImage> pictures;
    for (const QRect& r : places) pictures.emplace_back(r.size(), QImage::Format_RGB32);
    int frame = 0;
    QTimer pace;
    pace.setInterval(kPaceMs);
    QObject::connect(&pace, &QTimer::timeout, [&] {
        ++frame;
        if (mode == "qt_paint") {
            for (Dots* d : widgets) {
                d->frame = frame;
                d->update();
            }
        } else if (mode == "direct_put") {
            const auto window_id = xcb_window_t(window.winId());
            if (!gc) {
                gc = xcb_generate_id(c);
                const std::uint32_t noExposures = 0;
                xcb_create_gc(c, gc, window_id, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
            }
            for (std::size_t i = 0; i < pictures.size(); ++i) {
                drawDots(pictures[i], frame);
                const QImage& p = pictures[i];
                xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window_id, gc, std::uint16_t(p.width()),
                              std::uint16_t(p.height()), std::int16_t(places[i].x()),
                              std::int16_t(places[i].y()), 0, 24, std::uint32_t(p.sizeInBytes()),
                              p.constBits());
            }
            xcb_flush(c);
        }
    });
    pace.start();
    QTimer::singleShot(seconds * 1000, &app, &QApplication::quit);
    app.exec();
    std::printf("cpu_total_s %.3f\n", processCpuSeconds());
    return 0;
}
