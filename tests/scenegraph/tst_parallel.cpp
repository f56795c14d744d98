/*
 * Checks the parallel loop TrelParallel::forEach, the Pass built on top of it, and TrelBigBuffer
 * with its page helpers. The loop tests count calls in atomics, because bodies run on several
 * threads, while progress callbacks write to plain variables, because they must come on the
 * calling thread. The buffer tests fill memory with a non-zero pattern and look for bytes that
 * changed, or stayed, where they should not. Tests of core affinity and kept pages depend on Linux
 * calls and are reduced or skipped elsewhere.
 */
#include "TrelTestMain.h"

#include "scenegraph/TrelBigBuffer.h"
#include "scenegraph/TrelParallel.h"

#include <QThread>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <thread>
#if defined(__linux__)
#include <cerrno>
#include <sched.h>
#include <sys/mman.h>
#endif
#include <stdexcept>
#include <vector>

class tst_Parallel : public QObject
{
    Q_OBJECT
private slots:
    void everyIndexOnce_data();
    void everyIndexOnce();
    void loopsInsideLoopsAndSideBySideEnd();
    void progressRisesOnTheCallingThread();
    void pollingReportsWhileAStepRuns();
    void firstExceptionEndsTheLoop();
    void exceptionOfProgressEndsTheLoop();
    void threadsFollowTheCoresAllowed();
    void passReportsItsStageAndCancels();
    void bigBufferIsZeroedAndMoves_data();
    void bigBufferIsZeroedAndMoves();
    void touchingPagesStaysInsideTheRange_data();
    void touchingPagesStaysInsideTheRange();
    void zeroingLazilyStaysInsideTheRange_data();
    void zeroingLazilyStaysInsideTheRange();
    void writtenFirstBufferServesTheNextOfItsSize_data();
    void writtenFirstBufferServesTheNextOfItsSize();
    void keptBuffersGoBackToTheSystem();
};

void tst_Parallel::passReportsItsStageAndCancels()
{
    std::vector<float> reported;
    std::atomic<bool> cancel{false};
    // The options hold a pointer to the cancel flag, so the flag has to outlive the pass, and
    // setting it later still takes effect.
    TrelParallel::PassOptions options;
    options.cancel = &cancel;
    options.progress = [&](float done) { reported.push_back(done); };
    const TrelParallel::Pass pass(options, [] { throw std::runtime_error("cancelled"); });

    // Turns the size of each chunk into running start positions. Sizes 0, 10, 20 and 30 give 0, 0,
    // 10, 30 and 60: one entry more than there are chunks, the last being the total. An empty
    // chunk shares its start with the next one.
    const std::vector<size_t> starts = pass.starts(
        4, [](int chunk) { return size_t(chunk * 10); }, 0.25f, 0.5f);
    QCOMPARE(starts, (std::vector<size_t>{0, 0, 10, 30, 60}));
    QVERIFY(!reported.empty());
    // The stage owns the stretch from 0.25 to 0.5 of the overall progress, so reports have to stay
    // inside it and finish exactly at its end.
    for (const float done : reported)
        QVERIFY(done >= 0.25f && done <= 0.5f);
    QCOMPARE(reported.back(), 0.5f);

    cancel = true;
    std::atomic<int> ran{0};
    // With the flag set beforehand, the function given to the pass throws and not one of the eight
    // bodies starts.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, pass(
                                                     8, [&](int) { ++ran; }, 0.5f, 1.0f));
    QCOMPARE(ran.load(), 0);
}

void tst_Parallel::threadsFollowTheCoresAllowed()
{
#if defined(__linux__)
    cpu_set_t all;
    QCOMPARE(sched_getaffinity(0, sizeof all, &all), 0);
    QCOMPARE(TrelParallel::threadCount(), CPU_COUNT(&all));
    int first = 0;
    // Core 0 may be barred to this process, so the first core that is allowed is looked up;
    // pinning to a barred one would fail.
    while (!CPU_ISSET(first, &all))
        ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    QCOMPARE(sched_setaffinity(0, sizeof one, &one), 0);
    const int count = TrelParallel::threadCount();
    // Restored before the count is compared: a failing QCOMPARE returns from the function at once
    // and would leave this thread on one core for the tests that follow.
    sched_setaffinity(0, sizeof all, &all);
    QCOMPARE(count, 1);
#else
    QVERIFY(TrelParallel::threadCount() >= 1);
#endif
}

void tst_Parallel::bigBufferIsZeroedAndMoves_data()
{
    QTest::addColumn<qint64>("count");
    QTest::newRow("empty") << qint64(0);
    QTest::newRow("one") << qint64(1);
    // Counts are in 8-byte elements around 1 MiB: 131071 of them are 8 bytes short of it, and
    // 131075 are 24 bytes past it. The last row is 5 MiB and 40 bytes.
    QTest::newRow("just below a mapping") << qint64((1 << 20) / 8 - 1);
    QTest::newRow("a mapping, not a whole page") << qint64((1 << 20) / 8 + 3);
    QTest::newRow("huge pages and a tail") << qint64(5 * (1 << 20) / 8 + 5);
}

void tst_Parallel::bigBufferIsZeroedAndMoves()
{
    QFETCH(qint64, count);
    TrelBigBuffer<quint64> buffer(static_cast<size_t>(count));
    QCOMPARE(buffer.size(), size_t(count));
    for (const quint64 v : buffer)
        QCOMPARE(v, quint64(0));
    for (size_t i = 0; i < buffer.size(); ++i)
        buffer[i] = i * 7 + 1;
    TrelBigBuffer<quint64> moved(std::move(buffer));
    // The source of a move must end up empty, with no size and no pointer, so that the pages have
    // a single owner.
    QCOMPARE(buffer.size(), size_t(0));
    QVERIFY(!buffer.data());
    for (size_t i = 0; i < moved.size(); ++i) {
        if (moved[i] != i * 7 + 1)
            QFAIL(qPrintable(QStringLiteral("value %1 lost in the move").arg(i)));
    }
    TrelBigBuffer<quint64> assigned;
    assigned = std::move(moved);
    QCOMPARE(assigned.size(), size_t(count));
    assigned.release();
    QCOMPARE(assigned.size(), size_t(0));
    // About 2^62 elements of 8 bytes need more bytes than a 64-bit size_t can count. The
    // constructor must refuse this and not allocate a wrapped-around size.
    QVERIFY_THROWS_EXCEPTION(std::bad_alloc, TrelBigBuffer<quint64>(size_t(-1) / 4));
}

void tst_Parallel::everyIndexOnce_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("threads");
    // A thread count of 0 sets no number and leaves the choice to the loop. With 3 indices and 16
    // threads, most threads find nothing to do.
    QTest::newRow("none") << 0 << 0;
    QTest::newRow("one index") << 1 << 0;
    QTest::newRow("one thread") << 50 << 1;
    QTest::newRow("more threads than indices") << 3 << 16;
    QTest::newRow("many indices, every core") << 5000 << 0;
}

void tst_Parallel::everyIndexOnce()
{
    QFETCH(int, count);
    QFETCH(int, threads);
    // One counter per index tells a skipped index (0) from one handed out twice (2), which a
    // single total could hide.
    std::vector<std::atomic<int>> hits(static_cast<size_t>(count));
    TrelParallel::forEach(
        count, [&](int k) { ++hits[size_t(k)]; }, {}, threads);
    for (int k = 0; k < count; ++k)
        QCOMPARE(hits[size_t(k)].load(), 1);
}

void tst_Parallel::loopsInsideLoopsAndSideBySideEnd()
{
    // Every outer step holds its thread while its own loop runs, and two callers run
    // such loops at once: each loop must still get threads of its own.
    std::atomic<long> sum{0};
    const auto nested = [&sum] {
        TrelParallel::forEach(
            8,
            [&sum](int) {
                TrelParallel::forEach(
                    64, [&sum](int k) { sum += k; }, {}, 4);
            },
            {}, 8);
    };
    std::thread beside(nested);
    nested();
    beside.join();
    // Each inner loop adds 0 to 63, which is 2016. Eight outer steps make 16128, and the two
    // callers together 32256.
    QCOMPARE(sum.load(), 2L * 8 * (63 * 64 / 2));
}

void tst_Parallel::progressRisesOnTheCallingThread()
{
    QThread *caller = QThread::currentThread();
    QList<int> reported;
    bool elsewhere = false;
    TrelParallel::forEach(
        200, [](int) { QThread::usleep(200); },
        [&](int done) {
            // Neither the flag nor the list is locked; that holds only as long as progress stays
            // on the calling thread, which is what the flag checks.
            elsewhere = elsewhere || QThread::currentThread() != caller;
            reported.append(done);
        },
        4);
    QVERIFY(!elsewhere);
    QVERIFY(!reported.isEmpty());
    // Equal neighbours count as sorted, so the same number may be reported twice, but it must
    // never fall.
    QVERIFY(std::is_sorted(reported.cbegin(), reported.cend()));
    QCOMPARE(reported.last(), 200);
}

void tst_Parallel::pollingReportsWhileAStepRuns()
{
    // Two steps that end only when the caller has been polled a few times meanwhile.
    std::atomic<int> polls{0};
    QThread *caller = QThread::currentThread();
    bool elsewhere = false;
    QList<int> reported;
    TrelParallel::forEach(
        2,
        [&](int) {
            // The wait is bounded at 2000 rounds of 5 ms, about 10 seconds, so a loop that never
            // polls fails the test instead of hanging it.
            for (int wait = 0; polls.load() < 3 && wait < 2000; ++wait)
                QThread::msleep(5);
        },
        [&](int done) {
            elsewhere = elsewhere || QThread::currentThread() != caller;
            ++polls;
            reported.append(done);
        },
        2, 10);
    QVERIFY(!elsewhere);
    QVERIFY(polls.load() >= 3);
    // Neither step can finish before the third poll, so the first report has to say that nothing
    // is done yet.
    QCOMPARE(reported.first(), 0);
    QVERIFY(std::is_sorted(reported.cbegin(), reported.cend()));
    QCOMPARE(reported.last(), 2);
}

void tst_Parallel::firstExceptionEndsTheLoop()
{
    // A plain struct, not derived from std::exception: the loop must carry whatever type was
    // thrown, value included, over to the calling thread.
    struct Status
    {
        int code;
    };
    std::atomic<int> started{0};
    std::atomic<int> running{0};
    try {
        TrelParallel::forEach(
            10000,
            [&](int k) {
                ++started;
                ++running;
                if (k == 20) {
                    // Counted down before the throw, since the line at the end of the body is
                    // skipped. Otherwise "running" would stay at 1 and the check below would fail.
                    --running;
                    throw Status{5};
                }
                QThread::usleep(50);
                --running;
            },
            {}, 4);
        QFAIL("no exception");
    } catch (const Status &s) {
        QCOMPARE(s.code, 5);
    }
    // Every body has returned before the exception reaches the caller, and the loop
    // stopped handing out indices soon after.
    QCOMPARE(running.load(), 0);
    QVERIFY(started.load() < 10000);
}

void tst_Parallel::exceptionOfProgressEndsTheLoop()
{
    std::atomic<int> started{0};
    // Here the exception starts in the progress callback on the calling thread, not in a body, and
    // it must stop the workers just the same.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, TrelParallel::forEach(
                                                     10000,
                                                     [&](int) {
                                                         ++started;
                                                         QThread::usleep(50);
                                                     },
                                                     [](int done) {
                                                         if (done >= 10)
                                                             throw std::runtime_error("cancelled");
                                                     },
                                                     4));
    QVERIFY(started.load() < 10000);
}

void tst_Parallel::touchingPagesStaysInsideTheRange_data()
{
    QTest::addColumn<qint64>("offset");
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<int>("threads");
    const qint64 huge = qint64(2) << 20;
    // Two huge pages, 4 MiB, are the least size that gets touched; this row is one byte short of
    // it and must stay as it was.
    QTest::newRow("below two huge pages: nothing") << qint64(0) << 2 * huge - 1 << 0;
    QTest::newRow("aligned, whole huge pages") << qint64(0) << 3 * huge << 0;
    QTest::newRow("off a page, odd length") << qint64(4096 + 13) << 3 * huge + 4099 << 0;
    QTest::newRow("inside a page at both ends, two threads") << huge - 7 << 2 * huge + 11 << 2;
}

// Pages are touched inside the range only: the bytes around it, which belong to someone
// else, keep their values, and every page of the range has been written.
void tst_Parallel::touchingPagesStaysInsideTheRange()
{
    QFETCH(qint64, offset);
    QFETCH(qint64, bytes);
    QFETCH(int, threads);
    // Three pages on either side give room to notice writes that run past the range.
    const qint64 margin = 3 * 4096;
    // The fill is non-zero because touching writes a zero: the zeros counted below are the bytes
    // that were written.
    std::vector<unsigned char> memory(size_t(offset + bytes + 2 * margin), 0xA5);
    unsigned char *range = memory.data() + margin + offset;
    trelTouchPagesSideBySide(range, size_t(bytes), threads);
    qint64 zeros = 0;
    for (qint64 k = 0; k < qint64(memory.size()); ++k) {
        const unsigned char *at = memory.data() + k;
        const bool inside = at >= range && at < range + bytes;
        if (!inside && *at != 0xA5)
            QFAIL(qPrintable(QStringLiteral("byte %1 outside the range changed").arg(k)));
        zeros += inside && *at == 0;
    }
    const qint64 huge = qint64(2) << 20;
    if (bytes < 2 * huge) {
        QCOMPARE(zeros, qint64(0));
    } else {
        // One byte on every page the range reaches, the first at its start.
        QCOMPARE(range[0], (unsigned char)0);
        const auto page = uintptr_t(4096);
        const uintptr_t first = reinterpret_cast<uintptr_t>(range);
        const uintptr_t last = first + uintptr_t(bytes) - 1;
        // Rounds the first and last address down to their pages and counts the pages from one to
        // the other. A range of 8192 bytes that starts 13 bytes into a page ends in the third
        // page: 8192 / 4096 + 1 = 3. More zeros than pages are allowed, fewer are not.
        QVERIFY(zeros >= qint64((last & ~(page - 1)) - (first & ~(page - 1))) / 4096 + 1);
    }
}

void tst_Parallel::zeroingLazilyStaysInsideTheRange_data()
{
    QTest::addColumn<qint64>("offset");
    QTest::addColumn<qint64>("bytes");
    const qint64 page = 4096;
    // Three pages are little enough to be zeroed by writing; the longer rows are there for the
    // pages that are handed back.
    QTest::newRow("a few pages: written") << qint64(13) << 3 * page;
    QTest::newRow("whole pages") << qint64(0) << 40 * page;
    QTest::newRow("off a page, odd length") << qint64(7) << 40 * page + 4093;
    QTest::newRow("a huge page and more") << page - 1 << (qint64(5) << 20);
}

// The range reads as zeros, also on the pages handed back, and the bytes around it, which
// belong to someone else, keep their values.
void tst_Parallel::zeroingLazilyStaysInsideTheRange()
{
    QFETCH(qint64, offset);
    QFETCH(qint64, bytes);
    const qint64 margin = 3 * 4096;
    std::vector<unsigned char> memory(size_t(offset + bytes + 2 * margin), 0xA5);
    unsigned char *range = memory.data() + margin + offset;
    // Only whole pages can be handed back. The parts of a page at either end share it with the
    // margin, so they have to be zeroed by writing.
    trelZeroLazily(range, size_t(bytes));
    for (qint64 k = 0; k < qint64(memory.size()); ++k) {
        const unsigned char *at = memory.data() + k;
        const bool inside = at >= range && at < range + bytes;
        if (*at != (inside ? 0 : 0xA5))
            QFAIL(qPrintable(QStringLiteral("byte %1 (%2 the range) is %3")
                                 .arg(k)
                                 .arg(inside ? "inside" : "outside")
                                 .arg(int(*at))));
    }
    // Written again afterwards like any memory.
    range[bytes / 2] = 7;
    QCOMPARE(range[bytes / 2], (unsigned char)7);
}

void tst_Parallel::writtenFirstBufferServesTheNextOfItsSize_data()
{
    QTest::addColumn<qint64>("first");
    QTest::addColumn<qint64>("second");
    QTest::addColumn<bool>("served");
    const qint64 mb = qint64(1) << 20;
    QTest::newRow("an ordinary allocation") << qint64(100 * 1024) << qint64(100 * 1024) << false;
    QTest::newRow("the same size") << 5 * mb + 3 << 5 * mb + 3 << true;
    // 7.5 MiB fills most of a kept 9 MiB buffer and may take it over. In the next row 4 MiB would
    // use a fifth of 20 MiB, and in the last one 9 MiB does not fit into 5 MiB.
    QTest::newRow("a little smaller") << 9 * mb << 7 * mb + mb / 2 << true;
    QTest::newRow("much smaller") << 20 * mb << 4 * mb << false;
    QTest::newRow("larger") << 5 * mb << 9 * mb << false;
}

// A write-first buffer that ended serves the next one of about its size with its pages, and
// a zero-filled buffer, which never takes kept pages, reads zeros after it.
void tst_Parallel::writtenFirstBufferServesTheNextOfItsSize()
{
    QFETCH(qint64, first);
    QFETCH(qint64, second);
    QFETCH(bool, served);
    const void *ended = nullptr;
    {
        TrelBigBuffer<unsigned char> buffer(size_t(first), trelWrittenFirst);
        QCOMPARE(buffer.size(), size_t(first));
        std::memset(buffer.data(), 0xA5, buffer.size());
        // The pages must still be kept after a move, so the buffer that ends at the closing brace
        // is the moved one.
        TrelBigBuffer<unsigned char> moved(std::move(buffer));
        QVERIFY(!buffer.data());
        QCOMPARE(moved[size_t(first) - 1], (unsigned char)0xA5);
        // Kept as a bare address for the comparison below; it is not read through once the buffer
        // has ended.
        ended = moved.data();
    }
    {
        // Built between the two write-first buffers and of the first one's size. If it took the
        // kept pages it would show 0xA5, and the next buffer would no longer find them.
        TrelBigBuffer<unsigned char> zeroed(static_cast<size_t>(first));
        for (const unsigned char v : zeroed)
            if (v != 0)
                QFAIL("a zero-filled buffer holds another's values");
    }
    TrelBigBuffer<unsigned char> next(size_t(second), trelWrittenFirst);
    QCOMPARE(next.size(), size_t(second));
#if defined(__linux__)
    // The one that ended is kept (or served): a fresh mapping cannot take its place. (An
    // ordinary allocation may well be the same memory again.)
    if (first >= qint64(1) << 20)
        QCOMPARE(next.data() == ended, served);
#else
    Q_UNUSED(ended);
#endif
    std::memset(next.data(), 1, next.size());
    QCOMPARE(next[size_t(second) - 1], (unsigned char)1);
}

// Kept pages go back a moment after their buffer ended, and at once where keeping them
// would pass the bound.
void tst_Parallel::keptBuffersGoBackToTheSystem()
{
#if defined(__linux__)
    // Tells whether the address range is still mapped. mincore fails with ENOMEM when part of the
    // range is not, and any other failure counts as mapped. It fills in one byte per page, so 8
    // MiB need a vector of 2048.
    const auto mapped = [](const void *data, size_t bytes) {
        std::vector<unsigned char> resident((bytes + 4095) / 4096);
        return mincore(const_cast<void *>(data), bytes, resident.data()) == 0 || errno != ENOMEM;
    };
    const size_t bytes = size_t(8) << 20;
    const void *ended = nullptr;
    {
        TrelBigBuffer<unsigned char> buffer(bytes, trelWrittenFirst);
        buffer[0] = 1;
        ended = buffer.data();
    }
    // Checked right after the buffer ended, when its pages must still be there. The next line then
    // polls for up to 5 seconds until they are gone.
    QVERIFY(mapped(ended, bytes));
    QTRY_VERIFY_WITH_TIMEOUT(!mapped(ended, bytes), 5000);

    // Untouched, these cost no memory; three of them pass the bound.
    const size_t large = size_t(120) << 20;
    std::vector<const void *> ends;
    {
        std::vector<TrelBigBuffer<unsigned char>> buffers;
        for (int k = 0; k < 3; ++k) {
            buffers.emplace_back(large, trelWrittenFirst);
            // Growing the vector moves the earlier buffers, so the addresses noted here stay right
            // only because a move hands over the pages instead of copying them.
            ends.push_back(buffers.back().data());
        }
    }
    // Three buffers of 120 MiB make 360 MiB, which is over the bound, so one goes back at once
    // without the delay seen above. The other two, 240 MiB together, stay kept.
    QVERIFY(!mapped(ends[0], large));
    QVERIFY(mapped(ends[1], large));
    QVERIFY(mapped(ends[2], large));
#else
    QSKIP("pages are kept on Linux only");
#endif
}

TREL_TEST_GUILESS_MAIN(tst_Parallel)
#include "tst_parallel.moc"
