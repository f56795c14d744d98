#include "MeshToolsTestMeshes.h"
#include "TrelSignalWait.h"
#include "TrelTestMain.h"
#include "modelio/TrelModelLoader.h"

#include "meshlib/TrelMeshOpenings.h"
#include "meshtools/TrelModeSpliteHelper.h"
#include "meshtools/TrelModelDataToOffFormat.h"
#include "scene/TrelMeshPreparation.h"
#include "scene/TrelModelData.h"
#include "scene/TrelModelInstance.h"
#include "scene/TrelModelInstanceManager.h"
#include "scenegraph/TrelPositionAttitudeTransfrom.h"

#include <QSignalSpy>
#include <QThread>
#include <QUndoStack>
#include <QtMath>

#include <cmath>

namespace {

// A box of side 20 standing on the tray, centred on (x, y).
QSharedPointer<TrelModelInstance> spliteBox(float x, float y)
{
    auto mesh = MeshToolsTest::box(QVector3D(-10, -10, -10), QVector3D(10, 10, 10));
    TrelMeshPreparation::rebuildArrays(*mesh);
    auto instance = QSharedPointer<TrelModelInstance>::create();
    instance->addChild(mesh);
    instance->setPosition(QVector3D(x, y, 10));
    instance->setName(QStringLiteral("box"));
    return instance;
}

// An open sheet: the cut refuses it.
QSharedPointer<TrelModelInstance> spliteSheet()
{
    auto mesh = MeshToolsTest::grid(10);
    TrelMeshPreparation::rebuildArrays(*mesh);
    auto instance = QSharedPointer<TrelModelInstance>::create();
    instance->addChild(mesh);
    instance->setPosition(QVector3D(60, 0, 1));
    instance->setName(QStringLiteral("sheet"));
    return instance;
}

struct SpliteWorldBox
{
    float lo = 0;
    float hi = 0;
};

// The z span of a new model's mesh in world coordinates.
SpliteWorldBox worldZOf(TrelModelInstance *instance)
{
    QMatrix4x4 toWorld;
    instance->computeLocalToWorldMatrix(toWorld);
    SpliteWorldBox span{1e30f, -1e30f};
    for (unsigned i = 0; i < instance->getNumChildren(); ++i)
        if (auto *data = dynamic_cast<TrelModelData *>(instance->getChild(i).data()))
            for (const QVector3D &v : *data->getVertexArray()) {
                span.lo = std::min(span.lo, toWorld.map(v).z());
                span.hi = std::max(span.hi, toWorld.map(v).z());
            }
    return span;
}

bool spliteNear(const QQuaternion &a, const QQuaternion &b)
{
    return std::abs(QQuaternion::dotProduct(a, b)) > 1 - 1e-5f;
}

// Runs work on the helper's thread and waits, serving the scene's calls meanwhile.
template<typename F>
void onSpliteThread(TrelModeSpliteHelper *helper, F work)
{
    TrelTest::runOn(helper, work);
}

// The arch with some of its wall cut away, as the trimming tool leaves it, then repaired
// the way the repair panel does it: the triangles of segments [from, to) of wall side go.
// With flap, a small closed tetrahedron is left standing on one edge of the top, as a repair
// that closes holes but keeps non-manifold edges leaves a model: that edge then carries four
// triangles.
QSharedPointer<TrelModelData> trimmedAndRepairedArch(int from, int to, unsigned side, bool fair,
                                                     bool flap, bool crossing = false)
{
    const QSharedPointer<TrelModelData> whole = MeshToolsTest::arch();
    QList<unsigned int> kept;
    const QList<unsigned int> &all = *whole->getIndexArray();
    for (qsizetype t = 0; t + 2 < all.size(); t += 3) {
        const qsizetype triangle = t / 3;
        const qsizetype segment = triangle / 8;
        const bool trimmed = segment >= from && segment < to && unsigned(triangle % 8) / 2 == side;
        if (!trimmed)
            kept << all[t] << all[t + 1] << all[t + 2];
    }
    const auto trimmed = MeshToolsTest::meshOf(*whole->getVertexArray(), kept);
    TrelModelDataToOffFormat worker;
    Mesh repaired;
    bool closed = false;
    if (!worker.repairedMeshOf(*trimmed, 0, 0, repaired, &closed, fair).ok())
        return {};
    auto data = QSharedPointer<TrelModelData>::create();
    worker.offToModelData(repaired, data.data());
    if (flap) {
        QList<QVector3D> v = *data->getVertexArray();
        QList<unsigned int> f = *data->getIndexArray();
        // The highest edge of the model running across the arch, near its middle.
        const auto topMost = [&v](const QVector3D &near) {
            int best = 0;
            for (int i = 1; i < v.size(); ++i)
                if ((v[i] - near).length() < (v[best] - near).length())
                    best = i;
            return unsigned(best);
        };
        const unsigned p = topMost(QVector3D(-17, 0.1f, 10)), q = topMost(QVector3D(-23, 0.1f, 10));
        const QVector3D mid = (v[p] + v[q]) / 2;
        const unsigned r = unsigned(v.size()), t = r + 1;
        v << mid + QVector3D(0, 2, 4) << mid + QVector3D(0, -2, 4);
        QList<unsigned int> tetra{p, r, q, p, q, t, p, t, r, q, r, t};
        const auto volume = [&v](const QList<unsigned int> &g) {
            double sum = 0;
            for (qsizetype k = 0; k + 2 < g.size(); k += 3)
                sum += double(QVector3D::dotProduct(
                    v[g[k]], QVector3D::crossProduct(v[g[k + 1]], v[g[k + 2]])));
            return sum;
        };
        if (volume(tetra) < 0)
            for (qsizetype k = 0; k + 2 < tetra.size(); k += 3)
                std::swap(tetra[k + 1], tetra[k + 2]);
        f << tetra;
        data = MeshToolsTest::meshOf(v, f);
    }
    if (crossing) {
        // A patch the filling bent through the wall: a closed lump that crosses it.
        QList<QVector3D> v = *data->getVertexArray();
        QList<unsigned int> f = *data->getIndexArray();
        const auto lump = MeshToolsTest::box(QVector3D(-1, 22, 4), QVector3D(1, 24, 6));
        const unsigned base = unsigned(v.size());
        v << *lump->getVertexArray();
        for (unsigned int i : *lump->getIndexArray())
            f << base + i;
        data = MeshToolsTest::meshOf(v, f);
    }
    TrelMeshPreparation::rebuildArrays(*data);
    return data;
}

// Stands in for the view the helper only checks for.
QObject spliteViewStandIn;

} // namespace

class tst_SpliteHelper : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void sameAngleTurnsOnce();
    void notANumberCountsAsNew();
    void depthRecentresTheOtherTwo();
    void planeOnABoxFaceHides_data();
    void planeOnABoxFaceHides();
    void keepMaskFollowsTheBoxes();
    void cutReplacesTheModels();
    void secondCutFailingChangesNothing();
    void fixedHeightKeepsTheUpperParts();
    void fixedHeightFromTheHollowingSignal();
    void unionSpliteWithoutModel();
    void unionSpliteTurnsThePiece_data();
    void unionSpliteTurnsThePiece();
    void unionSpliteWithEmptyBase();
    void trimmedAndRepairedArchSplits_data();
    void trimmedAndRepairedArchSplits();

private:
    QList<TrelModelInstance *> addModels(const QList<QSharedPointer<TrelModelInstance>> &models);
    TrelModeSpliteHelper *helper = nullptr;
    QThread m_thread;
    QUndoStack m_stack;
};

void tst_SpliteHelper::initTestCase()
{
    TrelModelDataToOffFormat::registerMetaTypes();
    helper = TrelModeSpliteHelper::GetInstance();
    QCOMPARE(TrelModeSpliteHelper::GetInstance(), helper);
    QCOMPARE(QString::fromLatin1(TrelModeSpliteHelper::labelText).size(), 11);
    helper->setModelInstanceManager(TrelModelInstanceManager::getInstance());
    helper->moveToThread(&m_thread);
    m_thread.start();
}

void tst_SpliteHelper::cleanupTestCase()
{
    helper->returnTo(QThread::currentThread());
    QCOMPARE(helper->thread(), QThread::currentThread());
    m_thread.quit();
    m_thread.wait();
}

void tst_SpliteHelper::init()
{
    TrelModelInstanceManager::getInstance()->setUndoRedoStack(&m_stack);
    helper->setWorldView(reinterpret_cast<TrelWorldView *>(&spliteViewStandIn));
    helper->setRotate(0, 0);
    helper->slot_init();
    helper->SetInstance({});
    helper->hidePlane();
}

void tst_SpliteHelper::cleanup()
{
    TrelModelInstanceManager *manager = TrelModelInstanceManager::getInstance();
    manager->removeAllInstanceEntryList();
    manager->setUndoRedoStack(nullptr);
    m_stack.clear();
    QCOMPARE(helper->keepMask(), 3);
}

QList<TrelModelInstance *>
tst_SpliteHelper::addModels(const QList<QSharedPointer<TrelModelInstance>> &models)
{
    TrelModelInstanceManager *manager = TrelModelInstanceManager::getInstance();
    QList<TrelModelInstance *> added;
    for (const auto &model : models) {
        const QVector3D at = model->getPosition();
        manager->addInstanceEntry(model);
        model->setPosition(at);
        added << model.data();
    }
    return added;
}

void tst_SpliteHelper::sameAngleTurnsOnce()
{
    helper->setRotate(1, 30);
    helper->setRotate(1, 30);
    QVERIFY(spliteNear(helper->previewAttitude(), QQuaternion::fromAxisAndAngle(1, 0, 0, 30)));
    // The stored angle is the base of the next: 50 turns by 20 more.
    helper->setRotate(1, 50);
    QVERIFY(spliteNear(helper->previewAttitude(), QQuaternion::fromAxisAndAngle(1, 0, 0, 50)));
    const QVector3D expected = QQuaternion::fromAxisAndAngle(1, 0, 0, 50).rotatedVector({0, 0, -1});
    QVERIFY((helper->planeNormal() - expected).length() < 1e-5f);
    helper->setRotate(7, 90);
    QVERIFY(spliteNear(helper->previewAttitude(), QQuaternion::fromAxisAndAngle(1, 0, 0, 50)));
    helper->setRotate(0, 0);
    QVERIFY(helper->previewAttitude().isIdentity());
    QCOMPARE(helper->planeNormal(), QVector3D(0, 0, -1));
    // The stored angles went back to 0 with it: 30 turns by 30 again.
    helper->setRotate(1, 30);
    QVERIFY(spliteNear(helper->previewAttitude(), QQuaternion::fromAxisAndAngle(1, 0, 0, 30)));
}

void tst_SpliteHelper::notANumberCountsAsNew()
{
    helper->setRotate(2, qQNaN());
    QVERIFY(std::isnan(helper->previewAttitude().scalar()));
    helper->setRotate(0, 0);
    QVERIFY(helper->previewAttitude().isIdentity());
    QCOMPARE(helper->planeNormal(), QVector3D(0, 0, -1));
}

void tst_SpliteHelper::depthRecentresTheOtherTwo()
{
    const QList<TrelModelInstance *> models = addModels({spliteBox(30, 40)});
    helper->SetInstance(models);
    TrelTest::QueuedSpy updates(helper, &TrelModeSpliteHelper::sig_update);
    onSpliteThread(helper, [this] {
        helper->slot_x_changed(25);
        helper->slot_y_changed(35);
    });
    QCOMPARE(helper->planePoint(), QVector3D(25, 35, 0));
    onSpliteThread(helper, [this] { helper->slot_depth_changed(5); });
    QCOMPARE(helper->planePoint(), QVector3D(30, 40, 5));
    QVERIFY(helper->isPreviewVisible());
    QVERIFY(updates.size() >= 3);
    // The node follows on the GUI thread.
    QTRY_COMPARE(helper->planeData().transform()->getPosition(), QVector3D(30, 40, 5));
    QVERIFY(helper->planeData().isModeVisible());
}

void tst_SpliteHelper::planeOnABoxFaceHides_data()
{
    QTest::addColumn<int>("move");
    QTest::addColumn<float>("value");
    QTest::addColumn<bool>("visible");

    QTest::newRow("Z on the top") << 0 << 20.f << false;
    QTest::newRow("Z on the bottom") << 0 << 0.f << false;
    QTest::newRow("Z inside") << 0 << 7.f << true;
    QTest::newRow("X on a side") << 1 << 40.f << false;
    QTest::newRow("Y on a side") << 2 << 30.f << false;
    QTest::newRow("Y inside") << 2 << 39.f << true;
}

void tst_SpliteHelper::planeOnABoxFaceHides()
{
    QFETCH(int, move);
    QFETCH(float, value);
    QFETCH(bool, visible);

    helper->SetInstance(addModels({spliteBox(30, 40)}));
    helper->slot_depth_changed(10);
    QVERIFY(helper->isPreviewVisible());
    if (move == 0)
        helper->slot_depth_changed(value);
    else if (move == 1)
        helper->slot_x_changed(value);
    else
        helper->slot_y_changed(value);
    QCOMPARE(helper->isPreviewVisible(), visible);
    // Without a view the plane is never fitted.
    helper->setWorldView(nullptr);
    helper->slot_depth_changed(20);
    QVERIFY(helper->isPreviewVisible());
}

void tst_SpliteHelper::keepMaskFollowsTheBoxes()
{
    helper->slot_top_checkbox_stateChanged(false);
    QCOMPARE(helper->keepMask(), 1);
    helper->slot_top_checkbox_stateChanged(false);
    QCOMPARE(helper->keepMask(), 1);
    helper->slot_bottom_checkbox_stateChanged(false);
    QCOMPARE(helper->keepMask(), 0);
    helper->slot_top_checkbox_stateChanged(true);
    QCOMPARE(helper->keepMask(), 2);
    helper->slot_bottom_checkbox_stateChanged(true);
    QCOMPARE(helper->keepMask(), 3);
    helper->slot_bottom_checkbox_stateChanged(true);
    QCOMPARE(helper->keepMask(), 3);
}

void tst_SpliteHelper::cutReplacesTheModels()
{
    const QList<TrelModelInstance *> models = addModels({spliteBox(0, 0), spliteBox(40, 0)});
    helper->SetInstance(models);
    helper->slot_depth_changed(12);
    QVERIFY(helper->isPreviewVisible());
    TrelTest::QueuedSpy replacing(helper, &TrelModeSpliteHelper::BoolOperateModelReplacing);
    TrelTest::QueuedSpy finished(helper, &TrelModeSpliteHelper::spliteFinish);
    TrelTest::QueuedSpy failed(helper, &TrelModeSpliteHelper::cannotSplit);
    QMetaObject::invokeMethod(helper, &TrelModeSpliteHelper::slot_splitBtn_clicked);
    QVERIFY(TrelTest::caught(finished, 20000));
    QCOMPARE(failed.size(), 0);
    QCOMPARE(replacing.size(), 1);
    const auto info = replacing.first().at(0).value<TrelModelLoader::ModelInfo>();
    QCOMPARE(replacing.first().at(1).value<QList<TrelModelInstance *>>(), models);
    // Two parts a model, above (behind the downward normal) first.
    QCOMPARE(info._instanceItems.size(), 4);
    const SpliteWorldBox upper = worldZOf(info._instanceItems.at(0)._instance.data());
    const SpliteWorldBox lower = worldZOf(info._instanceItems.at(1)._instance.data());
    // The loader stands every new model on the tray: their heights tell the cut.
    QVERIFY2(std::abs(upper.hi - upper.lo - 8) < 1e-3f,
             qPrintable(QString("%1 %2").arg(upper.lo).arg(upper.hi)));
    QVERIFY(std::abs(lower.hi - lower.lo - 12) < 1e-3f);
    QVERIFY(!helper->isPreviewVisible());
    QVERIFY(helper->instances().isEmpty());

    // Cut again without a new hover: nothing.
    QMetaObject::invokeMethod(helper, &TrelModeSpliteHelper::slot_splitBtn_clicked);
    QTest::qWait(50);
    QCOMPARE(finished.size(), 1);
    QCOMPARE(replacing.size(), 1);
}

void tst_SpliteHelper::secondCutFailingChangesNothing()
{
    const QList<TrelModelInstance *> models = addModels({spliteBox(0, 0), spliteSheet()});
    helper->SetInstance(models);
    helper->slot_depth_changed(0.5f);
    helper->SetSplitePlaneVisible(true, helper->getCurrentInstancesBoundingBox());
    TrelTest::QueuedSpy replacing(helper, &TrelModeSpliteHelper::BoolOperateModelReplacing);
    TrelTest::QueuedSpy finished(helper, &TrelModeSpliteHelper::spliteFinish);
    TrelTest::QueuedSpy failed(helper, &TrelModeSpliteHelper::cannotSplit);
    QMetaObject::invokeMethod(helper, &TrelModeSpliteHelper::Splite);
    QVERIFY(TrelTest::caught(finished, 20000));
    QCOMPARE(failed.size(), 1);
    QCOMPARE(replacing.size(), 0);
    QCOMPARE(TrelModelInstanceManager::getInstance()->getAllInstanceEntryList().size(), 2);

    // A later run of the box alone brings only its own two parts.
    helper->SetInstance({models.first()});
    helper->slot_depth_changed(5);
    QMetaObject::invokeMethod(helper, &TrelModeSpliteHelper::Splite);
    QVERIFY(TrelTest::caught(finished, 20000, 2));
    QCOMPARE(failed.size(), 1);
    QCOMPARE(replacing.size(), 1);
    QCOMPARE(replacing.first().at(0).value<TrelModelLoader::ModelInfo>()._instanceItems.size(), 2);
}

void tst_SpliteHelper::fixedHeightKeepsTheUpperParts()
{
    const QList<TrelModelInstance *> models = addModels({spliteBox(0, 0), spliteBox(40, 0)});
    helper->setRotate(1, 40);
    TrelTest::QueuedSpy replacing(helper, &TrelModeSpliteHelper::BoolOperateModelReplacing);
    TrelTest::QueuedSpy finished(helper, &TrelModeSpliteHelper::spliteFinish);
    QMetaObject::invokeMethod(helper, [this, models] { helper->spliteFixHeight(models, 3); });
    QVERIFY(TrelTest::caught(finished, 20000));
    QCOMPARE(replacing.size(), 1);
    const auto info = replacing.first().at(0).value<TrelModelLoader::ModelInfo>();
    QCOMPARE(info._instanceItems.size(), 2);
    for (const auto &item : info._instanceItems) {
        const SpliteWorldBox span = worldZOf(item._instance.data());
        QVERIFY2(std::abs(span.hi - span.lo - 16.8f) < 1e-3f,
                 qPrintable(QString("%1 %2").arg(span.lo).arg(span.hi)));
    }
    QCOMPARE(helper->planeNormal(), QVector3D(0, 0, -1));
    QVERIFY(helper->previewAttitude().isIdentity());
    QCOMPARE(helper->previewScale(), QVector3D(1920, 1200, 1));
    QVERIFY(helper->instances().isEmpty());
}

void tst_SpliteHelper::fixedHeightFromTheHollowingSignal()
{
    // The hollowing step's signal carries the wall thickness as a float.
    const QList<TrelModelInstance *> models = addModels({spliteBox(0, 0)});
    TrelTest::QueuedSpy replacing(helper, &TrelModeSpliteHelper::BoolOperateModelReplacing);
    TrelTest::QueuedSpy finished(helper, &TrelModeSpliteHelper::spliteFinish);
    QMetaObject::invokeMethod(helper, "spliteFixHeight", Qt::QueuedConnection,
                              Q_ARG(QList<TrelModelInstance *>, models), Q_ARG(float, 0.8f));
    QVERIFY(TrelTest::caught(finished, 20000));
    QCOMPARE(replacing.size(), 1);
    const SpliteWorldBox span = worldZOf(replacing.first()
                                             .at(0)
                                             .value<TrelModelLoader::ModelInfo>()
                                             ._instanceItems.first()
                                             ._instance.data());
    QVERIFY2(std::abs(span.hi - span.lo - 19.0f) < 1e-3f, qPrintable(QString::number(span.lo)));
}

void tst_SpliteHelper::unionSpliteWithoutModel()
{
    TrelTest::QueuedSpy finished(helper, &TrelModeSpliteHelper::spliteFinish);
    TrelTest::QueuedSpy failed(helper, &TrelModeSpliteHelper::cannotSplit);
    TrelTest::QueuedSpy replacing(helper, &TrelModeSpliteHelper::BoolOperateModelReplacing);
    QMetaObject::invokeMethod(helper, [this] {
        helper->UnionSplite(nullptr, {false, false, false, true}, 2, 3, {});
    });
    QVERIFY(TrelTest::caught(failed, 20000));
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first().at(0).toBool(), true);
    QCOMPARE(replacing.size(), 0);
}

void tst_SpliteHelper::unionSpliteTurnsThePiece_data()
{
    QTest::addColumn<QList<QVector3D>>("points");
    QTest::addColumn<QQuaternion>("attitude");

    // From point 1 to point 0 along +y: a quarter turn onto +x; point 2 ends below.
    QTest::newRow("quarter turn, point 0 above")
        << QList<QVector3D>{{0, 5, 5}, {0, 0, 5}, {5, 2, 5}}
        << QQuaternion::fromAxisAndAngle(0, 0, 1, -90);
    // Point 0 ends at smaller y than point 2: the half turn follows.
    QTest::newRow("quarter turn and the half turn")
        << QList<QVector3D>{{0, 5, 5}, {0, 0, 5}, {-5, 2, 5}}
        << QQuaternion::fromAxisAndAngle(0, 0, 1, 90);
    QTest::newRow("fewer than three points stay unturned")
        << QList<QVector3D>{{0, 5, 5}, {0, 0, 5}} << QQuaternion();
}

void tst_SpliteHelper::unionSpliteTurnsThePiece()
{
    QFETCH(QList<QVector3D>, points);
    QFETCH(QQuaternion, attitude);

    const QList<TrelModelInstance *> models = addModels({spliteBox(0, 0)});
    TrelTest::QueuedSpy replacing(helper, &TrelModeSpliteHelper::BoolOperateModelReplacing);
    TrelTest::QueuedSpy finished(helper, &TrelModeSpliteHelper::spliteFinish);
    if (points.size() < 3)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("three reference points"));
    QMetaObject::invokeMethod(helper, [this, models, points] {
        helper->UnionSplite(models.first(), {true, false, false, false}, 2, 3, points);
    });
    QVERIFY(TrelTest::caught(replacing, 20000));
    QCOMPARE(finished.size(), 0);
    const auto info = replacing.first().at(0).value<TrelModelLoader::ModelInfo>();
    QCOMPARE(info._instanceItems.size(), 1);
    QVERIFY2(spliteNear(info._instanceItems.first()._instance->getAttitude(), attitude),
             qPrintable(QString("%1 %2 %3 %4")
                            .arg(info._instanceItems.first()._instance->getAttitude().scalar())
                            .arg(info._instanceItems.first()._instance->getAttitude().x())
                            .arg(info._instanceItems.first()._instance->getAttitude().y())
                            .arg(info._instanceItems.first()._instance->getAttitude().z())));
    const SpliteWorldBox span = worldZOf(info._instanceItems.first()._instance.data());
    QVERIFY(std::abs(span.hi - span.lo - 17.8f) < 1e-3f);
}

void tst_SpliteHelper::unionSpliteWithEmptyBase()
{
    const QList<TrelModelInstance *> models = addModels({spliteBox(0, 0)});
    helper->setUnionSourcesForTest(
        [](TrelModelInstance *) { return QList<QSharedPointer<TrelModelData>>(); }, nullptr);
    TrelTest::QueuedSpy replacing(helper, &TrelModeSpliteHelper::BoolOperateModelReplacing);
    TrelTest::QueuedSpy baseFailed(helper, &TrelModeSpliteHelper::addBaseFailed);
    QMetaObject::invokeMethod(helper, [this, models] {
        helper->UnionSplite(models.first(), {true, false, false, true}, 2, 3,
                            {{0, 5, 5}, {0, 0, 5}, {5, 2, 5}});
    });
    QVERIFY(TrelTest::caught(baseFailed, 20000));
    // The turned piece stays: one hand-over only.
    QCOMPARE(replacing.size(), 1);

    // A base from the seam replaces the piece.
    helper->setUnionSourcesForTest(
        [](TrelModelInstance *) {
            return QList<QSharedPointer<TrelModelData>>{
                MeshToolsTest::box(QVector3D(-5, -5, 0), QVector3D(5, 5, 2))};
        },
        [](const QString &) { return MeshToolsTest::tetrahedron(); });
    const QList<TrelModelInstance *> more = addModels({spliteBox(50, 0)});
    QMetaObject::invokeMethod(helper, [this, more] {
        helper->UnionSplite(more.first(), {true, false, false, true}, 2, 3,
                            {{0, 5, 5}, {0, 0, 5}, {5, 2, 5}});
    });
    QVERIFY(TrelTest::caught(replacing, 20000, 3));
    QCOMPARE(baseFailed.size(), 1);
    const auto piece = replacing.at(1).at(0).value<TrelModelLoader::ModelInfo>();
    QCOMPARE(replacing.at(2).at(1).value<QList<TrelModelInstance *>>(),
             QList<TrelModelInstance *>{piece._instanceItems.first()._instance.data()});
    // No label (a text the code cannot hold): the base replaces the piece all the same.
    helper->setUnionSourcesForTest(
        [](TrelModelInstance *) {
            return QList<QSharedPointer<TrelModelData>>{
                MeshToolsTest::box(QVector3D(-5, -5, 0), QVector3D(5, 5, 2))};
        },
        [](const QString &) { return QSharedPointer<TrelModelData>(); });
    const QList<TrelModelInstance *> third = addModels({spliteBox(100, 0)});
    QMetaObject::invokeMethod(helper, [this, third] {
        helper->UnionSplite(third.first(), {true, false, false, true}, 2, 3,
                            {{0, 5, 5}, {0, 0, 5}, {5, 2, 5}});
    });
    QVERIFY(TrelTest::caught(replacing, 20000, 5));
    QCOMPARE(baseFailed.size(), 1);
    helper->setUnionSourcesForTest(nullptr, nullptr);
}

TREL_TEST_GUILESS_MAIN(tst_SpliteHelper)

#include "tst_splitehelper.moc"

void tst_SpliteHelper::trimmedAndRepairedArchSplits_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<unsigned>("side");
    QTest::addColumn<bool>("fair");
    QTest::addColumn<bool>("flap");
    QTest::addColumn<bool>("crossing");
    QTest::newRow("outer wall, filled") << 10 << 13 << 1u << false << false << false;
    QTest::newRow("outer wall, faired") << 10 << 13 << 1u << true << false << false;
    QTest::newRow("top, faired") << 4 << 9 << 2u << true << false << false;
    QTest::newRow("non-manifold edge left") << 10 << 13 << 1u << false << true << false;
    QTest::newRow("patch through the wall") << 10 << 13 << 1u << false << false << true;
}

void tst_SpliteHelper::trimmedAndRepairedArchSplits()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(unsigned, side);
    QFETCH(bool, fair);
    QFETCH(bool, flap);
    QFETCH(bool, crossing);
    const QSharedPointer<TrelModelData> mesh
        = trimmedAndRepairedArch(from, to, side, fair, flap, crossing);
    QVERIFY(mesh);
    QCOMPARE(trelFindOpenings(*mesh).nonManifoldEdges, flap ? 1 : 0);
    QCOMPARE(trelFindOpenings(*mesh).openEdges, 0);
    auto arch = QSharedPointer<TrelModelInstance>::create();
    arch->addChild(mesh);
    arch->setPosition(QVector3D(0, 0, 0));
    arch->setName(QStringLiteral("arch"));
    const QList<TrelModelInstance *> models = addModels({arch});
    helper->SetInstance(models);
    helper->slot_depth_changed(5);
    QVERIFY(helper->isPreviewVisible());
    TrelTest::QueuedSpy replacing(helper, &TrelModeSpliteHelper::BoolOperateModelReplacing);
    TrelTest::QueuedSpy finished(helper, &TrelModeSpliteHelper::spliteFinish);
    TrelTest::QueuedSpy failed(helper, &TrelModeSpliteHelper::cannotSplit);
    QMetaObject::invokeMethod(helper, &TrelModeSpliteHelper::Splite);
    QVERIFY(TrelTest::caught(finished, 20000));
    if (crossing) {
        // The plane clip takes no mesh that crosses itself: refused, the model kept.
        QCOMPARE(failed.size(), 1);
        QCOMPARE(replacing.size(), 0);
        QCOMPARE(TrelModelInstanceManager::getInstance()->getAllInstances(), models);
        return;
    }
    QCOMPARE(failed.size(), 0);
    QCOMPARE(replacing.size(), 1);
    const auto info = replacing.first().at(0).value<TrelModelLoader::ModelInfo>();
    QCOMPARE(info._instanceItems.size(), 2);
    for (const TrelModelLoader::InstanceItem &item : info._instanceItems) {
        TrelModelData *part = nullptr;
        for (unsigned i = 0; i < item._instance->getNumChildren(); ++i)
            if (auto *data = dynamic_cast<TrelModelData *>(item._instance->getChild(i).data()))
                part = data;
        QVERIFY(part);
        const TrelMeshOpenings openings = trelFindOpenings(*part);
        QVERIFY2(openings.triangles > 0 && openings.clean(), qPrintable(openings.describe()));
    }
}
