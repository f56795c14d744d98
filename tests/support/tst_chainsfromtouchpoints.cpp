/*
 * Checks how a strategy turns touch points into chains of tree nodes: touch, head, joint and body.
 * ChainRun sets the parameters, the model box and a scripted ray probe, then passes the points in
 * and runs the one step under test. The tests read the node list for the result and the probe's
 * calls for the rays that were asked. No real geometry takes part: what a ray meets is decided by
 * the script.
 */
#include "SupportStrategyTestAccess.h"
#include "TrelTestMain.h"
#include "support/TrelSupportTreeData.h"

namespace {

// The answer a data row carries; chains() copies it field by field into the probe's own Answer.
// The defaults mean a valid ray that met nothing.
struct Scripted
{
    bool hit = false;
    bool invalid = false;
    QVector3D point;
};

using Node = TrelSupportTreeData;

// A strategy over a model box from zMin up, its rays answered by the script.
struct ChainRun
{
    ChainRun(float headLength = 1.8f, float zMin = 0.0f)
    {
        // Only the head length is set here; the tests rely on the defaults for the rest, such as
        // touch radius 0.5 and body radius 1.
        TrelSupportParam::Values v;
        v.supportHeadLength = headLength;
        strategy.setParameters(v);
        strategy.setModelBounds(TrelBoundingBoxf(-50, -50, zMin, 50, 50, 50));
        auto scripted = std::make_unique<ScriptedRayProbe>();
        // Taken before the move: the strategy owns the probe from then on, and this bare pointer
        // is only for scripting and reading it.
        probe = scripted.get();
        strategy.setRayProbe(std::move(scripted));
    }

    // Takes pairs of position and normal. The list replaces the strategy's touch points, and only
    // the chain step runs, so no sampling or foot step alters the result.
    void run(const QList<QPair<QVector3D, QVector3D>> &points)
    {
        TrelCreateSupportStrategy::TouchPointList list;
        for (const auto &[p, n] : points)
            list.append(touchAt(p, n));
        strategy.setTouchPoints(list);
        strategy.generateSupportTreeDatas();
    }

    TestStrategy strategy;
    ScriptedRayProbe *probe = nullptr;
};

} // namespace

// Lets a Scripted travel through the QVariant-based test table; the macro has to stand outside the
// unnamed namespace.
Q_DECLARE_METATYPE(Scripted)

class tst_ChainsFromTouchPoints : public QObject
{
    Q_OBJECT
private slots:
    void chains_data();
    void chains();
    void fourNodes();
    void headStraightToTheTray();
    void cancelStopsTheStep();
};

void tst_ChainsFromTouchPoints::chains_data()
{
    QTest::addColumn<QVector3D>("point");
    QTest::addColumn<QVector3D>("normal");
    QTest::addColumn<float>("headLength");
    QTest::addColumn<float>("zMin");
    QTest::addColumn<Scripted>("answer");
    QTest::addColumn<int>("nodes");
    QTest::addColumn<int>("rays");

    const QVector3D down(0, 0, -1);
    QTest::newRow("facing down, nothing in the way")
        << QVector3D(1, 1, 6) << down << 1.8f << 0.0f << Scripted{} << 4 << 1;
    // d is the reversed normal, so a face looking up gives d.z = -1 and the vertical one below
    // gives d.z = 0. Both still cost one ray but leave no nodes.
    QTest::newRow("facing up: d.z <= 0")
        << QVector3D(1, 1, 6) << QVector3D(0, 0, 1) << 1.8f << 0.0f << Scripted{} << 0 << 1;
    QTest::newRow("vertical surface")
        << QVector3D(1, 1, 6) << QVector3D(1, 0, 0) << 1.8f << 0.0f << Scripted{} << 0 << 1;
    QTest::newRow("touch at z 0.3, touch radius 0.5")
        << QVector3D(1, 1, 0.3f) << down << 1.8f << 0.0f << Scripted{} << 0 << 1;
    // The limit is 1.99 x 0.5 = 0.995, which 0.99 just misses.
    QTest::newRow("head length 0.99 <= 1.99 x 0.5")
        << QVector3D(1, 1, 6) << down << 0.99f << 0.0f << Scripted{} << 0 << 1;
    QTest::newRow("ray starts inside")
        << QVector3D(1, 1, 6) << down << 1.8f << 0.0f << Scripted{false, true, {}} << 0 << 1;
    // The head reaches from z 6 down to 6 - 1.8 = 4.2, so a hit at z 5 lies within it.
    QTest::newRow("head runs into the model")
        << QVector3D(1, 1, 6) << down << 1.8f << 0.0f << Scripted{true, false, {1, 1, 5}} << 0 << 1;
    QTest::newRow("a hit above the touch point does not count")
        << QVector3D(1, 1, 6) << down << 1.8f << 0.0f << Scripted{true, false, {1, 1, 7}} << 4 << 1;
    // The script would report a blocking hit; getting four nodes anyway shows that it was not
    // asked.
    QTest::newRow("below the model's lowest z: no ray")
        << QVector3D(1, 1, 6) << down << 1.8f << 7.0f << Scripted{true, false, {1, 1, 5}} << 4 << 0;
    QTest::newRow("zero normal: skipped")
        << QVector3D(1, 1, 6) << QVector3D() << 1.8f << 0.0f << Scripted{} << 0 << 0;
    QTest::newRow("position not finite: dropped")
        << QVector3D(float(qQNaN()), 1, 6) << down << 1.8f << 0.0f << Scripted{} << 0 << 0;
}

void tst_ChainsFromTouchPoints::chains()
{
    QFETCH(QVector3D, point);
    QFETCH(QVector3D, normal);
    QFETCH(float, headLength);
    QFETCH(float, zMin);
    QFETCH(Scripted, answer);
    QFETCH(int, nodes);
    QFETCH(int, rays);

    ChainRun run(headLength, zMin);
    run.probe->answer = [answer](const ScriptedRayProbe::Call &) {
        TrelRayProbe::Answer a;
        a.hit = answer.hit;
        a.invalid = answer.invalid;
        a.point = answer.point;
        return a;
    };
    run.run({{point, normal}});
    QCOMPARE(run.strategy.treeDataList().size(), nodes);
    QCOMPARE(run.probe->calls.size(), rays);
    // Rows without a ray have no first call to look at.
    if (rays > 0) {
        const ScriptedRayProbe::Call &call = run.probe->calls.first();
        QCOMPARE(call.origin, point);
        QCOMPARE(call.direction, normal.normalized());
        QCOMPARE(call.viewWidth, 1.8f); // 1.8 x body radius 1
        QCOMPARE(call.length, headLength);
        QCOMPARE(call.touchSize, 1.0f); // twice the touch radius
    }
}

void tst_ChainsFromTouchPoints::fourNodes()
{
    ChainRun run;
    const QVector3D p(1, 1, 6), n(0.6f, 0, -0.8f);
    run.run({{p, n}});
    const auto &list = run.strategy.treeDataList();
    QCOMPARE(list.size(), 4);
    // n has length 1 (0.36 + 0.64), so the head ends at (1 + 1.08, 1, 6 - 1.44) = (2.08, 1, 4.56).
    // d runs back along the head, up to the surface.
    const QVector3D e = p + n * 1.8f, d = -n;
    const Node &touch = *list[0], &head = *list[1], &joint = *list[2], &body = *list[3];
    QCOMPARE(touch.type, Node::SUPPORT_TOUCH);
    QCOMPARE(touch.startPoint, p);
    QCOMPARE(touch.startRadius, 0.5f);
    QCOMPARE(touch.direction, d);
    QCOMPARE(touch.length, 0.5f);
    QCOMPARE(head.type, Node::SUPPORT_HEAD);
    QCOMPARE(head.startPoint, p);
    QCOMPARE(head.startRadius, 0.5f);
    QCOMPARE(head.endPoint, e);
    QCOMPARE(head.endRadius, 1.0f);
    QCOMPARE(head.direction, d);
    QVERIFY(qFuzzyCompare(head.length, 1.8f));
    QCOMPARE(joint.type, Node::SUPPORT_JOINT);
    QCOMPARE(joint.startPoint, e);
    QCOMPARE(joint.startRadius, 1.0f);
    QCOMPARE(joint.length, 1.0f);
    QCOMPARE(body.type, Node::SUPPORT_BODY);
    QCOMPARE(body.startPoint, e);
    QCOMPARE(body.startRadius, 1.0f);
    QCOMPARE(body.endRadius, 1.0f);
    QCOMPARE(body.length, -1.0f); // the foot step sets it
    for (const auto &node : list)
        QCOMPARE(node->shape, TrelSupportParam::SHAPE_OCTAGON);
    // touch -> head -> joint -> body, each below listing the one above alone.
    QCOMPARE(touch.nextNode.toStrongRef(), list[1]);
    // nextNode is a weak reference, turned into a strong one to compare; preNodes holds strong
    // ones.
    QCOMPARE(head.nextNode.toStrongRef(), list[2]);
    QCOMPARE(joint.nextNode.toStrongRef(), list[3]);
    QVERIFY(touch.preNodes.isEmpty());
    QCOMPARE(head.preNodes, QList<QSharedPointer<Node>>{list[0]});
    QCOMPARE(joint.preNodes, QList<QSharedPointer<Node>>{list[1]});
    QCOMPARE(body.preNodes, QList<QSharedPointer<Node>>{list[2]});
}

void tst_ChainsFromTouchPoints::headStraightToTheTray()
{
    // The head would end at z 0.8, within a body radius 1.0 of the tray.
    ChainRun run;
    run.run({{QVector3D(2, 3, 2.6f), QVector3D(0, 0, -1)}});
    const auto &list = run.strategy.treeDataList();
    QCOMPARE(list.size(), 2);
    QCOMPARE(list[1]->type, Node::SUPPORT_HEAD);
    // The head is drawn out from 1.8 to the full 2.6 so that it ends on z 0; no joint or body is
    // added after it.
    QCOMPARE(list[1]->endPoint, QVector3D(2, 3, 0));
    QCOMPARE(list[1]->direction, QVector3D(0, 0, 1));
    QCOMPARE(list[1]->length, 2.6f);
    QVERIFY(list[1]->nextNode.isNull());
    QCOMPARE(list[0]->nextNode.toStrongRef(), list[1]);
}

void tst_ChainsFromTouchPoints::cancelStopsTheStep()
{
    ChainRun run;
    // Set before the step starts, yet one chain is still built: the cancel takes effect between
    // points, so a chain is whole or absent.
    run.strategy.setTaskCanceled(true);
    TrelCreateSupportStrategy::TouchPointList list;
    list.append(touchAt(QVector3D(1, 1, 6)));
    list.append(touchAt(QVector3D(9, 9, 6)));
    run.strategy.setTouchPoints(list);
    // The step leaves by throwing its status; the nodes made until then stay in the list.
    QVERIFY_THROWS_EXCEPTION(TrelCreateSupports::WorkStatus,
                             run.strategy.generateSupportTreeDatas());
    // Stopped after the first chain.
    QCOMPARE(run.strategy.treeDataList().size(), 4);
    QCOMPARE(run.probe->calls.size(), 1);
}

TREL_TEST_GUILESS_MAIN(tst_ChainsFromTouchPoints)
#include "tst_chainsfromtouchpoints.moc"
