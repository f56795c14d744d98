/*
 * Checks how support bodies are merged in pairs into a tree, with scripted probes in place of real
 * ray and segment tests. TreeRun turns the wanted body starts into touch points and builds the
 * chains; makeTree then joins pairs under a new body. The foot step comes last, because it gives a
 * foot to the bodies that still lead nowhere. Results are read from the strategy's node list,
 * where the given bodies come first and merged ones follow.
 */
#include "SupportStrategyTestAccess.h"
#include "TrelTestMain.h"
#include "support/TrelSupportTreeData.h"

#include <cmath>

namespace {

using Node = TrelSupportTreeData;
using NodePtr = QSharedPointer<TrelSupportTreeData>;

// Chains from touch points facing down, bodies starting 1.8 mm below them; segment tests
// answered by the script.
struct TreeRun
{
    TreeRun()
    {
        strategy.setModelBounds(TrelBoundingBoxf(-50, -50, 0, 50, 50, 50));
        strategy.setRayProbe(std::make_unique<ScriptedRayProbe>());
        auto scripted = std::make_unique<ScriptedSegmentProbe>();
        // The raw pointer is taken before the move empties the unique_ptr. The strategy owns the
        // probe from then on, so segments is usable only while the strategy keeps it.
        segments = scripted.get();
        strategy.setSegmentProbe(std::move(scripted));
    }

    // Bodies starting at the given points.
    void bodiesAt(const QList<QVector3D> &starts)
    {
        TrelCreateSupportStrategy::TouchPointList list;
        for (const QVector3D &s : starts)
            list.append(touchAt(s + QVector3D(0, 0, 1.8f)));
        strategy.setTouchPoints(list);
        strategy.generateSupportTreeDatas();
    }

    // Keeps the list order, which the tests rely on: with two starts, index 2 is the merged body.
    QList<NodePtr> bodies() const
    {
        QList<NodePtr> list;
        for (const auto &node : strategy.treeDataList())
            if (node->type == Node::SUPPORT_BODY)
                list.append(node);
        return list;
    }

    TestStrategy strategy;
    ScriptedSegmentProbe *segments = nullptr;
};

} // namespace

class tst_SupportTrees : public QObject
{
    Q_OBJECT
private slots:
    void mergePoint();
    void pairs_data();
    void pairs();
    void tooLowMergeLeavesBothVisited();
    void conflictPreventsTheMerge();
    void mergedBodiesNeverMergeAgain();
    void cancelAfterAMerge();
    void feetUnderTheTree();
};

// Each body leans 30 degrees, so a drop of h covers h / 1.732 sideways. Both drops together have
// to close the gap of 2 mm, which makes their sum D; taking D from the summed start heights and
// halving gives zM.
void tst_SupportTrees::mergePoint()
{
    TreeRun run;
    run.bodiesAt({{0, 0, 10}, {2, 0, 10}});
    run.strategy.makeTree();
    const QList<NodePtr> bodies = run.bodies();
    QCOMPARE(bodies.size(), 3);
    const NodePtr a = bodies[0], b = bodies[1], c = bodies[2];
    // D = 2 x 1.732 = 3.464, zM = (20 - 3.464) / 2 = 8.268, M halfway.
    QVERIFY((c->startPoint - QVector3D(1, 0, 8.268f)).length() < 1e-4f);
    QCOMPARE(c->endPoint, QVector3D(c->startPoint.x(), c->startPoint.y(), 0));
    QCOMPARE(c->preNodes, (QList<NodePtr>{a, b}));
    QCOMPARE(a->nextNode.toStrongRef(), c);
    QCOMPARE(b->nextNode.toStrongRef(), c);
    for (const NodePtr &body : {a, b}) {
        // Leaning 30 degrees from the vertical, ending 0.3 x radius past M.
        const float lean = std::acos(-body->direction.z()) * 180.0f / float(M_PI);
        QVERIFY2(std::fabs(lean - 30.0f) < 0.01f, qPrintable(QString::number(lean)));
        QVERIFY((body->endPoint - (c->startPoint + body->direction * 0.3f)).length() < 1e-5f);
        // The length counts only to M, here 2 mm, although endPoint lies 0.3 mm further on.
        QVERIFY(std::fabs(body->length - (c->startPoint - body->startPoint).length()) < 1e-5f);
    }
    // Both leaning segments were tested, box 2.4 x radius wide, orthographic.
    QCOMPARE(run.segments->calls.size(), 2);
    QCOMPARE(run.segments->calls[0].viewWidth, 2.4f);
    QCOMPARE(run.segments->calls[0].mode, TrelConflictVisitor::ORTHOGRAPHIC);
    QCOMPARE(run.segments->calls[1].from, b->startPoint);
}

void tst_SupportTrees::pairs_data()
{
    QTest::addColumn<QList<QVector3D>>("starts");
    QTest::addColumn<int>("merges");

    // The limit itself is outside: 11.04 mm apart gives no merge, 11.03 does. Those rows start at
    // z 30 so that height cannot decide; the merge point is still at about 20.4.
    const float reach = 2.3f * 4.8f;
    // The partner comes later in the list; one below 5 mm may be it, never the first.
    QTest::newRow("later body below 5 mm as the partner: merged")
        << QList<QVector3D>{{0, 0, 6}, {2, 0, 4.9f}} << 1;
    QTest::newRow("body below 5 mm first, the other before none after: none")
        << QList<QVector3D>{{0, 0, 4.9f}, {2, 0, 6}} << 0;
    QTest::newRow("both below 5 mm: none") << QList<QVector3D>{{0, 0, 4.9f}, {2, 0, 4.9f}} << 0;
    QTest::newRow("2.3 x spacing apart: none") << QList<QVector3D>{{0, 0, 30}, {reach, 0, 30}} << 0;
    QTest::newRow("just inside 2.3 x spacing: merged")
        << QList<QVector3D>{{0, 0, 30}, {reach - 0.01f, 0, 30}} << 1;
    // 0 and 2 are also within reach of the body at 10, so this row shows that the nearest partner
    // wins and not just one in reach.
    QTest::newRow("four in a row: two pairs, nearest partners")
        << QList<QVector3D>{{0, 0, 20}, {2, 0, 20}, {10, 0, 20}, {11, 0, 20}} << 2;
    QTest::newRow("no bodies") << QList<QVector3D>{} << 0;
}

void tst_SupportTrees::pairs()
{
    QFETCH(QList<QVector3D>, starts);
    QFETCH(int, merges);
    TreeRun run;
    run.bodiesAt(starts);
    run.strategy.makeTree();
    // A merge keeps both upper bodies and adds one below them, so the count grows by one per
    // merge.
    QCOMPARE(run.bodies().size(), starts.size() + merges);
    if (merges == 2) {
        // The new bodies' upper bodies: 0 with 1, 2 with 3.
        const QList<NodePtr> bodies = run.bodies();
        QCOMPARE(bodies[4]->preNodes, (QList<NodePtr>{bodies[0], bodies[1]}));
        QCOMPARE(bodies[5]->preNodes, (QList<NodePtr>{bodies[2], bodies[3]}));
    }
}

void tst_SupportTrees::tooLowMergeLeavesBothVisited()
{
    // A and B 4 mm apart at 5.1: zM = 5.1 - 3.464 < 3 x foot height 1. C is 4.5 mm from A
    // but finds no partner left.
    TreeRun run;
    run.bodiesAt({{0, 0, 5.1f}, {4, 0, 5.1f}, {0, 4.5f, 5.1f}});
    run.strategy.makeTree();
    QCOMPARE(run.bodies().size(), 3);
    // No segment was tested, so the height of the merge point, about 1.64 here, is checked before
    // the probe is asked.
    QVERIFY(run.segments->calls.isEmpty());
    for (const NodePtr &body : run.bodies())
        QVERIFY(body->nextNode.isNull());
}

void tst_SupportTrees::conflictPreventsTheMerge()
{
    TreeRun run;
    // A starts at x 0 and passes, B at x 2 is hit. That is why two calls are expected below.
    run.segments->answer = [](const ScriptedSegmentProbe::Call &call) {
        return call.from.x() > 1; // B's lean meets the model
    };
    run.bodiesAt({{0, 0, 10}, {2, 0, 10}});
    run.strategy.makeTree();
    QCOMPARE(run.bodies().size(), 2);
    QCOMPARE(run.segments->calls.size(), 2);
    for (const NodePtr &body : run.bodies())
        QVERIFY(body->nextNode.isNull());
    // The foot step gives both their own way down again.
    run.strategy.generateSupportFootTreeData();
    for (const NodePtr &body : run.bodies()) {
        const NodePtr foot = body->nextNode.toStrongRef();
        QVERIFY(foot && foot->type == Node::SUPPORT_FOOT);
        // The foot lies straight under the start of the body, so the failed merge left no lean
        // behind.
        QCOMPARE(foot->endPoint.toVector2D(), body->startPoint.toVector2D());
    }
}

void tst_SupportTrees::mergedBodiesNeverMergeAgain()
{
    TreeRun run;
    run.bodiesAt({{0, 0, 20}, {2, 0, 20}});
    run.strategy.makeTree();
    // Height and distance would allow another merge: the new body starts at z 18.27, 1 mm sideways
    // from each upper one. Only the links between them rule it out.
    QCOMPARE(run.bodies().size(), 3);
    // A second pass finds the merged ones ineligible and the new one hanging from bodies.
    run.strategy.makeTree();
    QCOMPARE(run.bodies().size(), 3);
}

void tst_SupportTrees::cancelAfterAMerge()
{
    TreeRun run;
    run.bodiesAt({{0, 0, 20}, {2, 0, 20}, {10, 0, 20}, {11, 0, 20}});
    // Set before the call, yet five bodies result: the first merge is finished and stays in the
    // list, and the exception comes before the second pair is joined.
    run.strategy.setTaskCanceled(true);
    QVERIFY_THROWS_EXCEPTION(TrelCreateSupports::WorkStatus, run.strategy.makeTree());
    QCOMPARE(run.bodies().size(), 5);
}

void tst_SupportTrees::feetUnderTheTree()
{
    TreeRun run;
    run.bodiesAt({{0, 0, 10}, {2, 0, 10}});
    run.strategy.makeTree();
    run.strategy.generateSupportFootTreeData();
    const QList<NodePtr> bodies = run.bodies();
    // The upper body still leads to the merged one, so just the merged body gets a foot, at x 1
    // halfway between the two starts.
    QVERIFY(bodies[0]->nextNode.toStrongRef() == bodies[2]);
    const NodePtr foot = bodies[2]->nextNode.toStrongRef();
    QVERIFY(foot && foot->type == Node::SUPPORT_FOOT);
    QVERIFY(std::fabs(foot->endPoint.x() - 1.0f) < 1e-4f);
}

TREL_TEST_GUILESS_MAIN(tst_SupportTrees)
#include "tst_supporttrees.moc"
