// SPDX-License-Identifier: GPL-3.0-or-later
// What a cut writes again over a sound server's queue: the frames it still
// holds, then ours not yet handed, faded, with ours told from silence.
#include <QTest>

#include "engine/output/RewriteHistory.h"
#include "engine/output/SampleRing.h"

class TestRewriteHistory : public QObject {
    Q_OBJECT
  private slots:
    void composesHeldFramesThenTheQueue();
    void keepsOnlyTheLastFramesAcrossItsWrap();
    void replacingCountsOursAndTheSilenceAfterThem();
};

// Mono frames 1..5 handed, the last two of them silence; 3 more queued.
void TestRewriteHistory::composesHeldFramesThenTheQueue() {
    engine::RewriteHistory history;
    history.reset(8, 1);
    const float handed[] = {1, 2, 3, 0, 0};
    history.remember(handed, 5, 3);
    engine::SampleRing queue(16);
    const float queued[] = {6, 7, 8};
    queue.write(queued, 3);

    // The server holds the last 4 handed: frames 2, 3 and two silent ones.
    history.compose(4, 6, queue, false);
    const float* out = history.composed();
    const std::vector<float> plain(out, out + 6);
    QCOMPARE(plain, (std::vector<float>{2, 3, 0, 0, 6, 7}));

    history.compose(4, 4, queue, true);
    out = history.composed();
    // Falls to silence over the kept frames: gains 3/4, 2/4, 1/4, 0.
    QCOMPARE(out[0], 2.0f * 3 / 4);
    QCOMPARE(out[1], 3.0f * 2 / 4);
    QCOMPARE(out[3], 0.0f);
    QCOMPARE(queue.size(), std::size_t(3));  // the queue is read, not taken
}

void TestRewriteHistory::keepsOnlyTheLastFramesAcrossItsWrap() {
    engine::RewriteHistory history;
    history.reset(4, 2);
    std::vector<float> frames;
    for (int f = 0; f < 7; ++f) frames.insert(frames.end(), {float(f), float(-f)});
    history.remember(frames.data(), 7, 7);
    QCOMPARE(history.end(), std::uint64_t(7));
    engine::SampleRing empty(4);
    history.compose(4, 4, empty, false);
    const float* out = history.composed();
    QCOMPARE(std::vector<float>(out, out + 8), (std::vector<float>{3, -3, 4, -4, 5, -5, 6, -6}));
}

void TestRewriteHistory::replacingCountsOursAndTheSilenceAfterThem() {
    engine::RewriteHistory history;
    history.reset(8, 1);
    const float handed[] = {1, 2, 3, 0, 0, 0};
    history.remember(handed, 6, 3);
    engine::SampleRing empty(4);
    // The last 5 held (2 ours, 3 silent) give way to the first 4 of them.
    history.compose(5, 4, empty, false);
    const auto r = history.replace(5);
    QCOMPARE(r.oursHeld, std::size_t(2));
    QCOMPARE(r.oursKept, std::size_t(2));
    QCOMPARE(r.silenceTail, std::int64_t(2));
    QCOMPARE(history.end(), std::uint64_t(5));  // 1 before them, then the 4 kept
}

QTEST_GUILESS_MAIN(TestRewriteHistory)
#include "tst_rewrite_history.moc"
