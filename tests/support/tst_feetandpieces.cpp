/*
 * Drives the support strategy through its stages against a scripted ray probe and checks the nodes
 * and pieces that come out. Touch points become chains of touch, head, joint and body. The foot
 * step then casts a ray straight down from a body and adds a foot on the tray, adds a lower chain
 * standing on the model, or removes the chain. The last step turns the node list into pieces and a
 * container. Each stage reads the node list left by the one before, so the order of calls matters,
 * and the ray answer must be set before the foot step.
 */
#include "SupportStrategyTestAccess.h"
#include "TrelTestMain.h"
#include "scenegraph/TrelGroup.h"
#include "support/TrelSupportFactory.h"
#include "support/TrelSupportInstance.h"
#include "support/TrelSupportTreeData.h"

#include <cmath>

namespace {

using Node = TrelSupportTreeData;
using NodePtr = QSharedPointer<TrelSupportTreeData>;

// The default, no hit and not invalid, stands for a free path down to the tray. A hit needs just
// its height, as x and y come from the ray.
struct FootAnswer
{
    bool hit = false;
    bool invalid = false;
    float z = 0;
};

// One support from a touch point at p facing down; its foot ray answered as scripted (the
// head rays of the chain step see nothing).
struct FootRun
{
    // The answer function captures this, so a FootRun has to stay where it was built; a moved
    // object would leave the function writing to the old one.
    explicit FootRun(TrelSupportParam::Values v = {})
    {
        strategy.setParameters(v);
        // Bounds centred on x = 0, y = 0 make +x the outward direction for a support at x = 10,
        // which the tilted row relies on.
        strategy.setModelBounds(TrelBoundingBoxf(-10, -10, 0, 10, 10, 30));
        auto scripted = std::make_unique<ScriptedRayProbe>();
        probe = scripted.get();
        probe->answer = [this](const ScriptedRayProbe::Call &call) {
            TrelRayProbe::Answer a;
            // The view width alone tells foot rays from head rays, by exact comparison. Foot rays
            // of another width would get the empty answer and leave footCalls empty, which the
            // call count in feet() reports.
            if (call.viewWidth == 2.4f) {
                footCalls.append(call);
                a.hit = foot.hit;
                a.invalid = foot.invalid;
                a.point = QVector3D(call.origin.x(), call.origin.y(), foot.z);
                a.normal = QVector3D(0, 0, 1);
            }
            return a;
        };
        strategy.setRayProbe(std::move(scripted));
    }

    void chains(const QList<QVector3D> &touchPoints)
    {
        TrelCreateSupportStrategy::TouchPointList list;
        for (const QVector3D &p : touchPoints)
            list.append(touchAt(p));
        strategy.setTouchPoints(list);
        strategy.generateSupportTreeDatas();
    }

    QList<Node::SupportDataType> types() const
    {
        QList<Node::SupportDataType> list;
        for (const auto &node : strategy.treeDataList())
            list.append(node->type);
        return list;
    }

    const NodePtr find(Node::SupportDataType type) const
    {
        for (const auto &node : strategy.treeDataList())
            if (node->type == type)
                return node;
        return {};
    }

    TestStrategy strategy;
    ScriptedRayProbe *probe = nullptr;
    // Read when a foot ray is cast, so a test can set it after construction.
    FootAnswer foot;
    QList<ScriptedRayProbe::Call> footCalls;
};

TrelSupportParam::Values params(float tilt = 0, bool internal = false,
                                TrelSupportParam::BaseStyle style = TrelSupportParam::BASE_POINT)
{
    TrelSupportParam::Values v;
    v.tiltAngle = tilt;
    v.internalSupport = internal;
    v.baseStyle = style;
    return v;
}

// The order in which one touch point's nodes are listed. Tests that index nodes directly, such as
// nodes[3] for the first body, depend on it.
const QList<Node::SupportDataType> chain{Node::SUPPORT_TOUCH, Node::SUPPORT_HEAD,
                                         Node::SUPPORT_JOINT, Node::SUPPORT_BODY};

} // namespace

// Lets a data table hold the answer as a column. The macro has to stand at global scope, outside
// the unnamed namespace.
Q_DECLARE_METATYPE(FootAnswer)

class tst_FeetAndPieces : public QObject
{
    Q_OBJECT
private slots:
    void feet_data();
    void feet();
    void lowerChain();
    void mergedBodyRemovedWithBothBranches();
    void tiltOf90DegreesStandsStraight();
    void pieces_data();
    void pieces();
    void containerHasTouchPiecesFirst();
    void rebuildFromSavedNodes();
    void cancelAfterANode();
};

void tst_FeetAndPieces::feet_data()
{
    QTest::addColumn<float>("tilt");
    QTest::addColumn<bool>("internal");
    QTest::addColumn<FootAnswer>("answer");
    QTest::addColumn<bool>("standing");
    QTest::addColumn<float>("footX");

    // The body starts at (10, 0, 20), 10 mm out from the model's centre.
    QTest::newRow("tilt 0: straight below") << 0.0f << false << FootAnswer{} << true << 10.0f;
    // The tilt is measured from the vertical over the whole drop: 20 * tan(10 degrees) = 3.53, so
    // the foot lands at x = 13.53.
    QTest::newRow("tilt 10 from 20 mm: 3.5 mm farther out")
        << 10.0f << false << FootAnswer{} << true << float(10 + 20 * std::tan(M_PI / 18));
    // This row sits on the limit: 0.5 gives a foot even with internal supports off, where a hit at
    // 5.0 removes the chain.
    QTest::newRow("a hit exactly a touch radius up counts as the tray")
        << 0.0f << false << FootAnswer{true, false, 0.5f} << true << 10.0f;
    // Internal supports are on, so the room decides: 20 - 19 = 1 mm is less than the 1.8 mm a
    // lower head needs.
    QTest::newRow("upward face 1 mm below, head 1.8: removed")
        << 0.0f << true << FootAnswer{true, false, 19.0f} << false << 0.0f;
    QTest::newRow("internal supports off: removed")
        << 0.0f << false << FootAnswer{true, false, 5.0f} << false << 0.0f;
    QTest::newRow("starts inside: removed")
        << 0.0f << false << FootAnswer{false, true, 0} << false << 0.0f;
}

void tst_FeetAndPieces::feet()
{
    QFETCH(float, tilt);
    QFETCH(bool, internal);
    QFETCH(FootAnswer, answer);
    QFETCH(bool, standing);
    QFETCH(float, footX);

    FootRun run(params(tilt, internal));
    run.foot = answer;
    // The head takes 1.8 mm, so a touch at 21.8 starts the body at 20, which is also the length of
    // the ray to the tray.
    run.chains({{10, 0, 21.8f}});
    QCOMPARE(run.types(), chain);
    run.strategy.generateSupportFootTreeData();
    QCOMPARE(run.footCalls.size(), 1);
    QCOMPARE(run.footCalls[0].origin, QVector3D(10, 0, 20));
    QCOMPARE(run.footCalls[0].direction, QVector3D(0, 0, -1));
    QCOMPARE(run.footCalls[0].length, 20.0f);
    QCOMPARE(run.footCalls[0].touchSize, 0.0f);
    if (!standing) {
        // The whole chain goes, not the body alone; a touch or head left behind would have nothing
        // to stand on.
        QVERIFY(run.strategy.treeDataList().isEmpty());
        return;
    }
    const QList<Node::SupportDataType> withFoot{Node::SUPPORT_FOOT};
    QCOMPARE(run.types(), chain + withFoot);
    const NodePtr body = run.find(Node::SUPPORT_BODY), foot = run.find(Node::SUPPORT_FOOT);
    QVERIFY(std::fabs(foot->endPoint.x() - footX) < 1e-3f);
    QCOMPARE(foot->endPoint.z(), 0.0f);
    // The foot's top at 1.002 lies above the body's end at 1.001, so the two overlap by 0.001
    // instead of leaving a gap.
    QCOMPARE(body->endPoint.z(), 1.001f);
    QVERIFY(std::fabs(foot->startPoint.z() - 1.002f) < 1e-6f);
    // nextNode is a weak pointer and preNodes holds strong ones, so nodes linked both ways form no
    // ownership cycle.
    QCOMPARE(body->nextNode.toStrongRef(), foot);
    QCOMPARE(foot->preNodes, QList<NodePtr>{body});
    QVERIFY(qFuzzyCompare(body->length, (body->startPoint - body->endPoint).length()));
    QCOMPARE(foot->shape, TrelSupportParam::SHAPE_OCTAGON); // base style 1 keeps the shape
}

void tst_FeetAndPieces::lowerChain()
{
    FootRun run(params(0, true));
    run.foot = FootAnswer{true, false, 5.0f};
    run.chains({{10, 0, 21.8f}});
    run.strategy.generateSupportFootTreeData();
    // List order is not link order: the joint is listed last, yet nextNode runs body, joint, head,
    // touch. A walk down the support has to follow the links.
    const QList<Node::SupportDataType> lower{Node::SUPPORT_LOWER_HEAD, Node::SUPPORT_INTERNAL_TOUCH,
                                             Node::SUPPORT_LOWER_JOINT};
    QCOMPARE(run.types(), chain + lower);
    const NodePtr body = run.find(Node::SUPPORT_BODY);
    const NodePtr head = run.find(Node::SUPPORT_LOWER_HEAD);
    const NodePtr touch = run.find(Node::SUPPORT_INTERNAL_TOUCH);
    const NodePtr joint = run.find(Node::SUPPORT_LOWER_JOINT);
    QCOMPARE(touch->startPoint, QVector3D(10, 0, 5));
    // The lower head stands on the hit: 5 + 1.8 = 6.8, and the body is cut off there to meet it.
    QCOMPARE(head->endPoint, QVector3D(10, 0, 6.8f));
    QCOMPARE(body->endPoint, head->endPoint);
    QCOMPARE(joint->startPoint, head->endPoint);
    QCOMPARE(body->nextNode.toStrongRef(), joint);
    QCOMPARE(joint->nextNode.toStrongRef(), head);
    QCOMPARE(head->nextNode.toStrongRef(), touch);
    QCOMPARE(touch->preNodes, QList<NodePtr>{head});
}

// One failed foot ray under a shared body has to clear both branches, so removal must follow each
// entry of preNodes, not just the first.
void tst_FeetAndPieces::mergedBodyRemovedWithBothBranches()
{
    FootRun run;
    run.foot = FootAnswer{false, true, 0};
    run.chains({{10, 0, 21.8f}, {12, 0, 21.8f}});
    // Join the two chains into one body, as a tree merge does.
    QList<NodePtr> nodes = run.strategy.treeDataList();
    // Two chains of four: node 3 is the first body, 6 the second joint and 7 the second body,
    // which the merge replaces.
    QCOMPARE(nodes.size(), 8);
    const NodePtr merged = nodes[3];
    nodes[6]->nextNode = merged;
    merged->preNodes.append(nodes[6]);
    nodes.removeAt(7);
    run.strategy.setTreeDataList(nodes);
    run.strategy.generateSupportFootTreeData();
    QVERIFY(run.strategy.treeDataList().isEmpty());
}

// At 90 degrees or more no outward point on the tray exists, and NaN makes ordinary comparisons
// false, so a plain upper-limit check would let it through. All three angles fall back to a
// vertical drop.
void tst_FeetAndPieces::tiltOf90DegreesStandsStraight()
{
    TestStrategy strategy;
    strategy.setModelBounds(TrelBoundingBoxf(-10, -10, 0, 10, 10, 30));
    QVector3D out;
    for (float angle : {90.0f, 120.0f, float(qQNaN())}) {
        strategy.rotateSupport(QVector3D(10, 0, 20), out, angle);
        QCOMPARE(out, QVector3D(10, 0, 0));
    }
    // Above the centre there is no outward side.
    strategy.rotateSupport(QVector3D(0, 0, 20), out, 10.0f);
    // out still holds (10, 0, 0) from the loop, so this also shows that it is written in this
    // case.
    QCOMPARE(out, QVector3D(0, 0, 0));
}

void tst_FeetAndPieces::pieces_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<bool>("lowerOnly");
    QTest::addColumn<bool>("base");

    QTest::newRow("Point: no base, feet keep their shape") << 1 << false << false;
    QTest::newRow("Linear: one base under the feet") << 2 << false << true;
    QTest::newRow("Full: one base under the feet") << 4 << false << true;
    QTest::newRow("Full without feet: no base") << 4 << true << false;
}

void tst_FeetAndPieces::pieces()
{
    QFETCH(int, style);
    QFETCH(bool, lowerOnly);
    QFETCH(bool, base);

    FootRun run(params(0, true, TrelSupportParam::BaseStyle(style)));
    if (lowerOnly)
        run.foot = FootAnswer{true, false, 5.0f};
    run.chains({{10, 0, 21.8f}, {-10, 0, 21.8f}});
    run.strategy.generateSupportFootTreeData();
    TrelGeneralSupportFactory1 factory;
    run.strategy.GenerateSupportsFromTreeData(&factory, true);

    const auto &nodes = run.strategy.treeDataList();
    const auto pieces = run.strategy.supportInstanceList();
    // Two chains with feet make 2 * 5 = 10 nodes, and 11 pieces with a base; two with lower chains
    // make 2 * 7 = 14 of each.
    QCOMPARE(pieces->size(), nodes.size() + (base ? 1 : 0));
    for (int i = 0; i < int(nodes.size()); ++i) {
        QCOMPARE(pieces->at(i)->treeRelation(), nodes[i]);
        QCOMPARE(pieces->at(i)->index(), i);
        QCOMPARE(nodes[i]->supportInstance.toStrongRef(), pieces->at(i));
        QVERIFY(nodes[i]->marked);
    }
    QCOMPARE(run.strategy.supportContainer()->getNumChildren(), unsigned(pieces->size()));
    for (const auto &node : nodes) {
        if (node->type == Node::SUPPORT_FOOT)
            QCOMPARE(node->shape, style == 1 ? TrelSupportParam::SHAPE_OCTAGON
                                             : TrelSupportParam::SHAPE_IN_BASE);
    }
    if (base) {
        // The base node is reached through its piece and is not in treeDataList(), so saving the
        // nodes means appending it separately. Its two points match the two feet.
        const NodePtr baseNode = pieces->last()->treeRelation();
        QCOMPARE(baseNode->type, Node::SUPPORT_BASE);
        QCOMPARE(baseNode->points.size(), 2);
        QCOMPARE(int(baseNode->baseStyle), style);
        QVERIFY(!nodes.contains(baseNode));
    }
}

// The container does not keep list order: the touch pieces come first, the later one in front.
// Index 4 is the second touch, because both chains of four are listed before any foot.
void tst_FeetAndPieces::containerHasTouchPiecesFirst()
{
    FootRun run;
    run.chains({{10, 0, 21.8f}, {-10, 0, 21.8f}});
    run.strategy.generateSupportFootTreeData();
    TrelGeneralSupportFactory1 factory;
    run.strategy.GenerateSupportsFromTreeData(&factory, true);
    const auto pieces = run.strategy.supportInstanceList();
    const auto group = run.strategy.supportContainer();
    // List: touch 1, head 1, ... ; container: touch 2, touch 1, head 1, ...
    QCOMPARE(group->getChild(0), qSharedPointerCast<TrelNode>(pieces->at(4)));
    QCOMPARE(group->getChild(1), qSharedPointerCast<TrelNode>(pieces->at(0)));
    QCOMPARE(group->getChild(2), qSharedPointerCast<TrelNode>(pieces->at(1)));
}

void tst_FeetAndPieces::rebuildFromSavedNodes()
{
    FootRun run(params(0, false, TrelSupportParam::BASE_FULL));
    run.chains({{10, 0, 21.8f}, {-10, 0, 21.8f}});
    run.strategy.generateSupportFootTreeData();
    TrelGeneralSupportFactory1 factory;
    run.strategy.GenerateSupportsFromTreeData(&factory, true);
    const auto generated = run.strategy.supportInstanceList();

    // The saved nodes: the chains and the base node, read back with the flag false.
    QList<NodePtr> saved = run.strategy.treeDataList();
    saved.append(generated->last()->treeRelation());
    TestStrategy reader;
    // This style asks for no base, so a base in the result can come only from the saved node.
    reader.setParameters(params(0, false, TrelSupportParam::BASE_POINT)); // not used
    reader.setTreeDataList(saved);
    reader.GenerateSupportsFromTreeData(&factory, false);
    const auto rebuilt = reader.supportInstanceList();
    QCOMPARE(rebuilt->size(), generated->size());
    for (int i = 0; i < int(rebuilt->size()); ++i) {
        QCOMPARE(rebuilt->at(i)->getPosition(), generated->at(i)->getPosition());
        QCOMPARE(rebuilt->at(i)->treeRelation()->type, generated->at(i)->treeRelation()->type);
    }
    QCOMPARE(rebuilt->last()->treeRelation()->baseStyle, TrelSupportParam::BASE_FULL);

    // Without the base node: no base.
    saved.removeLast();
    // With the flag false no base is made up from the feet, so the 11 pieces become 10.
    TestStrategy noBase;
    noBase.setTreeDataList(saved);
    noBase.GenerateSupportsFromTreeData(&factory, false);
    QCOMPARE(noBase.supportInstanceList()->size(), generated->size() - 1);
}

// Cancelling is noticed only after a node has been handled: one piece is already in the list when
// the exception leaves, and it stays there. The flag remains set, so the foot step throws as well.
void tst_FeetAndPieces::cancelAfterANode()
{
    FootRun run;
    run.chains({{10, 0, 21.8f}});
    run.strategy.generateSupportFootTreeData();
    run.strategy.setTaskCanceled(true);
    TrelGeneralSupportFactory1 factory;
    QVERIFY_THROWS_EXCEPTION(TrelCreateSupports::WorkStatus,
                             run.strategy.GenerateSupportsFromTreeData(&factory, true));
    QCOMPARE(run.strategy.supportInstanceList()->size(), 1);
    QVERIFY_THROWS_EXCEPTION(TrelCreateSupports::WorkStatus,
                             run.strategy.generateSupportFootTreeData());
}

TREL_TEST_GUILESS_MAIN(tst_FeetAndPieces)
#include "tst_feetandpieces.moc"
