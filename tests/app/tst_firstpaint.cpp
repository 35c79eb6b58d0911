// SPDX-License-Identifier: GPL-3.0-or-later
// The window's first paint, before any tick: what shows, pixel by pixel.
// Runs under the offscreen platform (a grab of the widgets), at a scale factor of
// 2 (each pixel must be a sharp 2 x 2 block), and on a real X server (a grab of
// the screen).
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QtTest>

#include "FakePlayer.h"
#include "app/Form1.h"

namespace {

const QColor kBackground(0x40, 0x40, 0x40);

// The client area as the first paint must show it: the background, then the
// elements that stand at least partly inside, from the back to the front.
QImage expectedFirstPaint(app::Form1& form) {
    QImage out(260, 290, QImage::Format_ARGB32);
    out.fill(kBackground);
    QPainter p(&out);
    app::SkinImage* backToFront[] = {form.Image1,     form.Image2,    form.TransImg5,
                                     form.TransImg12, form.TransImg4, form.TransImg15,
                                     form.TransImg1,  form.TransImg3, form.TransImg17};
    for (app::SkinImage* img : backToFront) p.drawImage(img->pos(), img->picture());
    return out;
}

QImage grabClientArea(app::Form1& form) {
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        return QGuiApplication::primaryScreen()
            ->grabWindow(0, form.x(), form.y(), form.width(), form.height())
            .toImage();
    return form.grab().toImage();
}

}  // namespace

class TestFirstPaint : public QObject {
    Q_OBJECT
  private slots:
    void showsOnlyWhatStandsInside();
};

void TestFirstPaint::showsOnlyWhatStandsInside() {
    app::SkinTimer::setManualPacing(true);
    app::Form1 form(std::make_unique<FakePlayer>());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QImage shot;
    // A real server paints asynchronously: wait until the window's pixels are there.
    QTRY_VERIFY_WITH_TIMEOUT((shot = grabClientArea(form))
                                     .pixelColor(int(shot.devicePixelRatio() * 250),
                                                 int(shot.devicePixelRatio() * 280)) != Qt::black,
                             5000);
    const qreal dpr = shot.devicePixelRatio();
    QCOMPARE(shot.size(), QSize(int(260 * dpr), int(290 * dpr)));
    const QImage want = expectedFirstPaint(form);

    int mismatches = 0, outsideNotBackground = 0;
    for (int y = 0; y < 290; ++y)
        for (int x = 0; x < 260; ++x) {
            const QColor w = want.pixelColor(x, y);
            // Every device pixel of a logical pixel is the same: nearest neighbour.
            for (int dy = 0; dy < int(dpr); ++dy)
                for (int dx = 0; dx < int(dpr); ++dx)
                    if (shot.pixelColor(int(x * dpr) + dx, int(y * dpr) + dy).rgb() != w.rgb())
                        ++mismatches;
            const bool inside = y < 20 || (x <= 4 && y >= 72 && y <= 171) ||
                                (x <= 6 && y >= 175 && y <= 191) ||
                                (x >= 93 && x <= 195 && y >= 20 && y <= 24) ||
                                (x >= 36 && x <= 224 && y >= 195 && y <= 267) || y >= 270 ||
                                (x >= 6 && x <= 29 && y >= 204 && y <= 267) ||
                                (x >= 231 && x <= 254 && y >= 204 && y <= 267);
            if (!inside && w != kBackground) ++outsideNotBackground;
        }
    QCOMPARE(mismatches, 0);
    QCOMPARE(outsideNotBackground, 0);
    // The close button lies in front of the title bar; the list is not shown in its frame.
    QCOMPARE(shot.pixelColor(int(248 * dpr), int(10 * dpr)).rgb(),
             form.TransImg17->picture().pixelColor(6, 6).rgb());
    QCOMPARE(shot.pixelColor(int(130 * dpr), int(230 * dpr)).rgb(),
             form.TransImg5->picture().pixelColor(94, 35).rgb());
}

QTEST_MAIN(TestFirstPaint)
#include "tst_firstpaint.moc"
