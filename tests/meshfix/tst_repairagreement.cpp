#include "TrelTestMain.h"

#include "meshfix/TrelHalfEdgeRepair.h"
#include "meshlib/TrelSoupRepair.h"
#include "meshlib/cgal/TrelCgalTypes.h"
#include "scene/TrelMeshPreparation.h"
#include "scene/TrelModelData.h"

#include <CGAL/Polygon_mesh_processing/orientation.h>
#include <CGAL/Polygon_mesh_processing/polygon_mesh_to_polygon_soup.h>
#include <CGAL/Polygon_mesh_processing/polygon_soup_to_polygon_mesh.h>
#include <CGAL/Polygon_mesh_processing/self_intersections.h>
#include <CGAL/boost/graph/helpers.h>

#include <QElapsedTimer>
#include <QLocale>
#include <QVector2D>

#include <array>
#include <atomic>
#include <map>
#include <thread>

namespace {

using Triangle = std::array<unsigned, 3>;

struct Soup
{
    QList<QVector3D> points;
    QList<Triangle> triangles;
};

// A sphere of radius r about centre from an octahedron split `levels` times, outward.
Soup sphere(int levels, float r = 10.0f, QVector3D centre = {})
{
    Soup s;
    s.points = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    s.triangles
        = {{0, 2, 4}, {2, 1, 4}, {1, 3, 4}, {3, 0, 4}, {2, 0, 5}, {1, 2, 5}, {3, 1, 5}, {0, 3, 5}};
    for (int level = 0; level < levels; ++level) {
        std::map<std::pair<unsigned, unsigned>, unsigned> middle;
        const auto mid = [&](unsigned a, unsigned b) {
            const auto key = std::minmax(a, b);
            const auto found = middle.find(key);
            if (found != middle.end())
                return found->second;
            s.points.append(((s.points[a] + s.points[b]) / 2).normalized());
            return middle[key] = unsigned(s.points.size() - 1);
        };
        QList<Triangle> split;
        for (const Triangle &t : std::as_const(s.triangles)) {
            const unsigned ab = mid(t[0], t[1]), bc = mid(t[1], t[2]), ca = mid(t[2], t[0]);
            split << Triangle{t[0], ab, ca} << Triangle{ab, t[1], bc} << Triangle{ca, bc, t[2]}
                  << Triangle{ab, bc, ca};
        }
        s.triangles = split;
    }
    for (QVector3D &p : s.points)
        p = p * r + centre;
    return s;
}

void append(Soup &to, const Soup &from)
{
    const unsigned base = unsigned(to.points.size());
    to.points << from.points;
    for (const Triangle &t : from.triangles)
        to.triangles << Triangle{t[0] + base, t[1] + base, t[2] + base};
}

QSharedPointer<TrelModelData> meshOf(const Soup &soup)
{
    auto mesh = QSharedPointer<TrelModelData>::create();
    auto indices = QSharedPointer<QList<unsigned int>>::create();
    for (const Triangle &t : soup.triangles)
        *indices << t[0] << t[1] << t[2];
    mesh->setVertexArray(QSharedPointer<QList<QVector3D>>::create(soup.points));
    mesh->setIndiceArray(indices);
    mesh->setPickedFaceArray(QSharedPointer<QList<QVector2D>>::create(indices->size()));
    TrelMeshPreparation::rebuildArrays(*mesh);
    return mesh;
}

// The defects of the table, on a sphere of 512 triangles.
Soup defective(const QString &kind)
{
    Soup s = sphere(3);
    if (kind == QLatin1String("holes")) {
        for (const int t : {400, 300, 200, 201, 202, 100})
            s.triangles.removeAt(t);
    } else if (kind == QLatin1String("flipped faces")) {
        for (const int t : {3, 50, 51, 120, 333})
            std::swap(s.triangles[t][1], s.triangles[t][2]);
    } else if (kind == QLatin1String("duplicate faces")) {
        for (const int t : {7, 70, 71, 300})
            s.triangles << s.triangles[t];
        s.triangles << Triangle{s.triangles[9][0], s.triangles[9][2], s.triangles[9][1]};
    } else if (kind == QLatin1String("non-manifold fans")) {
        // Fins on two edges, one of them closed into a little tent.
        for (const int t : {10, 250}) {
            s.points << s.points[s.triangles[t][0]] * 1.3f;
            s.triangles << Triangle{s.triangles[t][1], s.triangles[t][0],
                                    unsigned(s.points.size() - 1)};
        }
    } else if (kind == QLatin1String("zero-volume shell")) {
        // A triangle and its reverse away from the sphere, and a flat double sheet.
        const unsigned b = unsigned(s.points.size());
        s.points << QVector3D(30, 0, 0) << QVector3D(31, 0, 0) << QVector3D(30, 1, 0)
                 << QVector3D(31, 1, 0);
        s.triangles << Triangle{b, b + 1, b + 2} << Triangle{b, b + 2, b + 1}
                    << Triangle{b + 1, b + 3, b + 2} << Triangle{b + 1, b + 2, b + 3};
    } else if (kind == QLatin1String("nudged corners")) {
        // A corner of some triangles moved off the vertex it shared, as a rounding writer
        // leaves it: open slivers and triangles over their neighbours.
        for (const int t : {20, 140, 260, 380}) {
            s.points << s.points[s.triangles[t][2]] + QVector3D(0.02f, -0.015f, 0.01f);
            s.triangles[t][2] = unsigned(s.points.size() - 1);
        }
    } else if (kind == QLatin1String("self-crossing parts")) {
        append(s, sphere(3, 6.0f, QVector3D(9, 0, 0)));
    }
    return s;
}

struct CgalReading
{
    bool manifold = false;
    bool closed = false;
    bool outward = false;
    bool selfIntersecting = false;
};

// What CGAL makes of the mesh's index list as it stands.
CgalReading readWithCgal(const TrelModelData &mesh)
{
    CgalReading reading;
    std::vector<TrelCgal::Point> points;
    for (const QVector3D &p : *mesh.getVertexArray())
        points.emplace_back(double(p.x()), double(p.y()), double(p.z()));
    std::vector<std::vector<std::size_t>> polygons;
    const QList<unsigned int> &i = *mesh.getIndexArray();
    for (qsizetype k = 0; k + 2 < i.size(); k += 3)
        polygons.push_back({i[k], i[k + 1], i[k + 2]});
    namespace PMP = CGAL::Polygon_mesh_processing;
    if (!PMP::is_polygon_soup_a_polygon_mesh(polygons))
        return reading;
    TrelCgal::Mesh surface;
    PMP::polygon_soup_to_polygon_mesh(points, polygons, surface);
    reading.manifold = true;
    reading.closed = CGAL::is_closed(surface);
    reading.outward = reading.closed && PMP::is_outward_oriented(surface);
    reading.selfIntersecting = PMP::does_self_intersect(surface);
    return reading;
}

} // namespace

class tst_RepairAgreement : public QObject
{
    Q_OBJECT

private slots:
    void reportAgreesWithCgal_data();
    void reportAgreesWithCgal();
    void hopelessMeshIsRefusedUnchanged_data();
    void hopelessMeshIsRefusedUnchanged();
};

void tst_RepairAgreement::reportAgreesWithCgal_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("soup");
    // Whether the repair can end with a closed, outward, manifold mesh free of crossings.
    QTest::addColumn<bool>("repairable");
    const QList<std::pair<const char *, bool>> kinds{
        {"holes", true},
        {"flipped faces", true},
        {"duplicate faces", true},
        {"non-manifold fans", true},
        {"zero-volume shell", true},
        {"nudged corners", true},
        // Parts placed through each other are the model's own: counted, left as they are.
        {"self-crossing parts", false},
    };
    for (const auto &[kind, repairable] : kinds) {
        QTest::addRow("%s, half-edge", kind) << QString::fromLatin1(kind) << false << repairable;
        QTest::addRow("%s, soup", kind) << QString::fromLatin1(kind) << true << repairable;
    }
}

void tst_RepairAgreement::reportAgreesWithCgal()
{
    QFETCH(QString, kind);
    QFETCH(bool, soup);
    QFETCH(bool, repairable);
    const QSharedPointer<TrelModelData> mesh = meshOf(defective(kind));
    TrelMeshOpenings left;
    if (soup) {
        TrelSoupRepairOptions options;
        options.welded = true;
        const TrelSoupRepairResult result = trelRepairSoup(*mesh, options);
        QVERIFY(result.ok());
        QCOMPARE(result.closed, result.left.openEdges == 0 && result.left.nonManifoldEdges == 0);
        left = result.left;
    } else {
        TrelHalfEdgeRepair repair;
        const TrelHalfEdgeRepair::Outcome outcome = repair.run(*mesh);
        QVERIFY2(outcome.ok(), qPrintable(outcome.message));
        QCOMPARE(outcome.open, !outcome.left.clean());
        left = outcome.left;
    }
    // The report is the census of the final triangles, crossings included.
    const TrelMeshOpenings census = trelFindOpenings(*mesh);
    QCOMPARE(left.openEdges, census.openEdges);
    QCOMPARE(left.nonManifoldEdges, census.nonManifoldEdges);
    QCOMPARE(left.misorientedEdges, census.misorientedEdges);

    const CgalReading cgal = readWithCgal(*mesh);
    QCOMPARE(cgal.manifold && cgal.closed,
             left.openEdges == 0 && left.nonManifoldEdges == 0 && left.misorientedEdges == 0);
    QCOMPARE(cgal.selfIntersecting, left.selfIntersections > 0);
    QCOMPARE(left.clean(), repairable);
    QCOMPARE(cgal.manifold && cgal.closed && cgal.outward && !cgal.selfIntersecting, repairable);
    if (!repairable) {
        QVERIFY(!left.selfIntersectionPlaces.isEmpty());
        QVERIFY(left.describe().contains(QLatin1String("crossing")));
    }
}

void tst_RepairAgreement::hopelessMeshIsRefusedUnchanged_data()
{
    QTest::addColumn<bool>("holey");
    QTest::addColumn<bool>("soup");
    QTest::addColumn<bool>("cancelAtOnce");
    for (const bool holey : {false, true})
        for (const bool cancelAtOnce : {false, true})
            for (const bool soup : {false, true})
                QTest::addRow("%s, %s%s", holey ? "holey grid" : "loose triangles",
                              soup ? "soup" : "half-edge", cancelAtOnce ? ", cancelled" : "")
                    << holey << soup << cancelAtOnce;
}

// Loose triangles that share no edge, and a sheet where every other square lacks one of
// its two triangles (half its edges open): no repair makes a surface of them. Both repairs
// refuse before any work, with the counts, and leave the mesh as it was; a cancel stops at
// once.
void tst_RepairAgreement::hopelessMeshIsRefusedUnchanged()
{
    QFETCH(bool, holey);
    QFETCH(bool, soup);
    QFETCH(bool, cancelAtOnce);
    Soup input;
    if (holey) {
        constexpr int along = 60, across = 50;
        for (int y = 0; y <= across; ++y)
            for (int x = 0; x <= along; ++x)
                input.points << QVector3D(float(x), float(y), 0.0f);
        const auto at = [](int x, int y) { return unsigned(y * (along + 1) + x); };
        for (int y = 0; y < across; ++y)
            for (int x = 0; x < along; ++x) {
                if ((x + y) % 2)
                    input.triangles << Triangle{at(x, y), at(x + 1, y), at(x + 1, y + 1)};
                input.triangles << Triangle{at(x, y), at(x + 1, y + 1), at(x, y + 1)};
            }
    } else {
        for (int k = 0; k < 6000; ++k) {
            const unsigned b = unsigned(input.points.size());
            const QVector3D at(float(k % 80) * 2.0f, float(k / 80) * 2.0f, float(k % 7));
            input.points << at << at + QVector3D(1, 0, 0) << at + QVector3D(0, 1, 0.5f);
            input.triangles << Triangle{b, b + 1, b + 2};
        }
    }
    const QSharedPointer<TrelModelData> mesh = meshOf(input);
    const QList<unsigned int> indicesBefore = *mesh->getIndexArray();
    const QList<QVector3D> verticesBefore = *mesh->getVertexArray();
    std::atomic<bool> cancel{cancelAtOnce};
    QElapsedTimer clock;
    clock.start();
    QString message;
    if (soup) {
        TrelSoupRepairOptions options;
        options.welded = true;
        options.cancel = &cancel;
        const TrelSoupRepairResult result = trelRepairSoup(*mesh, options);
        QCOMPARE(result.cancelled(), cancelAtOnce);
        if (!cancelAtOnce) {
            QVERIFY(result.finish.refused || !result.ok());
            QVERIFY(!result.left.clean());
        }
        message = result.message;
    } else {
        TrelHalfEdgeRepair repair;
        const TrelHalfEdgeRepair::Outcome outcome = repair.run(*mesh, nullptr, &cancel);
        QCOMPARE(outcome.cancelled(), cancelAtOnce);
        // The worker keeps its model as it was for a refused repair (see its test).
        if (!cancelAtOnce) {
            QVERIFY(outcome.finish.refused);
            QVERIFY(outcome.open);
        }
        message = outcome.message;
    }
    QVERIFY(clock.elapsed() < (cancelAtOnce ? 1000 : 10000));
    QCOMPARE(*mesh->getIndexArray(), indicesBefore);
    QCOMPARE(*mesh->getVertexArray(), verticesBefore);
    if (!cancelAtOnce) {
        // The refusal names what it counted.
        const QString triangles = QLocale().toString(input.triangles.size());
        // Each loose triangle is a hole; the grid's holes at its edge join the outer rim.
        const QString holes = QLocale().toString(holey ? 1446 : 6000);
        QVERIFY2(message.contains(QLatin1String("it has ") + holes + QLatin1String(" holes"))
                     && message.contains(QLatin1String(" edges are open (") + triangles),
                 qPrintable(message));
    }
}

TREL_TEST_GUILESS_MAIN(tst_RepairAgreement)
#include "tst_repairagreement.moc"
