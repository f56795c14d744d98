/*
 * Small point-and-index soups feed three groups of tests. The conversion rows run through the
 * matrix, filtering and orienting conversions, while a reference function replays each route with
 * CGAL calls so that status, message and raw mesh numbering can be compared. The write-back rows
 * compare writing a mapped mesh into a model with building that mesh first and converting it. The
 * self-intersection rows hold CGAL and trelDoesSelfIntersect to the same expected answer. The soup
 * builders number their points by fixed formulas, and the rows use those numbers to place each
 * fault.
 */
#include "TrelTestMain.h"

#include "meshlib/TrelMeshConversion.h"
#include "meshlib/TrelMeshOperations.h"
#include "meshlib/cgal/TrelCgalTypes.h"
#include "meshlib/cgal/TrelSoupCheck.h"
#include "scene/TrelModelData.h"

#include <CGAL/Polygon_mesh_processing/orient_polygon_soup.h>
#include <CGAL/Polygon_mesh_processing/polygon_soup_to_polygon_mesh.h>
#include <CGAL/Polygon_mesh_processing/repair_polygon_soup.h>
#include <CGAL/Polygon_mesh_processing/self_intersections.h>
#include <CGAL/boost/graph/Euler_operations.h>

#include <QVector2D>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

// The conversions take a welded manifold mesh straight to CGAL's soup build and test soups
// with their own tables; here every path is checked against CGAL's own full sequence on the
// same input: the same status and, element by element, the same mesh.

namespace {

namespace PMP = CGAL::Polygon_mesh_processing;
using TrelCgal::Mesh;
using TrelCgal::Point;
using AgreeTriangle = std::array<std::size_t, 3>;

// Three consecutive indices make one triangle. Nothing checks them against the points, so a row
// can hold a broken soup, and a default-constructed value is the empty soup.
struct AgreeSoup
{
    QList<QVector3D> points;
    QList<unsigned int> indices;

    void add(std::size_t a, std::size_t b, std::size_t c)
    {
        indices << unsigned(a) << unsigned(b) << unsigned(c);
    }
    // Every call makes new shared lists, so a conversion that writes into the model leaves the
    // soup as it was for the reference run. The picked list starts empty.
    TrelModelData model() const
    {
        TrelModelData data;
        data.setVertexArray(QSharedPointer<QList<QVector3D>>::create(points));
        data.setIndiceArray(QSharedPointer<QList<unsigned int>>::create(indices));
        data.setPickedFaceArray(QSharedPointer<QList<QVector2D>>::create());
        return data;
    }
};

// A closed torus of around x across quads, welded, faces outward.
AgreeSoup agreeTorus(int around = 24, int across = 12)
{
    AgreeSoup s;
    for (int i = 0; i < around; ++i)
        for (int j = 0; j < across; ++j) {
            // u runs round the ring and v round the tube. The ring radius is 10 and the tube's 3,
            // so j = 0 lies on the outer equator at radius 13 and j = across / 2 on the inner one
            // at 7.
            const double u = 2 * M_PI * i / around, v = 2 * M_PI * j / across;
            const double r = 10 + 3 * std::cos(v);
            s.points << QVector3D(float(r * std::cos(u)), float(r * std::sin(u)),
                                  float(3 * std::sin(v)));
        }
    // Both indices wrap, so the last row of quads reuses the first points and no seam is left:
    // with 24 x 12, at(24, 12) is 0 and at(1, 5) is 17.
    const auto at = [&](int i, int j) { return std::size_t((i % around) * across + (j % across)); };
    for (int i = 0; i < around; ++i)
        for (int j = 0; j < across; ++j) {
            s.add(at(i, j), at(i + 1, j), at(i + 1, j + 1));
            s.add(at(i, j), at(i + 1, j + 1), at(i, j + 1));
        }
    return s;
}

// An open sheet of n x n quads in z = 0 with a ragged edge and a hole, like a scan.
AgreeSoup agreeScan(int n = 16)
{
    AgreeSoup s;
    // Points are numbered i * (n + 1) + j, 17 to a row for n = 16. Heights go from 0 to 0.4 in
    // steps of 0.1: (1, 0) gives 7 % 5 = 2 and so 0.2.
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j)
            s.points << QVector3D(float(i), float(j), float(0.1 * ((i * 7 + j * 3) % 5)));
    const auto at = [&](int i, int j) { return std::size_t(i * (n + 1) + j); };
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            // The hole needs n above 8; a smaller sheet gets the ragged edge alone. For n = 16 the
            // edge loses quads 1, 4, 7, 10 and 13, no two of them adjacent, so every point stays
            // in use, as the row that expects a clean sheet needs.
            if ((i == 8 && j == 8) || (i == 0 && j % 3 == 1))
                continue;
            s.add(at(i, j), at(i + 1, j), at(i + 1, j + 1));
            s.add(at(i, j), at(i + 1, j + 1), at(i, j + 1));
        }
    return s;
}

std::vector<AgreeTriangle> agreeTriangles(const QList<unsigned int> &indices)
{
    std::vector<AgreeTriangle> t;
    // The bound drops one or two trailing indices instead of reading past the end.
    for (qsizetype c = 0; c + 2 < indices.size(); c += 3)
        t.push_back({indices[c], indices[c + 1], indices[c + 2]});
    return t;
}

// Points of the soup as the conversions read them; false for a point that is not finite.
bool agreePoints(const AgreeSoup &s, const QMatrix4x4 *matrix, std::vector<Point> &points)
{
    // The mapping is done in float and only its result widened to double. Mapping in double would
    // give slightly different coordinates, and the meshes are compared exactly. An infinite or NaN
    // result also stops the run when no triangle uses that point; the points before it stay in the
    // list.
    for (const QVector3D &v : s.points) {
        const QVector3D p = matrix ? matrix->map(v) : v;
        if (!std::isfinite(p.x()) || !std::isfinite(p.y()) || !std::isfinite(p.z()))
            return false;
        points.emplace_back(double(p.x()), double(p.y()), double(p.z()));
    }
    return true;
}

// CGAL's own sequence of the conversions' repair, its test and its build.
TrelOutcome agreeRepairAndBuild(std::vector<Point> points, std::vector<AgreeTriangle> triangles,
                                Mesh &out)
{
    // The order matters: merging points can leave triangles with a repeated corner, and can make
    // two triangles name the same corners. Points that lose their last triangle on the way go at
    // the end. Both lists are taken by value, so the caller's stay unchanged.
    PMP::merge_duplicate_points_in_polygon_soup(points, triangles);
    triangles.erase(std::remove_if(triangles.begin(), triangles.end(),
                                   [](const AgreeTriangle &t) {
                                       return t[0] == t[1] || t[1] == t[2] || t[2] == t[0];
                                   }),
                    triangles.end());
    // With CGAL's default settings the winding is not compared, so a triangle and its reverse
    // count as duplicates and one of them stays.
    PMP::merge_duplicate_polygons_in_polygon_soup(points, triangles);
    PMP::remove_isolated_points_in_polygon_soup(points, triangles);
    // The build requires a soup that passes this test. On failure out stays empty, and the
    // conversion's own output is then compared with an empty mesh.
    if (!PMP::is_polygon_soup_a_polygon_mesh(triangles))
        return trelCgalInvalidSoup();
    PMP::polygon_soup_to_polygon_mesh(points, triangles, out);
    return TrelOutcome::success();
}

// The strict route: triangles are not filtered or turned, so an edge with three triangles or a
// face wound against its neighbours ends in the invalid-soup outcome. The triangles keep their
// corner order even under a mirroring matrix.
TrelOutcome agreeWithMatrix(const AgreeSoup &s, const QMatrix4x4 &matrix, Mesh &out)
{
    std::vector<Point> points;
    if (!agreePoints(s, &matrix, points))
        return trelCgalInvalidInput();
    return agreeRepairAndBuild(points, agreeTriangles(s.indices), out);
}

// The tolerant route: triangles enter a scratch mesh in input order, and one that does not fit
// those already there is left out. The scratch mesh only makes this choice; the kept triangles
// then go through the same repair and build as the strict route.
TrelOutcome agreeFiltered(const AgreeSoup &s, Mesh &out)
{
    std::vector<Point> points;
    if (!agreePoints(s, nullptr, points))
        return trelCgalInvalidInput();
    Mesh filter;
    std::vector<Mesh::Vertex_index> vertexOf;
    for (const Point &p : points)
        vertexOf.push_back(filter.add_vertex(p));
    std::vector<AgreeTriangle> kept;
    for (const AgreeTriangle &t : agreeTriangles(s.indices)) {
        const std::array<Mesh::Vertex_index, 3> corners{vertexOf[t[0]], vertexOf[t[1]],
                                                        vertexOf[t[2]]};
        // A refused face comes back as null_face. In the flipped torus, triangle 10 is 5, 18, 17,
        // and its side 17 to 5 already belongs to triangle 9 (4, 17, 5), so triangle 10 is
        // dropped. An earlier triangle wins over a later one.
        if (CGAL::Euler::add_face(corners, filter) != Mesh::null_face())
            kept.push_back(t);
    }
    return agreeRepairAndBuild(points, kept, out);
}

// The orienting route turns triangles to agree with their neighbours instead of dropping them.
TrelOutcome agreeOriented(const AgreeSoup &s, Mesh &out)
{
    std::vector<Point> points;
    if (!agreePoints(s, nullptr, points))
        return trelCgalInvalidInput();
    std::vector<std::vector<std::size_t>> polygons;
    for (const AgreeTriangle &t : agreeTriangles(s.indices))
        polygons.push_back({t[0], t[1], t[2]});
    PMP::repair_polygon_soup(points, polygons);
    // Repair comes first, since unmerged points would hide which triangles are neighbours.
    // Orienting may append copies of points where the surface has to be split, so the build must
    // use this same changed point list.
    PMP::orient_polygon_soup(points, polygons);
    if (!PMP::is_polygon_soup_a_polygon_mesh(polygons))
        return trelCgalInvalidSoup();
    PMP::polygon_soup_to_polygon_mesh(points, polygons, out);
    return TrelOutcome::success();
}

// Element by element: counts, points, every vertex's, halfedge's and face's links.
QString agreeDifference(const Mesh &a, const Mesh &b)
{
    // These counts include removed elements. They have to match before the loops below, which use
    // a's counts to index b as well.
    if (a.num_vertices() != b.num_vertices() || a.num_halfedges() != b.num_halfedges()
        || a.num_faces() != b.num_faces())
        return QStringLiteral("sizes %1/%2/%3 against %4/%5/%6")
            .arg(a.num_vertices())
            .arg(a.num_halfedges())
            .arg(a.num_faces())
            .arg(b.num_vertices())
            .arg(b.num_halfedges())
            .arg(b.num_faces());
    if (a.number_of_removed_vertices() != b.number_of_removed_vertices()
        || a.number_of_removed_faces() != b.number_of_removed_faces())
        return QStringLiteral("removed elements");
    // Elements are compared by index, so two meshes of the same shape built in a different order
    // count as different.
    for (Mesh::size_type i = 0; i < a.num_vertices(); ++i) {
        const Mesh::Vertex_index v(i);
        if (a.point(v) != b.point(v) || a.halfedge(v) != b.halfedge(v))
            return QStringLiteral("vertex %1").arg(i);
    }
    for (Mesh::size_type i = 0; i < a.num_halfedges(); ++i) {
        const Mesh::Halfedge_index h(i);
        if (a.target(h) != b.target(h) || a.next(h) != b.next(h) || a.face(h) != b.face(h))
            return QStringLiteral("halfedge %1").arg(i);
    }
    for (Mesh::size_type i = 0; i < a.num_faces(); ++i) {
        const Mesh::Face_index f(i);
        if (a.halfedge(f) != b.halfedge(f))
            return QStringLiteral("face %1").arg(i);
    }
    return {};
}

// Each call multiplies on the right, so a point is mirrored in z first, then rotated, then moved:
// (1, 0, 1) becomes (1, 0, -1), then about (0.866, 0.5, -1), then about (3.866, -1.5, 0).
QMatrix4x4 agreeMatrix()
{
    QMatrix4x4 m;
    m.translate(3, -2, 1);
    m.rotate(30, 0, 0, 1);
    m.scale(1, 1, -1);
    return m;
}

} // namespace

// Qt Test stores column values in its own type-erased table, so both types must be known to the
// meta-type system before addColumn and QFETCH name them.
Q_DECLARE_METATYPE(AgreeSoup)
Q_DECLARE_METATYPE(TrelOutcome)

class tst_ConversionAgreement : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs a slot once for each row that the slot of the same name ending in _data adds.
    void conversionsAgreeWithCgal_data();
    void conversionsAgreeWithCgal();
    void writeBackAgreesWithTheBuiltMesh_data();
    void writeBackAgreesWithTheBuiltMesh();
    void selfIntersectionAgreesWithCgal_data();
    void selfIntersectionAgreesWithCgal();
};

void tst_ConversionAgreement::conversionsAgreeWithCgal_data()
{
    QTest::addColumn<AgreeSoup>("soup");
    // Whether the soup is one that every repair leaves as it is.
    QTest::addColumn<bool>("clean");

    QTest::newRow("welded closed torus") << agreeTorus() << true;
    QTest::newRow("open scan with a hole") << agreeScan() << true;
    QTest::newRow("no triangles") << AgreeSoup{} << true;

    AgreeSoup unwelded;
    {
        // Corner c gets its own copy of its point and the index c. The 8 x 6 torus has 48 points
        // and 96 triangles, so 288 points come out, and merging has to bring them back to 48.
        const AgreeSoup t = agreeTorus(8, 6);
        for (qsizetype c = 0; c < t.indices.size(); ++c) {
            unwelded.points << t.points[t.indices[c]];
            unwelded.indices << unsigned(c);
        }
    }
    QTest::newRow("every triangle with its own vertices") << unwelded << false;

    AgreeSoup oneCopy = agreeTorus();
    // The copy gets number 288. Among the first ten triangles only triangle 9 (4, 17, 5) uses
    // point 5, so it alone moves to the copy and the surface is torn there until the points are
    // merged.
    oneCopy.points << oneCopy.points[5];
    std::replace(oneCopy.indices.begin(), oneCopy.indices.begin() + 30, 5u,
                 unsigned(oneCopy.points.size() - 1));
    QTest::newRow("one vertex duplicated") << oneCopy << false;

    AgreeSoup negativeZero = agreeScan();
    // The two points compare equal but differ in their bits, so a table keyed on raw bytes would
    // keep them apart. Only the first triangle uses the new one; the second keeps point 0.
    negativeZero.points[0] = QVector3D(-0.0f, 0.0f, 0.0f);
    negativeZero.points << QVector3D(0.0f, -0.0f, 0.0f);
    negativeZero.indices[0] = unsigned(negativeZero.points.size() - 1);
    QTest::newRow("-0 and 0 as one point") << negativeZero << false;

    AgreeSoup nonManifold = agreeScan();
    nonManifold.points << QVector3D(1.5f, 1.5f, 4.0f);
    // A third triangle on the inner edge (1,1)-(2,2) of the sheet.
    nonManifold.add(std::size_t(1 * 17 + 1), std::size_t(2 * 17 + 2),
                    std::size_t(nonManifold.points.size() - 1));
    // Side 18 to 36 is already taken by quad (1, 1), so the strict route rejects the soup, while
    // the filtering one drops the added triangle and builds the sheet.
    QTest::newRow("a third triangle on an edge") << nonManifold << false;

    AgreeSoup flipped = agreeTorus();
    // Indices 31 and 32 are the last two corners of triangle 10; swapping them reverses its
    // winding and keeps its first corner.
    std::swap(flipped.indices[31], flipped.indices[32]);
    QTest::newRow("one face flipped") << flipped << false;

    AgreeSoup reversedTwin = agreeScan();
    reversedTwin.add(reversedTwin.indices[0], reversedTwin.indices[2], reversedTwin.indices[1]);
    QTest::newRow("a triangle and its reverse") << reversedTwin << false;

    AgreeSoup repeated = agreeTorus();
    repeated.add(repeated.indices[9], repeated.indices[10], repeated.indices[11]);
    QTest::newRow("a triangle given twice") << repeated << false;

    AgreeSoup isolated = agreeTorus();
    isolated.points << QVector3D(50, 50, 50);
    QTest::newRow("an unused point") << isolated << false;

    AgreeSoup degenerate = agreeScan();
    degenerate.add(3, 3, 4);
    QTest::newRow("a repeated corner") << degenerate << false;

    // Two sheets that meet at one corner only: the corner would have to be split.
    AgreeSoup pinched = agreeScan(4);
    // The 5 x 5 points of the small sheet make base 25, so the added triangle is 0, 26, 25 and
    // shares nothing but point 0 with the sheet.
    const std::size_t base = std::size_t(pinched.points.size());
    pinched.points << QVector3D(-1, -1, 0) << QVector3D(-1, 0, -1);
    pinched.add(0, base + 1, base);
    QTest::newRow("two sheets on one corner") << pinched << false;

    // Past 32768 vertices the soup test takes the vertices in blocks side by side: a fault
    // whose corners all lie in a later block counts as much as one in the first.
    const AgreeSoup large = agreeTorus(256, 160);
    // The first index of triangle 76820, in quad i = 240, j = 10. Its corners are 38410, 38570 and
    // 38571, all past 32768.
    const qsizetype lateFace = 3 * 2 * (240 * 160 + 10); // corners from vertex 38410 on
    QTest::newRow("large welded torus") << large << true;
    AgreeSoup largeFlipped = large;
    std::swap(largeFlipped.indices[lateFace + 1], largeFlipped.indices[lateFace + 2]);
    QTest::newRow("large torus, a late face flipped") << largeFlipped << false;
    AgreeSoup largeTwin = large;
    largeTwin.add(large.indices[lateFace], large.indices[lateFace + 2],
                  large.indices[lateFace + 1]);
    QTest::newRow("large torus, a late face and its reverse") << largeTwin << false;

    // The clean column has no effect in this row, since the test skips that comparison when a
    // point is not finite. All three routes have to report invalid input.
    AgreeSoup notANumber = agreeTorus(6, 4);
    notANumber.points[3] = QVector3D(std::numeric_limits<float>::quiet_NaN(), 0, 0);
    QTest::newRow("a coordinate that is not a number") << notANumber << false;
}

void tst_ConversionAgreement::conversionsAgreeWithCgal()
{
    QFETCH(AgreeSoup, soup);
    QFETCH(bool, clean);
    const TrelModelData model = soup.model();

    std::vector<Point> points;
    if (agreePoints(soup, nullptr, points))
        QCOMPARE(trelTriangleSoupIsClean(points, agreeTriangles(soup.indices)), clean);

    {
        // Passing a matrix selects the strict route. The outcome is compared before the mesh, so a
        // wrong status is reported as such and not as a difference in sizes.
        Mesh expected;
        const TrelOutcome status = agreeWithMatrix(soup, agreeMatrix(), expected);
        TrelSurfaceMesh out;
        const TrelOutcome converted = TrelModelDataToOffInternal(model, out, agreeMatrix());
        QCOMPARE(converted.status, status.status);
        QCOMPARE(converted.message, status.message);
        QCOMPARE(agreeDifference(out.data().mesh, expected), QString());
    }
    {
        // The same conversion without a matrix is held to the filtering reference.
        Mesh expected;
        const TrelOutcome status = agreeFiltered(soup, expected);
        TrelSurfaceMesh out;
        const TrelOutcome converted = TrelModelDataToOffInternal(model, out);
        QCOMPARE(converted.status, status.status);
        QCOMPARE(converted.message, status.message);
        QCOMPARE(agreeDifference(out.data().mesh, expected), QString());
    }
    {
        Mesh expected;
        const TrelOutcome status = agreeOriented(soup, expected);
        TrelSurfaceMesh out;
        const TrelOutcome converted = trelOrientedSoupMesh(model, out);
        QCOMPARE(converted.status, status.status);
        QCOMPARE(converted.message, status.message);
        QCOMPARE(agreeDifference(out.data().mesh, expected), QString());
    }
}

void tst_ConversionAgreement::writeBackAgreesWithTheBuiltMesh_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<TrelOutcome>("status");

    QTest::newRow("closed torus") << 0 << TrelOutcome::success();
    QTest::newRow("open scan with removed faces") << 1 << TrelOutcome::success();
    QTest::newRow("a quadrilateral face") << 2 << TrelOutcome::success();
    QTest::newRow("two fans on one vertex") << 3 << trelCgalInvalidSoup();
    QTest::newRow("points mapped to infinity") << 4 << trelCgalInvalidInput();
}

void tst_ConversionAgreement::writeBackAgreesWithTheBuiltMesh()
{
    QFETCH(int, kind);
    QFETCH(TrelOutcome, status);

    TrelSurfaceMesh mesh;
    // A reference into mesh, used both to build by hand and to edit what the conversion has put
    // there.
    Mesh &m = mesh.data().mesh;
    QMatrix4x4 matrix = agreeMatrix();
    if (kind == 0 || kind == 4) {
        QVERIFY(TrelModelDataToOffInternal(agreeTorus().model(), mesh).ok());
        if (kind == 4)
            matrix.setRow(3, QVector4D(0, 0, 0, 0)); // w = 0 for every point
    } else if (kind == 1) {
        QVERIFY(TrelModelDataToOffInternal(agreeScan().model(), mesh).ok());
        // Garbage left in place: the fan around the inner vertex (12, 4), its centre with it.
        const Mesh::Vertex_index centre(12 * 17 + 4);
        // The faces are gathered first because removing one changes the links that the circulation
        // round the vertex follows.
        std::vector<Mesh::Face_index> fan;
        for (const Mesh::Face_index f : CGAL::faces_around_target(m.halfedge(centre), m))
            fan.push_back(f);
        QCOMPARE(fan.size(), std::size_t(6));
        // The centre goes with the last of its six faces. Nothing collects the garbage afterwards,
        // so the write-back has to skip removed slots and renumber the rest.
        for (const Mesh::Face_index f : fan)
            CGAL::Euler::remove_face(m.halfedge(f), m);
        QVERIFY(m.is_removed(centre));
        QVERIFY(m.has_garbage());
    } else {
        std::vector<Mesh::Vertex_index> v;
        for (const Point &p : {Point(0, 0, 0), Point(1, 0, 0), Point(1, 1, 0), Point(0, 1, 0),
                               Point(-1, 0, 0), Point(-1, -1, 0)})
            v.push_back(m.add_vertex(p));
        if (kind == 2) {
            // The triangle runs along side 0-3 against the quad's direction, so the two form one
            // consistent surface with a face of four corners.
            m.add_face(v[0], v[1], v[2], v[3]);
            m.add_face(v[0], v[3], v[4]);
        } else {
            m.add_face(v[0], v[1], v[2]);
            // This triangle meets the first one at v[0] alone. The mesh structure can hold two
            // such fans, but the mapped build is expected to refuse them.
            QVERIFY(CGAL::Euler::add_face(std::array{v[0], v[4], v[5]}, m) != Mesh::null_face());
        }
    }

    TrelSurfaceMesh built;
    const TrelOutcome builtStatus = trelMappedSurfaceMesh(mesh, matrix, built);
    QCOMPARE(builtStatus.status, status.status);
    QCOMPARE(builtStatus.message, status.message);
    // Both models start from the same small sheet. When the outcome is a failure, expected keeps
    // that sheet, and the comparisons at the end then show that written was not touched.
    TrelModelData expected = agreeScan(2).model();
    if (builtStatus.ok())
        offToModelData(built, expected);

    TrelModelData written = agreeScan(2).model();
    // The address is kept, not a copy, so the later comparison fails if the write replaced the
    // index list with a new one, even one of equal content.
    const QList<unsigned int> *before = written.getIndexArray();
    const TrelOutcome writtenStatus = trelWriteMappedMesh(mesh, matrix, written);
    QCOMPARE(writtenStatus.status, status.status);
    QCOMPARE(writtenStatus.message, status.message);
    // Written into the model's own lists, or not at all.
    QCOMPARE(written.getIndexArray(), before);
    QCOMPARE(*written.getVertexArray(), *expected.getVertexArray());
    QCOMPARE(*written.getIndexArray(), *expected.getIndexArray());
    QCOMPARE(*written.getPickedFaceArray(), *expected.getPickedFaceArray());
}

void tst_ConversionAgreement::selfIntersectionAgreesWithCgal_data()
{
    QTest::addColumn<AgreeSoup>("soup");
    QTest::addColumn<bool>("crosses");

    // Above 50000 faces the test runs in slabs side by side.
    const AgreeSoup large = agreeTorus(256, 160);
    QTest::newRow("large torus") << large << false;
    AgreeSoup dented = large;
    // One vertex of the outer side near the end of the longest extent pulled in through the
    // tube.
    const int i = 250, j = 0;
    // Point 40000 lies on the outer equator at radius 13. Scaling brings it to 5.85, inside the
    // inner wall at 7, so its triangles have to pass through that wall.
    dented.points[i * 160 + j] *= 0.45f;
    QTest::newRow("large torus, one vertex pulled through") << dented << true;
    AgreeSoup two = large;
    {
        // Swapping y and z stands this ring upright around x = 20. Its centre line meets the large
        // ring's at (10, 0, 0), so the two tubes run into each other.
        const AgreeSoup other = agreeTorus(64, 16);
        const unsigned base = unsigned(two.points.size());
        for (const QVector3D &p : other.points)
            two.points << QVector3D(p.x() + 20.0f, p.z(), p.y());
        for (const unsigned c : other.indices)
            two.indices << base + c;
    }
    QTest::newRow("two tori linked") << two << true;
    // Beyond the far end of the longest extent, so in the last slab alone.
    AgreeSoup beyond = large;
    {
        // The second triangle's side from z = -1 to z = 1 pierces the first at (40.2, 0.2, 0),
        // inside it because 0.2 + 0.2 is below 1.
        const std::size_t base = std::size_t(beyond.points.size());
        beyond.points << QVector3D(40, 0, 0) << QVector3D(41, 0, 0) << QVector3D(40, 1, 0)
                      << QVector3D(40.2f, 0.2f, -1) << QVector3D(40.2f, 0.2f, 1)
                      << QVector3D(40.6f, 0.3f, 0.5f);
        beyond.add(base, base + 1, base + 2);
        beyond.add(base + 3, base + 4, base + 5);
    }
    QTest::newRow("large torus, two crossing triangles past its end") << beyond << true;
    AgreeSoup small = agreeTorus();
    small.points[0] *= 0.45f; // the outer equator through the inner wall
    QTest::newRow("small torus, one vertex pulled through") << small << true;
}

void tst_ConversionAgreement::selfIntersectionAgreesWithCgal()
{
    QFETCH(AgreeSoup, soup);
    QFETCH(bool, crosses);
    TrelSurfaceMesh mesh;
    QVERIFY(TrelModelDataToOffInternal(soup.model(), mesh).ok());
    // CGAL is held to the row first, so a wrong expectation shows up here and not as a fault of
    // trelDoesSelfIntersect.
    QCOMPARE(PMP::does_self_intersect(mesh.data().mesh), crosses);
    QCOMPARE(trelDoesSelfIntersect(mesh), crosses);
}

TREL_TEST_GUILESS_MAIN(tst_ConversionAgreement)
#include "tst_conversionagreement.moc"
