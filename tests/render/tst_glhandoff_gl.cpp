#include "TrelGLFixture.h"
#include "TrelTestMain.h"

#include "render/TrelGLHandOff.h"

#include <QPointer>
#include <QThread>

#include <atomic>
#include <memory>
#include <utility>

// A worker's shared context must go wherever its last holder lets go of it: a context whose
// late deletion waits in the queue of a thread that no longer runs leaks, and with it its
// share group and every buffer still alive in that group.
class tst_GLHandOff : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void sharedContextGoes_data();
    void sharedContextGoes();

private:
    TrelGLFixture m_gl;
};

namespace {

// Holds a context on the worker's thread, as the job workers hold theirs.
class Holder : public QObject
{
public:
    QSharedPointer<QOpenGLContext> context;
};

enum class LetGo {
    // The worker goes with its thread (deleted as the thread finishes).
    WithTheFinishingThread,
    // The last holder on the GUI thread lets go after the thread has ended.
    AfterTheThreadEnded,
    // The last holder on the GUI thread lets go while the thread still runs.
    WhileTheThreadRuns,
};

} // namespace

void tst_GLHandOff::initTestCase()
{
    QVERIFY2(m_gl.create(16, 16), "no OpenGL: run under xvfb-run");
}

void tst_GLHandOff::cleanupTestCase()
{
    m_gl.destroy();
}

void tst_GLHandOff::sharedContextGoes_data()
{
    QTest::addColumn<LetGo>("letGo");
    QTest::newRow("worker deleted as its thread finishes") << LetGo::WithTheFinishingThread;
    QTest::newRow("let go of after the thread ended") << LetGo::AfterTheThreadEnded;
    QTest::newRow("let go of while the thread runs") << LetGo::WhileTheThreadRuns;
}

void tst_GLHandOff::sharedContextGoes()
{
    QFETCH(LetGo, letGo);
    QThread thread;
    QSharedPointer<QOpenGLContext> context = TrelGLHandOff::shareContext(m_gl.context(), &thread);
    QVERIFY(context);
    QCOMPARE(context->thread(), &thread);
    QPointer<QOpenGLContext> watched(context.data());
    auto diedIn = std::make_shared<std::atomic<QThread *>>(nullptr);
    connect(
        context.data(), &QObject::destroyed, context.data(),
        [diedIn] { *diedIn = QThread::currentThread(); }, Qt::DirectConnection);

    auto *holder = new Holder;
    holder->context = std::exchange(context, {});
    holder->moveToThread(&thread);
    connect(&thread, &QThread::finished, holder, &QObject::deleteLater);
    QSharedPointer<QOpenGLContext> guiHolder;
    if (letGo != LetGo::WithTheFinishingThread)
        guiHolder = holder->context;
    thread.start();

    switch (letGo) {
    case LetGo::WithTheFinishingThread:
        thread.quit();
        QVERIFY(thread.wait(10000 * TrelTest::sanitizerSlowdown));
        QVERIFY(watched.isNull());
        QCOMPARE(diedIn->load(), &thread);
        break;
    case LetGo::AfterTheThreadEnded:
        thread.quit();
        QVERIFY(thread.wait(10000 * TrelTest::sanitizerSlowdown));
        QVERIFY(watched);
        guiHolder.reset();
        QVERIFY(watched.isNull());
        QCOMPARE(diedIn->load(), QThread::currentThread());
        break;
    case LetGo::WhileTheThreadRuns:
        QMetaObject::invokeMethod(
            holder, [holder] { holder->context.reset(); }, Qt::BlockingQueuedConnection);
        guiHolder.reset();
        // Deleted later on its own thread, never under a job that may still use it there.
        QTRY_VERIFY_WITH_TIMEOUT(watched.isNull(), 10000 * TrelTest::sanitizerSlowdown);
        QCOMPARE(diedIn->load(), &thread);
        thread.quit();
        QVERIFY(thread.wait(10000 * TrelTest::sanitizerSlowdown));
        break;
    }
}

TREL_TEST_GUI_MAIN(tst_GLHandOff)
#include "tst_glhandoff_gl.moc"
