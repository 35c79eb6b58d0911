// SPDX-License-Identifier: GPL-3.0-or-later
// The window with the real engine on a private session bus, driven by
// playerctl as media keys and sound applets drive it, while SDL's disk driver
// records what the sound device is handed. The user's own bus is never used.
#include <fcntl.h>
#include <unistd.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QImage>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>
#include <functional>

#include "FileSource.h"
#include "RunTimers.h"
#include "SoundFiles.h"
#include "app/Form1.h"
#include "app/Startup.h"
#include "desktop/Desktop.h"
#include "desktop/SessionBus.h"
#include "desktop/WatchedPlayer.h"
#include "engine/LocalPath.h"
#include "engine/Player.h"
#include "library/FileList.h"

namespace {

constexpr double kToneRms = 0.5 / M_SQRT2;  // a sine at half scale
const QString kService = QStringLiteral("org.mpris.MediaPlayer2.mp3player");
const QString kPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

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

    // Every Metadata told, in order.
    QList<QVariantMap> metadata() const {
        QList<QVariantMap> out;
        for (const QVariantMap& c : changes)
            if (c.contains("Metadata")) out << qdbus_cast<QVariantMap>(c.value("Metadata"));
        return out;
    }
    // Every value told of `property`, in order.
    QVariantList told(const QString& property) const {
        QVariantList out;
        for (const QVariantMap& c : changes)
            if (c.contains(property)) out << c.value(property);
        return out;
    }

  public slots:
    void changed(const QString& interface, const QVariantMap& props, const QStringList&) {
        if (interface == QLatin1String("org.mpris.MediaPlayer2.Player")) changes << props;
    }
    void seeked(qlonglong at) { seeks << at; }
};

// The window with the real engine on the private bus, and a second connection
// that watches what it tells, as a desktop's applet does.
struct Window {
    // On the engine `engine`; the real one, on the system's sound, when null.
    explicit Window(const QString& address,
                    std::unique_ptr<engine::PlayerInterface> engine = nullptr) {
        static int made = 0;
        const QString id = QString::number(++made);
        bus = QDBusConnection::connectToBus(address, "window" + id);
        watcher = QDBusConnection::connectToBus(address, "watcher" + id);
        if (!bus.isConnected() || !watcher.isConnected()) return;
        start = std::make_unique<desktop::SessionStart>(bus, address);
        if (start->begin({}) != desktop::SessionStart::Outcome::Player) return;  // the name
        app::SkinTimer::setManualPacing(true);
        auto player = std::make_unique<desktop::WatchedPlayer>(engine ? std::move(engine)
                                                                      : app::makePlayer());
        watched = player.get();
        form = std::make_unique<app::Form1>(std::move(player));
        runTimersOut(*form);
        citizen = std::make_unique<desktop::Desktop>(*form, *watched, bus);
        if (!watcher.connect({}, kPath, kProperties, "PropertiesChanged", &log,
                             SLOT(changed(QString, QVariantMap, QStringList))) ||
            !watcher.connect({}, kPath, kPlayer, "Seeked", &log, SLOT(seeked(qlonglong))))
            citizen.reset();
    }
    ~Window() {
        citizen.reset();
        form.reset();
        start.reset();
        QDBusConnection::disconnectFromBus(bus.name());
        QDBusConnection::disconnectFromBus(watcher.name());
    }
    bool ready() const { return citizen != nullptr; }

    // A call on the window from the watcher's side, its reply waited for in
    // the event loop (the window answers on this thread). What the window told
    // before it answered has reached the log by then.
    QDBusMessage call(const QString& interface, const QString& method, const QVariantList& args) {
        QDBusMessage m = QDBusMessage::createMethodCall(kService, kPath, interface, method);
        m.setArguments(args);
        QDBusPendingCallWatcher pending(watcher.asyncCall(m));
        QSignalSpy finished(&pending, &QDBusPendingCallWatcher::finished);
        if (!pending.isFinished() && !finished.wait(10000)) return {};
        QCoreApplication::processEvents();
        return pending.reply();
    }
    QVariant get(const QString& property) {
        const QDBusMessage reply = call(kProperties, "Get", {kPlayer, property});
        return reply.arguments().isEmpty()
                   ? QVariant()
                   : reply.arguments().first().value<QDBusVariant>().variant();
    }
    void set(const QString& property, const QVariant& value) {
        call(kProperties, "Set", {kPlayer, property, QVariant::fromValue(QDBusVariant(value))});
    }
    QVariantMap metadata() { return qdbus_cast<QVariantMap>(get("Metadata")); }
    void sync() { get("PlaybackStatus"); }

    QDBusConnection bus{QString()}, watcher{QString()};
    std::unique_ptr<desktop::SessionStart> start;
    desktop::WatchedPlayer* watched = nullptr;
    std::unique_ptr<app::Form1> form;
    std::unique_ptr<desktop::Desktop> citizen;
    ChangeLog log;
};

class TestMpris : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void init();
    void cleanup();
    void playerctlDrivesTheWindow();
    void aChangeOfTrackIsToldOnceWhole();
    void theCansSayWhatACallWouldDo();
    void positionsAndRatesTheRulesIgnore();
    void loopStatusAndShuffle();
    void aNameThatIsNotUtf8();
    void exactToTheMicrosecond_data();
    void exactToTheMicrosecond();
    void previousUnderShuffleGoesBack();
    void argumentsAreChecked();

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
    QString music, three, empty, runtime;
    QProcess daemon;
    QString address;
};

void TestMpris::initTestCase() {
    if (QStandardPaths::findExecutable("dbus-daemon").isEmpty() ||
        QStandardPaths::findExecutable("playerctl").isEmpty())
        QSKIP("dbus-daemon and playerctl drive this test");
    QVERIFY(dir.isValid());
    music = dir.filePath("music");
    three = dir.filePath("three");
    empty = dir.filePath("empty");
    runtime = dir.filePath("runtime");
    for (const QString& d : {music, three, empty, runtime, dir.filePath("home")})
        QVERIFY(QDir().mkpath(d));
    // The window starts in an empty home, with the covers in a runtime folder of the test's.
    qputenv("HOME", dir.filePath("home").toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", dir.filePath("home").toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
    const QString cover = dir.filePath("cover.png");
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QVERIFY(picture.save(cover));
    const struct {
        QString file;
        const char *title, *hz, *seconds;
        QStringList tags;
    } tracks[] = {
        {music + "/a.mp3", "Tone", "440", "20", {"--tl", "Sines", "--tn", "1", "--ti", cover}},
        {music + "/b.mp3", "High", "880", "20", {"--tn", "2"}},
        {three + "/c.mp3", "Short", "660", "3", {"--tl", "Sines", "--tn", "3", "--ti", cover}},
    };
    for (const auto& t : tracks) {
        const QString wav = dir.filePath(QStringLiteral("%1.wav").arg(t.hz));
        if (!runTool("sox", {"-n", "-r", "44100", "-c", "2", wav, "synth", t.seconds, "sine", t.hz,
                             "vol", "0.5"}) ||
            !runTool("lame",
                     QStringList{"--quiet", "-b", "128", "--tt", t.title, "--ta", "Tester"} +
                         t.tags + QStringList{wav, t.file}))
            QSKIP("sox and lame make the fixture");
    }
    for (const char* name : {"a.mp3", "b.mp3"})
        QVERIFY(QFile::copy(music + "/" + name, three + "/" + name));
    qputenv("SDL_AUDIODRIVER", "disk");
    qputenv("SDL_DISKAUDIOFILE", heardFile().toLocal8Bit());
    qputenv("SDL_DISKAUDIODELAY", "24");
}

// A bus of each test's own: no name or signal of one test reaches the next.
void TestMpris::init() {
    daemon.start("dbus-daemon", {"--session", "--nofork", "--print-address"});
    QVERIFY(daemon.waitForStarted());
    QTRY_VERIFY(daemon.canReadLine());
    address = QString::fromUtf8(daemon.readLine()).trimmed();
    QVERIFY(!address.isEmpty());
}

void TestMpris::cleanup() {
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
    Window w(address);
    QVERIFY(w.ready());  // the first on the bus: it takes the name
    app::Form1& form = *w.form;
    desktop::Desktop& citizen = *w.citizen;
    ChangeLog& log = w.log;

    citizen.open(music + "/a.mp3");  // as the command line does
    QTRY_COMPARE(form.Text1->Text(), QStringLiteral("Tester - Tone"));
    QTRY_COMPARE(form.Text2->Text(), QStringLiteral("0:20"));
    QCOMPARE(form.ПУТЬ->Text(), music);
    QCOMPARE(form.File1->FileName(), QStringLiteral("a.mp3"));

    QCOMPARE(ask({"status"}), QStringLiteral("Playing"));
    QCOMPARE(ask({"metadata", "--format", "{{title}}|{{artist}}|{{mpris:length}}|{{xesam:url}}"}),
             "Tone|Tester|20000000|file://" + music + "/a.mp3");
    QCOMPARE(ask({"metadata", "mpris:trackid"}), QStringLiteral("'/org/mp3player/track/1'"));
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
    QCOMPARE(ask({"metadata", "mpris:trackid"}), QStringLiteral("'/org/mp3player/track/2'"));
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

namespace {

QString titleOf(const QVariantMap& m) {
    return m.value("xesam:title").toString();
}
QString trackIdOf(const QVariantMap& m) {
    return m.value("mpris:trackid").value<QDBusObjectPath>().path();
}
QString coverOf(const QVariantMap& m) {
    return QUrl(m.value("mpris:artUrl").toString()).toLocalFile();
}
// The last Metadata told is of `title`, with its length.
bool toldWhole(const ChangeLog& log, const QString& title) {
    const QList<QVariantMap> told = log.metadata();
    return !told.isEmpty() && titleOf(told.last()) == title && told.last().contains("mpris:length");
}

}  // namespace

// Next, previous, open and the move-on at a track's end: each is told as one
// Metadata, whole (a second only for a length found later), the status stays
// Playing as a client following it sees, and the cover is a file while its
// track is told, gone after it and at exit.
void TestMpris::aChangeOfTrackIsToldOnceWhole() {
    Window w(address);
    QVERIFY(w.ready());
    w.citizen->open(three + "/a.mp3");
    QTRY_VERIFY(toldWhole(w.log, "Tone"));
    QCOMPARE(w.get("PlaybackStatus").toString(), QStringLiteral("Playing"));
    // The status and the title with its length, as a client following them prints them.
    QProcess follow, followTrack;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DBUS_SESSION_BUS_ADDRESS", address);
    follow.setProcessEnvironment(env);
    followTrack.setProcessEnvironment(env);
    follow.start("playerctl", {"-p", "mp3player", "-F", "status"});
    followTrack.start("playerctl", {"-p", "mp3player", "-F", "metadata", "--format",
                                    "{{title}}|{{mpris:length}}"});
    QTRY_VERIFY(follow.canReadLine());  // what they start from
    QTRY_VERIFY(followTrack.canReadLine());
    QCOMPARE(QString::fromUtf8(followTrack.readLine()).trimmed(), QStringLiteral("Tone|20000000"));

    QVariantMap shown = w.metadata();
    QCOMPARE(shown.value("xesam:album").toString(), QStringLiteral("Sines"));
    QCOMPARE(shown.value("xesam:trackNumber").toInt(), 1);
    QString cover = coverOf(shown);
    QVERIFY2(cover.startsWith(runtime + "/") && QFile::exists(cover), qPrintable(cover));

    const struct {
        const char* what;
        std::function<void()> act;
        QString title, album, file;
        int number;
        bool cover;
    } steps[] = {
        {"next", [&] { QCOMPARE(ctl({"next"}).status, 0); }, "High", "", "b.mp3", 2, false},
        {"previous", [&] { QCOMPARE(ctl({"previous"}).status, 0); }, "Tone", "Sines", "a.mp3", 1,
         true},
        {"open",
         [&] {
             QCOMPARE(ctl({"open", "file://" + three + "/b.mp3"}).status, 0);
         },
         "High", "", "b.mp3", 2, false},
        {"the end of the track",
         [&] {
             QCOMPARE(ctl({"position", "18"}).status, 0);
         },
         "Short", "Sines", "c.mp3", 3, true},
    };
    for (const auto& step : steps) {
        const QString before = trackIdOf(shown);
        w.log.changes.clear();
        step.act();
        QTRY_VERIFY_WITH_TIMEOUT(toldWhole(w.log, step.title), 10000);
        w.sync();
        const QList<QVariantMap> told = w.log.metadata();
        QVERIFY2(told.size() == 1 || (told.size() == 2 && !told[0].contains("mpris:length")),
                 qPrintable(
                     QStringLiteral("%1: Metadata told %2 times").arg(step.what).arg(told.size())));
        QCOMPARE(titleOf(told.first()), step.title);     // whole from the first
        for (const QVariantMap& change : w.log.changes)  // the rest comes with it
            QVERIFY2(change.contains("Metadata"),
                     qPrintable(step.what + (": told apart: " + change.keys().join(','))));
        shown = told.last();
        QVERIFY(trackIdOf(shown).startsWith("/org/mp3player/track/"));
        QVERIFY(trackIdOf(shown) != before);
        QCOMPARE(shown.value("xesam:album").toString(), step.album);
        QCOMPARE(shown.value("xesam:trackNumber").toInt(), step.number);
        QCOMPARE(shown.value("xesam:url").toString(), "file://" + three + "/" + step.file);
        QVERIFY2(!QFile::exists(cover), step.what);  // the cover before is gone
        cover = coverOf(shown);
        QCOMPARE(!cover.isEmpty() && QFile::exists(cover), step.cover);
        for (const QVariant& status : w.log.told("PlaybackStatus"))
            QCOMPARE(status.toString(), QStringLiteral("Playing"));
        // The follower prints the new track, never a copy without its title.
        QStringList printed;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                while (followTrack.canReadLine())
                    printed << QString::fromUtf8(followTrack.readLine()).trimmed();
                return !printed.isEmpty() && printed.last().startsWith(step.title + "|") &&
                       !printed.last().endsWith('|');
            }(),
            5000);
        for (const QString& line : printed)
            QVERIFY2(line.startsWith(step.title + "|"), qPrintable(step.what + (": " + line)));
    }
    QStringList statuses;
    for (QProcess* p : {&follow, &followTrack}) {
        p->terminate();
        QVERIFY(p->waitForFinished(3000));
    }
    statuses = QString::fromUtf8(follow.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    QVERIFY(!statuses.isEmpty());
    for (const QString& status : statuses) QCOMPARE(status, QStringLiteral("Playing"));

    QVERIFY(QFile::exists(cover));
    w.citizen.reset();  // as at exit
    QVERIFY(!QFile::exists(cover));
    QCOMPARE(QDir(runtime).entryList({"mp3player*"}, QDir::AllEntries), QStringList());
}

// CanPlay, CanPause, CanSeek, CanGoNext, CanGoPrevious, as read and as told.
void TestMpris::theCansSayWhatACallWouldDo() {
    Window w(address);
    QVERIFY(w.ready());
    const QStringList cans{"CanPlay", "CanPause", "CanSeek", "CanGoNext", "CanGoPrevious"};
    QVariantMap told;
    for (const QString& can : cans) told[can] = w.get(can);  // as a client starts
    auto check = [&](const char* row, const QList<bool>& expected) {
        // What changed with a new track is told with its Metadata: wait for it.
        auto toldAsExpected = [&] {
            for (const QVariantMap& change : w.log.changes)
                for (const QString& can : cans)
                    if (change.contains(can)) told[can] = change.value(can);
            w.log.changes.clear();
            for (int i = 0; i < cans.size(); ++i)
                if (told[cans[i]].toBool() != expected[i]) return false;
            return true;
        };
        w.sync();
        if (!QTest::qWaitFor(toldAsExpected, 3000)) qWarning("%s: not all told as expected", row);
        for (int i = 0; i < cans.size(); ++i) {
            const QString at = QStringLiteral("%1: %2").arg(row, cans[i]);
            QVERIFY2(w.get(cans[i]).toBool() == expected[i], qPrintable(at + " read"));
            QVERIFY2(told[cans[i]].toBool() == expected[i], qPrintable(at + " told"));
        }
    };

    QVERIFY(w.form->File1->names().isEmpty());  // the empty home
    QCOMPARE(trackIdOf(w.metadata()), QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack"));
    check("an empty list", {false, false, false, false, false});
    w.call(kPlayer, "Play", {});
    QCOMPARE(w.get("PlaybackStatus").toString(), QStringLiteral("Stopped"));

    w.citizen->open(three);
    QTRY_COMPARE(w.form->File1->names().size(), 3);
    check("a list, nothing chosen", {true, false, false, true, false});

    w.call(kPlayer, "Play", {});  // the first entry, as if chosen
    QCOMPARE(w.form->File1->FileName(), QStringLiteral("a.mp3"));
    QTRY_COMPARE(w.form->Text1->Text(), QStringLiteral("Tester - Tone"));
    QCOMPARE(w.get("PlaybackStatus").toString(), QStringLiteral("Playing"));
    check("the first entry", {true, true, true, true, false});

    QCOMPARE(ctl({"next"}).status, 0);
    QCOMPARE(ctl({"next"}).status, 0);
    QTRY_COMPARE(w.form->File1->FileName(), QStringLiteral("c.mp3"));
    check("the last entry", {true, true, true, false, true});

    w.citizen->open(empty);  // the track plays on; the list has nothing to go to
    QTRY_COMPARE(w.form->ПУТЬ->Text(), empty);
    QTRY_VERIFY(w.form->File1->names().isEmpty());
    check("a track and an empty list", {true, true, true, false, false});
}

// SetPosition before the start, at or past the end or for another track, and
// rates other than 1, do nothing; rate 0 pauses.
void TestMpris::positionsAndRatesTheRulesIgnore() {
    Window w(address);
    QVERIFY(w.ready());
    w.citizen->open(music + "/a.mp3");
    QTRY_VERIFY(toldWhole(w.log, "Tone"));
    const QDBusObjectPath id(trackIdOf(w.metadata()));
    auto setPosition = [&](const QDBusObjectPath& track, qlonglong us) {
        w.call(kPlayer, "SetPosition", {QVariant::fromValue(track), us});
    };
    setPosition(id, 5'000'000);
    QTRY_COMPARE(w.form->Text5->Text(), QStringLiteral("0:5"));
    QTRY_COMPARE(w.log.seeks.size(), 1);
    QCOMPARE(ctl({"pause"}).status, 0);
    const QString heard = w.form->Text5->Text();
    const float thumb = w.form->TransImg16->Left();

    const struct {
        const char* row;
        QDBusObjectPath track;
        qlonglong us;
    } ignored[] = {
        {"just before the start", id, -1},
        {"well before the start", id, -10'000'000},
        {"at the end", id, 20'000'000},
        {"past the end", id, 25'000'000},
        {"the largest", id, std::numeric_limits<qlonglong>::max()},
        {"another track's", QDBusObjectPath("/org/mp3player/track/999"), 2'000'000},
    };
    for (const auto& c : ignored) {
        setPosition(c.track, c.us);
        w.sync();
        QVERIFY2(w.log.seeks.size() == 1, c.row);
        QVERIFY2(w.form->Text5->Text() == heard && w.form->TransImg16->Left() == thumb, c.row);
        QVERIFY2(w.get("PlaybackStatus").toString() == "Paused", c.row);
    }

    QCOMPARE(ctl({"play"}).status, 0);
    for (double rate : {2.0, 0.5, -1.0}) {
        w.set("Rate", rate);
        QCOMPARE(w.get("Rate").toDouble(), 1.0);
        QCOMPARE(w.get("PlaybackStatus").toString(), QStringLiteral("Playing"));
    }
    w.set("Rate", 0.0);
    QCOMPARE(w.get("PlaybackStatus").toString(), QStringLiteral("Paused"));
    QCOMPARE(w.get("Rate").toDouble(), 1.0);
}

// Both off at start; the track loop plays the track again, the playlist loop
// goes from the last entry to the first, shuffle plays each entry once.
void TestMpris::loopStatusAndShuffle() {
    Window w(address);
    QVERIFY(w.ready());
    QCOMPARE(ask({"loop"}), QStringLiteral("None"));
    QCOMPARE(ask({"shuffle"}), QStringLiteral("Off"));
    w.citizen->open(three + "/c.mp3");  // 3 s, the last entry
    QTRY_VERIFY(toldWhole(w.log, "Short"));

    QCOMPARE(ctl({"loop", "Track"}).status, 0);
    w.sync();
    QCOMPARE(w.log.told("LoopStatus"), QVariantList{"Track"});
    const QString first = trackIdOf(w.metadata());
    w.log.changes.clear();
    QTRY_VERIFY_WITH_TIMEOUT(
        !w.log.metadata().isEmpty() && trackIdOf(w.log.metadata().last()) != first, 8000);
    QCOMPARE(titleOf(w.log.metadata().last()), QStringLiteral("Short"));
    QCOMPARE(w.form->File1->FileName(), QStringLiteral("c.mp3"));
    QCOMPARE(w.log.told("PlaybackStatus"), QVariantList());

    QCOMPARE(ctl({"loop", "Playlist"}).status, 0);
    QCOMPARE(ask({"loop"}), QStringLiteral("Playlist"));
    QCOMPARE(w.get("CanGoNext").toBool(), true);  // round to the first
    QTRY_VERIFY_WITH_TIMEOUT(toldWhole(w.log, "Tone"), 8000);
    QCOMPARE(w.form->File1->FileName(), QStringLiteral("a.mp3"));

    QCOMPARE(ctl({"loop", "None"}).status, 0);
    QCOMPARE(ctl({"shuffle", "On"}).status, 0);
    w.sync();
    QCOMPARE(w.log.told("Shuffle").last(), QVariant(true));
    QStringList played{"a.mp3"};
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(ctl({"next"}).status, 0);
        QTRY_VERIFY(!played.contains(w.form->File1->FileName()));
        played << w.form->File1->FileName();
    }
    played.sort();
    QCOMPARE(played, (QStringList{"a.mp3", "b.mp3", "c.mp3"}));
    QCOMPARE(w.get("CanGoNext").toBool(), false);  // every entry has played
    QCOMPARE(ctl({"shuffle", "Off"}).status, 0);
    QCOMPARE(ask({"shuffle"}), QStringLiteral("Off"));
}

// A name that is not UTF-8 is told by its own bytes, percent-encoded.
void TestMpris::aNameThatIsNotUtf8() {
    Window w(address);
    QVERIFY(w.ready());
    const QString odd = dir.filePath("odd");
    QVERIFY(QDir().mkpath(odd));
    const QByteArray name = QFile::encodeName(odd) + "/caf\xe9.mp3";
    QFile source(music + "/b.mp3");
    QVERIFY(source.open(QIODevice::ReadOnly));
    const QByteArray bytes = source.readAll();
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    QVERIFY(fd >= 0);
    const bool written = ::write(fd, bytes.constData(), std::size_t(bytes.size())) == bytes.size();
    ::close(fd);
    QVERIFY(written);

    w.citizen->open(odd);
    QTRY_COMPARE(w.form->File1->names().size(), 1);
    w.call(kPlayer, "Play", {});  // its one entry
    QTRY_VERIFY(toldWhole(w.log, "High"));
    const QString url = w.metadata().value("xesam:url").toString();
    ::unlink(name.constData());  // a name the temporary folder's removal cannot spell
    QCOMPARE(url, "file://" + odd + "/caf%E9.mp3");
}

namespace {

// The window on fake decoders that play what the folder's files name, at real time.
struct FakeFiles {
    FileSource files;
    std::unique_ptr<engine::PlayerInterface> player() {
        return std::make_unique<engine::Player>(
            std::make_unique<fake::CaptureOutput>(std::make_shared<fake::Capture>(), 1.0),
            files.source());
    }
};

// An MPEG frame header, so that the file may be opened, and the fake track
// it plays; without one the decoder refuses it.
void writeTrack(const QString& path, const QByteArray& names) {
    QByteArray header(417, '\0');
    header[0] = char(0xff), header[1] = char(0xfb), header[2] = char(0x90), header[3] = char(0x64);
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(names.isEmpty() ? header : header + '\n' + names);
}

}  // namespace

void TestMpris::exactToTheMicrosecond_data() {
    QTest::addColumn<QByteArray>("track");
    QTest::addColumn<qlonglong>("length");
    QTest::addColumn<qlonglong>("setTo");  // a SetPosition inside the track
    QTest::addColumn<qlonglong>("seekBy");
    QTest::newRow("0.05 s") << QByteArray("index:0.05") << 50'000LL << -1LL << 0LL;
    QTest::newRow("7.5 s") << QByteArray("index:7.5") << 7'500'000LL << 5'500'000LL << 500'000LL;
    QTest::newRow("3600.25 s") << QByteArray("index:3600.25") << 3'600'250'000LL << 3'599'000'500LL
                               << -1'250'000LL;
}

// The bus speaks in microseconds: lengths and places are exact there, and a
// place read right after it is set is the new one.
void TestMpris::exactToTheMicrosecond() {
    QFETCH(QByteArray, track);
    QFETCH(qlonglong, length);
    QFETCH(qlonglong, setTo);
    QFETCH(qlonglong, seekBy);
    QTemporaryDir folder;
    writeTrack(folder.filePath("t.mp3"), track);
    FakeFiles fakes;
    Window w(address, fakes.player());
    QVERIFY(w.ready());
    w.citizen->open(folder.filePath("t.mp3"));
    QTRY_COMPARE(w.metadata().value("mpris:length").toLongLong(), length);
    const QVariant id = w.metadata().value("mpris:trackid");
    // How far the sound may run on between a call and the read after it: as
    // long as has passed since, and the output's reckoning.
    QElapsedTimer since;
    auto near = [&](qlonglong at, qlonglong expected) {
        const qlonglong slack = since.nsecsElapsed() / 1000 + 50'000;
        return at >= expected && at <= std::min(expected + slack, length);
    };

    if (setTo < 0) return;  // it has ended already
    w.call(kPlayer, "Pause", {});
    w.call(kPlayer, "SetPosition", {id, setTo});
    QCOMPARE(w.get("Position").toLongLong(), setTo);  // paused: it stays there
    since.start();
    w.call(kPlayer, "Play", {});
    const qlonglong before = w.get("Position").toLongLong();
    QVERIFY2(near(before, setTo), qPrintable(QString::number(before)));
    since.start();
    w.call(kPlayer, "Seek", {seekBy});
    const qlonglong after = w.get("Position").toLongLong();
    QVERIFY2(near(after, before + seekBy),
             qPrintable(QStringLiteral("%1 after %2").arg(after).arg(before)));
    w.sync();
    QCOMPARE(w.log.seeks.size(), 2);
    QVERIFY2(near(w.log.seeks.last(), before + seekBy),
             qPrintable(QString::number(w.log.seeks.last())));

    // A flood of seeks, each asked without waiting for an answer, is one
    // seek to the last place: no backlog.
    if (seekBy > 0) {
        since.start();
        const qlonglong from = w.get("Position").toLongLong();
        const int seeksBefore = w.log.seeks.size();
        for (int i = 0; i < 1000; ++i) {
            QDBusMessage m = QDBusMessage::createMethodCall(kService, kPath, kPlayer, "Seek");
            m << qlonglong(1000);
            m.setAutoStartService(false);
            w.watcher.call(m, QDBus::NoBlock);
        }
        QTRY_COMPARE(w.log.seeks.size() > seeksBefore, true);
        w.sync();
        QVERIFY2(w.log.seeks.size() - seeksBefore < 100,
                 qPrintable(QString::number(w.log.seeks.size() - seeksBefore)));
        QVERIFY2(near(w.log.seeks.last(), from + 1'000'000),
                 qPrintable(QStringLiteral("%1 from %2").arg(w.log.seeks.last()).arg(from)));
    }

    // Stopped, a seek moves nothing heard and says nothing.
    w.call(kPlayer, "Stop", {});
    w.sync();
    const int seeks = w.log.seeks.size();
    w.call(kPlayer, "Seek", {qlonglong(10'000)});
    w.sync();
    QCOMPARE(w.log.seeks.size(), seeks);
    QCOMPARE(w.get("Position").toLongLong(), 0LL);
}

// Under shuffle Previous goes back through the files heard, as the peers do.
void TestMpris::previousUnderShuffleGoesBack() {
    QTemporaryDir folder;
    for (const char* name : {"1.mp3", "2.mp3", "3.mp3", "4.mp3"})
        writeTrack(folder.filePath(name), "index:30");
    FakeFiles fakes;
    Window w(address, fakes.player());
    QVERIFY(w.ready());
    w.citizen->open(folder.path());
    QTRY_COMPARE(w.form->File1->names().size(), 4);
    w.set("Shuffle", true);
    w.call(kPlayer, "Play", {});
    QStringList heard{w.watched->track()};
    for (int i = 0; i < 3; ++i) {
        w.call(kPlayer, "Next", {});
        heard << w.watched->track();
    }
    QCOMPARE(QSet<QString>(heard.begin(), heard.end()).size(), 4);  // each once
    QCOMPARE(w.get("CanGoPrevious").toBool(), true);
    for (int i = 2; i >= 0; --i) {
        w.call(kPlayer, "Previous", {});
        QCOMPARE(w.watched->track(), heard[i]);
        QCOMPARE(w.form->File1->FileName(), QFileInfo(heard[i]).fileName());
    }
    QCOMPARE(w.get("CanGoPrevious").toBool(), false);  // back at the first heard
}

// What the bus is handed is checked: a file of another host, a loop status or
// shuffle of the wrong kind, a file that cannot play.
void TestMpris::argumentsAreChecked() {
    QTemporaryDir folder;
    writeTrack(folder.filePath("good.mp3"), "index:30");
    writeTrack(folder.filePath("broken.mp3"), {});  // its header passes; the decoder refuses it
    FakeFiles fakes;
    Window w(address, fakes.player());
    QVERIFY(w.ready());

    const QDBusMessage otherHost =
        w.call(kPlayer, "OpenUri", {"file://otherhost" + folder.filePath("good.mp3")});
    QCOMPARE(otherHost.type(), QDBusMessage::ErrorMessage);
    QCOMPARE(otherHost.errorName(), QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"));
    QVERIFY(w.watched->track().isEmpty());

    const QDBusMessage broken =
        w.call(kPlayer, "OpenUri", {QUrl::fromLocalFile(folder.filePath("broken.mp3")).toString()});
    QCOMPARE(broken.type(), QDBusMessage::ErrorMessage);
    QVERIFY2(broken.errorMessage().contains("cannot play"), qPrintable(broken.errorMessage()));
    QCOMPARE(w.get("CanPlay").toBool(), false);  // loaded, and it cannot play

    const QDBusMessage good =
        w.call(kPlayer, "OpenUri", {QUrl::fromLocalFile(folder.filePath("good.mp3")).toString()});
    QCOMPARE(good.type(), QDBusMessage::ReplyMessage);
    QCOMPARE(w.get("CanPlay").toBool(), true);

    auto set = [&](const QString& property, const QVariant& value) {
        return w.call(kProperties, "Set",
                      {kPlayer, property, QVariant::fromValue(QDBusVariant(value))});
    };
    for (const QVariant& bad : {QVariant("Bogus"), QVariant(2)}) {
        const QDBusMessage reply = set("LoopStatus", bad);
        QCOMPARE(reply.errorName(), QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"));
    }
    QCOMPARE(set("Shuffle", "true").errorName(),
             QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"));
    QCOMPARE(w.get("LoopStatus").toString(), QStringLiteral("None"));
    QCOMPARE(w.get("Shuffle").toBool(), false);
    QCOMPARE(set("LoopStatus", "Playlist").type(), QDBusMessage::ReplyMessage);
    QCOMPARE(w.get("LoopStatus").toString(), QStringLiteral("Playlist"));
}

QTEST_MAIN(TestMpris)
#include "tst_mpris.moc"
