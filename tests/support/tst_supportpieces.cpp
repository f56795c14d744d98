/*
 * Checks how support pieces place their meshes, how they react to setters and mesh swaps, and how
 * visitors reach them. The stretched pieces share one rule: the mesh's z axis is turned onto start
 * minus end, its ends land on those two points, and its position is their midpoint. Pieces are
 * either constructed directly or made by a factory that lets several pieces share one mesh, so
 * some tests count a mesh's parents. Two small visitors record which apply overloads an accepted
 * node reaches. No state is kept between the tests, so each can run by itself.
 */
#include "TrelTestMain.h"

#include "render/TrelRenderSceneVistor.h"
#include "scenegraph/TrelGroup.h"
#include "scenegraph/TrelNodeVistor.h"
#include "support/TrelSupportBuilders.h"
#include "support/TrelSupportData.h"
#include "support/TrelSupportFactory.h"
#include "support/TrelSupportPieces.h"
#include "support/TrelSupportTreeData.h"

#include <cmath>
#include <functional>

namespace {

using PieceMaker = std::function<QSharedPointer<TrelSupportInstance>(TrelSupportFactory &)>;

// Compares by the distance between the points, an absolute limit that does not grow with the
// coordinates. Callers that go through a rotation, such as the oblique pieces, pass a wider 1e-4.
bool fuzzyEqual(const QVector3D &a, const QVector3D &b, float eps = 1e-5f)
{
    return (a - b).length() <= eps;
}

// Carries a point from the mesh's own coordinates into the world through the piece's placement, so
// a test can ask where a given end of the mesh comes to lie.
QVector3D placed(const TrelSupportInstance &piece, const QVector3D &local)
{
    QMatrix4x4 m;
    piece.computeLocalToWorldMatrix(m);
    return m.map(local);
}

// Records which apply overload each accepted node reached.
class RecordingVistor : public TrelNodeVistor
{
public:
    // The meshes hang below the pieces as children, so without traversing all children the "mesh"
    // entries would never be recorded.
    RecordingVistor()
        : TrelNodeVistor(TRAVERSE_ALL_CHILDREN)
    {}
    using TrelNodeVistor::apply;
    // Each override differs only in its label. The exact parameter type decides which one is
    // reached, and that is what the recorded list shows.
    void apply(TrelTouchSupportInstance &n) override { note("touch", n); }
    void apply(TrelSupportJoint &n) override { note("joint", n); }
    void apply(TrelSupportHead &n) override { note("head", n); }
    void apply(TrelSupportBody &n) override { note("body", n); }
    void apply(TrelSupportFoot &n) override { note("foot", n); }
    void apply(TrelSupportBase &n) override { note("base", n); }
    void apply(TrelSupportData &n) override
    {
        // The path length is taken before going on to the base class, while the node path still
        // ends at this mesh.
        seen.append("mesh");
        pathLengths.append(int(getNodePath().size()));
        TrelNodeVistor::apply(n);
    }

    QStringList seen;
    QList<int> pathLengths;

private:
    template<class T>
    void note(const char *kind, T &node)
    {
        // The qualified call runs the base class's version, which carries the visit on to the
        // children. A plain apply(node) would dispatch back to the override that called note and
        // never end.
        seen.append(QLatin1String(kind));
        TrelNodeVistor::apply(node);
    }
};

// Sees pieces only through the base-class overloads.
class BaseOnlyVistor : public TrelNodeVistor
{
public:
    BaseOnlyVistor()
        : TrelNodeVistor(TRAVERSE_ALL_CHILDREN)
    {}
    using TrelNodeVistor::apply;
    // The base version forwards a piece to the TrelTransform overload, so one piece raises both
    // pieces and transforms by one. Dropping the forwarding call would leave transforms at zero
    // and the meshes unvisited.
    void apply(TrelSupportInstance &node) override
    {
        ++pieces;
        TrelNodeVistor::apply(node);
    }
    void apply(TrelTransform &node) override
    {
        ++transforms;
        TrelNodeVistor::apply(node);
    }
    // Reached by the mesh under a piece, since this visitor has no overload for TrelSupportData
    // itself.
    void apply(TrelDrawable &node) override
    {
        ++drawables;
        TrelNodeVistor::apply(node);
    }
    int pieces = 0;
    int transforms = 0;
    int drawables = 0;
};

} // namespace

// The declaration has to stand at global scope, so the unnamed namespace is closed first.
// QTest::addColumn and QFETCH need it to carry a PieceMaker in a table row.
Q_DECLARE_METATYPE(PieceMaker)

class tst_SupportPieces : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs the private slots as tests; one whose name ends in _data is not a test but
    // fills the rows for the slot of the same name.
    void newNodeDefaults();
    void bodyPlacement();
    void reversedBodyTurnsHalfRound();
    void stretchedPiecesRunFromEndToStart_data();
    void stretchedPiecesRunFromEndToStart();
    void ballsScaleByRadius();
    void storingSettersWaitForPlacement();
    void footPlacementAndSetData();
    void headSetDataSwapsMesh();
    void basePlacement_data();
    void basePlacement();
    void zeroLengthPiecesStayFinite();
    void predicates_data();
    void predicates();
    void factoryMakesEveryKind();
    void connectionIsABodyOfTheStartRadius();
    void acceptReachesTheOwnOverload();
    void destroyedPieceLeavesSharedMesh();
    void renderPassReachesPiecesAsSupports();
    void chainOnTheTrayBuildsJoinedPieces();
};

void tst_SupportPieces::newNodeDefaults()
{
    // The radii and the length start at -1, which no real size can be, while the points and the
    // direction start at zero. Code that reads a node can therefore tell an unset size from a
    // small one.
    const TrelSupportTreeData node;
    QCOMPARE(node.startPoint, QVector3D(0, 0, 0));
    QCOMPARE(node.endPoint, QVector3D(0, 0, 0));
    QCOMPARE(node.direction, QVector3D(0, 0, 0));
    QCOMPARE(node.startRadius, -1.0f);
    QCOMPARE(node.endRadius, -1.0f);
    QCOMPARE(node.length, -1.0f);
    QCOMPARE(node.type, TrelSupportTreeData::SUPPORT_NONE);
    QCOMPARE(node.shape, TrelSupportParam::SHAPE_PLUS);
    QCOMPARE(node.baseStyle, TrelSupportParam::BASE_POINT);
    QVERIFY(!node.marked);
    QVERIFY(node.preNodes.isEmpty() && node.points.isEmpty() && node.connections.isEmpty()
            && node.connectedBodies.isEmpty());
    QVERIFY(node.nextNode.isNull() && node.supportInstance.isNull());
}

void tst_SupportPieces::bodyPlacement()
{
    TrelSupportBody body(TrelSupportParam::SHAPE_OCTAGON, QVector3D(0, 0, 10), QVector3D(0, 0, 2),
                         1.0f);
    // The scale is diameter, diameter, length: 2 * 1.0 across and 10 - 2 = 8 along z. The position
    // is the midpoint, (10 + 2) / 2 = 6.
    QCOMPARE(body.getScale(), QVector3D(2, 2, 8));
    // The mesh's z axis already points from the end to the start, so no turn is needed.
    QVERIFY(body.getAttitude().isIdentity());
    QCOMPARE(body.getPosition(), QVector3D(0, 0, 6));
    QCOMPARE(body.getNumChildren(), 1u);
    const TrelBoundingBoxf box = body.getBoundingBox();
    // The box runs from -1 to 1 in x and y, one radius each way, so with a scale of 2 the mesh
    // itself must be one unit across.
    QVERIFY(fuzzyEqual(box.minPoint(), QVector3D(-1, -1, 2)));
    QVERIFY(fuzzyEqual(box.maxPoint(), QVector3D(1, 1, 10)));
}

void tst_SupportPieces::reversedBodyTurnsHalfRound()
{
    TrelSupportBody body(TrelSupportParam::SHAPE_PLUS, QVector3D(0, 0, 2), QVector3D(0, 0, 10),
                         1.0f);
    // Swapping the two ends changes neither scale nor position, only the attitude, because the
    // length and the midpoint are the same both ways round.
    QCOMPARE(body.getScale(), QVector3D(2, 2, 8));
    QCOMPARE(body.getPosition(), QVector3D(0, 0, 6));
    // Here start minus end is (0, 0, -8), exactly opposite to the mesh's z axis. The cross product
    // of the two is zero and gives no turning axis, so one has to be chosen; the checks below
    // accept any horizontal one.
    const QQuaternion q = body.getAttitude();
    QVERIFY(fuzzyEqual(q.rotatedVector(QVector3D(0, 0, 1)), QVector3D(0, 0, -1)));
    // A half turn about a horizontal axis.
    QVERIFY(qAbs(q.scalar()) < 1e-6f);
    // A z part of zero keeps the axis horizontal. Together with a scalar part of zero, the cosine
    // of half of 180 degrees, this pins down a half turn that flips z.
    QVERIFY(qAbs(q.z()) < 1e-6f);
}

void tst_SupportPieces::stretchedPiecesRunFromEndToStart_data()
{
    QTest::addColumn<PieceMaker>("make");
    QTest::addColumn<QVector3D>("start");
    QTest::addColumn<QVector3D>("end");

    // The points differ in all three coordinates, by (-3, -4, 5) from end to start, so a swapped
    // axis or sign in the rotation would show.
    const QVector3D s(1, 2, 3), e(4, 6, -2);
    // The points are captured by value because the lambda is called from the test function, after
    // this data function and its locals are gone.
    QTest::newRow("oblique body") << PieceMaker([s, e](TrelSupportFactory &f) {
        return f.createSupportBodyInstance(TrelSupportParam::SHAPE_OCTAGON, s, e, 0.4f);
    }) << s << e;
    // The two radii differ on purpose: the axis ends must meet the points whichever radius the
    // connection uses.
    QTest::newRow("oblique connection") << PieceMaker([s, e](TrelSupportFactory &f) {
        return f.createSupportConnectionInstance(TrelSupportParam::SHAPE_PLUS, s, e, 0.3f, 0.7f);
    }) << s << e;
    QTest::newRow("oblique head") << PieceMaker([s, e](TrelSupportFactory &f) {
        return f.createSupportHeadInstance(s, e, 0.5f, 0.8f);
    }) << s << e;
    // The foot is upright and ends on z = 0, so this row covers the case without rotation.
    const QVector3D top(3, 4, 1.001f), tray(3, 4, 0);
    QTest::newRow("foot") << PieceMaker([top, tray](TrelSupportFactory &f) {
        return f.createSupportFootInstance(TrelSupportParam::SHAPE_OCTAGON, top, tray, 1.0f);
    }) << top << tray;
}

// The mesh's upper axis end lands on the start and its lower end on the end.
void tst_SupportPieces::stretchedPiecesRunFromEndToStart()
{
    QFETCH(PieceMaker, make);
    QFETCH(QVector3D, start);
    QFETCH(QVector3D, end);
    TrelGeneralSupportFactory1 factory;
    const QSharedPointer<TrelSupportInstance> piece = make(factory);
    // The mesh is checked for content first, since an empty one would have no meaningful z range
    // for the steps below.
    const QSharedPointer<TrelSupportData> mesh = piece->meshChild();
    QVERIFY(mesh && !mesh->isEmpty());
    // With the identity matrix the box stays in the mesh's own coordinates, so its z range gives
    // the two axis ends before placement.
    const TrelBoundingBoxf local = mesh->computeBoundingBox(QMatrix4x4());
    QVERIFY(fuzzyEqual(placed(*piece, QVector3D(0, 0, local.zMax())), start, 1e-4f));
    QVERIFY(fuzzyEqual(placed(*piece, QVector3D(0, 0, local.zMin())), end, 1e-4f));
    // Both ends landing right and the position being the midpoint together require the mesh to be
    // centred on its own z = 0.
    QVERIFY(fuzzyEqual(piece->getPosition(), (start + end) * 0.5f));
}

void tst_SupportPieces::ballsScaleByRadius()
{
    // Balls scale by the radius, not by the diameter as bodies do, because their mesh is a ball of
    // radius 1.
    TrelTouchSupportInstance touch(QVector3D(1, 2, 3), 0.5f);
    QCOMPARE(touch.getScale(), QVector3D(0.5f, 0.5f, 0.5f));
    QCOMPARE(touch.getCenter(), QVector3D(1, 2, 3));
    QVERIFY(touch.getAttitude().isIdentity());
    // Setting the radius of a touch point changes its scale at once, with no separate placement
    // call. A body behaves differently, as storingSettersWaitForPlacement shows.
    touch.setRadius(0.3f);
    QCOMPARE(touch.getRadius(), 0.3f);
    QCOMPARE(touch.getScale(), QVector3D(0.3f, 0.3f, 0.3f));

    TrelSupportJoint joint(QVector3D(0, 0, 5), 1.0f);
    QCOMPARE(joint.getScale(), QVector3D(1, 1, 1));
    // The centre of a joint likewise moves its position at once.
    joint.setCenter(QVector3D(0, 1, 5));
    QCOMPARE(joint.getPosition(), QVector3D(0, 1, 5));
    // The ball of radius 1 reaches one radius above the centre.
    QVERIFY(qAbs(joint.getBoundingBox().zMax() - 6.0f) < 1e-5f);
}

void tst_SupportPieces::storingSettersWaitForPlacement()
{
    TrelSupportBody body(TrelSupportParam::SHAPE_OCTAGON, QVector3D(0, 0, 10), QVector3D(0, 0, 2),
                         1.0f);
    // On a body the setter only stores the value: radius() answers 0.75 while the scale still
    // shows the old diameter of 2. Several values can so be changed before one placement.
    body.setRadius(0.75f);
    QCOMPARE(body.radius(), 0.75f);
    QCOMPARE(body.getScale(), QVector3D(2, 2, 8));
    body.setEndPoint(QVector3D(0, 0, 4));
    // calcMatrix applies everything stored so far. The radius gives 2 * 0.75 = 1.5 across, and the
    // ends at 10 and 4 give a length of 6 and a midpoint of 7.
    body.calcMatrix();
    QCOMPARE(body.getScale(), QVector3D(1.5f, 1.5f, 6));
    QCOMPARE(body.getPosition(), QVector3D(0, 0, 7));
}

void tst_SupportPieces::footPlacementAndSetData()
{
    TrelSupportFoot foot(TrelSupportParam::SHAPE_OCTAGON, QVector3D(3, 4, 1.001f),
                         QVector3D(3, 4, 0), 1.0f);
    QVERIFY(fuzzyEqual(foot.getPosition(), QVector3D(3, 4, 0.5005f)));
    QVERIFY(fuzzyEqual(foot.getScale(), QVector3D(2, 2, 1.001f)));
    QVERIFY(foot.getAttitude().isIdentity());

    // The foot is moved by its position alone, and its end points are not set here. setData then
    // has to bring them in line: half of the length 1.001 above and below z = 0.5005 gives 1.001
    // and 0.
    foot.setPosition(QVector3D(5, 6, 0.5005f));
    TrelSupportFootBuilder builder;
    TrelDirector director(&builder);
    const QSharedPointer<TrelSupportData> inBase
        = director.StartMakeSupport(TrelSupportParam::SHAPE_IN_BASE);
    foot.setData(inBase);
    QVERIFY(fuzzyEqual(foot.startPoint(), QVector3D(5, 6, 1.001f)));
    QVERIFY(fuzzyEqual(foot.endPoint(), QVector3D(5, 6, 0)));
    // The new mesh replaces the old child instead of joining it, so the foot never shows two
    // meshes.
    QCOMPARE(foot.getNumChildren(), 1u);
    QCOMPARE(foot.meshChild(), inBase);
    QCOMPARE(foot.getData(), inBase);
}

void tst_SupportPieces::headSetDataSwapsMesh()
{
    TrelSupportHead head(QVector3D(0, 0, 2), QVector3D(0, 0, 0), 0.4f, 0.6f);
    // Holding the head's first mesh here keeps it alive after the swap, so that its parent count
    // can still be read.
    const QSharedPointer<TrelSupportData> own = head.getData();
    QCOMPARE(head.meshChild(), own);
    QCOMPARE(head.getPosition(), QVector3D(0, 0, 1));

    // The start goes from above the end to beside it. Once setData has run, the placement must
    // follow: the midpoint of (2, 0, 0) and the origin is (1, 0, 0), and the mesh's z axis points
    // along x.
    head.setStartCenter(QVector3D(2, 0, 0));
    auto replacement = QSharedPointer<TrelSupportData>::create();
    head.setData(replacement);
    QCOMPARE(head.getNumChildren(), 1u);
    QCOMPARE(head.meshChild(), replacement);
    // No parents are left, so the head has let go of its old mesh and no other piece was using it.
    QCOMPARE(own->getNumParents(), 0);
    QCOMPARE(head.getPosition(), QVector3D(1, 0, 0));
    QVERIFY(fuzzyEqual(head.getAttitude().rotatedVector(QVector3D(0, 0, 1)), QVector3D(1, 0, 0)));
}

void tst_SupportPieces::basePlacement_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<QList<QVector3D>>("points");
    QTest::addColumn<QVector3D>("position");
    const QList<QVector3D> two = {QVector3D(0, 0, 0), QVector3D(10, 20, 0)};
    // The x and y lie midway between the two points. The height depends on the style: 0.7 for
    // style 1 and for a number outside the known styles, 0.5 for styles 2 to 4.
    QTest::newRow("point style") << 1 << two << QVector3D(5, 10, 0.7f);
    QTest::newRow("linear") << 2 << two << QVector3D(5, 10, 0.5f);
    QTest::newRow("triangular") << 3 << two << QVector3D(5, 10, 0.5f);
    QTest::newRow("full") << 4 << two << QVector3D(5, 10, 0.5f);
    QTest::newRow("unknown style") << 9 << two << QVector3D(5, 10, 0.7f);
    // Without points the centre given at construction is kept.
    QTest::newRow("no points") << 4 << QList<QVector3D>() << QVector3D(7, 8, 0.5f);
}

void tst_SupportPieces::basePlacement()
{
    QFETCH(int, style);
    QFETCH(QList<QVector3D>, points);
    QFETCH(QVector3D, position);
    // The centre (7, 8, 9) lies away from both points, so it is plain which source x and y came
    // from. Its z of 9 never survives, not even in the row without points.
    TrelSupportBase base(points, QVector3D(7, 8, 9), TrelSupportParam::BaseStyle(style), 1.0f,
                         1.0f);
    QVERIFY(fuzzyEqual(base.getPosition(), position));
    QVERIFY(base.getData());
    QCOMPARE(base.meshChild(), base.getData());
    QVERIFY(std::isfinite(base.getBoundingBox().zMax()) || !base.getBoundingBox().valid());
}

void tst_SupportPieces::zeroLengthPiecesStayFinite()
{
    const QVector3D p(1, 1, 1);
    // With both ends equal, start minus end has no direction to turn to, and normalizing it must
    // not bring in NaN. The piece keeps an identity attitude instead.
    TrelSupportBody body(TrelSupportParam::SHAPE_OCTAGON, p, p, 1.0f);
    QVERIFY(body.getAttitude().isIdentity());
    QCOMPARE(body.getScale(), QVector3D(2, 2, 0));
    QCOMPARE(body.getPosition(), p);
    // A scale of zero along z flattens the mesh to a disc at z = 1, and its box still counts as
    // valid.
    const TrelBoundingBoxf box = body.getBoundingBox();
    QVERIFY(box.valid());
    QCOMPARE(box.zMin(), 1.0f);
    QCOMPARE(box.zMax(), 1.0f);
    // A matrix with a zero scale has no true inverse, and dividing by that scale would give
    // infinities. The test only asks for finite entries, not for a particular inverse.
    QMatrix4x4 inverse;
    body.computeWorldToLocalMatrix(inverse);
    for (int i = 0; i < 16; ++i)
        QVERIFY(std::isfinite(inverse.constData()[i]));

    TrelSupportHead head(p, p, 0.5f, 0.5f);
    QVERIFY(head.getAttitude().isIdentity());
    QCOMPARE(head.getPosition(), p);
}

void tst_SupportPieces::predicates_data()
{
    // The second column lists, separated by spaces, the predicates that must answer true; those
    // left out must answer false. So each row checks all five.
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("trueFor");
    QTest::newRow("none") << 0 << "";
    QTest::newRow("touch") << 1 << "touch";
    QTest::newRow("head") << 2 << "";
    QTest::newRow("body") << 4 << "bodyOrLittle bodyOrConn";
    QTest::newRow("foot") << 5 << "upOrDown";
    QTest::newRow("lower joint") << 6 << "upOrDown";
    QTest::newRow("lower head") << 7 << "upOrDown";
    QTest::newRow("internal touch") << 8 << "touch upOrDown";
    QTest::newRow("connection") << 9 << "bodyOrConn";
    QTest::newRow("little") << 10 << "bodyOrLittle little";
    QTest::newRow("base") << 11 << "";
}

void tst_SupportPieces::predicates()
{
    QFETCH(int, type);
    QFETCH(QString, trueFor);
    // The piece is a body in every row while the node's type changes, which shows that the
    // predicates go by the chain node and not by the class of the piece.
    TrelSupportBody piece(TrelSupportParam::SHAPE_OCTAGON, QVector3D(0, 0, 2), QVector3D(), 1.0f);
    auto node = QSharedPointer<TrelSupportTreeData>::create();
    node->type = TrelSupportTreeData::SupportDataType(type);
    piece.setTreeRelation(node);
    // The list is searched for whole words, so "bodyOrLittle" does not count as "little".
    const QStringList expected = trueFor.split(' ', Qt::SkipEmptyParts);
    QCOMPARE(piece.isSupportTouch(), expected.contains("touch"));
    QCOMPARE(piece.isSupportBodyOrLittle(), expected.contains("bodyOrLittle"));
    QCOMPARE(piece.isLittleSupport(), expected.contains("little"));
    QCOMPARE(piece.isSupportBodyOrConn(), expected.contains("bodyOrConn"));
    QCOMPARE(piece.isSupportUporDown(), expected.contains("upOrDown"));
    QCOMPARE(piece.getSupportDataType(), type);

    // A piece without a chain node is none of these.
    piece.setTreeRelation({});
    QCOMPARE(piece.getSupportDataType(), int(TrelSupportPieceQuery::NO_SUPPORT_DATA));
    QVERIFY(!piece.isSupportTouch() && !piece.isSupportBodyOrLittle() && !piece.isLittleSupport()
            && !piece.isSupportBodyOrConn() && !piece.isSupportUporDown());
}

void tst_SupportPieces::factoryMakesEveryKind()
{
    TrelGeneralSupportFactory1 factory;
    const QVector3D a(0, 0, 5), b(0, 0, 1);
    const auto touch = factory.createSupportTouchPointInstance(a, 0.5f);
    const auto joint = factory.createSupportJointInstance(a, 0.5f);
    const auto head = factory.createSupportHeadInstance(a, b, 0.5f, 1.0f);
    const auto body
        = factory.createSupportBodyInstance(TrelSupportParam::SHAPE_OCTAGON, a, b, 1.0f);
    const auto foot = factory.createSupportFootInstance(TrelSupportParam::SHAPE_PLUS, a, b, 1.0f);
    const auto base
        = factory.createSupportBaseInstance({b}, b, TrelSupportParam::BASE_FULL, 1.001f, 1.0f);
    // The factory hands out pointers to the common base class, so a cast that succeeds is what
    // proves the kind of piece made.
    QVERIFY(touch.dynamicCast<TrelTouchSupportInstance>());
    QVERIFY(joint.dynamicCast<TrelSupportJoint>());
    QVERIFY(head.dynamicCast<TrelSupportHead>());
    QVERIFY(body.dynamicCast<TrelSupportBody>());
    QVERIFY(foot.dynamicCast<TrelSupportFoot>());
    QVERIFY(base.dynamicCast<TrelSupportBase>());
    // The braced list compiles only because all six create functions return the same pointer type.
    for (const auto &piece : {touch, joint, head, body, foot, base}) {
        QCOMPARE(piece->getNumChildren(), 1u);
        QCOMPARE(piece->index(), -1);
        QVERIFY(!piece->isInEdit());
        QCOMPARE(piece->getColorAlpha(), 1.0f);
        QVERIFY(!piece->instance());
    }
    // The two head radii differ, so a factory that passed them in the wrong order would fail here.
    QCOMPARE(head.dynamicCast<TrelSupportHead>()->getStartRadius(), 0.5f);
    QCOMPARE(head.dynamicCast<TrelSupportHead>()->getEndRadius(), 1.0f);
    QCOMPARE(base.dynamicCast<TrelSupportBase>()->getThickness(), 1.001f);
    QCOMPARE(base.dynamicCast<TrelSupportBase>()->getBaseType(), TrelSupportParam::BASE_FULL);
}

void tst_SupportPieces::connectionIsABodyOfTheStartRadius()
{
    TrelGeneralSupportFactory1 factory;
    const auto connection = factory.createSupportConnectionInstance(
        TrelSupportParam::SHAPE_OCTAGON, QVector3D(0, 0, 5), QVector3D(3, 0, 5), 0.3f, 0.7f);
    const auto body = connection.dynamicCast<TrelSupportBody>();
    QVERIFY(body);
    // The connection was given 0.3 at the start and 0.7 at the end; a body has one radius, and it
    // takes the first.
    QCOMPARE(body->radius(), 0.3f);

    const auto first = factory.createSupportBodyInstance(TrelSupportParam::SHAPE_OCTAGON,
                                                         QVector3D(0, 0, 5), QVector3D(), 1.0f);
    const auto second = factory.createSupportBodyInstance(TrelSupportParam::SHAPE_OCTAGON,
                                                          QVector3D(0, 0, 5), QVector3D(), 1.0f);
    // The pieces are separate objects, yet they hang on one mesh, as does the connection, since
    // all three have the octagon shape. Changing that mesh in place would change each of them.
    QVERIFY(first != second);
    QCOMPARE(first->meshChild(), second->meshChild());
    QCOMPARE(first->meshChild(), body->meshChild());
}

void tst_SupportPieces::acceptReachesTheOwnOverload()
{
    TrelGeneralSupportFactory1 factory;
    TrelGroup group;
    const QVector3D a(0, 0, 5), b(0, 0, 1);
    group.addChild(factory.createSupportTouchPointInstance(a, 0.5f));
    group.addChild(factory.createSupportJointInstance(a, 0.5f));
    group.addChild(factory.createSupportHeadInstance(a, b, 0.5f, 1.0f));
    group.addChild(factory.createSupportBodyInstance(TrelSupportParam::SHAPE_OCTAGON, a, b, 1.0f));
    // A connection has no overload of its own and is recorded as a second "body" below.
    group.addChild(
        factory.createSupportConnectionInstance(TrelSupportParam::SHAPE_OCTAGON, a, b, 1.0f, 1.0f));
    group.addChild(factory.createSupportFootInstance(TrelSupportParam::SHAPE_PLUS, a, b, 1.0f));
    group.addChild(
        factory.createSupportBaseInstance({b}, b, TrelSupportParam::BASE_POINT, 1.0f, 1.0f));

    RecordingVistor recorder;
    group.accept(recorder);
    QCOMPARE(recorder.seen, QStringList({"touch", "mesh", "joint", "mesh", "head", "mesh", "body",
                                         "mesh", "body", "mesh", "foot", "mesh", "base", "mesh"}));
    // group, piece, mesh
    for (int length : std::as_const(recorder.pathLengths))
        QCOMPARE(length, 3);

    // Without own overloads the defaults pass each piece on to its base classes.
    BaseOnlyVistor bases;
    // Seven pieces give seven transforms and seven drawables. The group adds to none of the
    // counters.
    group.accept(bases);
    QCOMPARE(bases.pieces, 7);
    QCOMPARE(bases.transforms, 7);
    QCOMPARE(bases.drawables, 7);

    // A mask shared with no bit stops at the piece.
    BaseOnlyVistor masked;
    // The masks 0x2 and 0x1 have no bit in common, so the first child is skipped and six of the
    // seven pieces remain.
    masked.setTraversalMask(0x2);
    group.getChild(0)->setNodeMask(0x1);
    group.accept(masked);
    QCOMPARE(masked.pieces, 6);
}

void tst_SupportPieces::destroyedPieceLeavesSharedMesh()
{
    TrelGeneralSupportFactory1 factory;
    auto first = factory.createSupportJointInstance(QVector3D(), 1.0f);
    // This pointer keeps the mesh alive after both joints are gone, so its count can be read at
    // the end.
    const QSharedPointer<TrelSupportData> mesh = first->meshChild();
    // Counting from this value, not from a fixed number, keeps the test right if the shared mesh
    // has other parents too.
    const int before = mesh->getNumParents();
    auto second = factory.createSupportJointInstance(QVector3D(1, 0, 0), 1.0f);
    QCOMPARE(mesh->getNumParents(), before + 1);
    second.reset();
    first.reset();
    // The value noted already included the first joint, so with both joints gone the count is one
    // lower. A parent entry left behind by a destroyed piece would show here.
    QCOMPARE(mesh->getNumParents(), before - 1);
}

// The scene's render pass knows pieces only through their accept chain and the piece query.
void tst_SupportPieces::renderPassReachesPiecesAsSupports()
{
    TrelGeneralSupportFactory1 factory;
    TrelGroup root;
    const auto head
        = factory.createSupportHeadInstance(QVector3D(0, 0, 5), QVector3D(0, 0, 3), 0.5f, 1.0f);
    const auto foot = factory.createSupportFootInstance(TrelSupportParam::SHAPE_OCTAGON,
                                                        QVector3D(0, 0, 1), QVector3D(), 1.0f);
    root.addChild(head);
    root.addChild(foot);
    TrelRenderSceneVistor render;
    // New pieces have an alpha of 1.0, so finding 0.3 afterwards proves that the pass recognised
    // each one as a support.
    render.setSupportColorAlpha(0.3f);
    root.accept(render);
    QCOMPARE(head->getColorAlpha(), 0.3f);
    QCOMPARE(foot->getColorAlpha(), 0.3f);
}

// A support standing on the tray (touch point, head, joint, body, foot), each piece made from
// its node's values: the pieces meet end to end, and the foot stands three times as wide.
void tst_SupportPieces::chainOnTheTrayBuildsJoinedPieces()
{
    const float touchRadius = 0.5f, rate = 1.0f, bodyRadius = 1.0f, footHeight = 1.0f;
    const QVector3D tip(2, 3, 10), joint(2, 3, 8.2f);
    // The foot's top lies 0.001 above the body's lower end, so the two overlap slightly instead of
    // just touching.
    const QVector3D bodyEnd(2, 3, footHeight + 0.001f), footTop(2, 3, footHeight + 0.002f);
    TrelGeneralSupportFactory1 factory;
    const auto touchPiece = factory.createSupportTouchPointInstance(tip, touchRadius);
    const auto headPiece
        = factory.createSupportHeadInstance(tip, joint, touchRadius * rate, bodyRadius);
    const auto jointPiece = factory.createSupportJointInstance(joint, bodyRadius);
    const auto bodyPiece = factory.createSupportBodyInstance(TrelSupportParam::SHAPE_OCTAGON, joint,
                                                             bodyEnd, bodyRadius);
    const auto footPiece = factory.createSupportFootInstance(
        TrelSupportParam::SHAPE_OCTAGON, footTop, QVector3D(2, 3, 0), bodyRadius);

    // The head's wide ring has no corner on the x axis: its corners sit half a step off, at 22.5
    // degrees, so it reaches only cos(22.5 degrees) = 0.924 of the radius, to x = 2.924. The body
    // does have a corner there and reaches x = 3 in full.
    const TrelBoundingBoxf head = headPiece->getBoundingBox();
    QVERIFY(qAbs(head.zMax() - 10.0f) < 1e-4f && qAbs(head.zMin() - 8.2f) < 1e-4f);
    // The wide ring at the joint has the body's radius; the touch end the touch radius.
    QVERIFY(qAbs(head.xMax() - 2.0f - bodyRadius * std::cos(float(M_PI) / 8.0f)) < 1e-4f);
    const TrelBoundingBoxf body = bodyPiece->getBoundingBox();
    QVERIFY(qAbs(body.zMax() - 8.2f) < 1e-4f && qAbs(body.zMin() - 1.001f) < 1e-4f);
    QVERIFY(qAbs(body.xMax() - 3.0f) < 1e-4f);
    const TrelBoundingBoxf foot = footPiece->getBoundingBox();
    QVERIFY(qAbs(foot.zMax() - 1.002f) < 1e-4f && qAbs(foot.zMin()) < 1e-4f);
    // The foot's axis is at x = 2, so it reaches two body radii out on this side.
    QVERIFY(qAbs(foot.xMax() - 4.0f) < 1e-4f);
    QVERIFY(fuzzyEqual(touchPiece->getPosition(), tip));
    QVERIFY(fuzzyEqual(jointPiece->getPosition(), joint));
    // The joint's ball rises one body radius above its centre, 8.2 + 1.0 = 9.2, and so overlaps
    // the lower part of the head.
    QVERIFY(qAbs(jointPiece->getBoundingBox().zMax() - 9.2f) < 1e-4f);
}

// The Q_OBJECT class is defined in a .cpp file, so its moc output is included after it; without
// that the class's meta-object code would be missing at link time.
TREL_TEST_GUILESS_MAIN(tst_SupportPieces)
#include "tst_supportpieces.moc"
