/*
 * Checks what a click on a model adds: a full support, a head to the tray, a little support, a
 * support standing on the model, or nothing. ClickParams fixes the shared parameters and
 * ClickBench answers the manager's rays from a script, so a case is decided by numbers alone and
 * needs no OpenGL context. A test clicks, then reads the pieces from the manager, the rays it
 * asked for and the undo steps it pushed. The parameters are shared by the whole program, so a
 * ClickParams has to live as long as the click it is meant for.
 */
#include "SupportEditFixture.h"
#include "SupportStrategyTestAccess.h"
#include "TrelTestMain.h"

#include <cmath>

namespace {

namespace fx = SupportEditFixture;

// The defaults the click rules are told with (head 1.8, body radius 1.0, touch 0.5, foot 1),
// tilt and connections as a case needs; the shared parameters come back afterwards.
struct ClickParams
{
    TrelSupportParam *param = TrelSupportParam::Instance();
    // Copied before the constructor's body changes anything. It reads through param, so it has to
    // stay declared after it.
    TrelSupportParam::Values saved = param->values();

    ClickParams(float tilt, bool connections)
    {
        param->setSupportHeadLength(1.8f, false);
        param->setSupportBodyRadius(1.0f, false);
        param->setSupportTouchPointRadius(0.5f, false);
        param->setFootHeight(1.0f, false);
        // With the point style no base piece joins the expected lists of types.
        param->setBaseStyle(TrelSupportParam::BASE_POINT);
        param->setTiltAngle(tilt, false);
        param->setHasConn(connections);
    }
    ~ClickParams()
    {
        // Done in the destructor so that the values also come back when a failed check leaves the
        // test early.
        param->setSupportHeadLength(saved.supportHeadLength, false);
        param->setSupportBodyRadius(saved.supportBodyRadius, false);
        param->setSupportTouchPointRadius(saved.supportTouchPointRadius, false);
        param->setFootHeight(saved.footHeight, false);
        param->setBaseStyle(saved.baseStyle);
        param->setTiltAngle(saved.tiltAngle, false);
        param->setHasConn(saved.hasConn);
    }
};

// A manager whose two rays are scripted: the first along the normal, the second down.
struct ClickBench
{
    fx::Bench bench;
    ScriptedRayProbe rays;
    // An answer that a test does not fill in counts as a miss, so a case sets only the rays that
    // hit.
    TrelRayProbe::Answer alongNormal;
    TrelRayProbe::Answer downwards;

    ClickBench()
    {
        bench.manager.setRayProbe(&rays);
        // The two rays are told apart by touch size: the one along the normal carries twice the
        // touch radius, the one downwards none. The answers are read when the ray is asked, so a
        // test may set them after construction. The lambda holds this object's address, so a
        // ClickBench must not be copied or moved.
        rays.answer = [this](const ScriptedRayProbe::Call &call) {
            return call.touchSize > 0.0f ? alongNormal : downwards;
        };
    }
    // The rays are destroyed before the bench, being declared after it, so the manager has to drop
    // its pointer to them first.
    ~ClickBench() { bench.manager.setRayProbe(nullptr); }

    // Point and normal come by value because onAddSupport may change what it is given. The result
    // is null if the model has no supports, which typesOf and nodeOfType accept.
    QSharedPointer<TrelSupportList> click(QVector3D point, QVector3D normal = {0, 0, -1})
    {
        bench.manager.onAddSupport(bench.a.data(), point, normal, nullptr);
        return bench.manager.getAllSupports().value(bench.a.data());
    }
};

TrelRayProbe::Answer hitAt(const QVector3D &p, const QVector3D &normal = {0, 0, 1})
{
    TrelRayProbe::Answer a;
    a.hit = true;
    a.point = p;
    a.normal = normal;
    return a;
}

QList<int> typesOf(const QSharedPointer<TrelSupportList> &pieces)
{
    QList<int> types;
    if (pieces)
        for (const fx::Piece &p : std::as_const(*pieces))
            types.append(int(p->treeRelation()->type));
    return types;
}

// Returns the first match, or null if the type is not there; the tests use null to tell which
// outcome they got.
fx::NodePtr nodeOfType(const QSharedPointer<TrelSupportList> &pieces, fx::Node::SupportDataType t)
{
    if (pieces)
        for (const fx::Piece &p : std::as_const(*pieces))
            if (p->treeRelation()->type == t)
                return p->treeRelation();
    return {};
}

// A direction straight down gives 90 and a level one 0. For a unit vector with z = -0.5 the result
// is asin(0.5), or 30 degrees.
float degreesBelowHorizontal(const QVector3D &d)
{
    return float(qRadiansToDegrees(std::asin(-d.normalized().z())));
}

} // namespace

class tst_SupportClickAdd : public QObject
{
    Q_OBJECT
private slots:
    void directionTilted_data();
    void directionTilted();
    void outcomes_data();
    void outcomes();
    void footLeansAwayFromTheCentre_data();
    void footLeansAwayFromTheCentre();
    void strutsComeAndGoWithTheSupport();
    void badInputAddsNothing_data();
    void badInputAddsNothing();
    void noContextAddsNothing();
};

void tst_SupportClickAdd::directionTilted_data()
{
    QTest::addColumn<float>("degrees");
    QTest::addColumn<float>("worked");
    // Only directions flatter than 30 degrees are turned; 30 itself is the edge and has to stay.
    QTest::newRow("20 degrees is turned to 30") << 20.0f << 30.0f;
    QTest::newRow("30 degrees stays") << 30.0f << 30.0f;
    QTest::newRow("60 degrees stays") << 60.0f << 60.0f;
}

void tst_SupportClickAdd::directionTilted()
{
    QFETCH(float, degrees);
    QFETCH(float, worked);
    ClickParams params(0.0f, false);
    ClickBench t;
    const float a = qDegreesToRadians(degrees);
    // Leaning towards -y, so that the axis across it is not the x axis.
    QVector3D normal(0, -std::cos(a), -std::sin(a));
    QVector3D point(5, 0, 10);
    // Calls the manager directly instead of click(), because the test needs the normal as the
    // manager has changed it.
    t.bench.manager.onAddSupport(t.bench.a.data(), point, normal, nullptr);
    QVERIFY(std::abs(degreesBelowHorizontal(normal) - worked) < 0.01f);
    // Turning may change only the steepness: x stays 0 and y stays negative, so the direction
    // still leans the same way.
    QVERIFY(std::abs(normal.x()) < 1e-5f);
    QVERIFY(normal.y() < 0.0f);
    // The first ray goes along the worked direction.
    QVERIFY(!t.rays.calls.isEmpty());
    QVERIFY((t.rays.calls.first().direction.normalized() - normal.normalized()).length() < 1e-5f);
}

void tst_SupportClickAdd::outcomes_data()
{
    using N = fx::Node;
    QTest::addColumn<QVector3D>("point");
    QTest::addColumn<bool>("firstHits");
    QTest::addColumn<QVector3D>("firstPoint");
    QTest::addColumn<bool>("secondHits");
    QTest::addColumn<QVector3D>("secondPoint");
    QTest::addColumn<QList<int>>("types");

    const QList<int> full{N::SUPPORT_TOUCH, N::SUPPORT_HEAD, N::SUPPORT_JOINT, N::SUPPORT_BODY,
                          N::SUPPORT_FOOT};
    const QVector3D none;
    // The head is 1.8 long, so from 3 it ends at 1.2, above the foot's top at 1.001, and there is
    // room for a body.
    QTest::newRow("plate 3 mm up: a full support on a foot")
        << QVector3D(5, 0, 3) << false << none << false << none << full;
    // From 2.5 the head would end at 0.7, lower than the foot is high, so the head alone reaches
    // down to the tray.
    QTest::newRow("plate 2.5 mm up: a head to the tray")
        << QVector3D(5, 0, 2.5f) << false << none << false << none
        << QList<int>{N::SUPPORT_TOUCH, N::SUPPORT_HEAD};
    // A little support is a touch, a body and an internal touch.
    QTest::newRow("model along the normal, 0.9 lower: a little support")
        << QVector3D(5, 0, 5) << true << QVector3D(5, 0, 4.1f) << false << none
        << QList<int>{N::SUPPORT_TOUCH, N::SUPPORT_LITTLE, N::SUPPORT_INTERNAL_TOUCH};
    // A hit along the normal settles the click: a gap of 0.7 is too small for a little support,
    // and there is no falling back to the tray. The row above, with 0.9, is just wide enough.
    QTest::newRow("model along the normal, 0.7 lower: nothing")
        << QVector3D(5, 0, 5) << true << QVector3D(5, 0, 4.3f) << false << none << QList<int>{};
    // The head ends at z = 3.2 and the ledge is at 1, so the gap is 2.2. The limit of 2.8 is the
    // head length 1.8 plus the body radius 1.0.
    QTest::newRow("ledge within 2.8 of the head end: a little support")
        << QVector3D(5, 0, 5) << false << none << true << QVector3D(5, 0, 1)
        << QList<int>{N::SUPPORT_TOUCH, N::SUPPORT_LITTLE, N::SUPPORT_INTERNAL_TOUCH};
    // Compare with the next row: both ledges are 2.9 from the head end at (5, 0, 3.2), just past
    // 2.8. What differs is the distance from the clicked point, about 3.4 here and 4.7 there, and
    // only the farther ledge carries the support.
    QTest::newRow("ledge far below, near the point: on the tray")
        << QVector3D(5, 0, 5) << false << none << true << QVector3D(7.9f, 0, 3.2f) << full;
    QTest::newRow("ledge far below and far from the point: on the ledge")
        << QVector3D(5, 0, 5) << false << none << true << QVector3D(5, 0, 0.3f)
        << QList<int>{N::SUPPORT_TOUCH,         N::SUPPORT_HEAD,        N::SUPPORT_JOINT,
                      N::SUPPORT_BODY,          N::SUPPORT_LOWER_JOINT, N::SUPPORT_LOWER_HEAD,
                      N::SUPPORT_INTERNAL_TOUCH};
    // At 0.4 the touch point with its radius of 0.5 would reach below the tray.
    QTest::newRow("point below the touch radius: nothing")
        << QVector3D(5, 0, 0.4f) << false << none << false << none << QList<int>{};
}

void tst_SupportClickAdd::outcomes()
{
    QFETCH(QVector3D, point);
    QFETCH(bool, firstHits);
    QFETCH(QVector3D, firstPoint);
    QFETCH(bool, secondHits);
    QFETCH(QVector3D, secondPoint);
    QFETCH(QList<int>, types);
    ClickParams params(0.0f, false);
    ClickBench t;
    if (firstHits)
        t.alongNormal = hitAt(firstPoint);
    if (secondHits)
        t.downwards = hitAt(secondPoint);
    const QSharedPointer<TrelSupportList> pieces = t.click(point);

    QList<int> got = typesOf(pieces);
    // Both lists are sorted, so the case fixes which pieces are made and how many, not their
    // order.
    std::sort(got.begin(), got.end());
    std::sort(types.begin(), types.end());
    QCOMPARE(got, types);
    // However many pieces a click adds, they make one undo step, and a click that adds nothing
    // must not leave an empty one.
    QCOMPARE(t.bench.stack.count(), types.isEmpty() ? 0 : 1);
    if (types.isEmpty())
        return;
    // Rays: along the normal from P with width 2br, length 2hl + br, touch size 2tr; then
    // straight down from the head end unless the first met the model.
    QCOMPARE(t.rays.calls.first().viewWidth, 2.0f);
    QCOMPARE(t.rays.calls.first().length, 4.6f);
    QCOMPARE(t.rays.calls.first().touchSize, 1.0f);
    if (t.rays.calls.size() > 1) {
        QCOMPARE(t.rays.calls.at(1).direction, QVector3D(0, 0, -1));
        QCOMPARE(t.rays.calls.at(1).origin, point + QVector3D(0, 0, -1.8f));
    }

    const fx::NodePtr head = nodeOfType(pieces, fx::Node::SUPPORT_HEAD);
    const fx::NodePtr foot = nodeOfType(pieces, fx::Node::SUPPORT_FOOT);
    const fx::NodePtr lowerHead = nodeOfType(pieces, fx::Node::SUPPORT_LOWER_HEAD);
    if (head && !foot && !lowerHead) {
        // The head to the tray under P.
        QCOMPARE(head->endPoint, QVector3D(point.x(), point.y(), 0));
        QCOMPARE(head->direction, QVector3D(0, 0, 1));
    }
    if (foot) {
        QVERIFY(std::abs(head->endPoint.z() - (point.z() - 1.8f)) < 1e-5f);
        QCOMPARE(foot->endPoint, QVector3D(point.x(), point.y(), 0));
        // The foot starts 0.001 above its height of 1.0, so that is where its top is expected,
        // while its end lies on the tray.
        QVERIFY(std::abs(foot->startPoint.z() - 1.001f) < 1e-5f);
    }
    if (lowerHead) {
        // A lower head is stored the other way round from what its place in the chain suggests: it
        // starts on the model and ends at the body, so body and lower head share their end point.
        QCOMPARE(lowerHead->startPoint, secondPoint);
        QCOMPARE(lowerHead->direction, QVector3D(0, 0, -1));
        const fx::NodePtr body = nodeOfType(pieces, fx::Node::SUPPORT_BODY);
        QCOMPARE(body->endPoint, lowerHead->endPoint);
    }
    if (const fx::NodePtr little = nodeOfType(pieces, fx::Node::SUPPORT_LITTLE))
        QCOMPARE(little->endPoint, firstHits ? firstPoint : secondPoint);
}

void tst_SupportClickAdd::footLeansAwayFromTheCentre_data()
{
    QTest::addColumn<float>("tilt");
    QTest::addColumn<bool>("leans");
    QTest::newRow("0 degrees: straight below") << 0.0f << false;
    QTest::newRow("10 degrees: away from the centre") << 10.0f << true;
    // Tilts out of range or not a number must act like 0 rather than throw the foot far off or
    // give it a position that is not a number.
    QTest::newRow("95 degrees: straight below") << 95.0f << false;
    QTest::newRow("not finite: straight below") << float(qQNaN()) << false;
    QTest::newRow("negative: straight below") << -10.0f << false;
}

void tst_SupportClickAdd::footLeansAwayFromTheCentre()
{
    QFETCH(float, tilt);
    QFETCH(bool, leans);
    ClickParams params(0.0f, false);
    // The stored value may be anything the settings held.
    TrelSupportParam::Instance()->setTiltAngle(tilt, false);
    ClickBench t;
    const fx::NodePtr foot = nodeOfType(t.click(QVector3D(5, 0, 10)), fx::Node::SUPPORT_FOOT);
    QVERIFY(foot);
    // The model here has no extent: its centre is the origin.
    if (leans)
        QVERIFY(foot->endPoint.x() > 5.1f);
    else
        QVERIFY(std::abs(foot->endPoint.x() - 5.0f) < 1e-4f);
    QVERIFY(std::abs(foot->endPoint.y()) < 1e-4f);
}

void tst_SupportClickAdd::strutsComeAndGoWithTheSupport()
{
    ClickParams params(0.0f, true);
    ClickBench t;
    ScriptedSegmentProbe segments;
    t.bench.manager.setSegmentProbe(&segments);
    // A post 3 away from the click and equally high gives the new support something to be tied to.
    const QList<fx::NodePtr> neighbour = fx::post(8, 0, 20);
    const fx::NodePtr neighbourBody = neighbour.at(3);
    const fx::Supports given = t.bench.give(t.bench.a.data(), neighbour);

    const QSharedPointer<TrelSupportList> pieces = t.click(QVector3D(5, 0, 20));
    // The new support and its struts share one undo step, so neither can be undone without the
    // other. The neighbour given before adds no step.
    QCOMPARE(t.bench.stack.count(), 1);
    QList<fx::Piece> struts;
    for (const fx::Piece &p : std::as_const(*pieces))
        if (p->treeRelation()->type == fx::Node::SUPPORT_CONNECTION)
            struts.append(p);
    QVERIFY(!struts.isEmpty());
    // A strut is also entered in the connections of the neighbour's body, so adding and removing
    // it has to touch a node outside the new support.
    QCOMPARE(neighbourBody->connections.size(), struts.size());

    t.bench.stack.undo();
    for (const fx::Piece &s : std::as_const(struts)) {
        // The list is the live one of the manager, so it shows the undo. The struts must leave the
        // list and the group alike.
        QCOMPARE(fx::countIn(*pieces, s), 0);
        QCOMPARE(fx::childCount(*given.group, s), 0);
    }
    // The undone struts no longer hang on the neighbour, so nothing done to it brings them
    // back.
    QVERIFY(neighbourBody->connections.isEmpty());

    t.bench.stack.redo();
    // Redo must hang the struts on the neighbour again exactly once; a second entry would make the
    // counts differ.
    QCOMPARE(neighbourBody->connections.size(), struts.size());
    for (const fx::Piece &s : std::as_const(struts))
        QCOMPARE(fx::childCount(*given.group, s), 1);
    // The probe is destroyed before the bench, so the manager must let go of it here.
    t.bench.manager.setSegmentProbe(nullptr);
}

void tst_SupportClickAdd::badInputAddsNothing_data()
{
    QTest::addColumn<QVector3D>("point");
    QTest::addColumn<QVector3D>("normal");
    QTest::addColumn<bool>("model");
    const float nan = float(qQNaN());
    QTest::newRow("zero normal") << QVector3D(5, 0, 5) << QVector3D(0, 0, 0) << true;
    QTest::newRow("normal not finite") << QVector3D(5, 0, 5) << QVector3D(0, nan, -1) << true;
    QTest::newRow("point not finite") << QVector3D(nan, 0, 5) << QVector3D(0, 0, -1) << true;
    QTest::newRow("point below the tray") << QVector3D(5, 0, -1) << QVector3D(0, 0, -1) << true;
    QTest::newRow("no model") << QVector3D(5, 0, 5) << QVector3D(0, 0, -1) << false;
}

void tst_SupportClickAdd::badInputAddsNothing()
{
    QFETCH(QVector3D, point);
    QFETCH(QVector3D, normal);
    QFETCH(bool, model);
    ClickParams params(0.0f, false);
    ClickBench t;
    // Qt Test fails the test if the announced message does not come, so this line also checks that
    // the refusal is reported.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("no support added"));
    t.bench.manager.onAddSupport(model ? t.bench.a.data() : nullptr, point, normal, nullptr);
    QCOMPARE(t.bench.stack.count(), 0);
    // The input is refused before a ray is asked for, and no empty entry for the model is left
    // behind.
    QVERIFY(t.rays.calls.isEmpty());
    QVERIFY(t.bench.manager.getAllSupports().isEmpty());
}

void tst_SupportClickAdd::noContextAddsNothing()
{
    ClickParams params(0.0f, false);
    // A plain bench without scripted rays: the manager has to look for itself, and without a
    // context it must warn and leave the scene alone.
    fx::Bench bench;
    QVector3D point(5, 0, 5), normal(0, 0, -1);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("no OpenGL context"));
    bench.manager.onAddSupport(bench.a.data(), point, normal, nullptr);
    QCOMPARE(bench.stack.count(), 0);
    QVERIFY(bench.manager.getAllSupports().isEmpty());
}

TREL_TEST_GUILESS_MAIN(tst_SupportClickAdd)
#include "tst_supportclickadd.moc"
