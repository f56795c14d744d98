#include "TrelTestMain.h"

#include "scenegraph/TrelParallel.h"

#include <QThread>

#include <atomic>
#include <stdexcept>
#include <vector>

class tst_Parallel : public QObject
{
    Q_OBJECT
private slots:
    void everyIndexOnce_data();
    void everyIndexOnce();
    void progressRisesOnTheCallingThread();
    void pollingReportsWhileAStepRuns();
    void firstExceptionEndsTheLoop();
    void exceptionOfProgressEndsTheLoop();
};

void tst_Parallel::everyIndexOnce_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("threads");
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
    std::vector<std::atomic<int>> hits(static_cast<size_t>(count));
    TrelParallel::forEach(count, [&](int k) { ++hits[size_t(k)]; }, {}, threads);
    for (int k = 0; k < count; ++k)
        QCOMPARE(hits[size_t(k)].load(), 1);
}

void tst_Parallel::progressRisesOnTheCallingThread()
{
    QThread *caller = QThread::currentThread();
    QList<int> reported;
    bool elsewhere = false;
    TrelParallel::forEach(
        200, [](int) { QThread::usleep(200); },
        [&](int done) {
            elsewhere = elsewhere || QThread::currentThread() != caller;
            reported.append(done);
        },
        4);
    QVERIFY(!elsewhere);
    QVERIFY(!reported.isEmpty());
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
    QCOMPARE(reported.first(), 0);
    QVERIFY(std::is_sorted(reported.cbegin(), reported.cend()));
    QCOMPARE(reported.last(), 2);
}

void tst_Parallel::firstExceptionEndsTheLoop()
{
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
    QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                             TrelParallel::forEach(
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

TREL_TEST_GUILESS_MAIN(tst_Parallel)
#include "tst_parallel.moc"
