// The least a Qt window spends on displays at 30 frames a second, without
// sound or decoding: `timer` only wakes at the display's pace; `repaint` also
// repaints a plain widget the size of the scope each time. What the playing
// benchmark measures cannot fall below these.
//   bench_display_floor timer|repaint [SECONDS]
#include <QApplication>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstring>

#include "BenchFile.h"

namespace {

// A moving dot per column: every frame differs from the last, as the scope's do.
class Dots : public QWidget {
  public:
    using QWidget::QWidget;
    int frame = 0;

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::black);
        p.setPen(Qt::green);
        for (int x = 0; x < width(); ++x) p.drawPoint(x, (x * 7 + frame) % height());
    }
};

}  // namespace

int main(int argc, char** argv) {
    // As the player does: no shared-memory images.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) qputenv("QT_XCB_NO_MITSHM", "1");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_display_floor timer|repaint [SECONDS]\n");
        return 2;
    }
    const bool repaint = std::strcmp(argv[1], "repaint") == 0;
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 30;
    QWidget window;
    window.resize(260, 290);
    auto* dots = new Dots(&window);
    dots->setGeometry(53, 60, 154, 37);
    window.show();
    QTimer pace;
    pace.setInterval(33);  // the player's display pace
    QObject::connect(&pace, &QTimer::timeout, [&] {
        if (!repaint) return;
        ++dots->frame;
        dots->update();
    });
    pace.start();
    QTimer::singleShot(seconds * 1000, &app, &QApplication::quit);
    app.exec();
    std::printf("cpu_total_s %.3f\n", processCpuSeconds());
    return 0;
}
