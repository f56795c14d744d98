/*
 * Checks how TrelDefaltProgressHandler turns fractions into whole percentages and delivers them,
 * with a text, to the object that the global probar_wid points to. init() installs a fresh
 * RecordingBar there before a test or data row runs, and the test then creates its handler,
 * reports progress and compares what the bar recorded. The order matters, because a handler looks
 * for the bar only while it is being constructed. The last test repeats this from a second thread.
 */
#include "TrelTestMain.h"
#include "scenegraph/TrelProgressHandler.h"

#include <QSignalSpy>
#include <QThread>

#include <limits>

// Stands in for the progress bar widget: the same slot signatures, calls recorded.
class RecordingBar : public QObject
{
    Q_OBJECT
public:
    // setInfo() appends one entry to texts, percents and threads per call, so equal indexes belong
    // to the same report. closeButton is filled separately.
    QStringList texts;
    QList<int> percents;
    QList<bool> closeButton;
    QList<QThread *> threads;

public slots:
    void setInfo(const QString &text, int percent)
    {
        texts << text;
        percents << percent;
        // Notes the thread the slot runs in, which tells a queued delivery from a direct one.
        threads << QThread::currentThread();
    }
    void setCloseBtnshow(bool show) { closeButton << show; }
};

class tst_ProgressHandler : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void stagedProgress_data();
    void stagedProgress();
    void percentage_data();
    void percentage();
    void sendsInfoOfTheMoment();
    void closeButton();
    void withoutBarNothingIsConnected();
    void reportsFromWorkerThreadArriveQueued();

private:
    RecordingBar *m_bar = nullptr;
};

void tst_ProgressHandler::init()
{
    m_bar = new RecordingBar;
    probar_wid = m_bar;
}

void tst_ProgressHandler::cleanup()
{
    // The global is cleared before the delete, so it does not point to a destroyed bar in between.
    probar_wid = nullptr;
    delete m_bar;
    m_bar = nullptr;
}

// The overall share is (stage - 1 + fraction) / stageCount. In the first row that is (2 + 0.5) / 4
// = 62.5 %, reported as 63.
void tst_ProgressHandler::stagedProgress_data()
{
    QTest::addColumn<int>("stage");
    QTest::addColumn<int>("stageCount");
    QTest::addColumn<float>("fraction");
    QTest::addColumn<QList<int>>("expected");

    QTest::newRow("third of four, half done") << 3 << 4 << 0.5f << QList<int>{63};
    QTest::newRow("first of one, done") << 1 << 1 << 1.0f << QList<int>{100};
    QTest::newRow("second of two, start") << 2 << 2 << 0.0f << QList<int>{50};
    // A caller may leave stage at 1 and pass finished steps instead: (0 + 3) / 8 = 37.5 %,
    // reported as 38.
    QTest::newRow("stage kept at 1, steps as fraction") << 1 << 8 << 3.0f << QList<int>{38};
    // A stage count of zero or less sends no report, which also avoids a division by zero.
    QTest::newRow("no stages: silent") << 1 << 0 << 0.5f << QList<int>{};
    QTest::newRow("negative stage count: silent") << 1 << -2 << 0.5f << QList<int>{};
}

void tst_ProgressHandler::stagedProgress()
{
    QFETCH(int, stage);
    QFETCH(int, stageCount);
    QFETCH(float, fraction);
    QFETCH(QList<int>, expected);

    TrelDefaltProgressHandler handler;
    handler.stage = stage;
    handler.stageCount = stageCount;
    handler.updateProgress(fraction);
    QCOMPARE(m_bar->percents, expected);
}

void tst_ProgressHandler::percentage_data()
{
    QTest::addColumn<float>("fraction");
    QTest::addColumn<int>("percent");

    QTest::newRow("above 1 capped") << 1.2f << 100;
    QTest::newRow("tiny rounds up") << 0.001f << 1;
    // 99.91 % would round up to 100, but 100 is kept for finished work.
    QTest::newRow("almost done stays below the end") << 0.9991f << 99;
    // This is the largest float below 1. Adding up steps can end there, so it counts as done.
    QTest::newRow("done by steps that sum a float short of 1") << 0.99999994f << 100;
    QTest::newRow("zero") << 0.0f << 0;
    QTest::newRow("negative kept") << -0.5f << -50;
    // Converting NaN to an int is undefined in C++, so it has to be caught before the conversion.
    QTest::newRow("not a number") << std::numeric_limits<float>::quiet_NaN() << 0;
}

void tst_ProgressHandler::percentage()
{
    QFETCH(float, fraction);
    QFETCH(int, percent);

    TrelDefaltProgressHandler handler;
    // update() takes the overall fraction directly, so stage and stageCount need no values here.
    handler.update(fraction);
    QCOMPARE(m_bar->percents, QList<int>{percent});
}

void tst_ProgressHandler::sendsInfoOfTheMoment()
{
    TrelDefaltProgressHandler handler;
    handler.stage = 1;
    handler.stageCount = 1;
    handler.info = QStringLiteral("Loading");
    handler.updateProgress(0.25f);
    // The text is read when progress is reported, so the change affects the second report and
    // leaves the first as it was.
    handler.info = QStringLiteral("Repairing");
    handler.updateProgress(0.75f);
    QCOMPARE(m_bar->texts, (QStringList{QStringLiteral("Loading"), QStringLiteral("Repairing")}));
    QCOMPARE(m_bar->percents, (QList<int>{25, 75}));
}

void tst_ProgressHandler::closeButton()
{
    TrelDefaltProgressHandler handler;
    handler.setCloseBtnshow(false);
    handler.setCloseBtnshow(true);
    QCOMPARE(m_bar->closeButton, (QList<bool>{false, true}));
}

void tst_ProgressHandler::withoutBarNothingIsConnected()
{
    probar_wid = nullptr;
    TrelDefaltProgressHandler handler;
    // The spy shows that the signal is still emitted when no bar is listening.
    QSignalSpy spy(&handler, &TrelDefaltProgressHandler::percentUpdate);
    // A bar set later is not picked up: the connection is made at construction.
    probar_wid = m_bar;
    handler.update(0.5f);
    QCOMPARE(spy.count(), 1);
    QVERIFY(m_bar->percents.isEmpty());
}

void tst_ProgressHandler::reportsFromWorkerThreadArriveQueued()
{
    QThread worker;
    // The QThread object lives in the test's thread, so the direct connection is what makes the
    // lambda, and the handler created in it, run in the worker.
    QObject::connect(
        &worker, &QThread::started, &worker,
        [&worker] {
            TrelDefaltProgressHandler handler;
            handler.info = QStringLiteral("Slicing");
            handler.stage = 1;
            handler.stageCount = 2;
            handler.updateProgress(0.5f);
            handler.updateProgress(1.0f);
            // Without this the worker's event loop would keep running and wait() would use up its
            // 5 seconds.
            worker.quit();
        },
        Qt::DirectConnection);
    worker.start();
    QVERIFY(worker.wait(5000));
    // wait() blocks this thread, so the queued calls are delivered only once QTRY_COMPARE
    // processes events. By then the handler is gone, but its reports still arrive.
    QTRY_COMPARE(m_bar->percents, (QList<int>{25, 50}));
    QCOMPARE(m_bar->threads,
             (QList<QThread *>{QThread::currentThread(), QThread::currentThread()}));
}

TREL_TEST_GUILESS_MAIN(tst_ProgressHandler)
#include "tst_progresshandler.moc"
