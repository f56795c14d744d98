/*
 * Checks SliceInfo as a plain value: zero defaults, layers that are shared until written, and a
 * trip through a queued signal into another thread. For that trip the emitter stays in the test
 * thread while the receiver lives in a worker, and the result is read only after the worker has
 * ended.
 */
#include "TrelTestMain.h"
#include "slice/SliceInfo.h"

#include <QSignalSpy>
#include <QThread>

namespace {

class Emitter : public QObject
{
    Q_OBJECT
signals:
    void finished(SliceInfo info);
};

// Keeps the value and the thread the slot ran in. The fields have no lock, so they may be read
// only once the worker has finished.
class Receiver : public QObject
{
    Q_OBJECT
public:
    SliceInfo received;
    QThread *thread = nullptr;
public slots:
    void onFinished(SliceInfo info)
    {
        received = info;
        thread = QThread::currentThread();
    }
};

} // namespace

class tst_SliceInfo : public QObject
{
    Q_OBJECT
private slots:
    void defaultIsEmpty();
    void copySharesLayersUntilWritten();
    void crossesThreadsByQueuedSignal();
};

void tst_SliceInfo::defaultIsEmpty()
{
    const SliceInfo info;
    QCOMPARE(info.emptyLayerFound, false);
    QCOMPARE(info.emptyLayerHeight, 0.0);
    QVERIFY(info.sliceName.isEmpty());
    QCOMPARE(info.printTime, 0);
    QCOMPARE(info.volume, 0.0f);
    QCOMPARE(info.layerCount, 0);
    QCOMPARE(info.printHeight, 0.0f);
    QVERIFY(info.layers.isEmpty());
}

void tst_SliceInfo::copySharesLayersUntilWritten()
{
    SliceInfo a;
    a.layers.append({QPolygonF({QPointF(0, 0), QPointF(1, 0), QPointF(1, 1)})});
    SliceInfo b = a;
    QCOMPARE(b.layers, a.layers);
    // Each non-const index detaches one level, first the list of layers, then the layer, then the
    // polygon, so the write reaches only b.
    b.layers[0][0][0] = QPointF(5, 5);
    QCOMPARE(a.layers[0][0][0], QPointF(0, 0));
}

void tst_SliceInfo::crossesThreadsByQueuedSignal()
{
    registerSliceInfoMetaType();
    // Registering twice must do no harm and leave the name tied to the same type.
    registerSliceInfoMetaType();
    QCOMPARE(QMetaType::fromName("SliceInfo"), QMetaType::fromType<SliceInfo>());

    QThread worker;
    Emitter emitter;
    Receiver receiver;
    // Moved before the thread starts, so the slot runs in the worker's event loop.
    receiver.moveToThread(&worker);
    connect(&emitter, &Emitter::finished, &receiver, &Receiver::onFinished, Qt::QueuedConnection);
    worker.start();

    SliceInfo info;
    info.sliceName = QStringLiteral("crown.stl");
    info.layerCount = 1;
    info.layers.append({QPolygonF({QPointF(0, 0), QPointF(2, 0), QPointF(2, 2)})});
    emit emitter.finished(info);
    // Queued behind the delivery, so the thread stops only after the slot ran.
    QMetaObject::invokeMethod(
        &receiver, [] { QThread::currentThread()->quit(); }, Qt::QueuedConnection);
    QVERIFY(worker.wait(10000));
    QCOMPARE(receiver.thread, &worker);
    QCOMPARE(receiver.received.sliceName, info.sliceName);
    QCOMPARE(receiver.received.layers, info.layers);
}

TREL_TEST_GUILESS_MAIN(tst_SliceInfo)
#include "tst_sliceinfo.moc"
