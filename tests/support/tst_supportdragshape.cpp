/*
 * Drives TrelSupportManager through edits of a grabbed support and checks where the nodes and
 * their pieces end up. The usual path is to build a chain of nodes, give it to a fixture bench,
 * grab one piece with onBeginSelectedSupportInEditMode, then drag over the model or the tray and
 * read the results back through the same node pointers. Sizes for newly made pieces come from the
 * TrelSupportParam singleton, shared by the tests, which initTestCase sets and cleanupTestCase
 * puts back. Node lists run top down: in a post, 0 is the touch, 1 the head, 2 the joint, 3 the
 * body and 4 the foot.
 */
#include "SupportEditFixture.h"
#include "TrelTestMain.h"

#include "support/TrelSupportPieces.h"

#include <QSignalSpy>

#include <cmath>

namespace fx = SupportEditFixture;

namespace {

constexpr float shapeDeg = 3.14159265358979f / 180.0f;

// Compares by the length of the difference, so errors on the three axes add up together. QCOMPARE
// on vectors is exact instead, and is kept for coordinates that must match to the last bit.
bool shapeNear(const QVector3D &a, const QVector3D &b, float eps = 1e-4f)
{
    return (a - b).length() <= eps;
}

QByteArray shapeText(const QVector3D &v)
{
    return QString("(%1, %2, %3)").arg(v.x()).arg(v.y()).arg(v.z()).toUtf8();
}

// Each argument is expanded twice, so it must have no side effects. On failure QVERIFY2 returns
// from the enclosing function, which therefore has to return void, and the rest of that test is
// skipped.
#define SHAPE_NEAR(a, b)                                                                           \
    QVERIFY2(shapeNear((a), (b)), QByteArray(shapeText(a) + " != " + shapeText(b)).constData())

// A support of body and foot alone, standing straight on the tray.
QList<fx::NodePtr> shapeStanding(float x, float y)
{
    // The body comes first and the foot second, so callers use index 0 for the body and 1 for the
    // foot. The body has nothing above it, which is what lets it travel with its foot.
    QList<fx::NodePtr> nodes{fx::node(fx::Node::SUPPORT_BODY, {x, y, 8}, {x, y, 1}, 0.5f, 0.5f),
                             fx::node(fx::Node::SUPPORT_FOOT, {x, y, 1}, {x, y, 0}, 0.5f, 0.5f)};
    fx::chain(nodes);
    return nodes;
}

// A touch and a head straight down to the tray.
QList<fx::NodePtr> shapeHeadOnly(float x, float y)
{
    // A touch is a single point, so its start and end coincide. The head reaches z = 0 itself,
    // with no joint, body or foot below it.
    QList<fx::NodePtr> nodes{fx::node(fx::Node::SUPPORT_TOUCH, {x, y, 6}, {x, y, 6}, 0.3f, 0.3f),
                             fx::node(fx::Node::SUPPORT_HEAD, {x, y, 6}, {x, y, 0}, 0.3f, 0.5f)};
    fx::chain(nodes);
    return nodes;
}

// A little support from (x, y, 5) down to (x, y, 2); the builder makes its two ends.
fx::NodePtr shapeLittle(float x, float y)
{
    return fx::node(fx::Node::SUPPORT_LITTLE, {x, y, 5}, {x, y, 2}, 0.3f, 0.3f);
}

// Gives a unit vector in the XZ plane, its angle measured from the horizontal rather than from the
// vertical. For example, 30 gives about (0.866, 0, -0.5), and with upward set (0.866, 0, 0.5).
QVector3D shapeDirection(float degreesBelow, bool upward = false)
{
    const float a = degreesBelow * shapeDeg;
    return QVector3D(std::cos(a), 0.0f, upward ? std::sin(a) : -std::sin(a));
}

// Constructing one takes a snapshot of the current parameters, since the member initialisers read
// the singleton at that moment. Nothing is written until apply() is called.
struct ShapeParams
{
    float touchR = TrelSupportParam::Instance()->supportTouchPointRadius();
    float headLen = TrelSupportParam::Instance()->supportHeadLength();
    float bodyR = TrelSupportParam::Instance()->supportBodyRadius();
    float rate = TrelSupportParam::Instance()->currentTouchHeadRate();
    float foot = TrelSupportParam::Instance()->footHeight();
    TrelSupportParam::BaseStyle base = TrelSupportParam::Instance()->baseStyle();
    TrelSupportParam::SupportShape shape = TrelSupportParam::Instance()->supportShape();

    void apply() const
    {
        TrelSupportParam *p = TrelSupportParam::Instance();
        p->setSupportTouchPointRadius(touchR, false);
        p->setSupportHeadLength(headLen, false);
        p->setSupportBodyRadius(bodyR, false);
        p->setCurrentTouchHeadRate(rate, false);
        p->setFootHeight(foot, false);
        p->setBaseStyle(base);
        p->setSupportShape(shape);
    }
};

} // namespace

class tst_SupportDragShape : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void touchNormals_data();
    void touchNormals();
    void refusedTouchHandsBackItsPlace();
    void headWithoutJoint();
    void shiftStandsTheBodyOnItsFoot();
    void internalTouchNormals_data();
    void internalTouchNormals();
    void littleSupportEndsFollow();
    void footOnTheTray();
    void footOntoTheModelAndBack();
    void lowerEndOntoTheTrayAndBack_data();
    void lowerEndOntoTheTrayAndBack();

private:
    // Filled when the test object is constructed, before initTestCase changes the parameters, so
    // it holds the values found at the start. Creating it any later would save the test values
    // instead.
    ShapeParams m_saved;
};

void tst_SupportDragShape::initTestCase()
{
    // Base style and support shape are not overridden here, so apply() writes back the values just
    // read for them. The head length of 2 and foot height of 1.5 differ from the 1 and 1 of the
    // fixture's post, which lets the tests tell new pieces from existing ones.
    ShapeParams p;
    p.touchR = 0.4f;
    p.headLen = 2.0f;
    p.bodyR = 0.6f;
    p.rate = 0.5f;
    p.foot = 1.5f;
    p.apply();
}

void tst_SupportDragShape::cleanupTestCase()
{
    m_saved.apply();
}

// The column "applied" is the normal the drag hands back. Normals less than 30 degrees below the
// horizontal are tilted down to 30, steeper ones pass unchanged, and upward ones are refused. The
// length of an accepted steep normal is kept too: (0, 0, -3) comes back as it was.
void tst_SupportDragShape::touchNormals_data()
{
    QTest::addColumn<QVector3D>("normal");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QVector3D>("applied");
    QTest::newRow("10 degrees below the horizontal")
        << shapeDirection(10) << true << shapeDirection(30);
    QTest::newRow("vertical wall") << QVector3D(1, 0, 0) << true << shapeDirection(30);
    QTest::newRow("60 degrees below") << shapeDirection(60) << true << shapeDirection(60);
    QTest::newRow("ceiling") << QVector3D(0, 0, -1) << true << QVector3D(0, 0, -1);
    QTest::newRow("not unit") << QVector3D(0, 0, -3) << true << QVector3D(0, 0, -3);
    QTest::newRow("upward face") << shapeDirection(20, true) << false << QVector3D();
    QTest::newRow("floor") << QVector3D(0, 0, 1) << false << QVector3D();
}

void tst_SupportDragShape::touchNormals()
{
    QFETCH(QVector3D, normal);
    QFETCH(bool, accepted);
    QFETCH(QVector3D, applied);
    fx::Bench t;
    const QList<fx::NodePtr> post = fx::post(0, 0);
    const fx::Supports s = t.give(t.a.data(), post);
    // Copied before the drag, because the body's lower end must be compared with where it stood
    // beforehand.
    const QVector3D bodyEnd = post[3]->endPoint;
    t.manager.onBeginSelectedSupportInEditMode(fx::pieceOf(post[0]).data());

    const QVector3D point(2, 1, 11);
    QVector3D n = normal;
    QCOMPARE(t.manager.modifySelectedSupports_DraggingOnModel(t.a.data(), point, n), accepted);
    // A refusal leaves the caller's normal as it was passed and moves nothing, so the geometry
    // checks below apply to accepted rows only.
    if (!accepted) {
        // The support stays where it was.
        QCOMPARE(n, normal);
        SHAPE_NEAR(post[0]->startPoint, QVector3D(0, 0, 10));
        SHAPE_NEAR(post[1]->direction, QVector3D(0, 0, 1));
        return;
    }
    SHAPE_NEAR(n, applied);
    // Touch at the point, the head along the applied normal, the joint at its end and the
    // body hanging from there to where it stood.
    const QVector3D dir = -applied.normalized();
    SHAPE_NEAR(post[0]->startPoint, point);
    SHAPE_NEAR(post[1]->direction, dir);
    SHAPE_NEAR(post[1]->startPoint, point);
    // The head keeps its own length of 1, not the parameter's 2. For the vertical wall the applied
    // normal is about (0.866, 0, -0.5), so from (2, 1, 11) the head ends near (2.866, 1, 10.5).
    SHAPE_NEAR(post[1]->endPoint, point - 1.0f * dir);
    SHAPE_NEAR(post[2]->startPoint, post[1]->endPoint);
    SHAPE_NEAR(post[3]->startPoint, post[1]->endPoint);
    SHAPE_NEAR(post[3]->endPoint, bodyEnd);
    SHAPE_NEAR(post[3]->direction, (bodyEnd - post[3]->startPoint).normalized());
    QCOMPARE(post[3]->length, (bodyEnd - post[3]->startPoint).length());
    // The pieces follow their nodes.
    const auto head = fx::pieceOf(post[1]).dynamicCast<TrelSupportHead>();
    QVERIFY(head);
    SHAPE_NEAR(head->getStartCenter(), point);
    SHAPE_NEAR(head->getEndCenter(), post[1]->endPoint);
    SHAPE_NEAR(fx::pieceOf(post[0])->getPosition(), point);
}

void tst_SupportDragShape::refusedTouchHandsBackItsPlace()
{
    fx::Bench t;
    const QList<fx::NodePtr> post = fx::post(0, 0);
    t.give(t.a.data(), post);
    QVector3D point(5, 5, 5);
    QVector3D normal(0, 0.6f, 0.8f);
    // Called on the node directly, without a grab. Point and normal go in by reference, and for
    // this upward normal both are overwritten with the touch's present place and the reverse of
    // its head's direction. modifySelectedSupports_DraggingOnModel differs here: on refusal it
    // leaves the caller's normal alone.
    t.manager.editOnUpdateTouchPosOnModel(post[0].data(), point, normal);
    SHAPE_NEAR(point, QVector3D(0, 0, 10));
    SHAPE_NEAR(normal, QVector3D(0, 0, -1));
    SHAPE_NEAR(post[1]->endPoint, QVector3D(0, 0, 9));
    SHAPE_NEAR(post[3]->startPoint, QVector3D(0, 0, 9));
}

void tst_SupportDragShape::headWithoutJoint()
{
    fx::Bench t;
    const QList<fx::NodePtr> nodes = shapeHeadOnly(0, 0);
    t.give(t.a.data(), nodes);
    t.manager.onBeginSelectedSupportInEditMode(fx::pieceOf(nodes[0]).data());
    QVector3D n = shapeDirection(45);
    QVERIFY(t.manager.modifySelectedSupports_DraggingOnModel(t.a.data(), {3, 4, 7.5f}, n));
    SHAPE_NEAR(nodes[0]->startPoint, QVector3D(3, 4, 7.5f));
    SHAPE_NEAR(nodes[1]->startPoint, QVector3D(3, 4, 7.5f));
    // With no joint to lean from, the 45 degree normal is accepted but does not tilt the head. It
    // stays vertical and ends on the tray right below the touch, so its length becomes the touch's
    // height, 7.5.
    SHAPE_NEAR(nodes[1]->endPoint, QVector3D(3, 4, 0));
    SHAPE_NEAR(nodes[1]->direction, QVector3D(0, 0, 1));
    QCOMPARE(nodes[1]->length, 7.5f);
}

void tst_SupportDragShape::shiftStandsTheBodyOnItsFoot()
{
    fx::Bench t;
    const QList<fx::NodePtr> post = fx::post(0, 0);
    t.give(t.a.data(), post);
    t.manager.onShiftKeyStatusChanged(true);
    t.manager.onBeginSelectedSupportInEditMode(fx::pieceOf(post[0]).data());
    QVector3D n(0, 0, -1);
    QVERIFY(t.manager.modifySelectedSupports_DraggingOnModel(t.a.data(), {3, -2, 12}, n));
    const fx::NodePtr body = post[3], foot = post[4];
    // The touch goes to z = 12 and the head of length 1 hangs straight down, so the body's top is
    // at 11. With Shift held, the foot moves under it and keeps its height of 1.
    SHAPE_NEAR(body->startPoint, QVector3D(3, -2, 11));
    SHAPE_NEAR(foot->startPoint, QVector3D(3, -2, 1));
    SHAPE_NEAR(foot->endPoint, QVector3D(3, -2, 0));
    // Straight down to 0.001 mm inside the foot's top, the offset taken in double.
    QCOMPARE(body->endPoint, QVector3D(3, -2, float(1.0 - 0.001)));
    SHAPE_NEAR(body->direction, QVector3D(0, 0, -1));
    QCOMPARE(body->length, float(11.0 - float(1.0 - 0.001)));

    // Without Shift the foot stays and the body leans from its new top.
    t.manager.onShiftKeyStatusChanged(false);
    QVERIFY(t.manager.modifySelectedSupports_DraggingOnModel(t.a.data(), {6, -2, 12}, n));
    SHAPE_NEAR(foot->startPoint, QVector3D(3, -2, 1));
    SHAPE_NEAR(body->endPoint, QVector3D(3, -2, 0.999f));
    SHAPE_NEAR(body->startPoint, QVector3D(6, -2, 11));
}

// Angles are those of the normal over the horizontal. Upward normals flatter than 30 degrees are
// raised to 30, while the downward one passes unchanged at 20, neither refused nor tilted. The
// grabbed index varies to show that the joint, head and touch all lead the same lower end.
void tst_SupportDragShape::internalTouchNormals_data()
{
    QTest::addColumn<int>("grabbed");
    QTest::addColumn<QVector3D>("normal");
    QTest::addColumn<QVector3D>("applied");
    // onModel: 4 lower joint, 5 lower head, 6 internal touch.
    QTest::newRow("10 degree slope, internal touch")
        << 6 << shapeDirection(10, true) << shapeDirection(30, true);
    QTest::newRow("10 degree slope, lower joint")
        << 4 << shapeDirection(10, true) << shapeDirection(30, true);
    QTest::newRow("steep face, lower head")
        << 5 << shapeDirection(70, true) << shapeDirection(70, true);
    QTest::newRow("downward face") << 6 << shapeDirection(20) << shapeDirection(20);
}

void tst_SupportDragShape::internalTouchNormals()
{
    QFETCH(int, grabbed);
    QFETCH(QVector3D, normal);
    QFETCH(QVector3D, applied);
    fx::Bench t;
    const QList<fx::NodePtr> nodes = fx::onModel(0, 0);
    t.give(t.a.data(), nodes);
    QSignalSpy changed(&t.manager, &TrelSupportManager::sig_supportChanged);
    t.manager.onBeginSelectedSupportInEditMode(fx::pieceOf(nodes[grabbed]).data());
    const QVector3D point(1, 2, 2);
    QVector3D n = normal;
    QVERIFY(t.manager.modifySelectedSupports_DraggingOnModel(t.a.data(), point, n));
    SHAPE_NEAR(n, applied);
    const fx::NodePtr body = nodes[3], joint = nodes[4], head = nodes[5], touch = nodes[6];
    SHAPE_NEAR(touch->startPoint, point);
    SHAPE_NEAR(head->direction, -applied);
    SHAPE_NEAR(head->startPoint, point);
    // The lower head starts at the touch and ends 1 further along the applied normal. For the 10
    // degree rows that is about (1.866, 2, 2.5), where the joint and the body's lower end must
    // meet it, while the body's top stays put.
    SHAPE_NEAR(head->endPoint, point + 1.0f * applied);
    SHAPE_NEAR(joint->startPoint, head->endPoint);
    SHAPE_NEAR(body->endPoint, head->endPoint);
    SHAPE_NEAR(body->startPoint, QVector3D(0, 0, 9));
    QVERIFY(changed.count() >= 1);
}

void tst_SupportDragShape::littleSupportEndsFollow()
{
    fx::Bench t;
    const fx::NodePtr little = shapeLittle(0, 0);
    t.give(t.a.data(), {little});
    // The ends are read only after give(), since shapeLittle makes the middle node alone and the
    // builder attaches the other two.
    const fx::NodePtr top = little->preNodes.first();
    const fx::NodePtr bottom = little->nextNode.toStrongRef();

    // The lower end follows the point whatever the normal.
    t.manager.onBeginSelectedSupportInEditMode(fx::pieceOf(bottom).data());
    QVector3D n(0.3f, 0, 0.95f);
    QVERIFY(t.manager.modifySelectedSupports_DraggingOnModel(t.a.data(), {1, 1, 1.5f}, n));
    QCOMPARE(bottom->startPoint, QVector3D(1, 1, 1.5f));
    QCOMPARE(little->endPoint, QVector3D(1, 1, 1.5f));
    QCOMPARE(fx::pieceOf(bottom)->getPosition(), QVector3D(1, 1, 1.5f));
    QCOMPARE(little->startPoint, QVector3D(0, 0, 5));

    // So does the upper end.
    t.manager.endEditSupport({1, 1, 1.5f}, n, true, {});
    t.manager.onBeginSelectedSupportInEditMode(fx::pieceOf(top).data());
    n = QVector3D(0, 0, -1);
    QVERIFY(t.manager.modifySelectedSupports_DraggingOnModel(t.a.data(), {-1, 0, 6}, n));
    QCOMPARE(top->startPoint, QVector3D(-1, 0, 6));
    QCOMPARE(little->startPoint, QVector3D(-1, 0, 6));
    QCOMPARE(fx::pieceOf(top)->getPosition(), QVector3D(-1, 0, 6));
    SHAPE_NEAR(little->direction, (QVector3D(1, 1, 1.5f) - QVector3D(-1, 0, 6)).normalized());
}

void tst_SupportDragShape::footOnTheTray()
{
    fx::Bench t;
    // Two supports share the bench, 10 apart in x, and differ in what sits above the body: nothing
    // for the first, a joint for the second.
    const QList<fx::NodePtr> standing = shapeStanding(0, 0);
    const QList<fx::NodePtr> post = fx::post(10, 0);
    t.give(t.a.data(), standing + post);

    // A free straight body goes with its foot.
    t.manager.onBeginSelectedSupportInEditMode(fx::pieceOf(standing[1]).data());
    t.manager.modifySelectedFootSupports_DraggingOnTray({2, 3, 0}, true);
    QCOMPARE(standing[1]->startPoint, QVector3D(2, 3, 1));
    QCOMPARE(standing[1]->endPoint, QVector3D(2, 3, 0));
    // The body's top shifts by the same x and y as the foot and keeps its height of 8, so the body
    // stays upright. Its lower end stops 0.001 inside the foot's top.
    QCOMPARE(standing[0]->startPoint, QVector3D(2, 3, 8));
    QCOMPARE(standing[0]->endPoint, QVector3D(2, 3, float(1.0 - 0.001)));
    t.manager.endEditSupport({2, 3, 0}, {0, 0, 1}, false, {2, 3, 0});

    // A body hanging from its joint keeps its top.
    t.manager.onBeginSelectedSupportInEditMode(fx::pieceOf(post[4]).data());
    t.manager.modifySelectedFootSupports_DraggingOnTray({12, 1, 0}, true);
    // The joint holds the top at (10, 0, 9), so moving the foot by (2, 1) makes the body lean
    // instead of shifting it.
    QCOMPARE(post[3]->startPoint, QVector3D(10, 0, 9));
    QCOMPARE(post[3]->endPoint, QVector3D(12, 1, 0.999f));
    SHAPE_NEAR(post[3]->direction, (QVector3D(12, 1, 0.999f) - QVector3D(10, 0, 9)).normalized());
    const auto foot = fx::pieceOf(post[4]).dynamicCast<TrelSupportFoot>();
    QVERIFY(foot);
}

void tst_SupportDragShape::footOntoTheModelAndBack()
{
    fx::Bench t;
    const QList<fx::NodePtr> post = fx::post(0, 0);
    const fx::Supports s = t.give(t.a.data(), post);
    const fx::NodePtr body = post[3];
    const fx::Piece foot = fx::pieceOf(post[4]);
    t.manager.onBeginSelectedSupportInEditMode(foot.data());

    // Onto the model: a lower joint, a lower head and an internal touch under the cursor.
    const QVector3D point(4, 0, 3);
    QVector3D n(0, 0, 1);
    QVERIFY(t.manager.modifySelectedSupports_DraggingOnModel(t.a.data(), point, n));
    const fx::NodePtr joint = body->nextNode.toStrongRef();
    QVERIFY(joint);
    QCOMPARE(joint->type, fx::Node::SUPPORT_LOWER_JOINT);
    const fx::NodePtr head = joint->nextNode.toStrongRef();
    const fx::NodePtr touch = head->nextNode.toStrongRef();
    QCOMPARE(head->type, fx::Node::SUPPORT_LOWER_HEAD);
    QCOMPARE(touch->type, fx::Node::SUPPORT_INTERNAL_TOUCH);
    QCOMPARE(touch->startPoint, point);
    QCOMPARE(touch->startRadius, 0.4f);
    // New pieces take their sizes from the parameters: head length 2, narrow radius 0.4 * 0.5 =
    // 0.2 and wide radius 0.6. From the touch at (4, 0, 3) along the upward normal, the head
    // therefore ends at (4, 0, 5).
    QCOMPARE(head->length, 2.0f);
    QCOMPARE(head->startRadius, 0.4f * 0.5f);
    QCOMPARE(head->endRadius, 0.6f);
    SHAPE_NEAR(head->endPoint, QVector3D(4, 0, 5));
    QCOMPARE(joint->startRadius, 0.6f);
    SHAPE_NEAR(joint->startPoint, QVector3D(4, 0, 5));
    SHAPE_NEAR(body->endPoint, QVector3D(4, 0, 5));
    // The foot waits out of the scene; the new touch piece is the group's first child.
    QCOMPARE(fx::childCount(*s.group, foot), 0);
    QCOMPARE(fx::countIn(*s.pieces, foot), 0);
    QCOMPARE(*t.manager.hiddenEndPieces(), TrelSupportList{foot});
    QCOMPARE(s.group->getChildren().first().data(), fx::pieceOf(touch).data());
    // This is a copy of the list, so the three pieces can still be looked up after the next drag
    // has replaced them. Its order, head, touch, joint, is part of the comparison.
    const TrelSupportList moving = *t.manager.tempSelection().value(t.a.data());
    QCOMPARE(moving, (TrelSupportList{fx::pieceOf(head), fx::pieceOf(touch), fx::pieceOf(joint)}));
    for (const fx::Piece &p : moving) {
        QCOMPARE(fx::countIn(*s.pieces, p), 1);
        QCOMPARE(p->instance(), t.a.data());
    }

    // Back on the tray: the very foot, under the cursor.
    t.manager.modifySelectedFootSupports_DraggingOnTray({5, 5, 0}, true);
    // Compared by pointer: the node that was grabbed must return, not a new foot of the same
    // shape. That is why it was kept among the hidden end pieces.
    QCOMPARE(body->nextNode.toStrongRef(), post[4]);
    QCOMPARE(fx::childCount(*s.group, foot), 1);
    QCOMPARE(fx::countIn(*s.pieces, foot), 1);
    QCOMPARE(post[4]->startPoint, QVector3D(5, 5, 1));
    QCOMPARE(body->endPoint, QVector3D(5, 5, 0.999f));
    for (const fx::Piece &p : moving)
        QCOMPARE(fx::countIn(*s.pieces, p), 0);

    // Onto the model again: fresh lower pieces.
    n = QVector3D(0, 0, 1);
    QVERIFY(t.manager.modifySelectedSupports_DraggingOnModel(t.a.data(), point, n));
    const fx::NodePtr again = body->nextNode.toStrongRef();
    QCOMPARE(again->type, fx::Node::SUPPORT_LOWER_JOINT);
    // The earlier joint is still held by a strong reference here, so its address cannot be reused
    // and unequal pointers do mean a new node.
    QVERIFY(again != joint);
    QCOMPARE(*t.manager.hiddenEndPieces(), TrelSupportList{foot});
    // Four pieces of the post remain without its foot, namely touch, head, joint and body, plus
    // the three new lower ones. A larger number would mean that pieces of the first pass were left
    // behind.
    QCOMPARE(s.pieces->size(), 4 + 3);
}

// The column "shape" is the shape expected on the new foot, not a setting. The test sets
// SHAPE_PLUS for both rows, so SHAPE_IN_BASE in the second can only follow from the base style.
void tst_SupportDragShape::lowerEndOntoTheTrayAndBack_data()
{
    QTest::addColumn<int>("baseStyle");
    QTest::addColumn<int>("shape");
    QTest::newRow("feet of their own")
        << int(TrelSupportParam::BASE_POINT) << int(TrelSupportParam::SHAPE_PLUS);
    QTest::newRow("feet in a base")
        << int(TrelSupportParam::BASE_LINEAR) << int(TrelSupportParam::SHAPE_IN_BASE);
}

void tst_SupportDragShape::lowerEndOntoTheTrayAndBack()
{
    QFETCH(int, baseStyle);
    QFETCH(int, shape);
    // Puts back the style and shape from its destructor, because a failing QCOMPARE or QVERIFY
    // returns early and would skip any restoring code at the end. It must be constructed before
    // the two setters below, or it would save the row's values.
    struct Restore
    {
        TrelSupportParam::BaseStyle base = TrelSupportParam::Instance()->baseStyle();
        TrelSupportParam::SupportShape shape = TrelSupportParam::Instance()->supportShape();
        ~Restore()
        {
            TrelSupportParam::Instance()->setBaseStyle(base);
            TrelSupportParam::Instance()->setSupportShape(shape);
        }
    } restore;
    TrelSupportParam::Instance()->setBaseStyle(TrelSupportParam::BaseStyle(baseStyle));
    TrelSupportParam::Instance()->setSupportShape(TrelSupportParam::SHAPE_PLUS);
    fx::Bench t;
    const QList<fx::NodePtr> nodes = fx::onModel(0, 0);
    const fx::Supports s = t.give(t.a.data(), nodes);
    const fx::NodePtr body = nodes[3];
    const TrelSupportList lower{fx::pieceOf(nodes[4]), fx::pieceOf(nodes[5]),
                                fx::pieceOf(nodes[6])};
    t.manager.onBeginSelectedSupportInEditMode(fx::pieceOf(nodes[5]).data());

    t.manager.modifySelectedFootSupports_DraggingOnTray({3, 0, 0}, true);
    const fx::NodePtr foot = body->nextNode.toStrongRef();
    QVERIFY(foot);
    QCOMPARE(foot->type, fx::Node::SUPPORT_FOOT);
    // A newly made foot uses the parameter height of 1.5 and its top lies 0.001 higher, at 1.501;
    // the body then ends 0.001 below that, at 1.5. The nested conversions reproduce the rounding,
    // since the comparison is exact.
    QCOMPARE(foot->startPoint, QVector3D(3, 0, float(double(0.0f) + float(1.5 + 0.001))));
    QCOMPARE(foot->endPoint, QVector3D(3, 0, 0));
    QCOMPARE(foot->startRadius, body->startRadius);
    QCOMPARE(int(foot->shape), shape);
    QCOMPARE(body->endPoint, QVector3D(3, 0, float(double(foot->startPoint.z()) - 0.001)));
    QCOMPARE(*t.manager.hiddenEndPieces(), lower);
    for (const fx::Piece &p : lower)
        QCOMPARE(fx::childCount(*s.group, p), 0);
    QCOMPARE(fx::countIn(*s.pieces, fx::pieceOf(foot)), 1);

    // Back on the model: the three pieces of the grab at the new point and normal.
    QVector3D n = shapeDirection(60, true);
    QVERIFY(t.manager.modifySelectedSupports_DraggingOnModel(t.a.data(), {-2, 0, 2}, n));
    // The grab began on the lower end, so its own joint, head and touch were the hidden pieces and
    // come back as the same nodes. The foot made during the drag is the temporary one and leaves
    // the group.
    QCOMPARE(body->nextNode.toStrongRef(), nodes[4]);
    for (const fx::Piece &p : lower) {
        QCOMPARE(fx::childCount(*s.group, p), 1);
        QCOMPARE(fx::countIn(*s.pieces, p), 1);
    }
    QCOMPARE(fx::childCount(*s.group, fx::pieceOf(foot)), 0);
    QCOMPARE(nodes[6]->startPoint, QVector3D(-2, 0, 2));
    // The returning head keeps its length of 1 instead of taking the parameter's 2, so it ends
    // near (-1.5, 0, 2.866).
    SHAPE_NEAR(nodes[5]->endPoint, QVector3D(-2, 0, 2) + shapeDirection(60, true));
    SHAPE_NEAR(body->endPoint, nodes[5]->endPoint);
}

// The class with Q_OBJECT is defined in a source file, so the moc output has to be included after
// it; without that its meta-object code would be missing at link time.
TREL_TEST_GUILESS_MAIN(tst_SupportDragShape)
#include "tst_supportdragshape.moc"
