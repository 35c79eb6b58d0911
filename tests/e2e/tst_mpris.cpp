// The window with the real engine on a private session bus, driven by
// playerctl as media keys and sound applets drive it, while SDL's disk driver
// records what the sound device is handed. The user's own bus is never used.
#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "RunTimers.h"
#include "SoundFiles.h"
#include "app/Form1.h"
#include "app/Startup.h"
#include "desktop/Desktop.h"
#include "desktop/SessionBus.h"
#include "desktop/WatchedPlayer.h"
#include "library/FileList.h"

namespace {

constexpr double kToneRms = 0.5 / M_SQRT2;  // a sine at half scale

struct Ran {
    int status = -1;
    QString out, err;
};

}  // namespace

// Collects the PropertiesChanged signals of the player's interface.
class ChangeLog : public QObject {
    Q_OBJECT
  public:
    QList<QVariantMap> changes;
    QList<qlonglong> seeks;

  public slots:
    void changed(const QString& interface, const QVariantMap& props, const QStringList&) {
        if (interface == QLatin1String("org.mpris.MediaPlayer2.Player")) changes << props;
    }
    void seeked(qlonglong at) { seeks << at; }
};

class TestMpris : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void cleanupTestCase();
    void playerctlDrivesTheWindow();

  private:
    Ran run(const QString& program, const QStringList& args);
    Ran ctl(const QStringList& args) {
        return run(QStringLiteral("playerctl"), QStringList{"-p", "mp3player"} + args);
    }
    QString ask(const QStringList& args) { return ctl(args).out.trimmed(); }
    // Waits until the device has been handed `seconds` more of sound, then measures the last 0.2 s.
    Measure heardNext(double seconds);
    QString heardFile() const { return dir.filePath("heard.raw"); }

    QTemporaryDir dir;
    QString music;
    QProcess daemon;
    QString address;
};

void TestMpris::initTestCase() {
    if (QStandardPaths::findExecutable("dbus-daemon").isEmpty() ||
        QStandardPaths::findExecutable("playerctl").isEmpty())
        QSKIP("dbus-daemon and playerctl drive this test");
    QVERIFY(dir.isValid());
    music = dir.filePath("music");
    QVERIFY(QDir().mkpath(music));
    const struct {
        const char *file, *title, *hz;
    } tracks[] = {{"a.mp3", "Tone", "440"}, {"b.mp3", "High", "880"}};
    for (const auto& t : tracks) {
        const QString wav = dir.filePath(QStringLiteral("%1.wav").arg(t.hz));
        if (!runTool("sox", {"-n", "-r", "44100", "-c", "2", wav, "synth", "20", "sine", t.hz,
                             "vol", "0.5"}) ||
            !runTool("lame", {"--quiet", "-b", "128", "--tt", t.title, "--ta", "Tester", wav,
                              music + "/" + t.file}))
            QSKIP("sox and lame make the fixture");
    }
    daemon.start("dbus-daemon", {"--session", "--nofork", "--print-address"});
    QVERIFY(daemon.waitForStarted());
    QTRY_VERIFY(daemon.canReadLine());
    address = QString::fromUtf8(daemon.readLine()).trimmed();
    QVERIFY(!address.isEmpty());
    qputenv("SDL_AUDIODRIVER", "disk");
    qputenv("SDL_DISKAUDIOFILE", heardFile().toLocal8Bit());
    qputenv("SDL_DISKAUDIODELAY", "24");
}

void TestMpris::cleanupTestCase() {
    if (daemon.state() == QProcess::NotRunning) return;
    daemon.terminate();
    if (!daemon.waitForFinished(3000)) daemon.kill();
}

Ran TestMpris::run(const QString& program, const QStringList& args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DBUS_SESSION_BUS_ADDRESS", address);
    p.setProcessEnvironment(env);
    QSignalSpy finished(&p, &QProcess::finished);
    p.start(program, args);
    Ran r;
    // The window answers on this thread: wait in its event loop, never blocked.
    if (!p.waitForStarted() || !finished.wait(10000)) return r;
    r.status = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

Measure TestMpris::heardNext(double seconds) {
    const std::size_t mark = readFloats(heardFile()).size();
    const auto wanted = std::size_t(2 * seconds * 44100);
    if (!QTest::qWaitFor([&] { return readFloats(heardFile()).size() > mark + wanted; }, 10000))
        qWarning("the device was handed too little sound");
    return lastStretch(readFloats(heardFile()), 0.2);
}

void TestMpris::playerctlDrivesTheWindow() {
    QDBusConnection bus = QDBusConnection::connectToBus(address, QStringLiteral("window"));
    QVERIFY(bus.isConnected());
    QVERIFY(!desktop::handOverToRunning(bus, {}));  // the first: it takes the name
    app::SkinTimer::setManualPacing(true);
    auto player = std::make_unique<desktop::WatchedPlayer>(app::makePlayer());
    desktop::WatchedPlayer& watched = *player;
    app::Form1 form(std::move(player));
    runTimersOut(form);
    desktop::Desktop citizen(form, watched, bus);
    ChangeLog log;
    QDBusConnection watcher = QDBusConnection::connectToBus(address, QStringLiteral("watcher"));
    QVERIFY(watcher.connect({}, "/org/mpris/MediaPlayer2", "org.freedesktop.DBus.Properties",
                            "PropertiesChanged", &log,
                            SLOT(changed(QString, QVariantMap, QStringList))));
    QVERIFY(watcher.connect({}, "/org/mpris/MediaPlayer2", "org.mpris.MediaPlayer2.Player",
                            "Seeked", &log, SLOT(seeked(qlonglong))));

    citizen.open(music + "/a.mp3");  // as the command line does
    QTRY_COMPARE(form.Text1->Text(), QStringLiteral("Tester - Tone"));
    QTRY_COMPARE(form.Text2->Text(), QStringLiteral("0:20"));
    QCOMPARE(form.ПУТЬ->Text(), music);
    QCOMPARE(form.File1->FileName(), QStringLiteral("a.mp3"));

    QCOMPARE(ask({"status"}), QStringLiteral("Playing"));
    QCOMPARE(ask({"metadata", "--format", "{{title}}|{{artist}}|{{mpris:length}}|{{xesam:url}}"}),
             "Tone|Tester|20000000|file://" + music + "/a.mp3");
    QCOMPARE(ask({"metadata", "mpris:trackid"}),
             QStringLiteral("'/org/mp3player/track/1'"));
    Measure m = heardNext(0.5);
    QVERIFY2(std::fabs(m.hz - 440) < 8 && std::fabs(m.rms - kToneRms) < 0.02,
             qPrintable(QStringLiteral("%1 Hz, rms %2").arg(m.hz).arg(m.rms)));

    // position 10: the seek slider's thumb and the elapsed time move there.
    QCOMPARE(ctl({"position", "10"}).status, 0);
    QTRY_COMPARE(form.Text5->Text(), QStringLiteral("0:10"));
    QCOMPARE(form.TransImg16->Left(), 126.f);
    const double at = ask({"position"}).toDouble();
    QVERIFY2(at >= 10 && at < 11.5, qPrintable(QString::number(at)));
    QTRY_VERIFY(!log.seeks.isEmpty() && log.seeks.last() >= 10'000'000);
    QCOMPARE(ctl({"position", "5-"}).status, 0);  // a relative seek: 5 s back
    QTRY_COMPARE(form.Text5->Text(), QStringLiteral("0:5"));

    // volume 0.5: the thumb and the number as a drag to 50; the sound follows.
    QCOMPARE(ctl({"volume", "0.5"}).status, 0);
    QCOMPARE(form.Text6->Text(), QStringLiteral("50"));
    QCOMPARE(form.TransImg14->Top(), 126.f);
    QCOMPARE(ask({"volume"}), QStringLiteral("0.500000"));
    m = heardNext(0.6);
    QVERIFY2(m.rms > 0.005 && m.rms < 0.5 * kToneRms,
             qPrintable(QString::number(m.rms)));  // quieter, not silent
    // A drag by hand is reported back.
    log.changes.clear();
    form.TransImg14_MouseDown(1, 0, 6, 6);
    form.TransImg14_MouseMove(1, 0, 6, 6 - 15);  // 15 pixels up: 80
    QCOMPARE(form.Text6->Text(), QStringLiteral("80"));
    QTRY_VERIFY(!log.changes.isEmpty() && log.changes.last().value("Volume").toDouble() == 0.8);

    // play-pause: the Pause button's path, silence; again: the Play button's, sound.
    QCOMPARE(ctl({"play-pause"}).status, 0);
    QCOMPARE(ask({"status"}), QStringLiteral("Paused"));
    QCOMPARE(heardNext(0.5).rms, 0.0);
    QCOMPARE(ctl({"play-pause"}).status, 0);
    QCOMPARE(ask({"status"}), QStringLiteral("Playing"));
    QVERIFY(heardNext(0.5).rms > 0.05);

    // next / previous: the list's next entry is selected and plays.
    QCOMPARE(ctl({"next"}).status, 0);
    QTRY_COMPARE(form.Text1->Text(), QStringLiteral("Tester - High"));
    QCOMPARE(form.File1->FileName(), QStringLiteral("b.mp3"));
    QCOMPARE(ask({"metadata", "title"}), QStringLiteral("High"));
    QCOMPARE(ask({"metadata", "mpris:trackid"}),
             QStringLiteral("'/org/mp3player/track/2'"));
    m = heardNext(0.5);
    QVERIFY2(std::fabs(m.hz - 880) < 12, qPrintable(QString::number(m.hz)));
    QVERIFY(ctl({"next"}).status != 0);  // the last entry: CanGoNext is false, playerctl refuses
    QCOMPARE(form.File1->FileName(), QStringLiteral("b.mp3"));
    QCOMPARE(ctl({"previous"}).status, 0);
    QTRY_COMPARE(form.Text1->Text(), QStringLiteral("Tester - Tone"));

    // stop: the Stop button's path, the thumb home, silence.
    QCOMPARE(ctl({"stop"}).status, 0);
    QCOMPARE(ask({"status"}), QStringLiteral("Stopped"));
    QCOMPARE(form.TransImg16->Left(), 76.f);
    QCOMPARE(heardNext(0.5).rms, 0.0);

    // Bad input: a D-Bus error, and the window goes on as it was.
    const Ran missing = ctl({"open", "file://" + music + "/missing.mp3"});
    QVERIFY2(missing.err.contains("org.mpris.MediaPlayer2.Error.CannotOpen"),
             qPrintable(missing.err));
    const Ran web = ctl({"open", "http://example.org/a.mp3"});
    QVERIFY2(web.err.contains("org.freedesktop.DBus.Error.InvalidArgs"), qPrintable(web.err));
    QCOMPARE(form.File1->FileName(), QStringLiteral("a.mp3"));
    QCOMPARE(ctl({"open", "file://" + music + "/b.mp3"}).status, 0);  // a good one plays
    QTRY_COMPARE(form.Text1->Text(), QStringLiteral("Tester - High"));

    // Quit: the close button's path, the closing sequence, then the window unloads.
    QSignalSpy unloaded(&form, &app::Form1::unloaded);
    const Ran quit =
        run("dbus-send", {"--session", "--print-reply", "--dest=org.mpris.MediaPlayer2.mp3player",
                          "/org/mpris/MediaPlayer2", "org.mpris.MediaPlayer2.Quit"});
    QCOMPARE(quit.status, 0);
    QCOMPARE(ask({"status"}), QStringLiteral("Stopped"));
    for (int i = 0; i < 2000 && unloaded.isEmpty(); ++i)
        for (app::SkinTimer* t : form.timers())
            if (t->Enabled()) t->fire();
    QCOMPARE(unloaded.count(), 1);
}

QTEST_MAIN(TestMpris)
#include "tst_mpris.moc"
