// SPDX-License-Identifier: GPL-3.0-or-later
#include <QTest>
#include <algorithm>
#include <random>

#include "library/NaturalOrder.h"

using library::naturalLess;
using library::naturalSort;

// Checks the file-name order in two ways. A table of pairs pins down what naturalLess answers,
// each row of two different names tried in both directions. Then a seeded list of generated names
// must come out of naturalSort exactly as std::sort leaves it with naturalLess.
class TestNaturalOrder : public QObject {
    Q_OBJECT
  private slots:
    void pairs_data();
    void pairs();
    void sortAgreesWithComparison();
};

void TestNaturalOrder::pairs_data() {
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("less");
    QTest::newRow("2 before 10") << "2.mp3"
                                 << "10.mp3" << true;
    QTest::newRow("10 after 9") << "10.mp3"
                                << "9.mp3" << false;
    QTest::newRow("inner number") << "a9b.mp3"
                                  << "a10b.mp3" << true;
    QTest::newRow("case ignored") << "abc.mp3"
                                  << "ABD.mp3" << true;
    QTest::newRow("case ties by code") << "ABC.mp3"
                                       << "abc.mp3" << true;
    QTest::newRow("leading zero ties by code") << "x01.mp3"
                                               << "x1.mp3" << true;
    QTest::newRow("zeros then value") << "x002.mp3"
                                      << "x1.mp3" << false;
    // 24 digits overflow any 64-bit integer, so a digit run can't be compared by converting it to
    // one.
    QTest::newRow("past 64 bits") << "123456789012345678901234.mp3"
                                  << "99.mp3" << false;
    QTest::newRow("space sorts before the dot") << "track.mp3"
                                                << "track 1.mp3" << false;
    // By raw code В (U+0412) comes before б (U+0431); only after case folding does б come before
    // в.
    QTest::newRow("Cyrillic case") << "б.mp3"
                                   << "В.mp3" << true;
    QTest::newRow("equal") << "a.mp3"
                           << "a.mp3" << false;
}

void TestNaturalOrder::pairs() {
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, less);
    QCOMPARE(naturalLess(a, b), less);
    // Of two different names exactly one comes first, even when they tie on case or zeros. Equal
    // names are left out because neither direction may be true.
    if (a != b) QCOMPARE(naturalLess(b, a), !less);
}

// The list is refreshed by merging two sorted lists with naturalLess, so the
// sort (which folds each name once) must give exactly that order.
void TestNaturalOrder::sortAgreesWithComparison() {
    QStringList names;
    std::mt19937 random(7);
    const QString parts[] = {"a", "B", "0", "07", "12", " ", "Я", "я", "x", "3"};
    for (int i = 0; i < 2000; ++i) {
        QString n;
        // The bound is drawn again before each part, so a name gets one to five parts.
        for (int k = 0; k < 1 + int(random() % 5); ++k) n += parts[random() % 10];
        names << n + QStringLiteral(".mp3");
    }
    names.removeDuplicates();
    QStringList expected = names;
    std::sort(expected.begin(), expected.end(), naturalLess);
    // The two sorts start from different arrangements, so a result that leaned on input order
    // would show.
    std::shuffle(names.begin(), names.end(), random);
    naturalSort(names);
    QCOMPARE(names, expected);
}

QTEST_APPLESS_MAIN(TestNaturalOrder)
#include "tst_natural_order.moc"
