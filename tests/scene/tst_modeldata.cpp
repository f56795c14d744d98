/*
 * Exercises the mesh data class through its public calls: copying, bounding boxes, centring,
 * inverting, triangle traversal, box caching in a parent group and the half-edge dump. Each test
 * builds its own small mesh, mostly with strip() or makeMesh(), changes it and checks exact
 * results, so no state passes between tests. The large-mesh tests instead generate hundreds of
 * thousands of vertices and compare the threaded result with a plain loop written in the test. Box
 * results come in two forms, a stored one read by getBoundBox() and ones worked out on request,
 * and several tests depend on that difference.
 */
#include "SceneTestMeshes.h"
#include "TrelTestMain.h"

#include "scene/TrelModelData.h"
#include "scenegraph/TrelGroup.h"
#include "scenegraph/TrelTriangleCollectors.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QVariant>

#include <cmath>
#include <cstring>

using namespace SceneTestMeshes;

// Qt Test runs the private slots in the order declared here. A slot ending in _data is not a test
// itself: it fills the rows for the slot of the same name without the suffix, which then runs once
// per row.
class tst_ModelData : public QObject
{
    Q_OBJECT
private slots:
    void newMeshIsEmpty();
    void copySharesArraysNotReferences();
    void computeBoundingBoxMapsVertices();
    void largeMeshBoxIsTheOnePassBox_data();
    void largeMeshBoxIsTheOnePassBox();
    void genBoundBoxOnlyGrows();
    void correctVertexArrayCentresOnBox();
    void largeMeshCentresAsOnePass_data();
    void largeMeshCentresAsOnePass();
    void centredMeshLeavesSharedVerticesShared();
    void invertTwiceRestores();
    void invertWithoutNormalsOnlyToggles();
    void functorsWalkOnlyCompleteMeshes();
    void vertexChangesInvalidateCachedBox();
    void generateMirrorStructWritesBothDumps();
};

// Fixes the default state that the other tests start from: no arrays, an invalid box and no GPU
// buffers marked as created. Asking for a box without vertices must give an invalid box, not one
// around the origin.
void tst_ModelData::newMeshIsEmpty()
{
    TrelModelData mesh;
    QVERIFY(!mesh.getBoundBox().valid());
    QCOMPARE(mesh.getBoundBox().xMin(), TrelBoundingBoxf::emptyMin());
    QVERIFY(!mesh.computeBoundingBox(QMatrix4x4()).valid());
    QVERIFY(!mesh.getVertexArray());
    QVERIFY(!mesh.getIndexArray());
    QVERIFY(!mesh.getBuffersCreated());
    QCOMPARE(mesh.getFairingCenter(), -1);
    QVERIFY(mesh.getValueUnit().isEmpty());
    QVERIFY(!mesh.isInverted());

    // With only the half-edge array set, the mirror getter must return the very same vector. Both
    // checks compare addresses, not contents.
    auto halfEdges = QSharedPointer<std::vector<HalfEdge>>::create(3);
    mesh.setHalfEdgeArray(halfEdges);
    QCOMPARE(mesh.getMirrorHalfEdgeArray(), mesh.getHalfEdgeArray());
    QCOMPARE(mesh.getHalfEdgeArray(), halfEdges.data());

    QVERIFY(QMetaType::fromType<TrelModelData>().isValid());
}

// A copy takes over the array pointers, the selection, the fairing centre and the stored box.
// Writing an element through either mesh therefore shows in both, while setting a new array on one
// leaves the other alone.
void tst_ModelData::copySharesArraysNotReferences()
{
    QSharedPointer<TrelModelData> source = strip();
    source->setSelectFaceIndexs({3, 4, 5}, true);
    source->setFairingCenter(6);
    source->genBoundBox();

    TrelModelData copy(*source);
    QCOMPARE(copy.getVertexArray(), source->getVertexArray());
    QCOMPARE(copy.getHalfEdgeArray(), source->getHalfEdgeArray());
    QCOMPARE(copy.getFaceArray(), source->getFaceArray());
    QCOMPARE(copy.getSelectedVertics(), source->getSelectedVertics());
    QCOMPARE(copy.getFairingCenter(), 6);
    QCOMPARE(copy.getBoundBox(), source->getBoundBox());
    QCOMPARE(copy.getValueUnit(), QStringLiteral("millimeter"));

    (*copy.getVertexArray())[0] = QVector3D(7, 7, 7);
    QCOMPARE(source->getVertexArray()->at(0), QVector3D(7, 7, 7));

    // Replacing an array changes only the copy's reference.
    copy.setIndiceArray(QSharedPointer<QList<unsigned int>>::create(QList<unsigned int>{0, 1, 2}));
    // The source still has its 12 indices, four triangles, although the copy now holds only three.
    QCOMPARE(source->getIndexArray()->size(), 12);
    // The copy is not in the source's parents' lists.
    TrelGroup parent;
    parent.addChild(source);
    QCOMPARE(copy.getNumParents(), 0);
}

void tst_ModelData::computeBoundingBoxMapsVertices()
{
    QSharedPointer<TrelModelData> mesh = strip();
    QMatrix4x4 m;
    m.translate(10, 0, 0);
    m.scale(2);
    // The matrix scales first and translates second, so the corner (2, 1, 0) becomes (4, 2, 0) and
    // then (14, 2, 0).
    const TrelBoundingBoxf box = mesh->computeBoundingBox(m);
    QCOMPARE(box, TrelBoundingBoxf(10, 0, 0, 14, 2, 0));
    // Computing a box for a matrix must not store it, so the stored box is still invalid here.
    // getBoundingBox() on the next line nevertheless returns the untransformed extent.
    QVERIFY(!mesh->getBoundBox().valid());
    QCOMPARE(mesh->getBoundingBox(), TrelBoundingBoxf(0, 0, 0, 2, 1, 0));
}

void tst_ModelData::largeMeshBoxIsTheOnePassBox_data()
{
    QTest::addColumn<int>("vertices");
    QTest::addColumn<int>("extremeAt");
    QTest::addColumn<bool>("withNaN");
    // Large meshes are boxed in parts on several threads.
    QTest::newRow("below the parts' size") << 100000 << 99999 << false;
    // The outlier is the very last vertex of an odd count, so a division into equal parts that
    // dropped the remainder would miss it.
    QTest::newRow("many parts, extremes at the end") << 700001 << 700000 << false;
    QTest::newRow("many parts, extremes first, a NaN") << 500000 << 0 << true;
}

// The expected box maps and adds one vertex at a time. The vertex at extremeAt lies outside the
// generated ranges, which are within 20 of zero in x, below 10 in y and within 5 in z, so losing
// it changes the box.
void tst_ModelData::largeMeshBoxIsTheOnePassBox()
{
    QFETCH(int, vertices);
    QFETCH(int, extremeAt);
    QFETCH(bool, withNaN);
    auto array = QSharedPointer<QList<QVector3D>>::create();
    array->reserve(vertices);
    for (int k = 0; k < vertices; ++k)
        array->append(QVector3D(std::sin(0.001f * float(k)) * 20.0f, float(k % 977) * 0.01f,
                                std::cos(0.0007f * float(k)) * 5.0f));
    (*array)[extremeAt] = QVector3D(-31.5f, 47.25f, -12.125f);
    // The rotation mixes the axes, so the NaN x and z spread to all three mapped coordinates and
    // the huge y must not reach the box.
    if (withNaN)
        (*array)[vertices / 2] = QVector3D(std::nanf(""), 1e9f, std::nanf(""));
    TrelModelData mesh;
    mesh.setVertexArray(array);
    QMatrix4x4 turned;
    turned.translate(3.0f, -2.0f, 7.5f);
    turned.rotate(33.0f, QVector3D(0.3f, 1.0f, 0.2f));
    turned.scale(1.5f, 0.75f, 2.0f);
    TrelBoundingBoxf expected;
    for (const QVector3D &v : std::as_const(*array))
        expected.expandBy(turned.map(v));
    QCOMPARE(mesh.computeBoundingBox(turned), expected);
}

// genBoundBox() extends the stored box and does not reset it. Halving the vertices would give a
// tight box up to (1, 0.5, 0), yet the stored one keeps its corner at (2, 1, 0).
void tst_ModelData::genBoundBoxOnlyGrows()
{
    QSharedPointer<TrelModelData> mesh = strip();
    mesh->genBoundBox();
    const TrelBoundingBoxf first = mesh->getBoundBox();
    QCOMPARE(first, TrelBoundingBoxf(0, 0, 0, 2, 1, 0));
    mesh->genBoundBox();
    QCOMPARE(mesh->getBoundBox(), first);
    for (QVector3D &v : *mesh->getVertexArray())
        v *= 0.5f;
    mesh->genBoundBox();
    QCOMPARE(mesh->getBoundBox(), first);
}

void tst_ModelData::correctVertexArrayCentresOnBox()
{
    // The box runs from 0 to (10, 20, 30), so its centre (5, 10, 15) is subtracted from each
    // vertex, and the stored box moves along with them.
    QSharedPointer<TrelModelData> mesh = makeMesh({{0, 0, 0}, {10, 0, 0}, {0, 20, 30}}, {0, 1, 2});
    mesh->correctVertexArray();
    const QList<QVector3D> expected{{-5, -10, -15}, {5, -10, -15}, {-5, 10, 15}};
    QCOMPARE(*mesh->getVertexArray(), expected);
    QCOMPARE(mesh->getBoundBox(), TrelBoundingBoxf(-5, -10, -15, 5, 10, 15));

    // Without a vertex array the call must do nothing and leave the box invalid.
    TrelModelData empty;
    empty.correctVertexArray();
    QVERIFY(!empty.getBoundBox().valid());
}

void tst_ModelData::largeMeshCentresAsOnePass_data()
{
    QTest::addColumn<int>("vertices");
    QTest::addColumn<QString>("oddity");
    // Large meshes are boxed and moved in shares on several threads; the box and every
    // vertex must keep the bits of one pass in vertex order.
    QTest::newRow("below the shares' size") << 100000 << "";
    QTest::newRow("many shares, extremes at both ends") << 400001 << "ends";
    // The lowest x lies in a share whose y is NaN throughout: that share has no valid
    // box, yet its x and z count.
    QTest::newRow("one share without a y") << 400000 << "nan share";
    // The lowest x is zero, first as +0, later (in another share) as -0: the first stays.
    QTest::newRow("zeros of both signs lowest") << 400000 << "zeros";
}

void tst_ModelData::largeMeshCentresAsOnePass()
{
    QFETCH(int, vertices);
    QFETCH(QString, oddity);
    auto array = QSharedPointer<QList<QVector3D>>::create();
    array->reserve(vertices);
    for (int k = 0; k < vertices; ++k)
        array->append(QVector3D(1.0f + std::sin(0.001f * float(k)) * 0.5f, float(k % 977) * 0.01f,
                                std::cos(0.0007f * float(k)) * 5.0f));
    if (oddity == "ends") {
        (*array)[0] = QVector3D(-31.5f, 47.25f, -12.125f);
        (*array)[vertices - 1] = QVector3D(60.5f, -47.25f, 12.5f);
    } else if (oddity == "nan share") {
        // The first half of the vertices loses its y. The one at index 25000 then gets x -8 and z
        // -9, below everything generated, so both minimums come from a vertex that cannot supply a
        // y.
        for (int k = 0; k < vertices / 2; ++k)
            (*array)[k].setY(std::nanf(""));
        (*array)[vertices / 16] = QVector3D(-8.0f, std::nanf(""), -9.0f);
    } else if (oddity == "zeros") {
        (*array)[vertices / 5] = QVector3D(0.0f, 1.0f, 1.0f);
        (*array)[vertices - 7] = QVector3D(-0.0f, 1.0f, 1.0f);
    }
    TrelBoundingBoxf onePass;
    for (const QVector3D &v : std::as_const(*array))
        onePass.expandBy(v);
    // Compares bytes because == treats +0 and -0 as equal, which would hide the case where the
    // zero of a later share replaces the first one.
    const auto sameBits = [](const TrelBoundingBoxf &a, const TrelBoundingBoxf &b) {
        const float x[6] = {a.xMin(), a.yMin(), a.zMin(), a.xMax(), a.yMax(), a.zMax()};
        const float y[6] = {b.xMin(), b.yMin(), b.zMin(), b.xMax(), b.yMax(), b.zMax()};
        return std::memcmp(x, y, sizeof(x)) == 0;
    };
    TrelModelData boxed;
    boxed.setVertexArray(array);
    boxed.genBoundBox();
    QVERIFY(sameBits(boxed.getBoundBox(), onePass));

    const QVector3D centre = onePass.center();
    // The reference vertices are a separate list. QList shares its data until written, so the loop
    // below detaches this copy and leaves the input as it was.
    QList<QVector3D> moved = *array;
    for (QVector3D &v : moved)
        v -= centre;
    // The expected box is the old one shifted, not one rebuilt from the moved vertices, because
    // rounding could make the two differ in their last bits.
    onePass.translate(-centre);
    TrelModelData mesh;
    // The mesh gets its own QList object, so centring detaches it and does not alter the array
    // still held by boxed.
    mesh.setVertexArray(QSharedPointer<QList<QVector3D>>::create(*array));
    mesh.correctVertexArray();
    QVERIFY(sameBits(mesh.getBoundBox(), onePass));
    // A byte comparison is needed here too: a NaN never equals itself, so comparing values would
    // fail on the vertices without a y.
    QVERIFY(std::memcmp(mesh.getVertexArray()->constData(), moved.constData(),
                        sizeof(QVector3D) * size_t(moved.size()))
            == 0);
}

// A mesh centred already is not written: a repair's copy whose vertex list is still its
// original's keeps sharing it (writing copied the list for nothing), each value's bits as
// they were, negative zeros too.
void tst_ModelData::centredMeshLeavesSharedVerticesShared()
{
    const QList<QVector3D> centred{{-5, -10, -15}, {5, -0.0f, 0}, {-0.0f, 10, 15}};
    QSharedPointer<TrelModelData> mesh = makeMesh(centred, {0, 1, 2});
    TrelModelData copy;
    // This makes a second QList object on the same data block. Any non-const access to its
    // elements would detach it.
    copy.setVertexArray(QSharedPointer<QList<QVector3D>>::create(*mesh->getVertexArray()));
    copy.correctVertexArray();
    // These are addresses, so equality proves that no detach took place. constData() is used
    // because data() could itself cause one.
    QCOMPARE(copy.getVertexArray()->constData(), mesh->getVertexArray()->constData());
    QVERIFY(std::memcmp(copy.getVertexArray()->constData(), centred.constData(),
                        sizeof(QVector3D) * size_t(centred.size()))
            == 0);
    // Skipping the write must not skip the box, which is still stored.
    QCOMPARE(copy.getBoundBox(), TrelBoundingBoxf(-5, -10, -15, 5, 10, 15));
}

// Inverting swaps the second and third index of a triangle, so {0, 1, 4} becomes {0, 4, 1}, and
// negates the normals. Doing it twice must give back both arrays exactly.
void tst_ModelData::invertTwiceRestores()
{
    QSharedPointer<TrelModelData> mesh = strip();
    const QList<unsigned int> indices = *mesh->getIndexArray();
    const QList<QVector3D> normals = *mesh->getNormalArray();
    // Set beforehand so that the check after invert() can see it cleared; buffers filled with the
    // old winding would be out of date.
    mesh->setBuffersCreated(true);

    mesh->invert();
    QVERIFY(mesh->isInverted());
    QVERIFY(!mesh->getBuffersCreated());
    QCOMPARE(mesh->getIndexArray()->mid(0, 3), (QList<unsigned int>{0, 4, 1}));
    QCOMPARE(mesh->getNormalArray()->at(0), -normals.at(0));

    mesh->invert();
    QVERIFY(!mesh->isInverted());
    QCOMPARE(*mesh->getIndexArray(), indices);
    QCOMPARE(*mesh->getNormalArray(), normals);
}

// With no normal array, invert() flips the flag but leaves the winding alone, and the buffers stay
// marked as created because no data changed.
void tst_ModelData::invertWithoutNormalsOnlyToggles()
{
    TrelModelData mesh;
    mesh.setIndiceArray(QSharedPointer<QList<unsigned int>>::create(QList<unsigned int>{0, 1, 2}));
    mesh.setBuffersCreated(true);
    mesh.invert();
    QVERIFY(mesh.isInverted());
    QCOMPARE(*mesh.getIndexArray(), (QList<unsigned int>{0, 1, 2}));
    QVERIFY(mesh.getBuffersCreated());
}

// accept() must pass over a mesh that has no arrays, and one that has vertices but an empty index
// list. The same collector is used throughout, so it has to be still empty before the complete
// mesh is visited.
void tst_ModelData::functorsWalkOnlyCompleteMeshes()
{
    TriangleFunctor<CollectVertexesFunctor> collect;
    TrelModelData bare;
    bare.accept(collect);
    bare.setVertexArray(QSharedPointer<QList<QVector3D>>::create(QList<QVector3D>{{0, 0, 0}}));
    bare.setIndiceArray(QSharedPointer<QList<unsigned int>>::create());
    bare.accept(collect);
    QVERIFY(collect.CollectVertexesFunctor::vertices.isEmpty());

    QSharedPointer<TrelModelData> mesh = strip();
    mesh->accept(collect);
    // One vertex arrives per index, 12 for four triangles, with shared corners repeated. The third
    // is the last corner of the first triangle, index 4.
    QCOMPARE(collect.CollectVertexesFunctor::vertices.size(), 12);
    QCOMPARE(collect.CollectVertexesFunctor::vertices.at(2), QVector3D(1, 1, 0));
}

void tst_ModelData::vertexChangesInvalidateCachedBox()
{
    auto mesh = strip();
    TrelGroup parent;
    parent.addChild(mesh);
    // This first request fills the parent's cached box. Without it the later checks would pass
    // even if the mesh never told its parent about a change.
    QCOMPARE(parent.getBoundingBox(), TrelBoundingBoxf(0, 0, 0, 2, 1, 0));
    QMatrix4x4 m;
    m.translate(0, 0, 5);
    mesh->changeMatrix(m);
    QCOMPARE(parent.getBoundingBox(), TrelBoundingBoxf(0, 0, 5, 2, 1, 5));
    // The box is now (0, 0, 5) to (2, 1, 5) with its centre at (1, 0.5, 5), so centring also
    // removes the shift in z.
    mesh->correctVertexArray();
    QCOMPARE(parent.getBoundingBox(), TrelBoundingBoxf(-1, -0.5, 0, 1, 0.5, 0));
}

// The dumps go to the current directory under fixed names, so the test switches to a temporary one
// for the call.
void tst_ModelData::generateMirrorStructWritesBothDumps()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    auto mesh = makeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2});
    mesh->generateMirrorStruct();
    // Restored before the checks, since a failing one returns from the function at once and would
    // leave later tests in a directory that is about to be deleted.
    QDir::setCurrent(previous);

    for (const char *name : {"topo1.txt", "topo2.txt"}) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Each line gives the two ends of one triangle edge, 0 to 1, 1 to 2 and 2 to 0, then the
        // largest 32-bit unsigned value. The file is opened without the Text flag, so the line
        // endings are compared as written.
        QCOMPARE(file.readAll(),
                 QByteArray("0 1 4294967295\r\n1 2 4294967295\r\n2 0 4294967295\r\n"));
    }
}

// The class is declared in a .cpp file with Q_OBJECT, so its moc output has to be included below,
// after the declaration.
TREL_TEST_GUILESS_MAIN(tst_ModelData)
#include "tst_modeldata.moc"
