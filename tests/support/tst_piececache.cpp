#include "TrelTestMain.h"

#include "support/TrelSupportBuilders.h"
#include "support/TrelSupportData.h"
#include "support/TrelSupportFactory.h"
#include "support/TrelSupportPieces.h"

#include <QThread>

#include <atomic>
#include <vector>

// The shared meshes are made on first request and live for the process, so this program's
// only test asks for all of them first, from several threads released at the same moment
// (the GUI and the generation thread may do so).
class tst_PieceCache : public QObject
{
    Q_OBJECT
private slots:
    void firstRequestsFromManyThreadsGetOneMeshEach();
};

namespace {

constexpr int meshKinds = 9;

struct Result
{
    const TrelSupportData *meshes[meshKinds] = {};
    QList<QSharedPointer<TrelSupportInstance>> pieces;
};

void askForAll(Result &result)
{
    TrelSupportTouchPointBuilder touch;
    TrelSupportJointBuilder joint;
    TrelSupportBodyBuilder body;
    TrelSupportFootBuilder foot;
    result.meshes[0] = touch.FormSupportData(TrelSupportParam::SHAPE_PLUS).data();
    result.meshes[1] = joint.FormSupportData(TrelSupportParam::SHAPE_PLUS).data();
    result.meshes[2] = body.FormSupportData(TrelSupportParam::SHAPE_PLUS).data();
    result.meshes[3] = body.FormSupportData(TrelSupportParam::SHAPE_OCTAGON).data();
    result.meshes[4] = foot.FormSupportData(TrelSupportParam::SHAPE_IN_BASE).data();
    result.meshes[5] = foot.FormSupportData(TrelSupportParam::SHAPE_PLUS).data();
    result.meshes[6] = foot.FormSupportData(TrelSupportParam::SHAPE_OCTAGON).data();
    result.meshes[7] = foot.FormSupportData(TrelSupportParam::SupportShape(3)).data();
    // Pieces hang the shared meshes under themselves from every thread too.
    TrelGeneralSupportFactory1 factory;
    for (int i = 0; i < 50; ++i) {
        result.pieces.append(factory.createSupportTouchPointInstance(QVector3D(i, 0, 5), 0.5f));
        result.pieces.append(factory.createSupportBodyInstance(
            TrelSupportParam::SHAPE_OCTAGON, QVector3D(i, 0, 5), QVector3D(i, 0, 1), 1.0f));
    }
    result.meshes[8] = result.pieces.last()->meshChild().data();
}

} // namespace

void tst_PieceCache::firstRequestsFromManyThreadsGetOneMeshEach()
{
    constexpr int threadCount = 8;
    std::vector<Result> results(threadCount);
    std::atomic<int> waiting{threadCount};
    std::atomic<bool> go{false};
    QList<QThread *> threads;
    for (int t = 0; t < threadCount; ++t) {
        threads.append(QThread::create([&, t] {
            --waiting;
            while (!go.load())
                QThread::yieldCurrentThread();
            askForAll(results[size_t(t)]);
        }));
        threads.last()->start();
    }
    while (waiting.load() > 0)
        QThread::yieldCurrentThread();
    go = true;
    for (QThread *thread : threads) {
        QVERIFY(thread->wait(60000));
        delete thread;
    }

    for (int kind = 0; kind < meshKinds; ++kind) {
        QVERIFY(results[0].meshes[kind]);
        QVERIFY(!results[0].meshes[kind]->isEmpty());
        for (int t = 1; t < threadCount; ++t)
            QCOMPARE(results[size_t(t)].meshes[kind], results[0].meshes[kind]);
    }
    QCOMPARE(results[0].meshes[8], results[0].meshes[3]);
    // Every piece recorded itself as a parent of the shared mesh, none lost to a race.
    QCOMPARE(results[0].meshes[3]->getNumParents(), threadCount * 50);
    QCOMPARE(results[0].meshes[0]->getNumParents(), threadCount * 50);
    for (Result &result : results)
        result.pieces.clear();
    QCOMPARE(results[0].meshes[3]->getNumParents(), 0);
}

TREL_TEST_GUILESS_MAIN(tst_PieceCache)
#include "tst_piececache.moc"
