/*
 * Runs the scene's query visitors over small hand-made trees and compares what they collect with
 * values worked out by hand. Meshes hang under instances, which carry position, attitude, scale
 * and mirroring, and instances hang under groups; accept on a node starts the walk, and the result
 * is then read from the visitor. Results build up in the visitor, so one that is used again is
 * reset where an earlier result must not count. The floor visitor differs in that it moves the
 * instances it meets.
 */
#include "SceneTestCompare.h"
#include "SceneTestMeshes.h"
#include "TrelTestMain.h"

#include "scene/TrelModelInstance.h"
#include "scene/TrelSceneQueryVisitors.h"
#include "scenegraph/TrelGroup.h"

using namespace SceneTestMeshes;

namespace {

// The instance holds the mesh by shared pointer, so passing one mesh to several calls gives
// several instances of the same mesh.
QSharedPointer<TrelModelInstance> placed(const QSharedPointer<TrelModelData> &mesh,
                                         const QVector3D &position = QVector3D())
{
    auto instance = QSharedPointer<TrelModelInstance>::create();
    instance->addChild(mesh);
    instance->setPosition(position);
    return instance;
}

// A box from (0, 0, 0) to (2, 4, 6), so that moves and turns are easy to read back.
QSharedPointer<TrelModelData> block()
{
    // Three triangles do not close the box, but its corners (0, 0, 0) and (2, 4, 6) are both
    // vertices, which is enough to fix the bounds.
    return makeMesh({{0, 0, 0}, {2, 0, 0}, {0, 4, 0}, {0, 0, 6}, {2, 4, 6}},
                    {0, 2, 1, 0, 1, 3, 1, 2, 4});
}

using SceneTestCompare::near;

} // namespace

class tst_QueryVisitors : public QObject
{
    Q_OBJECT
private slots:
    void sceneInfoListsSharedMeshOnce();
    void collectModelFindsLastMeshOrNull();
    void instanceBoundUnitesModels();
    void floor_data();
    void floor();
    void worldCoordWinding_data();
    void worldCoordWinding();
    void worldCoordMovesVerticesTurnsNormals();
    void worldCoordNormalsUnderNonUniformScale();
    void exactMeshBox();
};

void tst_QueryVisitors::sceneInfoListsSharedMeshOnce()
{
    auto shared = block();
    auto own = block();
    auto first = placed(shared);
    auto second = placed(shared);
    auto third = placed(own);
    TrelGroup root;
    root.addChild(block()); // met before any model: shown by none, not listed
    root.addChild(first);
    root.addChild(third);
    // Added after third on purpose: both users of the shared mesh must be gathered under one key
    // although another model lies between them.
    root.addChild(second);

    TrelCollectSceneInfoVistor visitor;
    root.accept(visitor);
    const TrelCollectSceneInfoVistor::SceneInfo info = visitor.getSceneInfo();
    QCOMPARE(info.size(), 2);
    QCOMPARE(info.value(shared.data()), (QList<TrelModelInstance *>{first.data(), second.data()}));
    QCOMPARE(info.value(own.data()), (QList<TrelModelInstance *>{third.data()}));

    visitor.reset();
    QVERIFY(visitor.getSceneInfo().isEmpty());
    // After the reset, a walk from second alone must list second and not first, which shares the
    // mesh but is not visited.
    second->accept(visitor);
    QCOMPARE(visitor.getSceneInfo().value(shared.data()),
             (QList<TrelModelInstance *>{second.data()}));
}

void tst_QueryVisitors::collectModelFindsLastMeshOrNull()
{
    TrelGroup empty;
    // A nested group makes the walk go down a level and still find no mesh, so the result must be
    // null.
    empty.addChild(QSharedPointer<TrelGroup>::create());
    TrelCollectModelVisitor none;
    empty.accept(none);
    QVERIFY(!none.getModelData());

    auto a = block();
    auto b = block();
    TrelGroup root;
    root.addChild(placed(a));
    root.addChild(placed(b));
    TrelCollectModelVisitor visitor;
    root.accept(visitor);
    // Both meshes are met, and the later one replaces the earlier.
    QCOMPARE(visitor.getModelData(), b.data());
}

void tst_QueryVisitors::instanceBoundUnitesModels()
{
    TrelGroup root;
    TrelComputeInstanceBoundVistor visitor;
    root.accept(visitor);
    QVERIFY(!visitor.getBoundingBox().valid());
    // An empty box is told by its limits as well: the minimum still has its starting value.
    QCOMPARE(visitor.getBoundingBox().xMin(), TrelBoundingBoxf::emptyMin());

    root.addChild(placed(block(), QVector3D(10, 0, 0)));
    root.addChild(placed(block(), QVector3D(-5, 0, 1)));
    root.addChild(QSharedPointer<TrelModelInstance>::create()); // no mesh: empty box, skipped
    root.accept(visitor);
    // The blocks span x 10 to 12 and -5 to -3, and z 0 to 6 and 1 to 7. The union takes the
    // outermost of each, while y is 0 to 4 in both.
    QCOMPARE(visitor.getBoundingBox(), TrelBoundingBoxf(-5, 0, 0, 12, 4, 7));
    visitor.reset();
    QVERIFY(!visitor.getBoundingBox().valid());
}

void tst_QueryVisitors::floor_data()
{
    QTest::addColumn<float>("lowest");
    QTest::newRow("below the tray") << -5.0f;
    QTest::newRow("above the tray") << 3.0f;
    QTest::newRow("on the tray") << 0.0f;
}

void tst_QueryVisitors::floor()
{
    // This is the instance's z position. The turned block reaches 2 below it, so -5 gives a lowest
    // point of -7, a lift of 7 and a final position of 2, and the other rows end at 2 as well.
    QFETCH(float, lowest);
    auto instance = placed(block(), QVector3D(7, -2, lowest));
    instance->setAttitude(QQuaternion::fromAxisAndAngle(0, 1, 0, 90));
    // Turned about y the block reaches from x 0 to 6 and z -2 to 0 around its origin.
    const float boxLow = instance->getBoundingBox().zMin();
    auto empty = QSharedPointer<TrelModelInstance>::create();
    empty->setPosition(QVector3D(1, 1, 1));
    TrelGroup root;
    root.addChild(instance);
    root.addChild(empty);

    TrelFloorInstanceVistor visitor;
    root.accept(visitor);
    // QCOMPARE on floats allows a relative error, which is next to nothing around zero; adding 1
    // to both sides gives rounding some room.
    QCOMPARE(instance->getBoundingBox().zMin() + 1.0f, 1.0f);
    QCOMPARE(instance->getPosition().x(), 7.0f);
    QCOMPARE(instance->getPosition().y(), -2.0f);
    QCOMPARE(instance->getPosition().z(), lowest - boxLow);
    // Without a mesh there is no lowest point to lay on the tray, so the instance stays put.
    QCOMPARE(empty->getPosition(), QVector3D(1, 1, 1));
}

void tst_QueryVisitors::worldCoordWinding_data()
{
    // The flag holds one bit per axis: 1 for x, 2 for y, 4 for z. An odd number of mirrored axes
    // turns the triangles inside out and an even number cancels, so 3 keeps the winding and 7
    // flips it.
    QTest::addColumn<int>("mirror");
    QTest::addColumn<bool>("flipped");
    QTest::newRow("none") << 0 << false;
    QTest::newRow("x") << 1 << true;
    QTest::newRow("y") << 2 << true;
    QTest::newRow("x and y") << 3 << false;
    QTest::newRow("z") << 4 << true;
    QTest::newRow("x and z") << 5 << false;
    QTest::newRow("y and z") << 6 << false;
    QTest::newRow("all three") << 7 << true;
}

void tst_QueryVisitors::worldCoordWinding()
{
    QFETCH(int, mirror);
    QFETCH(bool, flipped);
    auto mesh = makeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 1}}, {0, 1, 2, 1, 3, 2});
    auto instance = placed(mesh);
    instance->setMirrorFlag(mirror);

    TrelModelWorldCoordVisitor visitor;
    instance->accept(visitor);
    QCOMPARE(visitor.mirrorFlag, mirror);
    // A flip swaps the last two corners of each triangle: 0, 1, 2 becomes 0, 2, 1 and 1, 3, 2
    // becomes 1, 2, 3.
    const QList<unsigned int> expected
        = flipped ? QList<unsigned int>{0, 2, 1, 1, 2, 3} : QList<unsigned int>{0, 1, 2, 1, 3, 2};
    QCOMPARE(*visitor.indices, expected);

    // The collected triangles face out: their winding normal matches the mapped normal.
    const QList<QVector3D> &v = *visitor.vertices;
    const QVector3D winding = QVector3D::crossProduct(v[int(expected[1])] - v[int(expected[0])],
                                                      v[int(expected[2])] - v[int(expected[0])]);
    QVERIFY(QVector3D::dotProduct(winding, visitor.normals->at(0)) > 0.0f);
    QCOMPARE(visitor.faces, QSharedPointer<std::vector<FacetTri>>(mesh->getFaceArray2()));
    QCOMPARE(visitor.halfEdges->size(), mesh->getHalfEdgeArray()->size());
}

void tst_QueryVisitors::worldCoordMovesVerticesTurnsNormals()
{
    auto mesh = block();
    auto instance = placed(mesh, QVector3D(100, 0, 0));
    const QQuaternion turn = QQuaternion::fromAxisAndAngle(0, 0, 1, 90);
    instance->setAttitude(turn);

    TrelModelWorldCoordVisitor visitor;
    instance->accept(visitor);
    const QList<QVector3D> &vertices = *visitor.vertices;
    QCOMPARE(vertices.size(), 5);
    for (int i = 0; i < vertices.size(); ++i)
        QVERIFY(near(vertices.at(i),
                     turn.rotatedVector(mesh->getVertexArray()->at(i)) + QVector3D(100, 0, 0)));
    QCOMPARE(visitor.normals->size(), mesh->getNormalArray()->size());
    // Normals are directions, so they take the turn but not the shift of 100 that the vertices
    // get.
    for (int i = 0; i < visitor.normals->size(); ++i)
        QVERIFY(near(visitor.normals->at(i), turn.rotatedVector(mesh->getNormalArray()->at(i))));
    const HalfEdge &first = visitor.halfEdges->front();
    // Moving the mesh does not change how it is connected, so the half edges keep their indices.
    QCOMPARE(first.vertex, mesh->getHalfEdgeArray()->front().vertex);
    QCOMPARE(first.mirror, mesh->getHalfEdgeArray()->front().mirror);
}

void tst_QueryVisitors::worldCoordNormalsUnderNonUniformScale()
{
    // A slanted triangle stretched along x: the mapped normal must stay perpendicular to it.
    auto mesh = makeMesh({{0, 0, 0}, {1, 0, 1}, {0, 1, 0}}, {0, 1, 2});
    auto instance = placed(mesh);
    // The edge (1, 0, 1) becomes (4, 0, 1). The normal, along (-1, 0, 1), would become (-4, 0, 1)
    // if scaled like a point, with a dot product of -15; dividing x by 4 instead gives (-0.25, 0,
    // 1) and 0.
    instance->setScale(QVector3D(4, 1, 1));
    TrelModelWorldCoordVisitor visitor;
    instance->accept(visitor);
    const QList<QVector3D> &v = *visitor.vertices;
    const QVector3D n = visitor.normals->at(0);
    QCOMPARE(n.length(), 1.0f);
    QCOMPARE(QVector3D::dotProduct(n, v[1] - v[0]) + 1.0f, 1.0f);
    QCOMPARE(QVector3D::dotProduct(n, v[2] - v[0]) + 1.0f, 1.0f);
}

void tst_QueryVisitors::exactMeshBox()
{
    auto mesh = block();
    auto instance = placed(mesh, QVector3D(50, 50, 50));
    TrelIntanceBoundingBoxVisitor visitor;
    // The quarter turn about z takes (x, y, z) to (-y, x, z), so the block covers x -4 to 0, y 0
    // to 2 and z 0 to 6.
    visitor.matrix.rotate(90, 0, 0, 1);
    instance->accept(visitor); // only the instance itself is visited: nothing
    QVERIFY(!visitor.getBoundingBox().valid());
    mesh->accept(visitor);
    // The instance's position of 50 does not show up: the box follows from the visitor's matrix
    // and the mesh's vertices.
    const TrelBoundingBoxf box = visitor.getBoundingBox();
    QCOMPARE(box.xMin(), -4.0f);
    QCOMPARE(box.yMax(), 2.0f);
    QCOMPARE(box.zMax(), 6.0f);
    QCOMPARE(box.xMax() + 1.0f, 1.0f);
}

TREL_TEST_GUILESS_MAIN(tst_QueryVisitors)
#include "tst_queryvisitors.moc"
