/*
 * Reads binary STL files into TrelSupportData and checks the arrays, boxes and colours that
 * result. The built-in meshes are held to known sizes, and small files written to a temporary
 * folder exercise refusals, corner welding and pick colours. Both ways of reading are used:
 * readStl, whose outcome carries a message, and initDataFromStl, which is tested as a plain yes or
 * no. Each test builds its own mesh, so the tests share nothing but the folder.
 */
#include "SupportTestMeshes.h"
#include "TrelTestMain.h"

#include "scenegraph/TrelGenNormalFunctor.h"
#include "scenegraph/TriangleFunctor.h"
#include "support/TrelSupportBuilders.h"
#include "support/TrelSupportData.h"

#include <QTemporaryDir>

using namespace SupportTest;

class tst_SupportData : public QObject
{
    Q_OBJECT
private slots:
    void resourceMeshes_data();
    void resourceMeshes();
    void brokenFiles_data();
    void brokenFiles();
    void weldDropsDegenerateAndSharesCorners();
    void pickColourOfTriangle300();
    void boundingBoxUnderMatrix();
    void centringTwiceChangesNothing();
    void functorsWalkNothingOnEmptyMesh();

private:
    // Shared by the tests that write files, so their file names must differ; the folder is removed
    // together with the test object.
    QTemporaryDir m_dir;
};

void tst_SupportData::resourceMeshes_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("triangles");
    QTest::addColumn<int>("vertices");
    // A negative half width means the width is not checked for that mesh.
    QTest::addColumn<float>("halfWidth");
    QTest::addColumn<float>("halfHeight");

    // The counts fit a closed surface without holes, where vertices = triangles / 2 + 2: 104 / 2 +
    // 2 = 54 here, and 28 / 2 + 2 = 16 for the octagons.
    QTest::newRow("touch") << TrelSupportMeshResources::touch << 104 << 54 << -1.0f << 1.05f;
    QTest::newRow("joint") << TrelSupportMeshResources::joint << 112 << 58 << 1.0f << 1.0f;
    QTest::newRow("body plus") << TrelSupportMeshResources::body << 44 << 24 << 0.5f << 0.5f;
    QTest::newRow("body octagon") << TrelSupportMeshResources::bodyOctagon << 28 << 16 << 0.5f
                                  << 0.5f;
    QTest::newRow("foot plus") << TrelSupportMeshResources::foot << 44 << 24 << 1.5f << 0.5f;
    QTest::newRow("foot octagon") << TrelSupportMeshResources::footOctagon << 28 << 16 << 1.0f
                                  << 0.5f;
}

// Every built-in mesh reads as a closed, outward, centred mesh of the listed size, with
// a normal and a colour per corner.
void tst_SupportData::resourceMeshes()
{
    QFETCH(QString, path);
    QFETCH(int, triangles);
    QFETCH(int, vertices);
    QFETCH(float, halfWidth);
    QFETCH(float, halfHeight);

    TrelSupportData mesh;
    const TrelOutcome read = TrelSupportData::readStl(mesh, path);
    QVERIFY2(read.ok(), qPrintable(read.message));
    QCOMPARE(mesh.triangleCount(), triangles);
    // Positions are shared between triangles, while normals, colours and half-edges are stored per
    // corner: 54 positions but 3 * 104 = 312 of the others for the touch mesh.
    QCOMPARE(int(mesh.getVertexArray()->size()), vertices);
    QCOMPARE(int(mesh.getNormalArray()->size()), 3 * triangles);
    QCOMPARE(int(mesh.getColorArray()->size()), 3 * triangles);
    QCOMPARE(int(mesh.getHalfEdges()->size()), 3 * triangles);
    QVERIFY(isClosed(mesh));
    // The signed sum is positive when the triangles wind outwards; with the winding reversed it
    // would be negative.
    QVERIFY(signedVolume6(mesh) > 0.0);

    const TrelBoundingBoxf box = mesh.computeBoundingBox(QMatrix4x4());
    QVERIFY(qAbs(box.zMin() + halfHeight) < 1e-5f);
    QVERIFY(qAbs(box.zMax() - halfHeight) < 1e-5f);
    if (halfWidth > 0.0f) {
        QVERIFY(qAbs(box.xMax() - halfWidth) < 1e-5f);
        QVERIFY(qAbs(box.yMin() + halfWidth) < 1e-5f);
    }
    // This is the box stored while reading, not the one computed above, so both have to agree on
    // the centre.
    QVERIFY(mesh.getBoundBox().center().length() < 1e-5f);

    for (const QVector3D &n : std::as_const(*mesh.getNormalArray()))
        QVERIFY(qAbs(n.length() - 1.0f) < 1e-4f);
    // The touch mesh is close to a sphere, so its size is checked as the distance of each vertex
    // from the centre.
    if (path == TrelSupportMeshResources::touch) {
        for (const QVector3D &v : std::as_const(*mesh.getVertexArray()))
            QVERIFY2(v.length() > 1.0499f && v.length() < 1.1001f,
                     qPrintable(QString::number(v.length())));
    }
}

void tst_SupportData::brokenFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("debugLine");
    QTest::addColumn<QString>("where");

    const QList<Triangle> two = triangleRow(2);
    // Empty bytes mean that no file is written at all.
    QTest::newRow("missing file") << QByteArray() << "open support File is error!"
                                  << "byte 80";
    QTest::newRow("header only 60 bytes")
        << QByteArray(60, ' ') << "ModelLoader: error reading binary header triangle count"
        << "byte 80";
    // The header announces 3 triangles but the data holds 2.
    QTest::newRow("count beyond the file") << binaryStl(two, 3) << "support attachment not legal!"
                                           << "3 triangles";
    // Binary STL has an 80-byte header, a 4-byte count and 50 bytes per triangle. Two triangles
    // end at 84 + 100 = 184, so the stray byte starts a third one there.
    QTest::newRow("one stray byte") << binaryStl(two) + QByteArray(1, '\0')
                                    << "ModelLoader: end of file before triangle done reading"
                                    << "byte 184";
    // The count says 1, yet reading goes on to the end of the data: the second triangle starts at
    // 84 + 50 = 134 and breaks off after 30 bytes.
    QTest::newRow("triangle cut short") << binaryStl(two, 1).left(84 + 50 + 30)
                                        << "ModelLoader: end of file before triangle done reading"
                                        << "byte 134";
}

// A refused file leaves the mesh as it was, and the message names the file and the place.
void tst_SupportData::brokenFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, debugLine);
    QFETCH(QString, where);

    // The row's tag names the file, so the rows do not overwrite one another and the missing file
    // is really absent.
    const QString path = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()) + ".stl");
    if (!bytes.isEmpty())
        QVERIFY(writeFile(path, bytes));

    TrelSupportData mesh;
    // The mesh is filled first, so that a refused read has something it could spoil.
    QVERIFY(TrelSupportData::initDataFromStl(mesh, TrelSupportMeshResources::bodyOctagon));
    // Keeps the pointer itself: the comparison below shows that the array was not replaced, not
    // just that its contents are equal.
    const QList<QVector3D> *before = mesh.getVertexArray();

    // Must come before the read. The test also fails if the expected line is not printed.
    QTest::ignoreMessage(QtDebugMsg, qPrintable(debugLine));
    const TrelOutcome read = TrelSupportData::readStl(mesh, path);
    QVERIFY(!read.ok());
    const QString error = read.message;
    QVERIFY2(error.contains(path) && error.contains(where), qPrintable(error));
    QCOMPARE(mesh.getVertexArray(), before);
    QCOMPARE(mesh.triangleCount(), 28);

    // A mesh that held nothing stays empty after a refused read, and its box is reported as not
    // valid.
    TrelSupportData fresh;
    QVERIFY(!TrelSupportData::initDataFromStl(fresh, path));
    QVERIFY(fresh.isEmpty());
    QCOMPARE(fresh.computeBoundingBox(QMatrix4x4()).valid(), false);
}

void tst_SupportData::weldDropsDegenerateAndSharesCorners()
{
    // The square a, b, c, d is cut into two triangles and two more are added that must vanish.
    // With its raised corner welded to c, the last one is b, c, a, the first triangle starting
    // from another corner.
    const QVector3D a(0, 0, 0), b(1, 0, 0), c(1, 1, 0), d(0, 1, 0);
    const QList<Triangle> triangles = {
        {a, b, c},
        {a, c, d},
        {a, a, b},                          // two equal corners
        {b, c + QVector3D(0, 0, 4e-6f), a}, // corner within the weld tolerance
    };
    const QString path = m_dir.filePath("weld.stl");
    QVERIFY(writeFile(path, binaryStl(triangles)));

    TrelSupportData mesh;
    QVERIFY(TrelSupportData::initDataFromStl(mesh, path));
    // The last triangle repeats the first once its corner is welded.
    QCOMPARE(mesh.triangleCount(), 2);
    // Six corners share the 4 positions of the square, while the colours stay at 3 per triangle.
    QCOMPARE(int(mesh.getVertexArray()->size()), 4);
    QCOMPARE(int(mesh.getColorArray()->size()), 6);
}

void tst_SupportData::pickColourOfTriangle300()
{
    const QString path = m_dir.filePath("row.stl");
    // 301 triangles, so that index 300, the first tests beyond one byte, exists.
    QVERIFY(writeFile(path, binaryStl(triangleRow(301))));
    TrelSupportData mesh;
    QVERIFY(TrelSupportData::initDataFromStl(mesh, path));
    QCOMPARE(mesh.triangleCount(), 301);
    const QList<QVector4D> &colors = *mesh.getColorArray();
    // The corners of triangle 300 are 3 * 300 = 900 to 902. The colour holds the index with its
    // low byte in red: 300 = 1 * 256 + 44, so red is 44 and green is 1.
    for (int corner = 900; corner < 903; ++corner)
        QCOMPARE(colors[corner], QVector4D(44.0f / 255.0f, 1.0f / 255.0f, 0.0f, 1.0f));
    QCOMPARE(colors[0], QVector4D(0, 0, 0, 1));
}

void tst_SupportData::boundingBoxUnderMatrix()
{
    TrelSupportData mesh;
    QVERIFY(TrelSupportData::initDataFromStl(mesh, TrelSupportMeshResources::body));
    const TrelBoundingBoxf unit = mesh.computeBoundingBox(QMatrix4x4());
    QCOMPARE(unit, TrelBoundingBoxf(-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f));

    // The scale acts first and the shift second: x becomes 10 ± 0.5 * 2, or 9 to 11, and z becomes
    // ± 0.5 * 8, or -4 to 4.
    QMatrix4x4 placed;
    placed.translate(10, 0, 0);
    placed.scale(2, 2, 8);
    QCOMPARE(mesh.computeBoundingBox(placed), TrelBoundingBoxf(9, -1, -4, 11, 1, 4));

    // w = 2 everywhere: every point halves.
    QMatrix4x4 projective;
    projective(3, 3) = 2.0f;
    QCOMPARE(mesh.computeBoundingBox(projective),
             TrelBoundingBoxf(-0.25f, -0.25f, -0.25f, 0.25f, 0.25f, 0.25f));
    // The stored box stays as reading left it.
    QCOMPARE(mesh.getBoundBox(), unit);
}

void tst_SupportData::centringTwiceChangesNothing()
{
    TrelSupportData mesh;
    QVERIFY(TrelSupportData::initDataFromStl(mesh, TrelSupportMeshResources::joint));
    // A copy of the points, not the pointer, because correctVertexArray works on the mesh's own
    // array.
    const QList<QVector3D> before = *mesh.getVertexArray();
    mesh.correctVertexArray();
    QCOMPARE(*mesh.getVertexArray(), before);
}

void tst_SupportData::functorsWalkNothingOnEmptyMesh()
{
    TrelSupportData mesh;
    TriangleFunctor<TrelGenNormalFunctor> normals;
    QList<QVector3D> out;
    // The functor writes through this pointer, so out must outlive the walk.
    normals.normals = &out;
    mesh.accept(normals);
    QVERIFY(out.isEmpty());
    mesh.correctVertexArray();
    // A mesh without data has a null vertex array, not an empty one, so callers must test the
    // pointer.
    QVERIFY(!mesh.getVertexArray());
}

TREL_TEST_GUILESS_MAIN(tst_SupportData)
#include "tst_supportdata.moc"
