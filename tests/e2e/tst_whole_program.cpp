// The whole program, the window with the real engine, as a person uses it: the
// folder dialog, a click on a track, the buttons and both sliders, while SDL's
// disk driver records exactly what the sound device is handed.
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <cstring>

#include "SoundFiles.h"
#include "app/Form1.h"
#include "app/Startup.h"
#include "engine/VolumeCurve.h"

namespace {

constexpr int kRate = 44100;
constexpr int kSeconds = 20;
constexpr double kToneRms = 0.5 / M_SQRT2;  // a sine at half scale

int seconds(const QString& timeText) {
    const QStringList parts = timeText.split(':');
    return parts.size() == 2 ? parts[0].toInt() * 60 + parts[1].toInt() : -1;
}

}  // namespace

class TestWholeProgram : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void aPersonPlaysATrack();

  private:
    void press(QPoint at, Qt::MouseButton button = Qt::LeftButton);
    void release(QPoint at, Qt::MouseButton button = Qt::LeftButton);
    void drag(QPoint from, QPoint to);
    void chooseFolderThroughTheDialog(app::Form1& form, const QString& folder);
    QString heardFile() const { return dir.filePath("heard.raw"); }

    QTemporaryDir dir;
    QString music;
    QWindow* window = nullptr;
};

void TestWholeProgram::initTestCase() {
    QVERIFY(dir.isValid());
    music = dir.filePath("music");
    QVERIFY(QDir().mkpath(music));
    const QString wav = dir.filePath("tone.wav");
    if (!runTool("sox", {"-n", "-r", QString::number(kRate), "-c", "2", wav, "synth",
                         QString::number(kSeconds), "sine", "440", "vol", "0.5"}) ||
        !runTool("lame", {"--quiet", "-b", "128", "--tt", "Tone", "--ta", "Tester", wav,
                          music + "/tone.mp3"}))
        QSKIP("sox and lame make the fixture");
    QFile notes(music + "/notes.txt");
    QVERIFY(notes.open(QIODevice::WriteOnly));
    qputenv("SDL_AUDIODRIVER", "disk");
    qputenv("SDL_DISKAUDIOFILE", heardFile().toLocal8Bit());
    // A little slower than real time for the 1024-frame device buffer, so that it never runs dry.
    qputenv("SDL_DISKAUDIODELAY", "24");
}

void TestWholeProgram::press(QPoint at, Qt::MouseButton button) {
    QTest::mouseMove(window, at);
    QTest::mousePress(window, button, {}, at);
}

void TestWholeProgram::release(QPoint at, Qt::MouseButton button) {
    QTest::mouseRelease(window, button, {}, at);
}

void TestWholeProgram::drag(QPoint from, QPoint to) {
    press(from);
    const QPoint step = (to - from) / 5;
    for (int i = 1; i <= 5; ++i) QTest::mouseMove(window, from + step * i);
    release(to);
}

void TestWholeProgram::chooseFolderThroughTheDialog(app::Form1& form, const QString& folder) {
    QString title;
    QTimer poll;
    connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            if (!dialog || !dialog->isVisible()) continue;
            poll.stop();
            title = dialog->windowTitle();
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QVERIFY(name);
            name->setText(folder);
            QTest::keyClick(name, Qt::Key_Return);
        }
    });
    poll.start(20);
    // The folder button acts on the release; the dialog runs inside it.
    const QPoint button = form.TransImg7->pos() + QPoint(6, 6);
    press(button, Qt::RightButton);
    release(button, Qt::RightButton);
    QCOMPARE(title, QStringLiteral("Выберите папку..."));
}

void TestWholeProgram::aPersonPlaysATrack() {
    app::SkinTimer::setManualPacing(true);
    app::Form1 form(app::makePlayer());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    window = form.windowHandle();
    // The opening, tick by tick, until no timer runs.
    for (bool running = true; running;) {
        running = false;
        for (app::SkinTimer* t : form.timers())
            if (t->Enabled()) t->fire(), running = true;
    }

    chooseFolderThroughTheDialog(form, music);
    QCOMPARE(form.ПУТЬ->Text(), music);
    QTRY_COMPARE(form.File1->names(), QStringList{"tone.mp3"});

    // A click on the track plays it at once.
    const QRect row = form.File1->visualRect(form.File1->model()->index(0, 0));
    const QPoint onRow = form.File1->viewport()->mapTo(&form, row.center());
    press(onRow);
    release(onRow);
    QTRY_COMPARE(form.Text1->Text(), QStringLiteral("Tester - Tone"));
    QTRY_COMPARE(form.Text3->Text(), QStringLiteral("128"));
    QCOMPARE(form.Text4->Text(), QStringLiteral("44100"));
    QTRY_COMPARE(form.Text2->Text(), QStringLiteral("0:20"));
    QTRY_VERIFY_WITH_TIMEOUT(seconds(form.Text5->Text()) >= 1, 10000);
    QTRY_VERIFY(form.TransImg16->Left() > 76);  // the seek thumb follows
    QTRY_VERIFY_WITH_TIMEOUT(readFloats(heardFile()).size() > 2 * 1.5 * kRate, 10000);
    Measure m = lastStretch(readFloats(heardFile()), 0.25);
    QVERIFY2(std::fabs(m.hz - 440) < 8, qPrintable(QString::number(m.hz)));
    QVERIFY2(std::fabs(m.rms - kToneRms) < 0.02, qPrintable(QString::number(m.rms)));

    // The volume thumb dragged from its rest at 101 to 126: 50, and the sound follows.
    const QPoint thumb = form.TransImg14->pos() + QPoint(6, 6);
    drag(thumb, thumb + QPoint(0, 25));
    QCOMPARE(form.TransImg14->Top(), 126.f);
    QCOMPARE(form.Text6->Text(), QStringLiteral("50"));
    std::size_t mark = readFloats(heardFile()).size();
    QTRY_VERIFY_WITH_TIMEOUT(readFloats(heardFile()).size() > mark + 2 * 0.6 * kRate, 10000);
    m = lastStretch(readFloats(heardFile()), 0.25);
    const double want = kToneRms * engine::volumeGain(50);
    QVERIFY2(std::fabs(m.rms - want) < 0.1 * want,
             qPrintable(QStringLiteral("%1 against %2").arg(m.rms).arg(want)));

    // The seek thumb dragged to the middle of its groove seeks to the middle of the track.
    const QPoint seek = form.TransImg16->pos() + QPoint(6, 6);
    drag(seek, QPoint(126 + 6, seek.y()));
    QTRY_VERIFY_WITH_TIMEOUT(seconds(form.Text5->Text()) >= 10 && seconds(form.Text5->Text()) <= 11,
                             10000);
    QVERIFY(form.TransImg16->Left() >= 126 && form.TransImg16->Left() <= 132);

    // Pause: the sound stops where it is, and play resumes it there.
    const QPoint pause = form.TransImg10->pos() + QPoint(6, 6);
    press(pause);
    release(pause);
    const int pausedAt = seconds(form.Text5->Text());
    mark = readFloats(heardFile()).size();
    QTRY_VERIFY_WITH_TIMEOUT(readFloats(heardFile()).size() > mark + 2 * 0.5 * kRate, 10000);
    QCOMPARE(lastStretch(readFloats(heardFile()), 0.2).rms, 0.0);
    QVERIFY(seconds(form.Text5->Text()) <= pausedAt + 1);
    const QPoint play = form.TransImg8->pos() + QPoint(6, 6);
    press(play, Qt::RightButton);
    release(play, Qt::RightButton);
    mark = readFloats(heardFile()).size();
    QTRY_VERIFY_WITH_TIMEOUT(readFloats(heardFile()).size() > mark + 2 * 0.5 * kRate, 10000);
    QVERIFY(lastStretch(readFloats(heardFile()), 0.2).rms > 0.5 * want);
    QVERIFY(seconds(form.Text5->Text()) >= pausedAt);

    // Stop: the thumb goes home and the device hears silence.
    const QPoint stop = form.TransImg9->pos() + QPoint(6, 6);
    press(stop);
    release(stop);
    QCOMPARE(form.TransImg16->Left(), 76.f);
    mark = readFloats(heardFile()).size();
    QTRY_VERIFY_WITH_TIMEOUT(readFloats(heardFile()).size() > mark + 2 * 0.5 * kRate, 10000);
    QCOMPARE(lastStretch(readFloats(heardFile()), 0.2).rms, 0.0);
    QCOMPARE(form.Text2->Text(), QStringLiteral("0:20"));  // stop leaves the texts
}

QTEST_MAIN(TestWholeProgram)
#include "tst_whole_program.moc"
