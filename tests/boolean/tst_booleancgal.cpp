// The kernel's booleans against CGAL's corefinement on the same inputs.
#include "BoolTestSupport.h"
#include "TrelTestMain.h"
#include "boolean/KernelStats.h"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/corefinement.h>
#include <CGAL/Polygon_mesh_processing/measure.h>
#include <CGAL/Polygon_mesh_processing/self_intersections.h>
#include <CGAL/Polygon_mesh_processing/shape_predicates.h>
#include <CGAL/Surface_mesh.h>

using namespace trelbool;
using namespace KernelTest;

namespace {

using K = CGAL::Exact_predicates_inexact_constructions_kernel;
using SurfaceMesh = CGAL::Surface_mesh<K::Point_3>;
namespace PMP = CGAL::Polygon_mesh_processing;

SurfaceMesh toSurfaceMesh(const Mesh &m)
{
    SurfaceMesh sm;
    std::vector<SurfaceMesh::Vertex_index> v;
    for (const CorkVertex &p : m.verts)
        v.push_back(sm.add_vertex(K::Point_3(p.position.x, p.position.y, p.position.z)));
    for (const Mesh::Tri &t : m.tris)
        sm.add_face(v[t.a], v[t.b], v[t.c]);
    return sm;
}

enum Op { Union, Diff, Isct };

struct Outcome
{
    bool ok = false;
    bool closed = false;
    double volume = 0;
    bool selfIntersecting = false;
    int collapsed = 0; // triangles whose corners are collinear
    int attempts = 0;
    bool corefined = false; // the kernel handed the operands to CGAL's corefinement
    unsigned setAside = 0;  // triangles the kernel left out of its search, away from the other
};

void inspect(const SurfaceMesh &sm, Outcome *o)
{
    o->selfIntersecting = PMP::does_self_intersect(sm);
    for (SurfaceMesh::Face_index f : sm.faces())
        if (PMP::is_degenerate_triangle_face(f, sm))
            ++o->collapsed;
}

Outcome kernel(Op op, const Mesh &a, const Mesh &b)
{
    Record ra(a), rb(b);
    CorkTriMesh out;
    Outcome o;
    o.ok = (op == Union  ? computeUnion(ra.view(), rb.view(), &out)
            : op == Diff ? computeDifference(ra.view(), rb.view(), &out)
                         : computeIntersection(ra.view(), rb.view(), &out))
               .ok();
    if (!o.ok)
        return o;
    o.attempts = trelbool::lastKernelStats().attempts;
    o.corefined = trelbool::lastKernelStats().corefined;
    o.setAside = trelbool::lastKernelStats().farTriangles;
    const Mesh m = toMesh(out);
    freeCorkTriMesh(&out);
    o.closed = m.isClosed();
    o.volume = volume(m);
    inspect(toSurfaceMesh(m), &o);
    return o;
}

Outcome cgal(Op op, const Mesh &a, const Mesh &b)
{
    SurfaceMesh sa = toSurfaceMesh(a), sb = toSurfaceMesh(b), out;
    Outcome o;
    o.ok = op == Union  ? PMP::corefine_and_compute_union(sa, sb, out)
           : op == Diff ? PMP::corefine_and_compute_difference(sa, sb, out)
                        : PMP::corefine_and_compute_intersection(sa, sb, out);
    o.closed = CGAL::is_closed(out);
    o.volume = out.number_of_faces() ? PMP::volume(out) : 0.0;
    return o;
}

Mesh shape(int kind)
{
    switch (kind % 3) {
    case 0:
        return box({-0.5, -0.5, -0.5}, {0.5, 0.5, 0.5});
    case 1:
        return sphere({0, 0, 0}, 0.6, 10, 20);
    default:
        return torus({0, 0, 0}, 0.55, 0.2, 20, 10);
    }
}

// A cap of an ellipsoid standing on a flat floor at z = 0, the floor a fan
// about its centre: models on a tray meet like this.
Mesh dome(Vec3d centre, double radius, double height, int rings, int sectors)
{
    CorkRawMesh raw;
    raw.vertices.push_back(CorkVertex{centre});                       // floor centre
    raw.vertices.push_back(CorkVertex{centre + Vec3d(0, 0, height)}); // top
    const auto ring = [&](int i, int j) { return unsigned(2 + i * sectors + (j % sectors)); };
    for (int i = 0; i < rings; ++i) {
        const double th = 0.5 * M_PI * i / rings; // 0 on the floor
        for (int j = 0; j < sectors; ++j) {
            const double ph = 2 * M_PI * j / sectors;
            raw.vertices.push_back(
                CorkVertex{centre
                           + Vec3d(radius * std::cos(th) * std::cos(ph),
                                   radius * std::cos(th) * std::sin(ph), height * std::sin(th))});
        }
    }
    for (int j = 0; j < sectors; ++j) {
        raw.triangles.push_back(tri(0, ring(0, j + 1), ring(0, j)));
        for (int i = 0; i + 1 < rings; ++i) {
            raw.triangles.push_back(tri(ring(i, j), ring(i, j + 1), ring(i + 1, j + 1)));
            raw.triangles.push_back(tri(ring(i, j), ring(i + 1, j + 1), ring(i + 1, j)));
        }
        raw.triangles.push_back(tri(ring(rings - 1, j), ring(rings - 1, j + 1), 1));
    }
    return Mesh(raw);
}

// The kernel's result must be as sound as CGAL's: closed, without crossing or
// collapsed triangles, of the same volume, and found on the first attempt;
// own: without CGAL's corefinement, as operands sharing a plane are answered
// by the kernel's shift of one of them.
void compare(const Mesh &a, const Mesh &b, const QByteArray &where, bool own = false,
             bool setAside = false)
{
    const double scale = std::max(std::abs(volume(a)), std::abs(volume(b)));
    for (Op op : {Union, Diff, Isct}) {
        const Outcome k = kernel(op, a, b), c = cgal(op, a, b);
        const QByteArray what = where + " op " + QByteArray::number(int(op)) + ": kernel "
                                + QByteArray::number(k.volume, 'g', 12) + " CGAL "
                                + QByteArray::number(c.volume, 'g', 12) + ", attempts "
                                + QByteArray::number(k.attempts) + ", collapsed "
                                + QByteArray::number(k.collapsed) + ", corefined "
                                + QByteArray::number(int(k.corefined));
        QVERIFY2(k.ok && c.ok, what.constData());
        QVERIFY2(k.closed && c.closed, what.constData());
        QVERIFY2(!k.selfIntersecting, what.constData());
        QVERIFY2(k.collapsed == 0, what.constData());
        QVERIFY2(k.attempts == 1, what.constData());
        QVERIFY2(std::abs(k.volume - c.volume) <= 1e-5 * scale, what.constData());
        if (own)
            QVERIFY2(!k.corefined, what.constData());
        if (setAside)
            QVERIFY2(k.setAside > 0, what.constData());
    }
}

} // namespace

class tst_BooleanCgal : public QObject
{
    Q_OBJECT
    WorkDir m_workDir;
private slots:
    void randomMotions();
    void fixedLayouts_data();
    void fixedLayouts();
    void largeAndSmallOperands_data();
    void largeAndSmallOperands();
    void touchingInAnEdgeOrACorner_data();
    void touchingInAnEdgeOrACorner();
};

void tst_BooleanCgal::randomMotions()
{
    const unsigned seed = std::random_device{}();
    std::mt19937 gen(seed);
    for (int round = 0; round < 18; ++round) {
        const Mesh a = moved(shape(round), randomMotion(gen, 0.3));
        const Mesh b = moved(shape(round / 3), randomMotion(gen, 0.3));
        compare(a, b, "seed " + QByteArray::number(seed) + " round " + QByteArray::number(round));
        if (QTest::currentTestFailed())
            return;
    }
}

void tst_BooleanCgal::fixedLayouts_data()
{
    QTest::addColumn<int>("layout");
    QTest::addColumn<bool>("own"); // answered without CGAL's corefinement
    QTest::newRow("nested spheres") << 0 << true;
    QTest::newRow("torus through a box") << 1 << true;
    QTest::newRow("face-touching boxes") << 2 << true;
    QTest::newRow("overlapping boxes with shared planes") << 3 << false;
    QTest::newRow("sphere in a torus hole, touching nothing") << 4 << true;
    QTest::newRow("boxes far from the origin") << 5 << true;
    QTest::newRow("domes sharing their floor") << 6 << true;
    QTest::newRow("boxes sharing their floor") << 7 << true;
    QTest::newRow("dome touching a box side") << 8 << true;
    QTest::newRow("dome touching a box side across its edge") << 9 << true;
    QTest::newRow("domes sharing a floor far from the origin") << 10 << true;
    QTest::newRow("dome standing on the tray inside a dome") << 11 << true;
    QTest::newRow("box standing on the tray inside a box") << 12 << true;
    QTest::newRow("box set on a box, faces opposite") << 13 << true;
    QTest::newRow("dome set on a box, floor on its top") << 14 << true;
    QTest::newRow("the same dome twice") << 15 << false;
    // Enough triangles that the searches share them out over several threads.
    QTest::newRow("finely meshed domes sharing their floor") << 16 << true;
}

void tst_BooleanCgal::fixedLayouts()
{
    QFETCH(int, layout);
    QFETCH(bool, own);
    Mesh a, b;
    switch (layout) {
    case 0:
        a = sphere({0, 0, 0}, 1.0, 12, 24);
        b = sphere({0.1, 0, 0.05}, 0.5, 8, 16);
        break;
    case 1:
        a = torus({0, 0, 0}, 1.0, 0.3);
        b = box({0.7, -0.2, -0.6}, {1.4, 0.25, 0.6});
        break;
    case 2:
        a = box({0, 0, 0}, {1, 1, 1});
        b = box({1, 0.2, 0.3}, {2, 0.8, 0.7});
        break;
    case 3:
        a = box({0, 0, 0}, {2, 2, 2});
        b = box({1, 0, 1}, {3, 2, 3});
        break;
    case 4:
        a = torus({0, 0, 0}, 1.0, 0.3);
        b = sphere({0, 0, 0}, 0.4, 8, 16);
        break;
    case 5:
        a = box({5000, 5000, 5000}, {5010, 5010, 5010});
        b = box({5005, 5005, 5002}, {5012, 5008, 5010});
        break;
    case 6:
        a = dome({0, 0, 0}, 1.0, 0.8, 6, 24);
        b = dome({0.6, 0.1, 0}, 0.9, 1.1, 5, 19);
        break;
    case 7:
        a = box({0, 0, 0}, {2, 1, 1});
        b = box({1, 0.3, 0}, {3, 1.5, 1.7});
        break;
    case 8:
    case 9: {
        // The floor turned to face -x, then set on the box's side x = 1.
        Motion onSide;
        onSide.axis = Vec3d(0, 1, 0);
        onSide.angle = M_PI / 2;
        onSide.shift = Vec3d(1, layout == 8 ? 0.5 : 0.85, 0.5);
        a = box({0, 0, 0}, {1, 1, 1});
        b = moved(dome({0, 0, 0}, 0.4, 0.5, 5, 16), onSide);
        break;
    }
    case 10:
        a = dome({120, 80, 0}, 10.0, 8.0, 8, 32);
        b = dome({126, 81, 0}, 9.0, 11.0, 7, 27);
        break;
    case 11:
        // A minus B opens a pocket through the floor.
        a = dome({0, 0, 0}, 2.0, 1.5, 8, 32);
        b = dome({0.3, 0.2, 0}, 0.5, 0.8, 5, 17);
        break;
    case 12:
        a = box({0, 0, 0}, {3, 3, 3});
        b = box({1, 0.5, 0}, {2, 2, 1});
        break;
    case 13:
        a = box({0, 0, 0}, {2, 2, 1});
        b = box({0.5, 0.3, 1}, {1.5, 1.7, 2});
        break;
    case 14: {
        // The dome's floor faces down onto the box's top, which faces up.
        Motion onTop;
        onTop.shift = Vec3d(0.9, 1.1, 1);
        a = box({0, 0, 0}, {2, 2, 1});
        b = moved(dome({0, 0, 0}, 0.6, 0.7, 5, 21), onTop);
        break;
    }
    case 15:
        a = b = dome({0, 0, 0}, 1.0, 0.8, 6, 24);
        break;
    case 16:
        a = dome({0, 0, 0}, 1.0, 0.8, 40, 160);
        b = dome({0.6, 0.1, 0}, 0.9, 1.1, 37, 149);
        break;
    }
    compare(a, b, "layout " + QByteArray::number(layout), own);
}

// Most of the large operand lies away from the small one: the kernel sets it aside and
// searches only near the small one, and must still give what the whole operands give.
void tst_BooleanCgal::largeAndSmallOperands_data()
{
    QTest::addColumn<int>("layout");
    QTest::newRow("a post standing on a fine dome's floor") << 0;
    QTest::newRow("a small box through a fine sphere's side") << 1;
    QTest::newRow("a small sphere inside a fine sphere, touching nothing") << 2;
    QTest::newRow("the fine sphere second") << 3;
    QTest::newRow("a small dome under a fine dome, floors opposite") << 4;
}

void tst_BooleanCgal::largeAndSmallOperands()
{
    QFETCH(int, layout);
    Mesh a, b;
    switch (layout) {
    case 0:
        a = dome({0, 0, 0}, 2.0, 1.5, 40, 160);
        b = dome({0.3, 0.2, 0}, 0.3, 0.5, 5, 17);
        break;
    case 1:
        a = sphere({0, 0, 0}, 1.0, 60, 120);
        b = box({0.85, -0.15, -0.1}, {1.2, 0.15, 0.2});
        break;
    case 2:
        a = sphere({0, 0, 0}, 1.0, 60, 120);
        b = sphere({0.1, 0, 0}, 0.2, 8, 16);
        break;
    case 3:
        a = box({0.85, -0.15, -0.1}, {1.2, 0.15, 0.2});
        b = sphere({0, 0, 0}, 1.0, 60, 120);
        break;
    case 4:
        // Turned over about x (y and z negated, exactly): its floor faces up at z = 0, under
        // the fine dome's.
        a = dome({0, 0, 0}, 2.0, 1.5, 40, 160);
        b = dome({0, 0, 0}, 0.3, 0.4, 5, 21);
        for (CorkVertex &v : b.verts)
            v.position = Vec3d(v.position.x + 0.3, 0.2 - v.position.y, -v.position.z);
        break;
    }
    compare(a, b, "layout " + QByteArray::number(layout), true, true);
}

void tst_BooleanCgal::touchingInAnEdgeOrACorner_data()
{
    QTest::addColumn<Vec3d>("corner"); // of the second unit box, the first at the origin
    QTest::newRow("an edge") << Vec3d(1, 1, 0);
    QTest::newRow("a corner") << Vec3d(1, 1, 1);
    QTest::newRow("an edge, the second lower") << Vec3d(1, 1, -0.5);
}

// Where the exact answer is no manifold (two solids joined in an edge or a
// point), the kernel may refuse, but never hand on a crossing result; it
// answers at least the difference, which is a solid.
void tst_BooleanCgal::touchingInAnEdgeOrACorner()
{
    QFETCH(Vec3d, corner);
    const Mesh a = box({0, 0, 0}, {1, 1, 1});
    const Mesh b = box(corner, corner + Vec3d(1, 1, 1));
    const double expected[3] = {2, 1, 0}; // union, difference, intersection
    for (Op op : {Union, Diff, Isct}) {
        const Outcome k = kernel(op, a, b);
        const QByteArray what = "op " + QByteArray::number(int(op)) + ": ok "
                                + QByteArray::number(int(k.ok)) + " closed "
                                + QByteArray::number(int(k.closed)) + " crossing "
                                + QByteArray::number(int(k.selfIntersecting)) + " volume "
                                + QByteArray::number(k.volume, 'g', 12);
        QVERIFY2(k.ok || op != Diff, what.constData());
        if (!k.ok)
            continue;
        QVERIFY2(k.closed && !k.selfIntersecting && k.collapsed == 0, what.constData());
        QVERIFY2(std::abs(k.volume - expected[int(op)]) < 1e-9, what.constData());
    }
}

TREL_TEST_GUILESS_MAIN(tst_BooleanCgal)
#include "tst_booleancgal.moc"
