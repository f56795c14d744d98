/*
 * Checks TrelEdgeTable, which tells which triangle sides lie on an edge, against answers found by
 * brute force. A side is numbered 3 * t + k and runs from corner k of triangle t to the next
 * corner. Tables are built on fixed meshes by either road, or kept up to date while triangles are
 * cut, added and turned; then they must read the same as sidesByEdge and as a table built anew. In
 * each change the mesh is altered first and the table told afterwards, and added triangles count
 * for the table only once fileAdded() has run.
 */
#include "TrelTestMain.h"

#include "meshlib/TrelEdgeTable.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <vector>

namespace {

using Tri = std::array<std::uint32_t, 3>;

// The least a mesh must offer for the table to read it. A cut triangle is only flagged in dead and
// keeps its place and corners, so triangle and side numbers stay valid. tris and dead must have
// the same length.
struct Mesh
{
    std::vector<Tri> tris;
    std::vector<char> dead;
    std::size_t vertices = 0;

    const Tri &triangle(std::size_t t) const { return tris[t]; }
    std::size_t triangleCount() const { return tris.size(); }
    bool isDead(std::size_t t) const { return dead[t] != 0; }
    std::size_t vertexCount() const { return vertices; }
};

using Table = TrelEdgeTable<Mesh>;
using Sides = std::vector<std::uint32_t>;
using Key = std::pair<std::uint32_t, std::uint32_t>;

// Rows by cols vertices on a torus, two triangles a cell, all turned alike: closed, every
// edge shared by two sides.
Mesh torus(std::uint32_t rows, std::uint32_t cols)
{
    Mesh mesh;
    mesh.vertices = std::size_t(rows) * cols;
    const auto at = [cols](std::uint32_t r, std::uint32_t c) { return r * cols + c; };
    for (std::uint32_t r = 0; r < rows; ++r)
        for (std::uint32_t c = 0; c < cols; ++c) {
            // The remainder joins the last row and column to the first ones, which leaves the
            // surface without a rim.
            const std::uint32_t r1 = (r + 1) % rows, c1 = (c + 1) % cols;
            // Both triangles of a cell hold the diagonal, in opposite directions. In cell (0,0) of
            // a 5 by 7 torus they are {0,1,8} and {0,8,7}, with 8 to 0 in one and 0 to 8 in the
            // other.
            mesh.tris.push_back({at(r, c), at(r, c1), at(r1, c1)});
            mesh.tris.push_back({at(r, c), at(r1, c1), at(r1, c)});
        }
    mesh.dead.assign(mesh.tris.size(), 0);
    return mesh;
}

// What any table must read on the mesh as it stands, from every live side by brute force.
std::map<Key, Sides> sidesByEdge(const Mesh &mesh)
{
    std::map<Key, Sides> edges;
    for (std::uint32_t t = 0; t < mesh.tris.size(); ++t)
        if (!mesh.dead[t])
            for (std::uint32_t k = 0; k < 3; ++k) {
                const std::uint32_t a = mesh.tris[t][k], b = mesh.tris[t][(k + 1) % 3];
                // The smaller vertex goes first, so both directions of an edge share one key. A
                // repeated corner gives odd but valid entries: {0,0,1} puts its side 0 on the edge
                // (0,0) and its sides 1 and 2 both on (0,1). Triangles are visited in ascending
                // order, so each list is already sorted.
                edges[{std::min(a, b), std::max(a, b)}].push_back(3 * t + k);
            }
    return edges;
}

Sides sidesOn(const Table &table, std::uint32_t a, std::uint32_t b)
{
    Sides sides;
    table.onEdge(a, b, [&sides](std::uint32_t s) { sides.push_back(s); });
    // The table may report the sides of an edge in any order; sorting makes the lists comparable
    // with the brute force ones.
    std::sort(sides.begin(), sides.end());
    return sides;
}

// Everything the table's readers ask, against the brute force; the first difference is
// reported with what led to it.
void compareWithTruth(Table &table, const Mesh &mesh, const QByteArray &when)
{
    const std::map<Key, Sides> truth = sidesByEdge(mesh);
    Sides open;
    std::vector<Table::Edge> crowded;
    for (const auto &[edge, sides] : truth) {
        QVERIFY2(sidesOn(table, edge.first, edge.second) == sides, when.constData());
        // The same edge asked for with its ends swapped must give the same sides.
        QVERIFY2(sidesOn(table, edge.second, edge.first) == sides, when.constData());
        QVERIFY2(table.hasEdge(edge.first, edge.second), when.constData());
        // The number of sides sorts the edges: one side is open, two are partners, three or more
        // crowd the edge.
        if (sides.size() == 1)
            open.push_back(sides[0]);
        if (sides.size() >= 3)
            crowded.push_back(edge);
        for (const std::uint32_t s : sides) {
            // Only an edge with exactly two sides has partners. On an open or a crowded edge each
            // side must read none, as no single partner could be named.
            const std::uint32_t partner = sides.size() != 2 ? Table::none
                                          : sides[0] == s   ? sides[1]
                                                            : sides[0];
            QVERIFY2(table.across[s] == partner,
                     QByteArray(when + " side " + QByteArray::number(s)).constData());
        }
    }
    // The open sides were gathered edge by edge and need sorting by number. The crowded edges need
    // none, since the map hands out its keys in ascending order.
    std::sort(open.begin(), open.end());
    QVERIFY2(table.openSides() == open, when.constData());
    QVERIFY2(table.crowdedEdges() == crowded, when.constData());
    // Edges and triangles the mesh does not have.
    for (std::uint32_t v = 0; v + 7 < mesh.vertices; v += 5) {
        QVERIFY2(table.hasEdge(v, v + 7) == (truth.count({v, v + 7}) > 0), when.constData());
        bool triangle = false;
        for (std::uint32_t t = 0; t < mesh.tris.size(); ++t) {
            const Tri &c = mesh.tris[t];
            // As the three vertices asked for are distinct, finding each of them in the set means
            // that the triangle has exactly these corners.
            const std::set<std::uint32_t> corners(c.begin(), c.end());
            triangle = triangle
                       || (!mesh.dead[t] && corners.count(v) && corners.count(v + 1)
                           && corners.count(v + 7));
        }
        QVERIFY2(table.hasTriangle(v, v + 1, v + 7) == triangle, when.constData());
    }
    // The corners are passed in rotated order, so a triangle has to be found whichever corner is
    // named first.
    for (std::uint32_t t = 0; t < mesh.tris.size(); ++t)
        if (!mesh.dead[t])
            QVERIFY2(table.hasTriangle(mesh.tris[t][2], mesh.tris[t][0], mesh.tris[t][1]),
                     when.constData());
}

// A table built anew on the mesh as it stands, on either road, reads the same as the kept
// one (the orders of sides aside).
void compareWithNew(Table &kept, const Mesh &mesh, const QByteArray &when)
{
    // Both roads are tried whichever one the kept table was built on, so this also holds the two
    // roads against each other.
    for (const Table::Road road : {Table::Road::InTurn, Table::Road::SideBySide}) {
        Table anew(mesh);
        anew.build(0, road);
        QVERIFY2(anew.openSides() == kept.openSides(), when.constData());
        QVERIFY2(anew.crowdedEdges() == kept.crowdedEdges(), when.constData());
        // Sides of cut triangles are passed over: nothing is asked of what the table holds for
        // them.
        for (std::uint32_t s = 0; s < 3 * mesh.tris.size(); ++s)
            if (!mesh.dead[s / 3]) {
                QVERIFY2(anew.across[s] == kept.across[s], when.constData());
                QVERIFY2(sidesOn(anew, anew.from(s), anew.to(s))
                             == sidesOn(kept, kept.from(s), kept.to(s)),
                         when.constData());
            }
    }
}

// A failure message gives the step as its number in this list, counted from 0 for Cut.
enum Step { Cut, AddCopy, AddReversed, AddFan, AddDegenerate, TurnSwap, TurnRotate };

} // namespace

class tst_EdgeTable : public QObject
{
    Q_OBJECT

private slots:
    void builtTableReadsTheMesh_data();
    void builtTableReadsTheMesh();
    void keptTableReadsAsOneBuiltAnew_data();
    void keptTableReadsAsOneBuiltAnew();
    void crowdedEdgeComesAndGoes();
};

void tst_EdgeTable::builtTableReadsTheMesh_data()
{
    QTest::addColumn<std::vector<Tri>>("tris");
    QTest::addColumn<int>("vertices");
    QTest::addColumn<int>("road");
    // Sides 0, 3 and 6 all lie on the edge 0-1, which is therefore crowded, while sides 1 and 9
    // are partners on 1-2.
    const std::vector<Tri> fins{{0, 1, 2}, {1, 0, 3}, {0, 1, 4}, {2, 1, 3}};
    // Two fans meeting at vertex 0 only, each with a hole there: a pinched rim.
    const std::vector<Tri> pinched{{0, 1, 2}, {0, 2, 3}, {0, 4, 5}, {0, 5, 6}};
    // Edges from a vertex to itself are filed like others: sides 0 and 14 are partners on 0-0, and
    // {3,3,3} alone crowds 3-3 with its three sides.
    const std::vector<Tri> degenerate{{0, 0, 1}, {1, 0, 2}, {3, 3, 3}, {2, 0, 1}, {0, 1, 0}};
    for (const int road : {int(Table::Road::InTurn), int(Table::Road::SideBySide)}) {
        const char *on = road == int(Table::Road::InTurn) ? ", in turn" : ", side by side";
        QTest::addRow("three fins on an edge%s", on) << fins << 5 << road;
        QTest::addRow("pinched fans%s", on) << pinched << 7 << road;
        QTest::addRow("repeated corners%s", on) << degenerate << 4 << road;
        QTest::addRow("closed torus%s", on) << torus(5, 7).tris << 35 << road;
        // A mesh without triangles must give empty lists and no edges.
        QTest::addRow("nothing%s", on) << std::vector<Tri>() << 3 << road;
    }
}

void tst_EdgeTable::builtTableReadsTheMesh()
{
    QFETCH(std::vector<Tri>, tris);
    QFETCH(int, vertices);
    QFETCH(int, road);
    Mesh mesh;
    mesh.tris = tris;
    mesh.dead.assign(tris.size(), 0);
    mesh.vertices = std::size_t(vertices);
    Table table(mesh);
    // The table is built only when the mesh is complete, as it reads the triangles at this point.
    table.build(0, Table::Road(road));
    compareWithTruth(table, mesh, "built");
}

void tst_EdgeTable::keptTableReadsAsOneBuiltAnew_data()
{
    QTest::addColumn<std::vector<int>>("steps");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("road");
    QTest::addColumn<bool>("roomForAdds");
    // A step named more than once in a list is drawn more often: in Cut, Cut, AddReversed, AddFan
    // half of the draws are cuts.
    const std::vector<int> all{Cut,           AddCopy,  AddReversed, AddFan,
                               AddDegenerate, TurnSwap, TurnRotate};
    QTest::addRow("cuts: holes, pinched where they touch")
        << std::vector<int>{Cut} << 60 << int(Table::Road::InTurn) << true;
    QTest::addRow("cuts and patches joining their rims")
        << std::vector<int>{Cut, Cut, AddReversed, AddFan} << 120 << int(Table::Road::SideBySide)
        << true;
    QTest::addRow("copies crowding edges, then cut")
        << std::vector<int>{AddCopy, Cut, Cut} << 120 << int(Table::Road::InTurn) << true;
    QTest::addRow("turns of open and paired sides") << std::vector<int>{Cut, TurnSwap, TurnRotate}
                                                    << 120 << int(Table::Road::SideBySide) << true;
    QTest::addRow("repeated corners") << std::vector<int>{AddDegenerate, Cut, TurnSwap, TurnRotate}
                                      << 120 << int(Table::Road::InTurn) << true;
    QTest::addRow("everything, in turn") << all << 300 << int(Table::Road::InTurn) << true;
    QTest::addRow("everything, side by side, growing past its room")
        << all << 300 << int(Table::Road::SideBySide) << false;
}

// Random cuts, adds and turns on a small closed mesh; after each step (adds filed in
// batches, as the stage files a round's patches) the kept table must read what the mesh
// has, and what a table built anew reads.
void tst_EdgeTable::keptTableReadsAsOneBuiltAnew()
{
    QFETCH(std::vector<int>, steps);
    QFETCH(int, count);
    QFETCH(int, road);
    QFETCH(bool, roomForAdds);
    Mesh mesh = torus(6, 8);
    Table table(mesh);
    // The torus has 96 triangles, so either room for 384 is asked for at the start or none at all,
    // in which case the adds must make the table grow.
    table.build(roomForAdds ? 4 * mesh.tris.size() : 0, Table::Road(road));
    QRandomGenerator random(1234);
    // Draws until a live triangle comes up. This ends because cuts stop when fewer than 8 are
    // left, so at least 7 stay alive. The draw can also hit a triangle that was added but not yet
    // filed, so cut() and turned() are called on such triangles too.
    const auto liveTriangle = [&]() -> std::uint32_t {
        for (;;) {
            const std::uint32_t t = random.bounded(std::uint32_t(mesh.tris.size()));
            if (!mesh.dead[t])
                return t;
        }
    };
    std::size_t live = mesh.tris.size();
    bool pending = false;
    for (int i = 0; i < count; ++i) {
        const int step = steps[random.bounded(int(steps.size()))];
        if (live < 8 && step == Cut)
            continue;
        const std::uint32_t t = liveTriangle();
        // A copy, because the add steps change its corners while triangle t must stay as it is.
        Tri tri = mesh.tris[t];
        QByteArray when = "step " + QByteArray::number(i) + " (" + QByteArray::number(step)
                          + ") on triangle " + QByteArray::number(t);
        switch (step) {
        case Cut:
            mesh.dead[t] = 1;
            --live;
            table.cut(t);
            break;
        case TurnSwap:
        case TurnRotate:
            // Swapping two corners reverses the triangle and rotating them keeps its sense, but
            // both move its edges to other side numbers. Side 0 of {0,1,8} lies on 0-1; after the
            // swap it lies on 0-8, after the rotation on 1-8.
            if (step == TurnSwap)
                std::swap(mesh.tris[t][1], mesh.tris[t][2]);
            else
                std::rotate(mesh.tris[t].begin(), mesh.tris[t].begin() + 1, mesh.tris[t].end());
            table.turned(t);
            break;
        // AddCopy falls through the three conditions and appends the triangle unchanged, so its
        // sides run in the same direction as those already there.
        default:
            if (step == AddReversed)
                std::swap(tri[1], tri[2]);
            // Keeps the edge between the first two corners and takes a random vertex as the third,
            // which may happen to repeat a corner.
            if (step == AddFan)
                tri[2] = random.bounded(std::uint32_t(mesh.vertices));
            if (step == AddDegenerate)
                tri[2] = tri[random.bounded(2)];
            mesh.tris.push_back(tri);
            mesh.dead.push_back(0);
            ++live;
            pending = true;
            break;
        }
        // The adds of a few steps are filed together.
        if (pending && (random.bounded(3) == 0 || i + 1 == count)) {
            table.fileAdded();
            pending = false;
        }
        // While adds wait, the mesh holds triangles the table has not taken in, so the two may
        // differ and are not compared.
        if (pending)
            continue;
        compareWithTruth(table, mesh, when.constData());
        // A failed check leaves only the helper it stands in. Without this the run would go on and
        // bury the first difference under later ones.
        if (QTest::currentTestFailed())
            return;
        // Building two new tables costs more than the check above, so it is done on every tenth
        // step and on the last, unless adds are waiting.
        if (i % 10 == 0 || i + 1 == count) {
            compareWithNew(table, mesh, when.constData());
            if (QTest::currentTestFailed())
                return;
        }
    }
}

// The cases a round of the repair meets, by hand: a crowded edge that a cut turns into a
// pair and an add crowds again, and a patch side that closes an open one.
void tst_EdgeTable::crowdedEdgeComesAndGoes()
{
    Mesh mesh;
    mesh.tris = {{0, 1, 2}, {1, 0, 3}, {0, 1, 4}};
    mesh.dead.assign(3, 0);
    mesh.vertices = 5;
    Table table(mesh);
    table.build(8);
    QCOMPARE(table.crowdedEdges(), std::vector<Table::Edge>{Table::Edge(0, 1)});
    // Sides 0, 3 and 6 share the edge 0-1, so side 0 has no single partner.
    QCOMPARE(table.across[0], Table::none);

    mesh.dead[2] = 1;
    table.cut(2);
    QVERIFY(table.crowdedEdges().empty());
    // With triangle 2 gone, sides 0 and 3 are the only ones left on 0-1 and become partners; the
    // remaining four sides have edges of their own.
    QCOMPARE(table.across[0], 3u);
    QCOMPARE(table.across[3], 0u);
    QCOMPARE(table.openSides(), (Sides{1, 2, 4, 5}));

    // Added but not yet filed: the readers see the table as it was.
    mesh.tris.push_back({0, 1, 3});
    mesh.tris.push_back({2, 1, 3});
    mesh.dead.push_back(0);
    mesh.dead.push_back(0);
    QVERIFY(!table.hasTriangle(2, 1, 3));
    QVERIFY(!table.hasEdge(2, 3));
    table.fileAdded();
    QVERIFY(table.hasTriangle(3, 2, 1));
    // The new sides are 9 to 14. Side 9 joins 0 and 3 on the edge 0-1, and sides 10 and 13 join
    // side 5 on 1-3, so both edges hold three. Side 11 closes the open side 4 on 0-3, which
    // therefore is not listed.
    QCOMPARE(table.crowdedEdges(),
             (std::vector<Table::Edge>{Table::Edge(0, 1), Table::Edge(1, 3)}));
    QCOMPARE(table.across[1], 12u); // 1 -> 2 and the patch's 2 -> 1
    QCOMPARE(table.across[12], 1u);
    compareWithTruth(table, mesh, "after the patch");
}

TREL_TEST_GUILESS_MAIN(tst_EdgeTable)
#include "tst_edgetable.moc"
