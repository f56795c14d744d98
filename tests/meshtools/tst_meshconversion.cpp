/*
 * Checks the conversion of indexed triangles into a half-edge mesh and back, along with the
 * progress and cancel helpers of such jobs. One conversion overload leaves out triangles that do
 * not fit the mesh, the other takes a matrix and refuses the whole soup. Results are mostly judged
 * by converting the mesh back with offToModelData and comparing counts and points. Each test
 * builds its own worker, meshes and recorder, so the tests share no state and may run in any
 * order.
 */
#include "MeshToolsTestMeshes.h"
#include "TrelProgressRecorder.h"
#include "TrelTestMain.h"

#include "meshtools/TrelMeshJobProgress.h"
#include "meshtools/TrelModelDataToOffFormat.h"
#include "scene/TrelModelData.h"

#include <QVector2D>

#include <cmath>
#include <limits>

namespace {

using MeshToolsTest::meshOf;

// Names the overload a data row is run through, so that the same input can be checked against
// both.
enum class ConversionPath { Filtered, Matrix };

// A default-constructed QMatrix4x4 is the identity, so the Matrix path leaves the points in place
// and both paths see the same geometry.
TrelOutcome convert(TrelModelDataToOffFormat &worker, TrelModelData *data, Mesh &mesh,
                    ConversionPath path)
{
    return path == ConversionPath::Filtered
               ? worker.TrelModelDataToOffInternal(data, mesh)
               : worker.TrelModelDataToOffInternal(data, mesh, QMatrix4x4());
}

} // namespace

// Lets the enum travel through a test data column and QFETCH. The macro has to stand at global
// scope, hence its place after the unnamed namespace.
Q_DECLARE_METATYPE(ConversionPath)

class tst_MeshConversion : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs a slot with its rows by name: the slot runs once for each row of the one with
    // the same name plus _data. Rename both together.
    void soupsOfBothPaths_data();
    void soupsOfBothPaths();
    void badInputIsTheDefinedError_data();
    void badInputIsTheDefinedError();
    void tetrahedronRoundTrip();
    void noTrianglesGiveEmptyMeshAndArrays();
    void deepCopyIsIndependent();
    void matrixMapsThePoints();
    void progressOfAJob();
    void progressHidesTheBarOnAnEarlyEnd();
    void cancelRecordsOnly();
};

// filteredFaces is the number of triangles the filtering path has to keep. An empty matrixMessage
// means that the matrix path must accept the soup.
void tst_MeshConversion::soupsOfBothPaths_data()
{
    QTest::addColumn<QList<QVector3D>>("vertices");
    QTest::addColumn<QList<unsigned int>>("indices");
    QTest::addColumn<int>("filteredFaces");
    QTest::addColumn<QString>("matrixMessage");

    // Points 0 and 1 form the shared edge and points 2, 3 and 4 are three separate tips, so no
    // triangle is degenerate and only the connectivity can cause a refusal.
    const QList<QVector3D> fan{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}};
    // The third triangle repeats the directed edge 0 -> 1 of the first.
    QTest::newRow("a used directed edge again")
        << fan << QList<unsigned int>{0, 1, 2, 1, 0, 3, 0, 1, 4} << 2
        << trelCgalInvalidSoup().message;
    // Three triangles on the undirected edge 0-1, the third one consistently oriented
    // with neither: the half-edge mesh has no room for it.
    QTest::newRow("a third triangle on one edge")
        << fan << QList<unsigned int>{0, 1, 2, 1, 0, 3, 1, 0, 4} << 2
        << trelCgalInvalidSoup().message;
    QTest::newRow("a valid tetrahedron")
        << MeshToolsTest::tetraPoints() << MeshToolsTest::tetraIndices() << 4 << QString();
}

void tst_MeshConversion::soupsOfBothPaths()
{
    QFETCH(QList<QVector3D>, vertices);
    QFETCH(QList<unsigned int>, indices);
    QFETCH(int, filteredFaces);
    QFETCH(QString, matrixMessage);

    TrelModelDataToOffFormat worker;
    const auto data = meshOf(vertices, indices);
    Mesh filtered;
    QVERIFY(worker.TrelModelDataToOffInternal(data.data(), filtered).ok());
    QCOMPARE(int(filtered.numberOfFaces()), filteredFaces);

    Mesh mapped;
    // Announced only for the refused rows, and before the call: an expected message that never
    // arrives fails the test, so a valid row must not ask for it.
    if (matrixMessage == trelCgalInvalidSoup().message)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("valid polygon mesh"));
    const TrelOutcome converted
        = worker.TrelModelDataToOffInternal(data.data(), mapped, QMatrix4x4());
    QCOMPARE(converted.ok(), matrixMessage.isEmpty());
    QCOMPARE(converted.message, matrixMessage);
    // A refused soup leaves no partial mesh behind, while the accepted one must yield something.
    QCOMPARE(mapped.isEmpty(), !matrixMessage.isEmpty());

    // What the filter kept converts back to triangles of the source.
    TrelModelData back;
    worker.offToModelData(filtered, &back);
    // Three indices per kept face: 2 faces give 6, the 4 of the tetrahedron give 12.
    QCOMPARE(int(back.getIndexArray()->size()), filteredFaces * 3);
}

void tst_MeshConversion::badInputIsTheDefinedError_data()
{
    QTest::addColumn<ConversionPath>("path");
    QTest::addColumn<QList<QVector3D>>("vertices");
    QTest::addColumn<QList<unsigned int>>("indices");

    // A sound triangle that each row spoils in one way only: a fourth index left over, index 3
    // where 2 is the last, or one coordinate that is not finite.
    const QList<QVector3D> tri{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (const ConversionPath path : {ConversionPath::Filtered, ConversionPath::Matrix}) {
        // The prefix keeps the row names of the two paths apart, so a failure shows which overload
        // it came from.
        const char *p = path == ConversionPath::Filtered ? "filtered" : "matrix";
        QTest::addRow("%s: index count not a multiple of 3", p)
            << path << tri << QList<unsigned int>{0, 1, 2, 0};
        QTest::addRow("%s: index beyond the vertices", p)
            << path << tri << QList<unsigned int>{0, 1, 3};
        QTest::addRow("%s: NaN coordinate", p)
            << path << QList<QVector3D>{{0, 0, 0}, {nan, 0, 0}, {0, 1, 0}}
            << QList<unsigned int>{0, 1, 2};
        QTest::addRow("%s: infinite coordinate", p)
            << path << QList<QVector3D>{{0, 0, 0}, {1, 0, 0}, {0, -inf, 0}}
            << QList<unsigned int>{0, 1, 2};
    }
}

void tst_MeshConversion::badInputIsTheDefinedError()
{
    QFETCH(ConversionPath, path);
    QFETCH(QList<QVector3D>, vertices);
    QFETCH(QList<unsigned int>, indices);

    TrelModelDataToOffFormat worker;
    // The output held a mesh before: nothing of it may survive the failure.
    Mesh mesh;
    QVERIFY(worker.TrelModelDataToOffInternal(MeshToolsTest::tetrahedron().data(), mesh).ok());
    const auto data = meshOf(vertices, indices);
    QCOMPARE(convert(worker, data.data(), mesh, path).message, trelCgalInvalidInput().message);
    QVERIFY(mesh.isEmpty());
    // A null source must give the same error as bad data. The mesh is already empty here, so this
    // call tests the message alone.
    QCOMPARE(convert(worker, nullptr, mesh, path).message, trelCgalInvalidInput().message);
}

void tst_MeshConversion::tetrahedronRoundTrip()
{
    TrelModelDataToOffFormat worker;
    Mesh mesh;
    QVERIFY(worker.TrelModelDataToOffInternal(MeshToolsTest::tetrahedron().data(), mesh).ok());
    // Four vertices rather than twelve: the triangles share their corners in the mesh.
    QCOMPARE(mesh.numberOfVertices(), std::size_t(4));
    QCOMPARE(mesh.numberOfFaces(), std::size_t(4));

    TrelModelData back;
    worker.offToModelData(mesh, &back);
    QCOMPARE(back.getVertexArray()->size(), 4);
    QCOMPARE(back.getIndexArray()->size(), 12);
    // The picked array has one entry per index, 12 here, not one per vertex, and each entry starts
    // at (0, 0).
    QCOMPARE(back.getPickedFaceArray()->size(), 12);
    for (const QVector2D &pick : *back.getPickedFaceArray())
        QCOMPARE(pick, QVector2D(0, 0));
    // Looks the points up instead of comparing positions in the array, so the conversion is free
    // to reorder the vertices.
    for (const QVector3D &p : MeshToolsTest::tetraPoints())
        QVERIFY(back.getVertexArray()->contains(p));
}

void tst_MeshConversion::noTrianglesGiveEmptyMeshAndArrays()
{
    TrelModelDataToOffFormat worker;
    // Vertices without any triangle are valid input: both paths report success, and the two loose
    // points do not reach the mesh.
    const auto data = meshOf({{0, 0, 0}, {1, 0, 0}}, {});
    for (const ConversionPath path : {ConversionPath::Filtered, ConversionPath::Matrix}) {
        Mesh mesh;
        QVERIFY(convert(worker, data.data(), mesh, path).ok());
        QVERIFY(mesh.isEmpty());
        // Starts out filled, so the empty arrays below show that converting an empty mesh replaces
        // old content instead of leaving it.
        TrelModelData back = *MeshToolsTest::tetrahedron();
        worker.offToModelData(mesh, &back);
        QVERIFY(back.getVertexArray()->isEmpty());
        QVERIFY(back.getIndexArray()->isEmpty());
        QVERIFY(back.getPickedFaceArray()->isEmpty());
    }
}

void tst_MeshConversion::deepCopyIsIndependent()
{
    TrelModelDataToOffFormat worker;
    Mesh source;
    QVERIFY(worker.TrelModelDataToOffInternal(MeshToolsTest::tetrahedron().data(), source).ok());
    Mesh copy = source.copy();
    QCOMPARE(copy.numberOfFaces(), std::size_t(4));
    // If the copy shared its data with the source, this would empty both.
    source.clear();
    QVERIFY(source.isEmpty());
    QCOMPARE(copy.numberOfFaces(), std::size_t(4));
    QCOMPARE(copy.numberOfVertices(), std::size_t(4));

    // And the other way: a change of the copy leaves the source alone.
    QVERIFY(worker.TrelModelDataToOffInternal(MeshToolsTest::tetrahedron().data(), source).ok());
    Mesh second = source.copy();
    second.clear();
    QCOMPARE(source.numberOfFaces(), std::size_t(4));
}

void tst_MeshConversion::matrixMapsThePoints()
{
    TrelModelDataToOffFormat worker;
    QMatrix4x4 matrix;
    // Each call multiplies from the right, so points are scaled first and then moved: (1, 0, 0)
    // becomes (2, 0, 0) and then (7, -2, 1). With the two calls swapped it would end at (12, -4,
    // 2).
    matrix.translate(5, -2, 1);
    matrix.scale(2);
    Mesh mesh;
    QVERIFY(
        worker.TrelModelDataToOffInternal(MeshToolsTest::tetrahedron().data(), mesh, matrix).ok());
    TrelModelData back;
    worker.offToModelData(mesh, &back);
    for (const QVector3D &p : MeshToolsTest::tetraPoints())
        QVERIFY(back.getVertexArray()->contains(matrix.map(p)));
}

void tst_MeshConversion::progressOfAJob()
{
    TrelProgressRecorder bar;
    {
        // The inner scope ends the job before the recorded calls are read, so whatever its
        // destructor reports is included in the check.
        TrelMeshJobProgress progress(QStringLiteral("Adding Label..."), 5);
        for (int k : {1, 3, 4, 5})
            progress.report(k);
        QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
    QList<int> percents;
    for (const auto &call : std::as_const(bar.calls)) {
        QCOMPARE(call.first, QStringLiteral("Adding Label..."));
        percents << call.second;
    }
    // 3/5 rounds up in single precision; the finished job adds nothing after its 100 %.
    QCOMPARE(percents, (QList<int>{20, 61, 80, 100}));
    // These jobs cannot be stopped: the cancel button is hidden and never shown.
    QCOMPARE(bar.closeButton, QList<bool>{false});
}

void tst_MeshConversion::progressHidesTheBarOnAnEarlyEnd()
{
    TrelProgressRecorder bar;
    {
        TrelMeshJobProgress progress(QStringLiteral("Digging Hole..."), 5);
        // 2 of 5 steps gives the 40 % of the first call. The job then goes out of scope
        // unfinished, and its end adds the second call with 100.
        progress.report(2);
    }
    QCoreApplication::processEvents();
    QCOMPARE(bar.calls.size(), 2);
    QCOMPARE(bar.calls.first().second, 40);
    QCOMPARE(bar.last(), 100);
}

void tst_MeshConversion::cancelRecordsOnly()
{
    TrelModelDataToOffFormat worker;
    // A new worker must start without a request, otherwise the check after cancel() would prove
    // nothing.
    QVERIFY(!worker.isCancelRequested());
    worker.cancel();
    QVERIFY(worker.isCancelRequested());
    // A conversion after the request still runs to its end (the booleans stop).
    Mesh mesh;
    QVERIFY(worker.TrelModelDataToOffInternal(MeshToolsTest::tetrahedron().data(), mesh).ok());
    QCOMPARE(mesh.numberOfFaces(), std::size_t(4));
}

// The Q_OBJECT class is declared in a source file, so its moc output is included at the end, where
// the class is already known.
TREL_TEST_GUILESS_MAIN(tst_MeshConversion)
#include "tst_meshconversion.moc"
