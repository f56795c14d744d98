#include "SupportGenTestMeshes.h"
#include "SupportStrategyTestAccess.h"
#include "SupportTestMeshes.h"
#include "SupportWorkerHarness.h"
#include "TrelGLFixture.h"
#include "TrelTestMain.h"
#include "support/TrelSupportInstance.h"
#include "support/TrelSupportTreeData.h"

#include <QOpenGLContext>
#include <QQuaternion>

#include <map>

using SupportGenTest::instanceOf;
using Node = TrelSupportTreeData;

namespace {

using SupportGenTest::concat;

enum class CancelAt { Nowhere, WorldPoints, Sampling, Chains };

// The real steps, with a cancel from the GUI thread at one of their poll points.
class CancellingStrategy : public TrelCreateSupportStrategy
{
public:
    CancellingStrategy(TrelCreateSupports *worker, CancelAt at)
        : m_worker(worker)
        , m_at(at)
    {}

    void getWorldPoints() override
    {
        cancelIf(CancelAt::WorldPoints);
        TrelCreateSupportStrategy::getWorldPoints();
    }
    void generateFacePoints() override
    {
        cancelIf(CancelAt::Sampling);
        TrelCreateSupportStrategy::generateFacePoints();
    }
    void generateSupportTreeDatas() override
    {
        if (m_at == CancelAt::Chains) {
            // The first ray asks for the cancel; the chain step stops after that point.
            auto probe = std::make_unique<ScriptedRayProbe>();
            probe->answer = [this](const ScriptedRayProbe::Call &) {
                cancelIf(CancelAt::Chains);
                return TrelRayProbe::Answer();
            };
            setRayProbe(std::move(probe));
        }
        TrelCreateSupportStrategy::generateSupportTreeDatas();
    }

private:
    void cancelIf(CancelAt at)
    {
        if (m_at == at)
            onGuiThread([w = m_worker] { w->setTaskCanceled(true); });
    }
    TrelCreateSupports *m_worker;
    CancelAt m_at;
};

using GapReason = TrelCreateSupportStrategy::Unsupported;
using GapCounts = std::map<int, int>;

// A plate hanging 5 mm above the tray, with the defect of a defective scan or CAD export.
QSharedPointer<TrelModelData> gapFixture(const QString &defect)
{
    auto plate = SupportGenTest::box({0, 0, 5}, {20, 20, 7});
    if (defect == "facet written twice") {
        QList<unsigned int> i = *plate->getIndexArray();
        i += QList<unsigned int>{0, 2, 1};
        return SceneTestMeshes::makeMesh(*plate->getVertexArray(), i);
    }
    if (defect == "inner shell")
        return SupportGenTest::concat({plate, SupportGenTest::box({5, 5, 5.5f}, {15, 15, 6.5f})});
    // A plate above a block on the tray whose top faces are turned inside out.
    auto block = SupportGenTest::box({0, 0, 0}, {20, 20, 3});
    QList<unsigned int> i = *block->getIndexArray();
    std::swap(i[7], i[8]);
    std::swap(i[10], i[11]);
    return SupportGenTest::concat({SupportGenTest::box({0, 0, 10}, {20, 20, 12}),
                                   SceneTestMeshes::makeMesh(*block->getVertexArray(), i)});
}

// The touch node's chain reaches the tray or stands on the model.
bool carried(const QSharedPointer<Node> &touch)
{
    QSharedPointer<Node> node = touch;
    for (int guard = 0; node && guard < 64; ++guard) {
        if (node->type == Node::SUPPORT_FOOT || node->type == Node::SUPPORT_INTERNAL_TOUCH)
            return true;
        node = node->nextNode.toStrongRef();
    }
    return false;
}

} // namespace

Q_DECLARE_METATYPE(CancelAt)
Q_DECLARE_METATYPE(GapCounts)

class tst_TouchPoints : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void flatPlate();
    void tShapeOnItsStem();
    void tiltedPlate();
    void glRayAgreesWithTheScript_data();
    void glRayAgreesWithTheScript();
    void cancelAtPollPoints_data();
    void cancelAtPollPoints();
    void everySampledPointSupportedOrReported_data();
    void everySampledPointSupportedOrReported();
    void unsupportedCountsReachTheEnd_data();
    void unsupportedCountsReachTheEnd();

private:
    // Runs the real strategy on one model through the worker; the strategy stays readable.
    QStringList run(const QSharedPointer<TrelModelInstance> &instance,
                    CancelAt cancel = CancelAt::Nowhere);

    TrelGLFixture m_view;
    QThread m_thread;
    std::unique_ptr<TrelCreateSupports> m_worker;
    TrelCreateSupportStrategy *m_strategy = nullptr;
    QStringList m_unsupported; // the last run's
};

void tst_TouchPoints::initTestCase()
{
    QVERIFY2(m_view.create(), "no OpenGL: run under xvfb-run");
    m_thread.start();
}

void tst_TouchPoints::cleanupTestCase()
{
    if (m_worker)
        QMetaObject::invokeMethod(m_worker.release(), &QObject::deleteLater);
    m_thread.quit();
    m_thread.wait();
    m_view.destroy();
}

void tst_TouchPoints::init()
{
    TrelSupportParam::Instance()->setSupportStyle(TrelSupportParam::SUPPORT_SINGLE, false);
    TrelSupportParam::Instance()->setHasConn(true);
    if (m_worker)
        QMetaObject::invokeMethod(m_worker.release(), &QObject::deleteLater);
    m_worker = std::make_unique<TrelCreateSupports>();
    m_worker->moveToThread(&m_thread);
    m_worker->setContext(TrelCreateSupports::shareContext(m_view.context(), &m_thread));
    m_worker->setOffscreenSurface(TrelCreateSupports::makeSurface(m_view.context()->format()));
    m_strategy = nullptr;
    m_unsupported.clear();
}

QStringList tst_TouchPoints::run(const QSharedPointer<TrelModelInstance> &instance, CancelAt cancel)
{
    m_worker->setStrategyMaker([this, cancel] {
        auto strategy = std::make_unique<CancellingStrategy>(m_worker.get(), cancel);
        m_strategy = strategy.get();
        return strategy;
    });
    Recorder recorder(*m_worker);
    recorder.models.append(instance);
    m_worker->setInstances(recorder.models);
    QMetaObject::invokeMethod(m_worker.get(), &TrelCreateSupports::createSupport,
                              Qt::QueuedConnection);
    if (!QTest::qWaitFor([&] { return recorder.ended; }, 60000))
        return {"timeout"};
    QTest::qWait(20);
    m_unsupported = recorder.unsupported;
    return recorder.events;
}

void tst_TouchPoints::flatPlate()
{
    auto instance = instanceOf(SupportGenTest::box({0, 0, 5}, {20, 20, 6}));
    QCOMPARE(run(instance), (QStringList{"add 1", "command", "finish"}));
    QVERIFY(m_strategy);
    // One face point per cell of the spacing: 4 x 4 at 4.8 mm.
    const auto &points = m_strategy->touchPoints();
    QCOMPARE(points.size(), 16);
    for (const auto &p : points) {
        QCOMPARE(p->getTouchPoint().z(), 5.0f);
        QCOMPARE(p->getNormal().normalized(), QVector3D(0, 0, -1));
    }
    // Each with touch, head, joint and body, then a foot on the tray for every body.
    const auto &nodes = m_strategy->treeDataList();
    QCOMPARE(nodes.size(), 80);
    for (int i = 0; i < 64; i += 4) {
        QCOMPARE(nodes[i]->type, Node::SUPPORT_TOUCH);
        QCOMPARE(nodes[i + 3]->type, Node::SUPPORT_BODY);
        QCOMPARE(nodes[i + 1]->endPoint, nodes[i]->startPoint - QVector3D(0, 0, 1.8f));
        QCOMPARE(nodes[i + 3]->nextNode.toStrongRef()->type, Node::SUPPORT_FOOT);
    }
    // Their pieces and one base under the feet (the default style is Linear).
    QCOMPARE(m_strategy->supportInstanceList()->size(), 81);
    QCOMPARE(m_strategy->supportInstanceList()->last()->treeRelation()->type, Node::SUPPORT_BASE);
}

void tst_TouchPoints::tShapeOnItsStem()
{
    // A bar 30 mm long on a stem 6 mm wide standing on the tray.
    auto mesh = concat({SupportGenTest::box({0, 0, 10}, {30, 10, 12}),
                        SupportGenTest::box({12, 0, 0}, {18, 10, 10})});
    QCOMPARE(run(instanceOf(mesh)), (QStringList{"add 1", "command", "finish"}));
    bool left = false, right = false;
    for (const auto &node : m_strategy->treeDataList()) {
        if (node->type != Node::SUPPORT_TOUCH)
            continue;
        const QVector3D p = node->startPoint;
        QCOMPARE(p.z(), 10.0f); // none at the stem's foot on the tray
        left = left || p.x() < 12;
        right = right || p.x() > 18;
    }
    QVERIFY(left && right);
    // The stem's foot was sampled too, but gets no chain.
    bool foot = false;
    for (const auto &p : m_strategy->touchPoints())
        foot = foot || p->getTouchPoint().z() < 0.5f;
    QVERIFY(foot);
}

void tst_TouchPoints::tiltedPlate()
{
    auto instance = instanceOf(SupportGenTest::box({0, 0, 0}, {20, 20, 2}));
    instance->setAttitude(QQuaternion::fromAxisAndAngle(1, 0, 0, 30));
    instance->setPosition(QVector3D(0, 0, 5));
    QCOMPARE(run(instance), (QStringList{"add 1", "command", "finish"}));
    QMatrix4x4 world;
    instance->computeLocalToWorldMatrix(world);
    const QMatrix4x4 toModel = world.inverted();
    int lower = 0, edge = 0;
    for (const auto &p : m_strategy->touchPoints()) {
        const QVector3D m = toModel.map(p->getTouchPoint());
        const bool onLower = std::fabs(m.z()) < 0.01f;
        const bool onLowEdgeSide = std::fabs(m.y()) < 0.01f;
        QVERIFY2(onLower || onLowEdgeSide,
                 qPrintable(QString("%1 %2 %3").arg(m.x()).arg(m.y()).arg(m.z())));
        lower += onLower && m.y() > 1 ? 1 : 0;
        edge += onLower && onLowEdgeSide ? 1 : 0;
    }
    QVERIFY(lower > 0);
    QVERIFY(edge >= 2); // the lowest corner and points along the lowest edge
    QVERIFY(!m_strategy->treeDataList().isEmpty());
    // Every support ends on the tray or on the model; every piece's mesh is closed.
    for (const auto &node : m_strategy->treeDataList()) {
        if (node->type != Node::SUPPORT_BODY)
            continue;
        const auto below = node->nextNode.toStrongRef();
        QVERIFY(below
                && (below->type == Node::SUPPORT_FOOT || below->type == Node::SUPPORT_LOWER_JOINT));
    }
    for (const auto &piece : *m_strategy->supportInstanceList()) {
        const auto mesh = piece->getChild(0).dynamicCast<TrelSupportData>();
        QVERIFY(mesh);
        QVERIFY2(SupportTest::isClosed(*mesh),
                 qPrintable(QString("piece of type %1").arg(piece->treeRelation()->type)));
    }
}

void tst_TouchPoints::glRayAgreesWithTheScript_data()
{
    QTest::addColumn<QVector3D>("origin");
    QTest::addColumn<QVector3D>("direction");
    QTest::addColumn<bool>("hit");
    QTest::addColumn<bool>("invalid");
    QTest::addColumn<QVector3D>("point");

    // Box 0..10 x 0..10 x 5..15: what the chain rule expects of each ray.
    QTest::newRow("down from below the box: free")
        << QVector3D(5, 5, 4) << QVector3D(0, 0, -1) << false << false << QVector3D();
    QTest::newRow("down onto the box: its top")
        << QVector3D(5, 5, 20) << QVector3D(0, 0, -1) << true << false << QVector3D(5, 5, 15);
    QTest::newRow("from inside: invalid")
        << QVector3D(5, 5, 10) << QVector3D(0, 0, -1) << false << true << QVector3D();
}

void tst_TouchPoints::glRayAgreesWithTheScript()
{
    QFETCH(QVector3D, origin);
    QFETCH(QVector3D, direction);
    QFETCH(bool, hit);
    QFETCH(bool, invalid);
    QFETCH(QVector3D, point);

    QVERIFY(m_view.makeCurrent());
    auto instance = instanceOf(SupportGenTest::box({0, 0, 5}, {10, 10, 15}));
    TestStrategy strategy;
    strategy.setCurrentModel(instance.data());
    const TrelRayProbe::Answer answer
        = strategy.rayProbe()->cast(origin, direction, 1.8f, 8.0f, 1.0f);
    QCOMPARE(answer.hit, hit);
    QCOMPARE(answer.invalid, invalid);
    if (hit)
        QVERIFY2((answer.point - point).length() < 1e-4f, qPrintable(QString("%1 %2 %3")
                                                                         .arg(answer.point.x())
                                                                         .arg(answer.point.y())
                                                                         .arg(answer.point.z())));
    strategy.releaseGLResources();
}

void tst_TouchPoints::cancelAtPollPoints_data()
{
    QTest::addColumn<CancelAt>("at");
    QTest::newRow("before sampling (seen at the run's check)") << CancelAt::WorldPoints;
    QTest::newRow("during sampling") << CancelAt::Sampling;
    QTest::newRow("during the chains") << CancelAt::Chains;
}

void tst_TouchPoints::cancelAtPollPoints()
{
    QFETCH(CancelAt, at);
    auto instance = instanceOf(SupportGenTest::box({0, 0, 5}, {20, 20, 6}));
    QCOMPARE(run(instance, at), QStringList{"cancel"});
}

void tst_TouchPoints::everySampledPointSupportedOrReported_data()
{
    QTest::addColumn<QString>("defect");
    QTest::addColumn<GapCounts>("reported");
    QTest::newRow("facet written twice") << "facet written twice" << GapCounts{};
    // The inner shell's underside is sampled, but a support there would stand in the model.
    QTest::newRow("inner shell") << "inner shell" << GapCounts{{int(GapReason::StartsInside), 4}};
    // The plate's bodies come down onto faces seen from behind and are dropped; the block's
    // underside stands on the tray.
    QTest::newRow("faces inside out below")
        << "faces inside out below"
        << GapCounts{{int(GapReason::OnTheTray), 16}, {int(GapReason::WayDownInside), 16}};
}

void tst_TouchPoints::everySampledPointSupportedOrReported()
{
    QFETCH(QString, defect);
    QFETCH(GapCounts, reported);
    TrelSupportParam::Instance()->setInternalSupport(true);
    const QStringList events = run(SupportGenTest::instanceOf(gapFixture(defect)));
    TrelSupportParam::Instance()->setInternalSupport(false);
    QCOMPARE(events.last(), QStringLiteral("finish"));
    TrelCreateSupportStrategy *strategy = m_strategy;
    QVERIFY(strategy);
    QVERIFY(!strategy->touchPoints().isEmpty());

    GapCounts counts;
    for (const auto &u : strategy->unsupportedPoints())
        ++counts[int(u.reason)];
    QCOMPARE(counts, reported);
    // The worker hands the model's count on, as the user is told it; none for a sound model,
    // and none for points on the tray, which carries them.
    int total = 0;
    for (const auto &[reason, count] : reported)
        total += reason == int(GapReason::OnTheTray) ? 0 : count;
    QCOMPARE(m_unsupported, total ? QStringList{QString("1 %1").arg(total)} : QStringList{});
    // Each sampled point is carried by one chain or reported, never both, never neither: a
    // facet written twice gets one support per point, not two.
    for (const auto &p : strategy->touchPoints()) {
        int supported = 0, listed = 0;
        for (const auto &node : strategy->treeDataList())
            supported += node->type == Node::SUPPORT_TOUCH && node->startPoint == p->getTouchPoint()
                         && carried(node);
        for (const auto &u : strategy->unsupportedPoints())
            listed += u.point == p->getTouchPoint();
        QVERIFY2(supported + listed == 1,
                 qPrintable(QStringLiteral("(%1, %2, %3): %4 chains, %5 reports")
                                .arg(p->getTouchPoint().x())
                                .arg(p->getTouchPoint().y())
                                .arg(p->getTouchPoint().z())
                                .arg(supported)
                                .arg(listed)));
    }
}

void tst_TouchPoints::unsupportedCountsReachTheEnd_data()
{
    QTest::addColumn<int>("atOnce");
    QTest::newRow("one model after another") << 1;
    QTest::newRow("models worked on together") << 3;
}

// Of three models the sound one in the middle is not named; the others' counts come in the
// list's order before the run's end, whichever thread worked on them.
void tst_TouchPoints::unsupportedCountsReachTheEnd()
{
    QFETCH(int, atOnce);
    TrelSupportParam::Instance()->setInternalSupport(true);
    m_worker->setModelsAtOnce(atOnce);
    m_worker->setStrategyMaker([] { return std::make_unique<TrelCreateSupportStrategy>(); });
    Recorder recorder(*m_worker);
    recorder.models = {instanceOf(gapFixture("inner shell")),
                       instanceOf(SupportGenTest::box({0, 0, 5}, {20, 20, 6})),
                       instanceOf(gapFixture("faces inside out below"))};
    m_worker->setInstances(recorder.models);
    QMetaObject::invokeMethod(m_worker.get(), &TrelCreateSupports::createSupport,
                              Qt::QueuedConnection);
    const bool ended = QTest::qWaitFor([&] { return recorder.ended; }, 60000);
    TrelSupportParam::Instance()->setInternalSupport(false);
    QVERIFY(ended);
    QTest::qWait(20);
    QCOMPARE(recorder.events.last(), QStringLiteral("finish"));
    QCOMPARE(recorder.unsupported, (QStringList{"1 4", "3 16"}));
}

TREL_TEST_GUI_MAIN(tst_TouchPoints)
#include "tst_touchpoints_gl.moc"
