// SPDX-License-Identifier: GPL-3.0-or-later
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

#include "RunTimers.h"
#include "SoundFiles.h"
#include "app/Form1.h"
#include "app/Startup.h"
#include "engine/VolumeCurve.h"
#include "library/FileList.h"

namespace {

constexpr int kRate = 44100;
constexpr int kSeconds = 20;
constexpr double kToneRms = 0.5 / M_SQRT2;  // a sine at half scale
// A 200 s sweep, 100 Hz up by 10 Hz a second: its pitch tells where it plays.
// At 200 s a percent of the seek slider is 2 s.
constexpr int kSweepSeconds = 200;
constexpr double kSweepFrom = 100, kSweepRate = 10;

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
    void anAlbumPlaysThroughAndRests();
    void theSweepTellsWhereTheSoundIs();
    void aRefusedFileShowsNothingPlaying();

  private:
    // Shows the window and runs its opening to the end.
    void openWindow(app::Form1& form);
    // The same, and lists `folder`.
    void open(app::Form1& form, const QString& folder);
    void click(QPoint at) {
        press(at);
        release(at);
    }
    // Waits until `seconds` more have been handed to the device; the last
    // quarter second's level and pitch.
    Measure hearFor(double seconds);
    // Where in the sweep the sound handed over last is, in seconds.
    double sweepPosition() { return (hearFor(0.6).hz - kSweepFrom) / kSweepRate; }
    void press(QPoint at, Qt::MouseButton button = Qt::LeftButton);
    void release(QPoint at, Qt::MouseButton button = Qt::LeftButton);
    void drag(QPoint from, QPoint to);
    void chooseFolderThroughTheDialog(app::Form1& form, const QString& folder);
    QString heardFile() const { return dir.filePath("heard.raw"); }

    QTemporaryDir dir;
    QString music, more;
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
    more = dir.filePath("more");
    QVERIFY(QDir().mkpath(more));
    const QString sweep = dir.filePath("sweep.wav");
    QVERIFY(runTool("sox",
                    {"-n", "-r", QString::number(kRate), "-c", "2", sweep, "synth",
                     QString::number(kSweepSeconds), "sine",
                     QString("%1:%2").arg(kSweepFrom).arg(kSweepFrom + kSweepRate * kSweepSeconds),
                     "vol", "0.5"}));
    QVERIFY(runTool("lame", {"--quiet", "-b", "128", sweep, more + "/sweep.mp3"}));
    QVERIFY(QFile::copy(music + "/tone.mp3", more + "/tone.mp3"));
    QFile empty(more + "/empty.mp3");
    QVERIFY(empty.open(QIODevice::WriteOnly));
    QFile noise(more + "/noise.mp3");
    QVERIFY(noise.open(QIODevice::WriteOnly));
    quint32 x = 2463534242u;
    for (int i = 0; i < 100000; ++i) {
        x ^= x << 13, x ^= x >> 17, x ^= x << 5;
        noise.putChar(char(x >> 24));
    }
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
    app::Form1 form(app::makePlayer());
    openWindow(form);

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

// Two tracks in a folder: the second follows the first, the caption and the
// selection move with the sound (not before it is heard), and the end rests.
void TestWholeProgram::anAlbumPlaysThroughAndRests() {
    const QString album = dir.filePath("album");
    QVERIFY(QDir().mkpath(album));
    const QString wav = dir.filePath("short.wav");
    QVERIFY(runTool("sox", {"-n", "-r", QString::number(kRate), "-c", "2", wav, "synth", "1.5",
                            "sine", "440", "vol", "0.5"}));
    for (const char* title : {"One", "Two"})
        QVERIFY(runTool("lame", {"--quiet", "-b", "128", "--tt", title, "--ta", "Band", wav,
                                 album + (title[0] == 'O' ? "/1.mp3" : "/2.mp3")}));
    QFile::remove(heardFile());
    app::SkinTimer::setManualPacing(true);
    app::Form1 form(app::makePlayer());
    form.ПУТЬ->setText(album);
    form.File1->setPath(album);
    QTRY_COMPARE(form.File1->names(), (QStringList{"1.mp3", "2.mp3"}));
    QVERIFY(form.File1->select("1.mp3"));
    QTRY_COMPARE(form.Text1->Text(), QStringLiteral("Band - One"));
    QTRY_VERIFY_WITH_TIMEOUT(form.Text1->Text() == QStringLiteral("Band - Two"), 5000);
    // Shown when its first sample is heard: the whole first track has been.
    const std::size_t heardFrames = readFloats(heardFile()).size() / 2;
    QVERIFY2(heardFrames + 2048 >= std::size_t(1.5 * kRate),
             qPrintable(QString::number(heardFrames)));
    QTRY_COMPARE(form.File1->FileName(), QStringLiteral("2.mp3"));
    QTRY_VERIFY_WITH_TIMEOUT(form.TransImg16->Left() > 76, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(form.TransImg16->Left(), 76.f, 5000);  // rests at the end
    QCOMPARE(form.File1->FileName(), QStringLiteral("2.mp3"));
    QCOMPARE(form.Text1->Text(), QStringLiteral("Band - Two"));
}

void TestWholeProgram::openWindow(app::Form1& form) {
    app::SkinTimer::setManualPacing(true);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    window = form.windowHandle();
    runTimersOut(form);
}

void TestWholeProgram::open(app::Form1& form, const QString& folder) {
    openWindow(form);
    form.ПУТЬ->setText(folder);
    form.File1->setPath(folder);
    QTRY_VERIFY(!form.File1->names().isEmpty());
}

Measure TestWholeProgram::hearFor(double seconds) {
    const std::size_t mark = readFloats(heardFile()).size();
    const auto enough = mark + std::size_t(2 * seconds * kRate);
    [&] { QTRY_VERIFY_WITH_TIMEOUT(readFloats(heardFile()).size() > enough, 10000); }();
    return lastStretch(readFloats(heardFile()), 0.25);
}

// A seek while playing, one while paused and one while stopped, each heard where
// the thumb says; Stop then Play starts at the beginning, so does Play while
// playing; the volume stays across a change of track.
void TestWholeProgram::theSweepTellsWhereTheSoundIs() {
    app::Form1 form(app::makePlayer());
    open(form, more);
    const auto position = [&] { return seconds(form.Text5->Text()); };
    const auto thumbTo = [&](int left) {
        const QPoint at = form.TransImg16->pos() + QPoint(6, 6);
        drag(at, QPoint(left + 6, at.y()));
        QCOMPARE(form.TransImg16->Left(), float(left));
    };
    // Empty when the sound handed over last is at second `want` (give or take
    // the queue and the wait); else what was heard.
    const auto offFrom = [&](double want) {
        const double at = sweepPosition();
        return at >= want - 0.5 && at <= want + 2.5
                   ? QString()
                   : QString("heard at %1 s, wanted %2 s").arg(at).arg(want);
    };
    QVERIFY(form.File1->select("sweep.mp3"));
    QTRY_COMPARE_WITH_TIMEOUT(form.Text2->Text(), QStringLiteral("3:20"), 10000);
    QString off = offFrom(0);
    QVERIFY2(off.isEmpty(), qPrintable(off));

    thumbTo(126);  // playing: 50 percent, second 100
    off = offFrom(100);
    QVERIFY2(off.isEmpty(), qPrintable(off));
    QTRY_VERIFY(position() >= 100 && position() <= 102);

    click(form.TransImg10->pos() + QPoint(6, 6));  // pause
    thumbTo(151);                                  // second 150
    QTRY_COMPARE(position(), 150);
    QCOMPARE(hearFor(0.3).rms, 0.0);
    click(form.TransImg8->pos() + QPoint(6, 6));
    off = offFrom(150);
    QVERIFY2(off.isEmpty(), qPrintable(off));

    click(form.TransImg9->pos() + QPoint(6, 6));  // stop
    QCOMPARE(form.TransImg16->Left(), 76.f);
    QCOMPARE(hearFor(0.3).rms, 0.0);
    thumbTo(101);  // stopped: the next Play starts at second 50
    click(form.TransImg8->pos() + QPoint(6, 6));
    off = offFrom(50);
    QVERIFY2(off.isEmpty(), qPrintable(off));
    QTRY_VERIFY(position() >= 50 && position() <= 52);
    QVERIFY(form.TransImg16->Left() >= 101 && form.TransImg16->Left() <= 102);  // no jump back

    click(form.TransImg9->pos() + QPoint(6, 6));  // Stop, then Play: from the start
    click(form.TransImg8->pos() + QPoint(6, 6));
    off = offFrom(0);
    QVERIFY2(off.isEmpty(), qPrintable(off));
    QTRY_VERIFY_WITH_TIMEOUT(position() >= 2, 10000);
    click(form.TransImg8->pos() + QPoint(6, 6));  // Play while playing starts again
    off = offFrom(0);
    QVERIFY2(off.isEmpty(), qPrintable(off));

    const QPoint volume = form.TransImg14->pos() + QPoint(6, 6);
    drag(volume, volume + QPoint(0, 25));  // 50
    QCOMPARE(form.Text6->Text(), QStringLiteral("50"));
    QVERIFY(form.File1->select("tone.mp3"));
    QTRY_COMPARE_WITH_TIMEOUT(form.Text2->Text(), QStringLiteral("0:20"), 10000);
    hearFor(0.3);
    const Measure m = hearFor(0.3);
    const double want = kToneRms * engine::volumeGain(50);
    QVERIFY2(std::fabs(m.hz - 440) < 8, qPrintable(QString::number(m.hz)));
    QVERIFY2(std::fabs(m.rms - want) < 0.1 * want,
             qPrintable(QStringLiteral("%1 against %2").arg(m.rms).arg(want)));
}

// After a track that played, a file that cannot be played is shown as such:
// its name, zero figures and times, the thumb home, the displays at rest.
void TestWholeProgram::aRefusedFileShowsNothingPlaying() {
    app::Form1 form(app::makePlayer());
    open(form, more);
    QWidget& scope = form.VFmp3scope1->widget();
    QWidget& meter = form.VFmp3level1->widget();
    const QImage scopeAtRest = scope.grab().toImage();
    const QImage meterAtRest = meter.grab().toImage();
    for (const char* refused : {"empty", "noise"}) {
        QVERIFY(form.File1->select("tone.mp3"));
        QTRY_COMPARE_WITH_TIMEOUT(form.Text2->Text(), QStringLiteral("0:20"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(form.TransImg16->Left() > 76, 10000);
        QTRY_VERIFY(scope.grab().toImage() != scopeAtRest);  // the sound is shown
        QVERIFY(form.File1->select(QString(refused) + ".mp3"));
        QTRY_COMPARE_WITH_TIMEOUT(form.Text1->Text(), QStringLiteral(" - ") + refused, 10000);
        QCOMPARE(form.Text3->Text(), QStringLiteral("0"));
        QCOMPARE(form.Text4->Text(), QStringLiteral("0"));
        QCOMPARE(form.Text2->Text(), QStringLiteral("0:0"));
        QCOMPARE(form.Text5->Text(), QStringLiteral("0:0"));
        QTRY_COMPARE(form.TransImg16->Left(), 76.f);
        QCOMPARE(hearFor(0.3).rms, 0.0);
        QCOMPARE(scope.grab().toImage(), scopeAtRest);
        QCOMPARE(meter.grab().toImage(), meterAtRest);
    }
}

QTEST_MAIN(TestWholeProgram)
#include "tst_whole_program.moc"
