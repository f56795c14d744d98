// The kernel's booleans against CGAL's corefinement on the same inputs.
#include "BoolTestSupport.h"
#include "TrelTestMain.h"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/corefinement.h>
#include <CGAL/Polygon_mesh_processing/measure.h>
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
};

Outcome kernel(Op op, const Mesh &a, const Mesh &b)
{
    Record ra(a), rb(b);
    CorkTriMesh out;
    Outcome o;
    o.ok = op == Union  ? computeUnion(ra.view(), rb.view(), &out)
           : op == Diff ? computeDifference(ra.view(), rb.view(), &out)
                        : computeIntersection(ra.view(), rb.view(), &out);
    if (!o.ok)
        return o;
    const Mesh m = toMesh(out);
    freeCorkTriMesh(&out);
    o.closed = m.isClosed();
    o.volume = volume(m);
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

void compare(const Mesh &a, const Mesh &b, const QByteArray &where)
{
    const double scale = std::max(std::abs(volume(a)), std::abs(volume(b)));
    for (Op op : {Union, Diff, Isct}) {
        const Outcome k = kernel(op, a, b), c = cgal(op, a, b);
        const QByteArray what = where + " op " + QByteArray::number(int(op)) + ": kernel "
                                + QByteArray::number(k.volume, 'g', 12) + " CGAL "
                                + QByteArray::number(c.volume, 'g', 12);
        QVERIFY2(k.ok && c.ok, what.constData());
        QVERIFY2(k.closed && c.closed, what.constData());
        QVERIFY2(std::abs(k.volume - c.volume) <= 1e-5 * scale, what.constData());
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
    QTest::newRow("nested spheres") << 0;
    QTest::newRow("torus through a box") << 1;
    QTest::newRow("face-touching boxes") << 2;
    QTest::newRow("overlapping boxes with shared planes") << 3;
    QTest::newRow("sphere in a torus hole, touching nothing") << 4;
    QTest::newRow("boxes far from the origin") << 5;
}

void tst_BooleanCgal::fixedLayouts()
{
    QFETCH(int, layout);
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
    }
    compare(a, b, "layout " + QByteArray::number(layout));
}

TREL_TEST_GUILESS_MAIN(tst_BooleanCgal)
#include "tst_booleancgal.moc"
