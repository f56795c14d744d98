/*
 * Checks the edge-triangle search of IsctProblem on whole meshes against a brute-force answer,
 * then its way out of degenerate input and its repeatability across cores. The expected crossings
 * are rebuilt from the problem's own quantised positions, so the helper must run on the same
 * problem object, after the search when the final, possibly perturbed, positions are meant.
 * Crossings are compared as pairs of edge and triangle index, read from the glue points marked as
 * edge-triangle points. Degenerate meshes are built from exact contact; the search leaves it by
 * moving its quantised positions and trying again, until it succeeds or throws at maxAttempts.
 */
#include "BoolTestSupport.h"
#include "IsctTestSupport.h"
#include "TrelTestMain.h"
#include "boolean/BBox3.h"
#include "boolean/KernelError.h"

#include <QFile>
#include <QRegularExpression>

#include <sched.h>

#include <map>
#include <set>
#include <stdexcept>

using namespace trelbool;
using namespace KernelTest;

namespace {

Mesh shape(int kind)
{
    return kind == 0 ? box({-0.5, -0.5, -0.5}, {0.5, 0.5, 0.5})
                     : tetrahedron({-0.4, -0.3, -0.35}, 1.1);
}

// Every edge-triangle crossing of the problem's quantised positions, by
// exact orientation signs over all pairs.
std::set<std::pair<std::uint32_t, std::uint32_t>> bruteForce(IsctProblem &p, bool &degenerate)
{
    std::set<std::pair<std::uint32_t, std::uint32_t>> found;
    // A quantised coordinate times magnify is a whole number of grid steps, so orientation signs
    // can be worked out without rounding.
    const double mag = p.context().magnify;
    degenerate = false;
    std::vector<std::uint32_t> edges;
    p.edges.for_each([&](std::uint32_t e) { edges.push_back(e); });
    p.tris.for_each([&](std::uint32_t t) {
        const Vec3d &ta = p.qpos(p.triVert(t, 0)), &tb = p.qpos(p.triVert(t, 1)),
                    &tc = p.qpos(p.triVert(t, 2));
        const GridPoint a = gridPoint(ta, mag);
        const GridPoint b = gridPoint(tb, mag);
        const GridPoint c = gridPoint(tc, mag);
        for (std::uint32_t e : edges) {
            // The search answers no for an edge that shares a vertex with the triangle before it
            // reaches the predicate, so such a pair must count here neither as a crossing nor as
            // degenerate.
            bool shared = false;
            for (unsigned k = 0; k < 3; ++k)
                shared
                    |= p.edgeVert(e, 0) == p.triVert(t, k) || p.edgeVert(e, 1) == p.triVert(t, k);
            if (shared)
                continue;
            const Vec3d &e0 = p.qpos(p.edgeVert(e, 0)), &e1 = p.qpos(p.edgeVert(e, 1));
            // Without this filter an edge in the plane of a far-off triangle could set the
            // degenerate flag for a pair that the search rules out by its boxes.
            if (!hasIsct(boxOf(e0, e1), boxOf(ta, tb, tc)))
                continue; // never asked
            const Crossing x = edgeCrossesTriangle(gridPoint(e0, mag), gridPoint(e1, mag), a, b, c);
            // A degenerate pair sets the flag but is not recorded, so the returned set is a full
            // answer only when the flag stays false.
            if (x == Crossing::Degenerate)
                degenerate = true;
            if (x == Crossing::Proper)
                found.insert({e, t});
        }
    });
    return found;
}

// After the search every crossing segment ends at intersection points or
// at corners of its triangle.
bool segmentsClosed(IsctProblem &p)
{
    bool ok = true;
    p.tri_problems.for_each([&](TriangleProblem *P) {
        for (IsctEdgeType *s : P->isct_segments) {
            for (GenericVertType *end : s->ends) {
                // A null end is a segment that was opened by one piercing and never closed by a
                // second one or by a shared corner.
                if (!end) {
                    ok = false;
                    continue;
                }
                // Compared by pointer: another triangle's corner record fails even if it stands
                // for the same mesh vertex.
                if (auto *corner = dynamic_cast<OrigVertType *>(end))
                    ok = ok
                         && (corner == P->orig_corners[0] || corner == P->orig_corners[1]
                             || corner == P->orig_corners[2]);
                else
                    ok = ok && dynamic_cast<IsctVertType *>(end) != nullptr;
            }
        }
    });
    return ok;
}

// A cube with a small tetrahedron whose apex lies exactly on its top face.
Mesh vertexOnFace(double offset)
{
    // The apex and the top face get their z from the same sum, offset + 1, so truncation to the
    // grid keeps them level at any offset.
    const Vec3d o(offset, offset, offset);
    return merged(box(o, o + Vec3d(1, 1, 1)),
                  makeMesh({o + Vec3d(0.5, 0.5, 1), o + Vec3d(0.25, 0.25, 1.5),
                            o + Vec3d(0.75, 0.3, 1.5), o + Vec3d(0.5, 0.8, 1.5)},
                           {tri(0, 1, 3), tri(0, 3, 2), tri(0, 2, 1), tri(1, 2, 3)}));
}

// A cube with a smaller box standing on it. At offset 0 the box's bottom spans x 0.25 to 0.75 and
// y 0.3 to 0.9 in the plane z = 1, strictly inside the cube's top face.
Mesh sharedFace(double offset)
{
    const Vec3d o(offset, offset, offset);
    return merged(box(o, o + Vec3d(1, 1, 1)),
                  box(o + Vec3d(0.25, 0.3, 1), o + Vec3d(0.75, 0.9, 2)));
}

// What a search found, in the order it found it.
struct SearchRecord
{
    std::vector<std::uint32_t> glue; // edge and triangle of each edge-triangle point
    int attempts = 0;
    int predicateCalls = 0;

    bool operator==(const SearchRecord &o) const
    {
        return glue == o.glue && attempts == o.attempts && predicateCalls == o.predicateCalls;
    }
};

// The mesh comes by value because IsctProblem takes a non-const pointer: each search gets its own
// copy and cannot influence the next.
SearchRecord searchOf(Mesh m)
{
    IsctProblem p(&m);
    p.findIntersections();
    SearchRecord r;
    p.glue_points.for_each([&](GluePointMarker *g) {
        if (g->is_edge_tri) {
            r.glue.push_back(g->edge);
            r.glue.push_back(g->tris[0]);
        }
    });
    r.attempts = p.attempts();
    r.predicateCalls = p.context().callcount;
    return r;
}

} // namespace

class tst_IsctSearch : public QObject
{
    Q_OBJECT
    WorkDir m_workDir;
private slots:
    void randomMotionsMatchBruteForce();
    void degenerateInputPerturbed_data();
    void degenerateInputPerturbed();
    void perturbationBounded_data();
    void perturbationBounded();
    void outOfTries();
    void sameSearchOnOneCoreAndMany_data();
    void sameSearchOnOneCoreAndMany();
};

void tst_IsctSearch::randomMotionsMatchBruteForce()
{
    const unsigned seed = std::random_device{}();
    std::mt19937 gen(seed);
    int crossingsSeen = 0;
    for (int round = 0; round < 40; ++round) {
        // The seed differs from run to run, so a failure message must carry it, with the round, to
        // be repeatable.
        const QByteArray where
            = "seed " + QByteArray::number(seed) + " round " + QByteArray::number(round);
        // The kinds go through all four pairings in four rounds: round 1 gives 1 and 0, round 2
        // gives 0 and 1. Forty rounds try each pairing ten times.
        Mesh a = moved(shape(round % 2), randomMotion(gen, 0.4));
        Mesh b = moved(shape((round / 2) % 2), randomMotion(gen, 0.4));
        Mesh m = merged(a, b);
        IsctProblem p(&m);
        p.findIntersections();
        bool degenerate = false;
        const auto expected = bruteForce(p, degenerate);
        QVERIFY2(!degenerate, where.constData()); // the search succeeded on these positions
        std::set<std::pair<std::uint32_t, std::uint32_t>> got;
        p.glue_points.for_each([&](GluePointMarker *g) {
            if (g->is_edge_tri)
                got.insert({g->edge, g->tris[0]});
        });
        QVERIFY2(got == expected, where.constData());
        QVERIFY2(segmentsClosed(p), where.constData());
        crossingsSeen += int(got.size());
        // Each crossing point once: one glue point per pair, with a copy in the
        // crossed triangle and one in each triangle on the edge.
        p.glue_points.for_each([&](GluePointMarker *g) {
            // An edge between two triangles gives 1 + 2 = 3 copies.
            if (g->is_edge_tri)
                QVERIFY2(g->copies.size() == 1 + p.edgeTris(g->edge).size(), where.constData());
        });
    }
    // Guards against an empty pass: two empty sets would compare equal as well.
    QVERIFY(crossingsSeen > 100);
}

void tst_IsctSearch::degenerateInputPerturbed_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<double>("offset");
    QTest::newRow("vertex on a face") << 0 << 0.0;
    QTest::newRow("shared face") << 1 << 0.0;
    QTest::newRow("vertex on a face at 5000") << 0 << 5000.0;
    QTest::newRow("shared face at 5000") << 1 << 5000.0;
    // 70000 lies between 2^16 and 2^17, so the exponent is 17 and a grid step is 2^(17 - 29) =
    // 1/4096, against 2^-27 at offset 0, where the largest coordinate is 2.
    QTest::newRow("shared face at -70000") << 1 << -70000.0;
    QTest::newRow("vertex on a face at 4096") << 0 << 4096.0;
}

void tst_IsctSearch::degenerateInputPerturbed()
{
    QFETCH(int, which);
    QFETCH(double, offset);
    Mesh m = which == 0 ? vertexOnFace(offset) : sharedFace(offset);
    const Mesh before = m;
    IsctProblem p(&m);
    {
        // The unperturbed positions are degenerate.
        bool degenerate = false;
        bruteForce(p, degenerate);
        QVERIFY(degenerate);
    }
    p.findIntersections();
    // A single attempt would mean that the degenerate start had been accepted as it stood.
    QVERIFY(p.attempts() > 1);
    QVERIFY(p.attempts() < IsctProblem::maxAttempts);
    QVERIFY(p.tri_problems.size() > 0);
    QVERIFY(segmentsClosed(p));
    bool degenerate = true;
    bruteForce(p, degenerate);
    QVERIFY(!degenerate);
    // Only the problem's quantised positions may move; the caller's mesh keeps its own.
    for (size_t i = 0; i < m.verts.size(); ++i)
        QCOMPARE(m.verts[i].position, before.verts[i].position);
}

void tst_IsctSearch::perturbationBounded_data()
{
    QTest::addColumn<double>("scale");
    QTest::newRow("tiny model") << 1e-4;
    QTest::newRow("unit") << 1.0;
    QTest::newRow("100 mm") << 100.0;
    QTest::newRow("4096") << 4096.0;
    QTest::newRow("1e6") << 1e6;
}

void tst_IsctSearch::perturbationBounded()
{
    QFETCH(double, scale);
    Mesh m = box({-scale, -scale * 0.5, 0}, {scale * 0.999, scale, scale * 0.25});
    PerturbProblem p(&m);
    // Plain auto makes a copy, so the start stays fixed while perturbOnce moves the problem's
    // coordinates.
    const auto start = p.quantizedCoords();
    const double mag = p.context().magnify;
    for (int round = 0; round < 50; ++round) {
        p.perturbOnce();
        for (size_t i = 0; i < start.size(); ++i) {
            for (unsigned k = 0; k < 3; ++k) {
                const double q = p.quantizedCoords()[i][k] * mag;
                // Measured from the start and not from the previous round, so that moves adding up
                // over the 50 rounds would show.
                const double d = q - start[i][k] * mag;
                QCOMPARE(q, std::trunc(q)); // whole grid steps
                // This includes coordinates that start at 0, such as the box's lower z.
                QVERIFY(d != 0.0);
                QVERIFY(std::abs(d) <= 1024.0); // never accumulating
                // The limit is 2^30. Quantised coordinates start below 2^29, and a move of at most
                // 1024 steps keeps them well under it.
                QVERIFY(std::abs(q) < 1073741824.0);
            }
        }
    }
}

void tst_IsctSearch::outOfTries()
{
    Mesh m = sharedFace(0.0);
    StuckProblem p(&m);
    try {
        p.findIntersections();
        QFAIL("a search that never leaves the degenerate positions must give up");
    } catch (const KernelError &) {
        // Handlers are tried in order, so this one must stand before the more general
        // runtime_error, which would otherwise take a KernelError derived from it.
        QFAIL("not a kernel error but the runtime error of the search");
    } catch (const std::runtime_error &e) {
        QCOMPARE(QString(e.what()), QString("Ran out of tries to perturb the mesh"));
    }
    QCOMPARE(p.attempts(), IsctProblem::maxAttempts);
    QFile log(QString::fromStdString(trelbool::errorLogPath()));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    QVERIFY(
        QRegularExpression("error at [^\\n]+, line #\\d+: Ran out of tries to perturb the mesh\\n")
            .match(QString::fromUtf8(text))
            .hasMatch());
}

void tst_IsctSearch::sameSearchOnOneCoreAndMany_data()
{
    QTest::addColumn<double>("shift");
    QTest::addColumn<bool>("perturbed");
    // About 58k triangles: more than one round of the side-by-side queries.
    QTest::newRow("overlapping spheres") << 0.4 << false;
    QTest::newRow("identical spheres, perturbed") << 0.0 << true;
}

void tst_IsctSearch::sameSearchOnOneCoreAndMany()
{
    // The queries run on every core the process may use; the points, their
    // order and the attempts must be those of a search on one core.
    QFETCH(double, shift);
    QFETCH(bool, perturbed);
    cpu_set_t allowed;
    QVERIFY(sched_getaffinity(0, sizeof allowed, &allowed) == 0);
    // With one core both searches would run alike and the comparison would prove nothing.
    if (CPU_COUNT(&allowed) < 2)
        QSKIP("one core only");
    int firstCore = 0;
    while (!CPU_ISSET(firstCore, &allowed))
        ++firstCore;
    const Mesh m = merged(sphere({0, 0, 0}, 1, 120, 120),
                          sphere({shift, shift * 0.8, shift * 0.6}, 1, 120, 120));

    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(firstCore, &one);
    // Pid 0 means the calling thread, and threads started from it inherit its mask, so the pinning
    // must come before the search.
    QVERIFY(sched_setaffinity(0, sizeof one, &one) == 0);
    const SearchRecord alone = searchOf(m);
    // The full mask must be back before the second search, or that one would run on a single core
    // too.
    QVERIFY(sched_setaffinity(0, sizeof allowed, &allowed) == 0);
    const SearchRecord many = searchOf(m);

    // Each point adds two entries, so this asks for more than 500 crossings.
    QVERIFY(alone.glue.size() > 1000);
    // Identical spheres coincide everywhere and need more than one attempt; the shifted pair must
    // succeed at the first.
    QCOMPARE(alone.attempts > 1, perturbed);
    // Compared ahead of the whole record because a failure here prints both sizes, while the next
    // check only reports false.
    QCOMPARE(many.glue.size(), alone.glue.size());
    QVERIFY(many == alone);
}

TREL_TEST_GUILESS_MAIN(tst_IsctSearch)
#include "tst_isctsearch.moc"
