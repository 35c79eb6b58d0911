// SPDX-License-Identifier: GPL-3.0-or-later
// File names as bytes: any name that a folder holds comes back as the same
// bytes from its text, so a listed file can be opened.
#include <fcntl.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <QTest>

#include "engine/LocalPath.h"
#include "engine/decode/Decoder.h"

// Checks engine::textOfPath and engine::bytesOfPath as inverses: a table pairs raw path bytes with
// their expected text, and each row is converted both ways. A last test goes through the file
// system, creating a file whose name is not UTF-8 and handing its converted name to the decoder.
class TestLocalPath : public QObject {
    Q_OBJECT
  private slots:
    void roundTrip_data();
    void roundTrip();
    void aNameThatIsNotUtf8Opens();
};

void TestLocalPath::roundTrip_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("ASCII") << QByteArray("/music/01 long.mp3") << "/music/01 long.mp3";
    QTest::newRow("Cyrillic UTF-8") << QByteArray("/м/песня.mp3") << "/м/песня.mp3";
    QTest::newRow("four-byte UTF-8") << QByteArray("\xf0\x9f\x8e\xb5.mp3") << "🎵.mp3";
    // A byte that is not part of valid UTF-8 becomes the lone surrogate 0xDC00 plus the byte, so
    // ff gives U+DCFF and the way back is unambiguous.
    QTest::newRow("two stray bytes") << QByteArray("bad\xff\xfename.mp3")
                                     << QString("bad") + QChar(0xdcff) + QChar(0xdcfe) + "name.mp3";
    QTest::newRow("windows-1251, not UTF-8")
        << QByteArray("\xef\xe5\xf1\xed\xff.mp3")
        << QString() + QChar(0xdcef) + QChar(0xdce5) + QChar(0xdcf1) + QChar(0xdced) +
               QChar(0xdcff) + ".mp3";
    // A lenient decoder would read c0 af as "/", adding a separator the name never had, so both
    // bytes are escaped one by one.
    QTest::newRow("an overlong slash")
        << QByteArray("a\xc0\xaf") << QString("a") + QChar(0xdcc0) + QChar(0xdcaf);
    QTest::newRow("an encoded surrogate")
        << QByteArray("\xed\xa0\x80") << QString() + QChar(0xdced) + QChar(0xdca0) + QChar(0xdc80);
    QTest::newRow("cut off at the end")
        << QByteArray("x\xe2\x82") << QString("x") + QChar(0xdce2) + QChar(0xdc82);
}

void TestLocalPath::roundTrip() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(engine::textOfPath(bytes.constData()), text);
    QCOMPARE(QByteArray::fromStdString(engine::bytesOfPath(text)), bytes);
}

void TestLocalPath::aNameThatIsNotUtf8Opens() {
    QTemporaryDir dir;
    const QByteArray bytes = QFile::encodeName(dir.path()) + "/bad\xff\xfename.mp3";
    const int fd = ::open(bytes.constData(), O_WRONLY | O_CREAT, 0600);
    QVERIFY(fd >= 0);
    ::close(fd);
    // The file was created with no content, so the decoder's "empty file" error proves that the
    // name led to it; a wrongly converted name would fail with another message.
    try {
        engine::openDecoder(engine::bytesOfPath(engine::textOfPath(bytes.constData())));
        QFAIL("an empty file opened");
    } catch (const engine::DecodeError& e) {
        QVERIFY2(QByteArray(e.what()).contains("empty file"), e.what());  // found, and refused
    }
    QCOMPARE(::unlink(bytes.constData()), 0);  // a name QTemporaryDir cannot spell
}

QTEST_GUILESS_MAIN(TestLocalPath)
#include "tst_localpath.moc"
