// SPDX-License-Identifier: GPL-3.0-or-later
// The volume number and the track list at whole scale factors: their bitmap
// faces look as the 1x picture scaled by whole pixels, not as 1x glyphs on a
// scaled advance. Runs at QT_SCALE_FACTOR 2 and 3.
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

#include "FakePlayer.h"
#include "app/Form1.h"
#include "library/FileList.h"

class TestPixelText : public QObject {
    Q_OBJECT
  private slots:
    void lookAsAt1xScaledByWholePixels();
};

namespace {

// What the widget shows on this screen, and its 1x picture scaled up.
std::pair<QImage, QImage> shownAndWanted(QWidget& w) {
    const qreal ratio = w.devicePixelRatioF();
    const QImage shown = w.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QImage at1x(w.size(), QImage::Format_RGB32);
    at1x.setDevicePixelRatio(1);
    at1x.fill(Qt::magenta);
    w.render(&at1x);
    QImage wanted = at1x.scaled(w.size() * ratio, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    wanted.setDevicePixelRatio(shown.devicePixelRatio());
    return {shown, wanted};
}

}  // namespace

void TestPixelText::lookAsAt1xScaledByWholePixels() {
    QTemporaryDir home, music;
    qputenv("HOME", home.path().toUtf8());
    for (const char* name : {"01 long.mp3", "02 Кино.mp3", "03 x.mp3"}) {
        QFile f(music.filePath(QString::fromUtf8(name)));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    app::SkinTimer::setManualPacing(true);
    app::Form1 form(std::make_unique<FakePlayer>());
    form.File1->setVisible(true);
    form.File1->setPath(music.path());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTRY_COMPARE(form.File1->names().size(), 3);
    QVERIFY(form.File1->select("02 Кино.mp3"));  // the selection bar too
    const qreal ratio = form.devicePixelRatioF();
    QVERIFY2(ratio >= 2 && ratio == std::floor(ratio), qPrintable(QString::number(ratio)));

    for (const bool editor : {false, true}) {  // the box draws itself until its editor comes
        if (editor) form.Text6->editor();
        auto [shown, wanted] = shownAndWanted(*form.Text6);
        QCOMPARE(shown, wanted);
    }
    auto [shown, wanted] = shownAndWanted(*form.File1->viewport());
    QVERIFY(shown.pixelColor(2, 2) != QColor(Qt::magenta));  // drawn, not left blank
    QCOMPARE(shown, wanted);
}

QTEST_MAIN(TestPixelText)
#include "tst_pixeltext.moc"
