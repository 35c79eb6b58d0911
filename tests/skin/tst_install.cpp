// `cmake --install` puts the menu entry and the icon where a freedesktop desktop finds them.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {
// The keys of the [Desktop Entry] group.
QMap<QString, QString> desktopEntry(const QString& path) {
    QFile file(path);
    QMap<QString, QString> keys;
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return keys;
    bool inEntry = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('['))) inEntry = line == QLatin1String("[Desktop Entry]");
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (inEntry && eq > 0) keys.insert(line.left(eq), line.mid(eq + 1));
    }
    return keys;
}
}  // namespace

class TestInstall : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void desktopEntry_data();
    void desktopEntry();
    void icons_data();
    void icons();
    void desktopFileValidates();
    void program();

  private:
    QTemporaryDir prefix_;
};

void TestInstall::initTestCase() {
    QVERIFY(prefix_.isValid());
    QProcess cmake;
    cmake.start(QStringLiteral(CMAKE_PATH), {QStringLiteral("--install"), QStringLiteral(BUILD_DIR),
                                             QStringLiteral("--prefix"), prefix_.path()});
    QVERIFY(cmake.waitForFinished(120000));
    QVERIFY2(cmake.exitCode() == 0, cmake.readAllStandardError().constData());
}

void TestInstall::desktopEntry_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::newRow("type") << "Type"
                          << "Application";
    QTest::newRow("exec") << "Exec"
                          << "mp3player %f";
    QTest::newRow("mime types") << "MimeType"
                                << "audio/mpeg;audio/x-mp3;inode/directory;";
    QTest::newRow("icon") << "Icon"
                          << "mp3player";
    QTest::newRow("categories") << "Categories"
                                << "AudioVideo;Audio;Player;";
}

void TestInstall::desktopEntry() {
    QFETCH(QString, key);
    QFETCH(QString, value);
    const auto keys =
        ::desktopEntry(prefix_.filePath(QStringLiteral("share/applications/mp3player.desktop")));
    QVERIFY(!keys.value(QStringLiteral("Name")).isEmpty());
    QCOMPARE(keys.value(key), value);
}

void TestInstall::icons_data() {
    QTest::addColumn<int>("size");
    QTest::newRow("16") << 16;
    QTest::newRow("32") << 32;
    QTest::newRow("48") << 48;
    QTest::newRow("scalable") << 0;
}

void TestInstall::icons() {
    QFETCH(int, size);
    if (size == 0) {  // drawn at 48 x 48 in its own units
        QFile svg(
            prefix_.filePath(QStringLiteral("share/icons/hicolor/scalable/apps/mp3player.svg")));
        QVERIFY(svg.open(QIODevice::ReadOnly));
        const QByteArray text = svg.readAll();
        QVERIFY(text.startsWith(
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"48\" height=\"48\""));
        QVERIFY(text.count("<rect ") > 48);
        return;
    }
    const QString path =
        prefix_.filePath(QStringLiteral("share/icons/hicolor/%1x%1/apps/mp3player.png").arg(size));
    const QImage icon(path);
    QCOMPARE(icon.size(), QSize(size, size));
}

void TestInstall::desktopFileValidates() {
    const QString validator =
        QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (validator.isEmpty()) QSKIP("desktop-file-validate is not installed");
    QProcess check;
    check.start(validator,
                {prefix_.filePath(QStringLiteral("share/applications/mp3player.desktop"))});
    QVERIFY(check.waitForFinished(30000));
    const QByteArray said = check.readAllStandardOutput() + check.readAllStandardError();
    QVERIFY2(check.exitCode() == 0 && said.isEmpty(), said.constData());
}

void TestInstall::program() {
    // The entry's Exec must find the program on PATH once the prefix's bin is on it.
    QVERIFY(QFileInfo(prefix_.filePath(QStringLiteral("bin/mp3player"))).isExecutable());
}

QTEST_GUILESS_MAIN(TestInstall)
#include "tst_install.moc"
