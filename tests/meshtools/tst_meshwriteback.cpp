/*
 * Checks how a changed surface is written back into a model: which arrays are filled, which array
 * objects survive, how the geometry is recentred and when a write is refused. Most tests convert a
 * small mesh into a surface, hand it to meshTomodleReTopology with a matrix, and read the target's
 * arrays. modelReTopology instead reworks a model's own arrays, and rewriteModel also moves the
 * instance so that its points stay put in the world. The worker is called directly on the test's
 * thread, so the outcome can be read as soon as a call returns.
 */
#include "MeshToolsTestMeshes.h"
#include "TrelTestMain.h"

#include "meshtools/TrelModelDataToOffFormat.h"
#include "scene/TrelMeshPreparation.h"
#include "scene/TrelModelData.h"
#include "scene/TrelModelInstance.h"
#include "scene/TrelModelInstanceManager.h"

#include <QUndoStack>
#include <QVector4D>

#include <tuple>

namespace {

using MeshToolsTest::meshOf;

// Converts a mesh without moving it. QVERIFY cannot be used in a function that returns a value, so
// a mesh that does not convert ends the whole run.
Mesh surfaceOf(TrelModelDataToOffFormat &worker, TrelModelData *data)
{
    Mesh mesh;
    if (!worker.TrelModelDataToOffInternal(data, mesh).ok())
        qFatal("the test mesh did not convert");
    return mesh;
}

// A loaded model's arrays, as the loader leaves them.
QSharedPointer<TrelModelData> loadedTetrahedron()
{
    // The bare test mesh has vertices and indices only; the rebuild adds the arrays derived from
    // them.
    auto data = MeshToolsTest::tetrahedron();
    TrelMeshPreparation::rebuildArrays(*data);
    return data;
}

// Orders points by x, then y, then z, with exact comparison: (0, 1, 0) comes before (0, 1, 2). It
// gives each triangle a definite first corner.
bool pointBefore(const QVector3D &a, const QVector3D &b)
{
    return std::make_tuple(a.x(), a.y(), a.z()) < std::make_tuple(b.x(), b.y(), b.z());
}

} // namespace

class tst_MeshWriteBack : public QObject
{
    Q_OBJECT

private slots:
    void tetrahedronGetsEveryArray();
    void openAndOverlappingMeshesAreNotClosed_data();
    void openAndOverlappingMeshesAreNotClosed();
    void identityKeepsTheArrayObjects();
    void worldToLocalBringsTheWorldCopyBack();
    void missingArraysAreBuilt();
    void boxIsResetBeforeItGrows();
    void modelReTopologyRebuildsEveryArray();
    void modelReTopologyRefusesAnInvalidSoup();
    void rewrittenModelKeepsItsPlace();
};

void tst_MeshWriteBack::tetrahedronGetsEveryArray()
{
    TrelModelDataToOffFormat worker;
    auto target = loadedTetrahedron();
    worker.meshTomodleReTopology(
        target.data(), surfaceOf(worker, MeshToolsTest::tetrahedron().data()), QMatrix4x4(), true);

    // Normals are kept per corner, not per vertex: 4 triangles * 3 corners = 12.
    QCOMPARE(target->getNormalArray()->size(), 12);
    const QList<QVector4D> &colors = *target->getColorArray();
    QCOMPARE(colors.size(), 12);
    // The red channel carries the triangle's number divided by 255, the same for its three
    // corners: corners 0 to 2 hold 0, corners 3 to 5 hold 1/255, and corners 9 to 11 hold 3/255.
    for (int k = 0; k < 12; ++k)
        QCOMPARE(colors.at(k), QVector4D(float(k / 3) / 255.0f, 0, 0, 1));
    const std::vector<HalfEdge> &halfEdges = *target->getHalfEdgeArray();
    QCOMPARE(halfEdges.size(), std::size_t(12));
    // There is one half-edge per corner, and mirror is the index of its partner in the
    // neighbouring triangle, negative if there is none. In a closed mesh, following mirror twice
    // leads back to the start. The sign is checked before the value is used as an index.
    for (std::size_t k = 0; k < halfEdges.size(); ++k) {
        QVERIFY(halfEdges[k].mirror >= 0);
        QCOMPARE(std::size_t(halfEdges[std::size_t(halfEdges[k].mirror)].mirror), k);
    }
    QVERIFY(target->getOverlapTriangle()->isEmpty());
    // Each face stores the index of its first half-edge, which is three times the triangle's
    // number.
    QList<unsigned> faces;
    for (const FacetTri &f : *target->getFaceArray())
        faces << unsigned(f.firstHalfEdge);
    QCOMPARE(faces, (QList<unsigned>{0, 3, 6, 9}));
    QVERIFY(!TrelMeshPreparation::hasOpenEdge(*target));
    QVERIFY(!target->getBuffersCreated());
}

void tst_MeshWriteBack::openAndOverlappingMeshesAreNotClosed_data()
{
    QTest::addColumn<QList<QVector3D>>("vertices");
    QTest::addColumn<QList<unsigned int>>("indices");
    QTest::addColumn<int>("overlaps");

    // The shared edge runs 1 to 2 in the first triangle and 2 to 1 in the second, so these two
    // pair up. The other four edges have no partner, which leaves the mesh open without any
    // overlap.
    QTest::newRow("an open border") << QList<QVector3D>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}
                                    << QList<unsigned int>{0, 1, 2, 2, 1, 3} << 0;
    // Both triangles run from 0 to 1 in the same direction, so neither half-edge can mirror the
    // other. The second one is recorded as an overlap.
    QTest::newRow("two triangles on one directed edge")
        << QList<QVector3D>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}}
        << QList<unsigned int>{0, 1, 2, 0, 1, 3} << 1;
}

void tst_MeshWriteBack::openAndOverlappingMeshesAreNotClosed()
{
    QFETCH(QList<QVector3D>, vertices);
    QFETCH(QList<unsigned int>, indices);
    QFETCH(int, overlaps);

    // The write-back's rebuild, in place as meshTomodleReTopology runs it.
    auto data = meshOf(vertices, indices);
    // Creates the derived arrays, so that the rebuild in place has existing ones to refill. Both
    // forms return whether the mesh is closed, which is false for each row.
    TrelMeshPreparation::rebuildArrays(*data);
    QVERIFY(!TrelMeshPreparation::rebuildArraysInPlace(*data));
    QCOMPARE(int(data->getOverlapTriangle()->size()), overlaps);
    QVERIFY(!TrelMeshPreparation::rebuildArrays(*data));
}

void tst_MeshWriteBack::identityKeepsTheArrayObjects()
{
    TrelModelDataToOffFormat worker;
    auto target = loadedTetrahedron();
    // Addresses, not contents: code that holds a pointer to one of these arrays can keep it only
    // if the write-back refills the objects instead of replacing them.
    const void *vertices = target->getVertexArray();
    const void *indices = target->getIndexArray();
    const void *normals = target->getNormalArray();
    const void *colors = target->getColorArray();
    const void *halfEdges = target->getHalfEdgeArray();
    const void *faces = target->getFaceArray();
    const void *overlap = target->getOverlapTriangle();

    // A grid, so that the count changes and the triangles can be told apart.
    auto grid = MeshToolsTest::grid(3);
    worker.meshTomodleReTopology(target.data(), surfaceOf(worker, grid.data()), QMatrix4x4(),
                                 false);
    QCOMPARE(static_cast<const void *>(target->getVertexArray()), vertices);
    QCOMPARE(static_cast<const void *>(target->getIndexArray()), indices);
    QCOMPARE(static_cast<const void *>(target->getNormalArray()), normals);
    QCOMPARE(static_cast<const void *>(target->getColorArray()), colors);
    QCOMPARE(static_cast<const void *>(target->getHalfEdgeArray()), halfEdges);
    QCOMPARE(static_cast<const void *>(target->getFaceArray()), faces);
    QCOMPARE(static_cast<const void *>(target->getOverlapTriangle()), overlap);

    // The contents did change: 18 triangles give 54 indices and 54 normals, where the tetrahedron
    // had 12 of each.
    QCOMPARE(target->getIndexArray()->size(), grid->getIndexArray()->size());
    QCOMPARE(target->getVertexArray()->size(), grid->getVertexArray()->size());
    QCOMPARE(target->getNormalArray()->size(), grid->getIndexArray()->size());
    QCOMPARE(int(target->getFaceArray()->size()), 18);
    // The grid spans 0..3: recentred on its own box.
    QCOMPARE(target->getBoundBox().center(), QVector3D(0, 0, 0));
    // The centre of 0..3 is 1.5, so the corner at (0, 0, 0) ends up at (-1.5, -1.5, 0).
    QVERIFY(target->getVertexArray()->contains(QVector3D(-1.5f, -1.5f, 0)));
}

void tst_MeshWriteBack::worldToLocalBringsTheWorldCopyBack()
{
    TrelModelDataToOffFormat worker;
    TrelModelInstance instance;
    // A shift, a turn about three axes and an uneven scale together, so that a part left out or
    // applied in the wrong order shows up in the points.
    instance.setPosition(QVector3D(12, -7, 3));
    instance.setAttitude(QQuaternion::fromEulerAngles(30, 45, 10));
    instance.setScale(QVector3D(1.5f, 2, 0.5f));
    QMatrix4x4 toWorld;
    instance.computeLocalToWorldMatrix(toWorld);
    QMatrix4x4 toLocal;
    instance.computeWorldToLocalMatrix(toLocal);

    // A local mesh centred on its box, so that the recentring moves nothing.
    auto local = MeshToolsTest::box(QVector3D(-4, -2, -1), QVector3D(4, 2, 1));
    Mesh world;
    // The third argument moves the points during the conversion, so the surface holds world
    // coordinates.
    QVERIFY(worker.TrelModelDataToOffInternal(local.data(), world, toWorld).ok());

    auto target = loadedTetrahedron();
    // The surface is moved into the call and must not be read afterwards. The matrix takes its
    // points back into the model's own frame.
    worker.meshTomodleReTopology(target.data(), std::move(world), toLocal, false);
    const QList<QVector3D> &got = *target->getVertexArray();
    const QList<QVector3D> &want = *local->getVertexArray();
    QCOMPARE(got.size(), want.size());
    // Points are searched for rather than compared by index, so the order in which they are
    // written back does not matter. The tolerance covers the rounding of two transforms in float.
    for (const QVector3D &p : want)
        QVERIFY(std::any_of(got.begin(), got.end(),
                            [&p](const QVector3D &q) { return (q - p).length() < 1e-4f; }));
    QCOMPARE(target->getIndexArray()->size(), local->getIndexArray()->size());
}

void tst_MeshWriteBack::missingArraysAreBuilt()
{
    TrelModelDataToOffFormat worker;
    // Vertices and indices only: no normals, colours, half-edges, faces or overlap map.
    auto target = MeshToolsTest::tetrahedron();
    worker.meshTomodleReTopology(
        target.data(), surfaceOf(worker, MeshToolsTest::tetrahedron().data()), QMatrix4x4(), false);
    // A missing array is a null pointer, so each one is checked before its size is read.
    QVERIFY(target->getNormalArray());
    QCOMPARE(target->getNormalArray()->size(), 12);
    QVERIFY(target->getColorArray());
    QCOMPARE(target->getColorArray()->size(), 12);
    QVERIFY(target->getHalfEdgeArray());
    QCOMPARE(target->getHalfEdgeArray()->size(), std::size_t(12));
    QVERIFY(target->getFaceArray());
    QCOMPARE(target->getFaceArray()->size(), std::size_t(4));
    QVERIFY(target->getOverlapTriangle());
}

void tst_MeshWriteBack::boxIsResetBeforeItGrows()
{
    TrelModelDataToOffFormat worker;
    auto target = MeshToolsTest::box(QVector3D(-50, -50, -50), QVector3D(50, 50, 50));
    TrelMeshPreparation::rebuildArrays(*target);
    target->correctVertexArray();
    // Makes sure that the large box really is stored beforehand; without it, the checks below
    // could pass with nothing to reset.
    QCOMPARE(target->getBoundBox().xMax(), 50.0f);

    // A much smaller result: its box, not the old one, is the stored one.
    worker.meshTomodleReTopology(
        target.data(),
        surfaceOf(worker, MeshToolsTest::box(QVector3D(0, 0, 0), QVector3D(2, 4, 6)).data()),
        QMatrix4x4(), false);
    // The result measures 2 by 4 by 6 and is recentred, so x runs from -1 to 1 and z from -3 to 3.
    // A box that was merely extended would still reach 50.
    const TrelBoundingBoxf &box = target->getBoundBox();
    QCOMPARE(box.xMin(), -1.0f);
    QCOMPARE(box.xMax(), 1.0f);
    QCOMPARE(box.zMax(), 3.0f);
}

void tst_MeshWriteBack::modelReTopologyRebuildsEveryArray()
{
    TrelModelDataToOffFormat worker;
    auto data = loadedTetrahedron();
    // Unlike meshTomodleReTopology, this call is expected to put new array objects in place, so
    // pointers fetched before it must be fetched again.
    const void *normals = data->getNormalArray();
    const void *halfEdges = data->getHalfEdgeArray();
    const void *faces = data->getFaceArray();
    const void *colors = data->getColorArray();
    // Set by hand, so that finding it false afterwards is the work of the call. Buffers made from
    // the old arrays no longer match the new ones.
    data->setBuffersCreated(true);

    worker.modelReTopology(data.data());
    QCOMPARE(data->getIndexArray()->size(), 12);
    // The corners still share their vertices: 4 points serve 12 indices.
    QCOMPARE(data->getVertexArray()->size(), 4);
    QVERIFY(static_cast<const void *>(data->getNormalArray()) != normals);
    QVERIFY(static_cast<const void *>(data->getHalfEdgeArray()) != halfEdges);
    QVERIFY(static_cast<const void *>(data->getFaceArray()) != faces);
    QVERIFY(static_cast<const void *>(data->getColorArray()) != colors);
    QCOMPARE(data->getNormalArray()->size(), 12);
    QCOMPARE(data->getHalfEdgeArray()->size(), std::size_t(12));
    QVERIFY(!TrelMeshPreparation::hasOpenEdge(*data));
    QVERIFY(!data->getBuffersCreated());

    // The same four faces as before, as point triples up to their starting corner.
    auto source = MeshToolsTest::tetrahedron();
    QSet<QString> want, got;
    // Turns a triangle into text that starts at its smallest corner and keeps the direction of
    // travel. B, C, A and A, B, C give the same key if A is smallest, while the flipped A, C, B
    // gives another, so a face turned inside out is noticed.
    const auto key = [](const QList<QVector3D> &v, const QList<unsigned> &i, qsizetype t,
                        const QVector3D &shift) {
        QStringList corners;
        int first = 0;
        for (int c = 1; c < 3; ++c)
            if (pointBefore(v[i[t + c]], v[i[t + first]]))
                first = c;
        for (int c = 0; c < 3; ++c) {
            const QVector3D p = v[i[t + (first + c) % 3]] + shift;
            corners << QStringLiteral("%1,%2,%3").arg(p.x()).arg(p.y()).arg(p.z());
        }
        return corners.join(QLatin1Char(';'));
    };
    for (qsizetype t = 0; t < 12; t += 3) {
        // The rebuilt model is recentred, so the source points are moved by (-5, -5, -5) before
        // the comparison and the result is taken as it is. Using sets leaves the order of the
        // faces open.
        want << key(*source->getVertexArray(), *source->getIndexArray(), t, QVector3D(-5, -5, -5));
        got << key(*data->getVertexArray(), *data->getIndexArray(), t, QVector3D());
    }
    QCOMPARE(got, want);
}

void tst_MeshWriteBack::modelReTopologyRefusesAnInvalidSoup()
{
    TrelModelDataToOffFormat worker;
    // Three triangles meet at the edge between points 0 and 1, two of them running from 0 to 1. An
    // edge of a valid polygon mesh belongs to two faces at most.
    auto data = meshOf({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}},
                       {0, 1, 2, 1, 0, 3, 0, 1, 4});
    const QList<unsigned int> before = *data->getIndexArray();
    // Both warnings must appear, as an expected message that never comes fails the test.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("valid polygon mesh"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("left as it was"));
    worker.modelReTopology(data.data());
    QCOMPARE(*data->getIndexArray(), before);
    // The mesh started without normals, so a null here shows that no array was built before the
    // refusal.
    QVERIFY(!data->getNormalArray());
}

void tst_MeshWriteBack::rewrittenModelKeepsItsPlace()
{
    TrelModelInstanceManager *manager = TrelModelInstanceManager::getInstance();
    QUndoStack stack;
    manager->setUndoRedoStack(&stack);
    TrelModelDataToOffFormat worker;
    // rewriteModel writes to models of the scene only, and the manager is what knows them.
    worker.setModelInstanceManager(manager);

    auto mesh = MeshToolsTest::box(QVector3D(-5, -5, -5), QVector3D(5, 5, 5));
    TrelMeshPreparation::rebuildArrays(*mesh);
    auto instance = QSharedPointer<TrelModelInstance>::create();
    instance->addChild(mesh);
    // Position, turn, uneven scale and mirroring are all set, because the shift made by the
    // recentring has to pass through each of them to become a move in the world.
    instance->setPosition(QVector3D(20, 10, 5));
    instance->setAttitude(QQuaternion::fromAxisAndAngle(0, 0, 1, 90));
    instance->setScale(QVector3D(2, 1, 1));
    instance->setMirrorFlag(1);
    manager->addInstanceEntry(instance);

    // In the model's own frame the new geometry sits off-centre: a box from (1, 2, 3) to
    // (3, 4, 5). Written back it is recentred, and the model moves so that in the tray's
    // frame every point stays where the result put it.
    auto result = MeshToolsTest::box(QVector3D(1, 2, 3), QVector3D(3, 4, 5));
    QMatrix4x4 toWorld;
    instance->computeLocalToWorldMatrix(toWorld);
    // Taken before the write, since rewriteModel changes the position that toWorld was computed
    // from.
    const QVector3D cornerWorld = toWorld.map(QVector3D(1, 2, 3));
    Mesh local;
    QVERIFY(worker.TrelModelDataToOffInternal(result.data(), local).ok());
    QVERIFY(worker.rewriteModel(instance.data(), local, QMatrix4x4()));

    QMatrix4x4 after;
    instance->computeLocalToWorldMatrix(after);
    // The result's centre is (2, 3, 4), so its corner (1, 2, 3) becomes (-1, -1, -1) in the
    // model's frame. Mapped through the new matrix, it must land where it was in the world.
    QVERIFY(mesh->getVertexArray()->contains(QVector3D(-1, -1, -1)));
    QVERIFY((after.map(QVector3D(-1, -1, -1)) - cornerWorld).length() < 1e-4f);
    // The node's bound follows the new geometry.
    const TrelBoundingBoxf bound = instance->getBoundingBox();
    QVERIFY(bound.valid());
    // The height is 5 - 3 = 2: the scale along z is 1, and a turn about z does not change it. The
    // old box would give 10.
    QVERIFY(std::abs((bound.zMax() - bound.zMin()) - 2.0f) < 1e-4f);

    // A model no longer in the scene is not written.
    manager->removeinstanceList({instance.data()});
    // The shared pointer still keeps the instance alive, so the refusal rests on its absence from
    // the scene and not on a dead pointer.
    QVERIFY(!worker.rewriteModel(instance.data(), local, QMatrix4x4()));
    QVERIFY(!worker.rewriteModel(nullptr, local, QMatrix4x4()));
    // The stack is a local of this test, so the manager, which lives on, must let go of it before
    // it is destroyed.
    manager->setUndoRedoStack(nullptr);
}

TREL_TEST_GUILESS_MAIN(tst_MeshWriteBack)
#include "tst_meshwriteback.moc"
