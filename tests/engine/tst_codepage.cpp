// SPDX-License-Identifier: GPL-3.0-or-later
// The rule that picks windows-1251 or Latin-1 for 8-bit tag text.
#include <QStringDecoder>
#include <QTest>

#include "engine/tags/CodePage.h"

// Feeds raw tag bytes to engine::decode8Bit and compares the text that comes back. Each row of
// decode8Bit_data pairs bytes in hex with the expected string, and decode8Bit runs once per row.
// Where a row gives no string, the expectation is worked out from the bytes themselves.
class TestCodePage : public QObject {
    Q_OBJECT
  private slots:
    void decode8Bit_data();
    void decode8Bit();
};

void TestCodePage::decode8Bit_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");  // empty: the Latin-1 reading of the bytes
    // Cyrillic in windows-1251
    QTest::newRow("capitalised word") << QByteArray::fromHex("cae8edee") << u"Кино"_qs;
    QTest::newRow("all capitals") << QByteArray::fromHex("c4c4d2") << u"ДДТ"_qs;
    QTest::newRow("two words") << QByteArray::fromHex("c3f0f3efefe020eaf0eee2e8")
                               << u"Группа крови"_qs;
    QTest::newRow("with ASCII words and digits")
        << QByteArray::fromHex("cae8edee202d204c6976652031393930") << u"Кино - Live 1990"_qs;
    // Ї, і and Ґ are the bytes af, b3 and a5, outside the c0 to ff block that holds the other
    // letters here.
    QTest::newRow("Ukrainian letters")
        << QByteArray::fromHex("afe6e0ea20b320a5e0e2e0") << u"Їжак і Ґава"_qs;
    // The last byte, 41, is an "A" after the NULs and must not show up.
    QTest::newRow("NUL ends, spaces trimmed")
        << QByteArray::fromHex("cae8edee2020000041") << u"Кино"_qs;
    // Latin-1
    QTest::newRow("ASCII") << QByteArray("Hello, world") << u"Hello, world"_qs;
    QTest::newRow("ASCII letters mixed with a high byte")
        << QByteArray::fromHex("426af6726b") << u"Björk"_qs;
    QTest::newRow("one-letter word only")
        << QByteArray::fromHex("e0206c61206361727465") << u"à la carte"_qs;
    QTest::newRow("mixed words") << QByteArray::fromHex("436166e9204f6ce9") << u"Café Olé"_qs;
    // One Cyrillic-looking word is not enough: the whole text has to come out as Latin-1, "Êèíî
    // Björk".
    QTest::newRow("a Cyrillic word beside a Latin-1 one")
        << QByteArray::fromHex("cae8edee20426af6726b") << QString();
    // In windows-1251 these bytes read "ЛюБэ", with a capital in the middle of the word after a
    // small letter.
    QTest::newRow("case that no Cyrillic word has") << QByteArray::fromHex("cbfec1fd") << QString();
    // Other code pages are not guessed: their bytes read as Latin-1
    QTest::newRow("Korean EUC-KR") << QByteArray::fromHex("bec8b3e7c7cfbcbcbfe4") << QString();
    QTest::newRow("Korean CP949, two words")
        << QByteArray::fromHex("bbe7b6fb20b3ebb7a1") << QString();
    QTest::newRow("Japanese EUC-JP") << QByteArray::fromHex("a4b3a4f3a4cba4c1a4cf") << QString();
    QTest::newRow("Japanese Shift-JIS") << QByteArray::fromHex("93fa967b8cea") << QString();
    QTest::newRow("Chinese GBK") << QByteArray::fromHex("bdc7c2e4d6aeb8e8") << QString();
}

void TestCodePage::decode8Bit() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    // Latin-1 maps each byte to the code point of the same number, so this works for any bytes.
    if (expected.isEmpty()) expected = QString::fromLatin1(bytes);
    QCOMPARE(engine::decode8Bit(bytes), expected);
}

QTEST_GUILESS_MAIN(TestCodePage)
#include "tst_codepage.moc"
