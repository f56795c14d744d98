/*
 * Checks what the four head keys of the support manager do to a support: the axis a key picks for
 * a head direction, how joint and body follow the head, and what reaches the scene, the undo stack
 * and the change signal. The tests build a chain of nodes, give it to a bench, select it through
 * its touch piece, press keys and read the same nodes again, because the manager changes them in
 * place. Selecting has to come before pressing, as a press without a selection only redraws.
 */
#include "SupportEditFixture.h"
#include "TrelTestMain.h"
#include "support/TrelSupportPieces.h"

#include <QSignalSpy>
#include <QtTest>

#include <cmath>

namespace {

namespace fx = SupportEditFixture;
using Manager = TrelSupportManager;

// touch at (x, y, 10), a head 1.5 long pointing along v (unit) towards the touch, joint,
// body down to z 1 and a foot.
QList<fx::NodePtr> tiltChain(QVector3D v, float x = 0.0f, float y = 0.0f)
{
    const QVector3D t(x, y, 10.0f);
    // v points from the lower end of the head to the touch, so the end is found by going back
    // along it: v (0.6, 0, 0.8) gives e (-0.9, 0, 8.8). As v has length 1, e lies between z 8.5
    // and 11.5, and the body down to z 1 keeps a positive length even for a head that points down.
    const QVector3D e = t - 1.5f * v;
    const QVector3D b(e.x(), e.y(), 1.0f), f(e.x(), e.y(), 0.0f);
    // The order matters: the tests reach the head as 1, the joint as 2 and the body as 3. Joint
    // and body top both sit on e, the point that a tilt has to move as one.
    QList<fx::NodePtr> nodes{fx::node(fx::Node::SUPPORT_TOUCH, t, t, 0.3f, 0.3f),
                             fx::node(fx::Node::SUPPORT_HEAD, t, e, 0.3f, 0.5f),
                             fx::node(fx::Node::SUPPORT_JOINT, e, e, 0.5f, 0.5f),
                             fx::node(fx::Node::SUPPORT_BODY, e, b, 0.5f, 0.5f),
                             fx::node(fx::Node::SUPPORT_FOOT, b, f, 0.5f, 0.5f)};
    fx::chain(nodes);
    return nodes;
}

// Turns the key number of a test row into a call of the matching slot; a value other than Up, Down
// or Left counts as Right.
void tiltPress(Manager &manager, int key)
{
    switch (key) {
    case Manager::Up:
        manager.onHeadToUp();
        break;
    case Manager::Down:
        manager.onHeadToDown();
        break;
    case Manager::Left:
        manager.onHeadToLeft();
        break;
    default:
        manager.onHeadToRigth();
        break;
    }
}

// Compares the distance between the points. A NaN in either makes the result false, so a broken
// vector cannot pass as near.
bool tiltNear(const QVector3D &a, const QVector3D &b, float eps = 1e-5f)
{
    return (a - b).length() <= eps;
}

QByteArray tiltText(const QVector3D &v)
{
    return QByteArray::number(v.x()) + ", " + QByteArray::number(v.y()) + ", "
           + QByteArray::number(v.z());
}

// What a tilt moves: head end and direction, joint, body top.
struct TiltShape
{
    QVector3D headEnd, direction, joint, bodyTop;
    // Needs a chain of at least four nodes, since at() must get a valid index.
    static TiltShape of(const QList<fx::NodePtr> &c)
    {
        return {c.at(1)->endPoint, c.at(1)->direction, c.at(2)->startPoint, c.at(3)->startPoint};
    }
    // Equal means within 1e-5, because turning a head there and back leaves rounding in the
    // floats.
    bool operator==(const TiltShape &o) const
    {
        return tiltNear(headEnd, o.headEnd) && tiltNear(direction, o.direction)
               && tiltNear(joint, o.joint) && tiltNear(bodyTop, o.bodyTop);
    }
};

} // namespace

class tst_SupportTilt : public QObject
{
    Q_OBJECT
private slots:
    void axisTable_data();
    void axisTable();
    void upThenDownReturns();
    void selectionOverTwoModels();
    void headStraightToTrayStays();
    void nanDirectionTurnsNothing();
    void strutsLeaveAndPressesAreOneStep();
    void noSelectionOnlyRedraws();
};

// The rows hold the raw cross product, not a unit vector: left with v (0.6, 0.8, 0) is v x X = (0,
// 0, -0.8). For a vertical head v x Z would be zero and give no axis, so up and down use Y there.
void tst_SupportTilt::axisTable_data()
{
    QTest::addColumn<QVector3D>("v");
    QTest::addColumn<int>("key");
    QTest::addColumn<QVector3D>("axis");
    const QVector3D up(0, 0, 1), down(0, 0, -1);
    QTest::newRow("vertical up: v x Y") << up << int(Manager::Up) << QVector3D(-1, 0, 0);
    QTest::newRow("vertical down: Y x v") << up << int(Manager::Down) << QVector3D(1, 0, 0);
    QTest::newRow("vertical left: x=0,y=0 v x X") << up << int(Manager::Left) << QVector3D(0, 1, 0);
    QTest::newRow("vertical right: x=0,y=0 X x v")
        << up << int(Manager::Right) << QVector3D(0, -1, 0);
    QTest::newRow("straight down, up") << down << int(Manager::Up) << QVector3D(1, 0, 0);
    QTest::newRow("straight down, left") << down << int(Manager::Left) << QVector3D(0, -1, 0);
    const QVector3D pp(0.6f, 0.8f, 0), pm(0.6f, -0.8f, 0), mm(-0.6f, -0.8f, 0), mp(-0.6f, 0.8f, 0);
    QTest::newRow("slanted up: v x Z") << pp << int(Manager::Up) << QVector3D(0.8f, -0.6f, 0);
    QTest::newRow("slanted down: Z x v") << pp << int(Manager::Down) << QVector3D(-0.8f, 0.6f, 0);
    // Left and right choose by the signs of x and y. By the row names, y = 0 with x > 0 belongs to
    // Y x v for left and to v x Y for right, which are opposite, so the two keys still turn
    // against each other there.
    QTest::newRow("left x>0 y>0: v x X") << pp << int(Manager::Left) << QVector3D(0, 0, -0.8f);
    QTest::newRow("left x>0 y<=0: Y x v") << pm << int(Manager::Left) << QVector3D(0, 0, -0.6f);
    QTest::newRow("left x<0 y<0: X x v") << mm << int(Manager::Left) << QVector3D(0, 0, -0.8f);
    QTest::newRow("left x<0 y>=0: v x Y") << mp << int(Manager::Left) << QVector3D(0, 0, -0.6f);
    QTest::newRow("right x>0 y>=0: v x Y") << pp << int(Manager::Right) << QVector3D(0, 0, 0.6f);
    QTest::newRow("right x>0 y<0: v x X") << pm << int(Manager::Right) << QVector3D(0, 0, 0.8f);
    QTest::newRow("right x<0 y<=0: Y x v") << mm << int(Manager::Right) << QVector3D(0, 0, 0.6f);
    QTest::newRow("right x<0 y>0: X x v") << mp << int(Manager::Right) << QVector3D(0, 0, 0.8f);
    // With x = 0 the sign of y decides, and left and right swap their products.
    const QVector3D zn(0, -0.6f, 0.8f), zp(0, 0.6f, 0.8f);
    QTest::newRow("left x=0 y<0: X x v") << zn << int(Manager::Left) << QVector3D(0, -0.8f, -0.6f);
    QTest::newRow("right x=0 y<0: v x X") << zn << int(Manager::Right) << QVector3D(0, 0.8f, 0.6f);
    QTest::newRow("left x=0 y>0: v x X") << zp << int(Manager::Left) << QVector3D(0, 0.8f, -0.6f);
    QTest::newRow("right x=0 y>0: X x v") << zp << int(Manager::Right) << QVector3D(0, -0.8f, 0.6f);
}

void tst_SupportTilt::axisTable()
{
    QFETCH(QVector3D, v);
    QFETCH(int, key);
    QFETCH(QVector3D, axis);
    QVector3D got(0, 0, 0);
    Manager::getRotateAxis(Manager::Direction(key), got, v);
    QVERIFY2(tiltNear(got, axis), tiltText(got).constData());

    // The same key on a real head turns it 5 degrees about that axis at its touch point.
    fx::Bench t;
    const QList<fx::NodePtr> c = tiltChain(v);
    t.give(t.a.data(), c);
    t.manager.onSelectedSupport(fx::pieceOf(c.at(0)).data());
    // Taken before the press, as the head node itself is changed.
    const QVector3D touch = c.at(1)->startPoint;
    tiltPress(t.manager, key);
    // fromAxisAndAngle normalizes the axis, so its length does not alter the 5 degrees. For the
    // first row, v goes from (0, 0, 1) to (0, 0.087, 0.996) and the head end from (0, 0, 8.5) to
    // (0, -0.131, 8.506).
    const QVector3D expected = QQuaternion::fromAxisAndAngle(axis, 5.0f).rotatedVector(v);
    QVERIFY2(tiltNear(c.at(1)->direction, expected), tiltText(c.at(1)->direction).constData());
    QVERIFY(tiltNear(c.at(1)->startPoint, touch));
    QVERIFY(tiltNear(c.at(1)->endPoint, touch - 1.5f * expected, 1e-4f));
    QVERIFY(tiltNear(c.at(2)->startPoint, c.at(1)->endPoint));
    QVERIFY(tiltNear(c.at(3)->startPoint, c.at(1)->endPoint));
    // The piece in the scene has to follow its node, or the body would be shown with its old top.
    QVERIFY(tiltNear(fx::pieceOf(c.at(3)).dynamicCast<TrelSupportBody>()->startPoint(),
                     c.at(1)->endPoint, 1e-4f));
}

void tst_SupportTilt::upThenDownReturns()
{
    fx::Bench t;
    // The slanted start matters. From a vertical head, up tips it towards +Y about -X, and the
    // slanted rule Z x v for down then points along -X too, so the head would tip further instead
    // of returning. Here v stays in the XZ plane and the two axes are exact opposites.
    const QVector3D v = QVector3D(0.6f, 0.0f, 0.8f).normalized();
    const QList<fx::NodePtr> c = tiltChain(v);
    t.give(t.a.data(), c);
    t.manager.onSelectedSupport(fx::pieceOf(c.at(0)).data());
    const TiltShape before = TiltShape::of(c);
    t.manager.onHeadToUp();
    // Without this check, presses that did nothing would pass.
    QVERIFY(!(TiltShape::of(c) == before));
    t.manager.onHeadToDown();
    QVERIFY(TiltShape::of(c) == before);
}

void tst_SupportTilt::selectionOverTwoModels()
{
    fx::Bench t;
    const QList<fx::NodePtr> a = fx::post(0, 0), b = fx::post(5, 0);
    t.give(t.a.data(), a);
    t.give(t.b.data(), b);
    t.manager.onSelectedSupport(fx::pieceOf(a.at(0)).data());
    // The second selection adds to the first: both heads must turn below.
    t.manager.onSelectedSupport(fx::pieceOf(b.at(0)).data());
    // Created after the selections, so that only signals from the press are counted.
    QSignalSpy changed(&t.manager, &TrelSupportManager::sig_supportChanged);
    t.manager.onHeadToRigth();
    // Right on a vertical head turns about -Y, which leans it towards -X: (-0.087, 0, 0.996).
    const QVector3D turned
        = QQuaternion::fromAxisAndAngle(QVector3D(0, -1, 0), 5.0f).rotatedVector({0, 0, 1});
    QVERIFY(tiltNear(a.at(1)->direction, turned));
    QVERIFY(tiltNear(b.at(1)->direction, turned));
    QCOMPARE(changed.count(), 1);
}

// The chain is only a touch and a head reaching down to z 0, with no joint or body. Turning it by
// 5 degrees about its top would lift the end to about z 0.011, off the tray, so a press must
// change nothing and add no undo step.
void tst_SupportTilt::headStraightToTrayStays()
{
    fx::Bench t;
    const QVector3D top(0, 0, 3);
    const QList<fx::NodePtr> c{
        fx::node(fx::Node::SUPPORT_TOUCH, top, top, 0.3f, 0.3f),
        fx::node(fx::Node::SUPPORT_HEAD, top, QVector3D(0, 0, 0), 0.3f, 0.5f)};
    fx::chain(c);
    t.give(t.a.data(), c);
    t.manager.onSelectedSupport(fx::pieceOf(c.at(0)).data());
    const int steps = t.stack.count();
    const QVector3D end = c.at(1)->endPoint, direction = c.at(1)->direction;
    t.manager.onHeadToUp();
    t.manager.onHeadToLeft();
    QCOMPARE(c.at(1)->endPoint, end);
    QCOMPARE(c.at(1)->direction, direction);
    QCOMPARE(t.stack.count(), steps);
}

void tst_SupportTilt::nanDirectionTurnsNothing()
{
    fx::Bench t;
    const QList<fx::NodePtr> c = fx::post(0, 0);
    t.give(t.a.data(), c);
    t.manager.onSelectedSupport(fx::pieceOf(c.at(0)).data());
    // Only the direction is broken, after the selection; the points stay valid, so a change in
    // them would come from a press.
    c.at(1)->direction = QVector3D(std::nanf(""), 0.0f, 1.0f);
    const QVector3D end = c.at(1)->endPoint, joint = c.at(2)->startPoint;
    const int steps = t.stack.count();
    for (int key : {int(Manager::Up), int(Manager::Down), int(Manager::Left), int(Manager::Right)})
        tiltPress(t.manager, key);
    // NaN is not equal to itself, so an ordinary comparison with the old direction would fail.
    QVERIFY(std::isnan(c.at(1)->direction.x()));
    QCOMPARE(c.at(1)->endPoint, end);
    QCOMPARE(c.at(2)->startPoint, joint);
    QCOMPARE(t.stack.count(), steps);

    // The sevens show whether the axis was written: for a NaN direction it has to stay as it was
    // passed in.
    QVector3D axis(7, 7, 7);
    Manager::getRotateAxis(Manager::Left, axis, QVector3D(0, std::nanf(""), 1));
    QCOMPARE(axis, QVector3D(7, 7, 7));
}

void tst_SupportTilt::strutsLeaveAndPressesAreOneStep()
{
    fx::Bench t;
    const QList<fx::NodePtr> p1 = fx::post(0, 0), p2 = fx::post(3, 0);
    const fx::NodePtr c = fx::strut(p1.at(3), p2.at(3));
    const fx::Supports s = t.give(t.a.data(), p1 + p2 + QList<fx::NodePtr>{c});
    const fx::Piece strut = fx::pieceOf(c);
    t.manager.onSelectedSupport(fx::pieceOf(p1.at(0)).data());
    // Read after the selection, so that the difference further down comes from the presses alone.
    const int steps = t.stack.count();
    const TiltShape before = TiltShape::of(p1);

    t.manager.onHeadToUp();
    // The struts of the body under the head are out of the scene and the piece list.
    QCOMPARE(fx::countIn(*s.pieces, strut), 0);
    QCOMPARE(fx::childCount(*s.group, strut), 0);
    // Both bodies must drop the strut, not just the one under the turned head.
    QVERIFY(p1.at(3)->connections.isEmpty());
    QVERIFY(p2.at(3)->connections.isEmpty());
    // These presses join the step of the first one, so the single undo below goes back past all
    // three.
    t.manager.onHeadToLeft();
    t.manager.onHeadToUp();
    const TiltShape after = TiltShape::of(p1);
    QCOMPARE(t.stack.count(), steps + 1);

    QSignalSpy changed(&t.manager, &TrelSupportManager::sig_supportChanged);
    t.stack.undo();
    QVERIFY(TiltShape::of(p1) == before);
    QCOMPARE(fx::countIn(*s.pieces, strut), 1);
    QCOMPARE(fx::childCount(*s.group, strut), 1);
    QCOMPARE(p1.at(3)->connections, QList<fx::NodePtr>{c});
    QCOMPARE(p2.at(3)->connections, QList<fx::NodePtr>{c});
    QCOMPARE(c->connectedBodies.size(), 2);
    QCOMPARE(changed.count(), 1);

    // Redo goes straight to the shape after the third press and takes the strut out again.
    t.stack.redo();
    QVERIFY(TiltShape::of(p1) == after);
    QCOMPARE(fx::countIn(*s.pieces, strut), 0);
    QCOMPARE(fx::childCount(*s.group, strut), 0);
    QVERIFY(c->connectedBodies.isEmpty());

    // Another selection starts a step of its own.
    t.manager.onSelectedSupport(fx::pieceOf(p2.at(0)).data());
    // Read after selecting, so just the press counts.
    const int selected = t.stack.count();
    t.manager.onHeadToDown();
    QCOMPARE(t.stack.count(), selected + 1);
}

void tst_SupportTilt::noSelectionOnlyRedraws()
{
    fx::Bench t;
    const QList<fx::NodePtr> c = fx::post(0, 0);
    t.give(t.a.data(), c);
    const int draws = t.draw.draws;
    const QVector3D direction = c.at(1)->direction;
    t.manager.onHeadToUp();
    QCOMPARE(c.at(1)->direction, direction);
    QCOMPARE(t.draw.draws, draws + 1);
    // A total of zero also shows that giving the chain to the bench adds no step.
    QCOMPARE(t.stack.count(), 0);
}

// The moc include that follows is needed because the Q_OBJECT class is declared in a .cpp file.
TREL_TEST_GUILESS_MAIN(tst_SupportTilt)
#include "tst_supporttilt.moc"
