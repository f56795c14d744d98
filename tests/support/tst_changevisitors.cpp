/*
 * Checks the visitors that change finished support pieces in place. Support builds one piece of
 * each kind through the factory and hangs them under a group, so a visitor accepted by the group
 * meets them all and must change only its own kind. Placement snapshots taken beforehand show that
 * the others stayed put. The head and foot visitors differ in that they also offer a mesh through
 * newSupportData(), which the caller has to hand to the piece with setData().
 */
#include "TrelTestMain.h"

#include "scenegraph/TrelGroup.h"
#include "support/TrelSupportBuilders.h"
#include "support/TrelSupportChangeVistors.h"
#include "support/TrelSupportData.h"
#include "support/TrelSupportFactory.h"
#include "support/TrelSupportPieces.h"

namespace {

// One support of every piece kind under a group, the way a model's support group holds it.
struct Support
{
    Support()
    {
        TrelGeneralSupportFactory1 factory;
        // The factory hands out the base type. staticCast checks nothing at run time, so each cast
        // must name the class that this create call really makes.
        touch = factory.createSupportTouchPointInstance(QVector3D(0, 0, 10), 0.5f)
                    .staticCast<TrelTouchSupportInstance>();
        head
            = factory.createSupportHeadInstance(QVector3D(0, 0, 10), QVector3D(0, 0, 8), 0.5f, 1.0f)
                  .staticCast<TrelSupportHead>();
        joint = factory.createSupportJointInstance(QVector3D(0, 0, 8), 1.0f)
                    .staticCast<TrelSupportJoint>();
        // The body ends at z 1.001, exactly where the foot below begins, so the two meet without a
        // gap.
        body = factory
                   .createSupportBodyInstance(TrelSupportParam::SHAPE_OCTAGON, QVector3D(0, 0, 8),
                                              QVector3D(0, 0, 1.001f), 1.0f)
                   .staticCast<TrelSupportBody>();
        // A connection is the same class as a body, only slanting between two points, which is why
        // body visitors reach it too.
        connection = factory
                         .createSupportConnectionInstance(TrelSupportParam::SHAPE_OCTAGON,
                                                          QVector3D(0, 0, 6), QVector3D(4, 0, 5),
                                                          0.5f, 0.5f)
                         .staticCast<TrelSupportBody>();
        foot = factory
                   .createSupportFootInstance(TrelSupportParam::SHAPE_OCTAGON,
                                              QVector3D(0, 0, 1.001f), QVector3D(0, 0, 0), 1.0f)
                   .staticCast<TrelSupportFoot>();
        // Children of one group, so a single group.accept() offers a visitor to all six.
        for (const QSharedPointer<TrelSupportInstance> &piece :
             QList<QSharedPointer<TrelSupportInstance>>{touch, head, joint, body, connection, foot})
            group.addChild(piece);
    }

    TrelGroup group;
    QSharedPointer<TrelTouchSupportInstance> touch;
    QSharedPointer<TrelSupportHead> head;
    QSharedPointer<TrelSupportJoint> joint;
    QSharedPointer<TrelSupportBody> body;
    QSharedPointer<TrelSupportBody> connection;
    QSharedPointer<TrelSupportFoot> foot;
};

// Where a piece stands, how it is turned and how it is scaled. Equality is exact, without
// tolerance, so even a piece recomputed to nearly the same place would show up as changed.
struct Placement
{
    QVector3D position;
    QQuaternion attitude;
    QVector3D scale;
    bool operator==(const Placement &o) const
    {
        return position == o.position && attitude == o.attitude && scale == o.scale;
    }
};

Placement placementOf(const TrelPositionAttitudeTransfrom &t)
{
    return {t.getPosition(), t.getAttitude(), t.getScale()};
}

} // namespace

class tst_ChangeVisitors : public QObject
{
    Q_OBJECT
private slots:
    void touchPointVisitorsTouchOnlyTouchPoints();
    void jointVisitorsTouchOnlyJoints();
    void bodyRadiusOnBodiesConnectionsAndFeet();
    void positionVisitorsOnTheirPieces();
    void headVisitorBuildsNewMesh();
    void headVisitorOverSeveralHeadsKeepsLastMesh();
    void footDataVisitorTakesSharedFootMesh();
};

void tst_ChangeVisitors::touchPointVisitorsTouchOnlyTouchPoints()
{
    Support s;
    const Placement head = placementOf(*s.head), joint = placementOf(*s.joint),
                    body = placementOf(*s.body), foot = placementOf(*s.foot);
    TrelTouchPointRadiusChangedVistor radius(0.3f);
    s.group.accept(radius);
    QCOMPARE(s.touch->getRadius(), 0.3f);
    // Touch points scale evenly by their radius: 0.3 on each axis for radius 0.3.
    QCOMPARE(s.touch->getScale(), QVector3D(0.3f, 0.3f, 0.3f));
    QVERIFY(placementOf(*s.head) == head);
    QVERIFY(placementOf(*s.joint) == joint);
    QVERIFY(placementOf(*s.body) == body);
    QVERIFY(placementOf(*s.foot) == foot);
    // A Placement doesn't hold the radius, so the joint's own value is checked apart.
    QCOMPARE(s.joint->getRadius(), 1.0f);

    TrelTouchPointPositionChangedVistor move(QVector3D(1, 2, 11));
    s.group.accept(move);
    QCOMPARE(s.touch->getPosition(), QVector3D(1, 2, 11));
    QVERIFY(placementOf(*s.joint) == joint);
}

void tst_ChangeVisitors::jointVisitorsTouchOnlyJoints()
{
    Support s;
    // Taken before both joint visitors, so the one comparison at the end covers the radius change
    // and the move.
    const Placement touch = placementOf(*s.touch);
    TrelJointRadiusChangedVistor radius(0.7f);
    s.group.accept(radius);
    TrelJointPositionChangedVistor move(QVector3D(0, 1, 8));
    s.group.accept(move);
    QCOMPARE(s.joint->getRadius(), 0.7f);
    QCOMPARE(s.joint->getScale(), QVector3D(0.7f, 0.7f, 0.7f));
    QCOMPARE(s.joint->getPosition(), QVector3D(0, 1, 8));
    QVERIFY(placementOf(*s.touch) == touch);
}

void tst_ChangeVisitors::bodyRadiusOnBodiesConnectionsAndFeet()
{
    Support s;
    const Placement head = placementOf(*s.head);
    // The ends it carries are not used.
    TrelBodyRadiusChangedVistor radius(0.25f, QVector3D(9, 9, 9), QVector3D(-9, -9, -9));
    s.group.accept(radius);
    QCOMPARE(s.body->radius(), 0.25f);
    // Bodies and feet scale in x by the diameter, 2 x 0.25 = 0.5, unlike touch points and joints,
    // which scale by the radius.
    QCOMPARE(s.body->getScale().x(), 0.5f);
    QCOMPARE(s.connection->radius(), 0.25f);
    QCOMPARE(s.foot->radius(), 0.25f);
    QCOMPARE(s.foot->getScale().x(), 0.5f);
    // Still the factory's start, not the (9, 9, 9) that the visitor carried.
    QCOMPARE(s.body->startPoint(), QVector3D(0, 0, 8));
    QVERIFY(placementOf(*s.head) == head);

    // Accepted by a head alone it changes nothing.
    TrelBodyRadiusChangedVistor onHead(3.0f, QVector3D(), QVector3D());
    s.head->accept(onHead);
    QVERIFY(placementOf(*s.head) == head);
    QCOMPARE(s.head->getEndRadius(), 1.0f);
}

void tst_ChangeVisitors::positionVisitorsOnTheirPieces()
{
    Support s;
    const Placement foot = placementOf(*s.foot);
    // The radius 5.0 is carried along but not applied: the body keeps radius 1.0 below.
    TrelBodyPositionChangedVistor bodyMove(5.0f, QVector3D(2, 0, 8), QVector3D(2, 0, 2));
    s.body->accept(bodyMove);
    QCOMPARE(s.body->startPoint(), QVector3D(2, 0, 8));
    // The middle of the new ends: z (8 + 2) / 2 = 5. The scale then is diameter 2 across and
    // length 8 - 2 = 6 along.
    QCOMPARE(s.body->getPosition(), QVector3D(2, 0, 5));
    QCOMPARE(s.body->getScale(), QVector3D(2, 2, 6));
    QCOMPARE(s.body->radius(), 1.0f);
    // The same visitor accepted by a foot has to leave it alone.
    s.foot->accept(bodyMove);
    QVERIFY(placementOf(*s.foot) == foot);

    TrelFootPositionChangedVistor footMove(QVector3D(2, 0, 2), QVector3D(2, 0, 0));
    s.group.accept(footMove);
    // Again the middle of the ends, z 1, with diameter 2 and length 2 as the scale.
    QCOMPARE(s.foot->getPosition(), QVector3D(2, 0, 1));
    QCOMPARE(s.foot->getScale(), QVector3D(2, 2, 2));
    QCOMPARE(s.body->getPosition(), QVector3D(2, 0, 5));
}

void tst_ChangeVisitors::headVisitorBuildsNewMesh()
{
    Support s;
    TrelHeadChangedVistor visitor(QVector3D(0, 0, 2), QVector3D(0, 0, 0), 0.4f, 0.6f);
    // There is no mesh to fetch until a head has accepted the visitor.
    QVERIFY(visitor.newSupportData().isNull());

    const QSharedPointer<TrelSupportData> old = s.head->meshChild();
    // Set first to show that the visit does not end an edit in progress.
    s.head->setInEdit(true);
    s.head->accept(visitor);
    QCOMPARE(s.head->getStartCenter(), QVector3D(0, 0, 2));
    QCOMPARE(s.head->getEndCenter(), QVector3D(0, 0, 0));
    QCOMPARE(s.head->getStartRadius(), 0.4f);
    QCOMPARE(s.head->getEndRadius(), 0.6f);
    QVERIFY(s.head->isInEdit());

    const QSharedPointer<TrelSupportData> built = visitor.newSupportData();
    QVERIFY(built);
    QVERIFY(built != old);
    QCOMPARE(int(built->getVertexArray()->size()), 18);
    for (const QVector3D &v : std::as_const(*built->getVertexArray())) {
        const float ring = QVector2D(v.x(), v.y()).length();
        // The mesh is in the head's own coordinates, centred between its ends: the start at z 2
        // lies 1 above the middle. Vertices on the axis are passed over; the rest of that end must
        // lie at the start radius 0.4.
        if (qAbs(v.z() - 1.0f) < 1e-6f && ring > 1e-6f)
            QVERIFY(qAbs(ring - 0.4f) < 1e-6f);
    }
    // Still drawn with the old mesh until the caller hands the new one over.
    QCOMPARE(s.head->meshChild(), old);
    // Only the mesh is exchanged; the position remains the middle of the ends, (0, 0, 1).
    s.head->setData(built);
    QCOMPARE(s.head->meshChild(), built);
    QCOMPARE(s.head->getPosition(), QVector3D(0, 0, 1));
}

void tst_ChangeVisitors::headVisitorOverSeveralHeadsKeepsLastMesh()
{
    Support s;
    TrelGeneralSupportFactory1 factory;
    auto second
        = factory.createSupportHeadInstance(QVector3D(5, 0, 10), QVector3D(5, 0, 8), 0.5f, 1.0f)
              .staticCast<TrelSupportHead>();
    s.group.addChild(second);
    // Both heads take these values, but the visitor has just one newSupportData() to give, and
    // neither head draws it by itself.
    TrelHeadChangedVistor visitor(QVector3D(0, 0, 3), QVector3D(0, 0, 1), 0.3f, 0.9f);
    s.group.accept(visitor);
    QCOMPARE(s.head->getStartRadius(), 0.3f);
    QCOMPARE(second->getStartRadius(), 0.3f);
    QVERIFY(visitor.newSupportData());
    QVERIFY(visitor.newSupportData() != s.head->meshChild());
    QVERIFY(visitor.newSupportData() != second->meshChild());
}

void tst_ChangeVisitors::footDataVisitorTakesSharedFootMesh()
{
    Support s;
    TrelGeneralSupportFactory1 factory;
    // A foot of another shape than s.foot, so that ending up with the same mesh cannot come from
    // how they began.
    auto other = factory
                     .createSupportFootInstance(TrelSupportParam::SHAPE_PLUS,
                                                QVector3D(5, 0, 1.001f), QVector3D(5, 0, 0), 1.0f)
                     .staticCast<TrelSupportFoot>();

    TrelFootDataChangedVistor first;
    first.setShape(TrelSupportParam::SHAPE_IN_BASE);
    QVERIFY(first.newSupportData().isNull());
    s.foot->accept(first);
    TrelFootDataChangedVistor second;
    second.setShape(TrelSupportParam::SHAPE_IN_BASE);
    other->accept(second);

    // Declared before the director, which holds a pointer to it, and so destroyed after it.
    TrelSupportFootBuilder builder;
    TrelDirector director(&builder);
    const QSharedPointer<TrelSupportData> inBase
        = director.StartMakeSupport(TrelSupportParam::SHAPE_IN_BASE);
    // Shared pointers compare by address: both visitors and the director must give the very same
    // mesh object, not equal copies.
    QCOMPARE(first.newSupportData(), inBase);
    QCOMPARE(second.newSupportData(), inBase);
    s.foot->setData(first.newSupportData());
    other->setData(second.newSupportData());
    QCOMPARE(s.foot->meshChild(), other->meshChild());
}

TREL_TEST_GUILESS_MAIN(tst_ChangeVisitors)
#include "tst_changevisitors.moc"
