/*
 * Feeds small facet stores to the STL repair steps and checks the links between facets, the
 * counters in stats and the resulting corners. stl_check_facets_exact comes first in nearly all
 * tests, because it builds the links in neighbors_start that later steps follow and change: nearby
 * matching, removal, hole filling, orientation and the making of shared vertices. Each step must
 * leave links and counters in agreement, since the next one starts from them. Some tests edit
 * corners between two steps to reproduce the state an earlier step can leave behind.
 */
#include "TrelTestMain.h"

#include "MeshlibTestSupport.h"

#include "meshlib/StlEdgeTable.h"

#include <QTest>

#include <climits>
#include <cmath>
#include <limits>

using namespace MeshlibTest;

namespace {

// Corners of a unit square. Split along p1-p2 it gives the two triangles p0, p1, p2 and p1, p3, p2
// used by several tests.
const stl_vertex p0(0, 0, 0), p1(1, 0, 0), p2(0, 1, 0), p3(1, 1, 0);

// Links are symmetric: A's slot j names B, and B's slot (opposite_vertex + 1) mod 3 names A.
bool linksSymmetric(const stl_file &stl)
{
    // Example with the square's two triangles: facet 0 has facet 1 in slot 1 with opposite vertex
    // 1, so facet 1 must name facet 0 in slot (1 + 1) mod 3 = 2. Values 3 to 5, used when both
    // facets run the edge the same way, give the same slots, as the added 3 drops out of the
    // modulo.
    for (size_t i = 0; i < stl.neighbors_start.size(); ++i) {
        const stl_neighbors &n = stl.neighbors_start[i];
        for (int j = 0; j < 3; ++j) {
            const int m = n.adjacent[j];
            if (m == -1)
                continue;
            // The range is checked before the number is used as an index, so a broken link gives a
            // failed test and not a read outside the list.
            if (m < 0 || size_t(m) >= stl.neighbors_start.size())
                return false;
            if (stl.neighbors_start[size_t(m)].adjacent[(n.opposite_vertex[j] + 1) % 3] != int(i))
                return false;
        }
    }
    return true;
}

std::vector<Triangle> joined(std::vector<Triangle> a, const std::vector<Triangle> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace

// Each slot builds its own store, so links and counters never carry over from one test to the
// next.
class tst_StlConnect : public QObject
{
    Q_OBJECT

private slots:
    void twoTrianglesLinked();
    void reversedTriangleLinked();
    void tetrahedron();
    void degenerateFacetRemovedByExactCheck();
    void nearbyLinksSmallGap_data();
    void nearbyLinksSmallGap();
    void nonFiniteCornersGetTheLowestCell();
    void removalJoinsAroundADegenerateFacet();
    void removalDropsUnlinkedFacets();
    void removalCountsBothLinksToOneFacet();
    void holeFilled();
    void normalDirections_data();
    void normalDirections();
    void oneSidedPartLeavesTheOthersOriented();
    void checkNormalVector_data();
    void checkNormalVector();
    void sharedVerticesFollowLinksOnly();
    void emptyStore();
};

void tst_StlConnect::twoTrianglesLinked()
{
    stl_file stl = makeStore({{p0, p1, p2}, {p1, p3, p2}});
    stl_check_facets_exact(&stl);
    // A shared edge is counted from both of its facets, so one edge makes 2.
    QCOMPARE(stl.stats.connected_edge_count, 2);
    QCOMPARE(stl.stats.facets_with_1_connected_edge, 2);
    QCOMPARE(stl.stats.facets_with_2_connected_edges, 0);
    QCOMPARE(stl.stats.facets_with_3_connected_edges, 0);
    // Slot j is the side from corner j to corner j + 1, the last one wrapping to corner 0. Side
    // p1-p2 is thus slot 1 of facet 0 and slot 2 of facet 1, and the opposite vertices are p3
    // (corner 1) and p0 (corner 0).
    QCOMPARE(stl.neighbors_start[0].adjacent[1], 1);
    QCOMPARE(int(stl.neighbors_start[0].opposite_vertex[1]), 1);
    QCOMPARE(stl.neighbors_start[1].adjacent[2], 0);
    QCOMPARE(int(stl.neighbors_start[1].opposite_vertex[2]), 0);
    QCOMPARE(stl.neighbors_start[0].num_neighbors(), 1);
    QVERIFY(linksSymmetric(stl));
}

void tst_StlConnect::reversedTriangleLinked()
{
    stl_file stl = makeStore({{p0, p1, p2}, reversed({p1, p3, p2})});
    stl_check_facets_exact(&stl);
    QCOMPARE(stl.stats.connected_edge_count, 2);
    // Captures the store by reference, so each call reads the links as they are then, also after a
    // facet was turned. Open sides are left out.
    auto linkValues = [&stl] {
        QList<int> values;
        for (const stl_neighbors &n : stl.neighbors_start)
            for (int j = 0; j < 3; ++j)
                if (n.adjacent[j] != -1)
                    values << n.opposite_vertex[j];
        return values;
    };
    for (int value : linkValues())
        QVERIFY2(value >= 3 && value <= 5, qPrintable(QString::number(value)));
    QVERIFY(linksSymmetric(stl));

    // Turning one of the two facets makes them run the shared edge in opposite directions. The
    // values on both sides of the link have to change, in the turned facet and in its untouched
    // neighbour.
    reverse_facet(&stl, 1);
    QCOMPARE(stl.stats.facets_reversed, 1);
    QCOMPARE(linkValues().size(), 2);
    for (int value : linkValues())
        QVERIFY2(value >= 0 && value <= 2, qPrintable(QString::number(value)));
    QVERIFY(linksSymmetric(stl));
    // Open edges keep their unset marker.
    QCOMPARE(int(stl.neighbors_start[1].opposite_vertex[0]) + stl.neighbors_start[1].adjacent[0],
             -2);
    // Reversing back restores the reversed state.
    reverse_facet(&stl, 1);
    for (int value : linkValues())
        QVERIFY(value >= 3);
}

void tst_StlConnect::tetrahedron()
{
    stl_file stl = makeStore(tetrahedronFacets());
    stl_check_facets_exact(&stl);
    // Six edges, each counted from two facets.
    QCOMPARE(stl.stats.connected_edge_count, 12);
    QCOMPARE(stl.stats.facets_with_3_connected_edges, 4);
    // The counters are cumulative: a facet with three links is also counted among those with at
    // least one, so both hold 4.
    QCOMPARE(stl.stats.facets_with_1_connected_edge, 4);
    QVERIFY(linksSymmetric(stl));
    for (const stl_neighbors &n : stl.neighbors_start)
        for (int j = 0; j < 3; ++j)
            QVERIFY(n.opposite_vertex[j] >= 0 && n.opposite_vertex[j] <= 2);

    indexed_triangle_set its;
    stl_generate_shared_vertices(&stl, its);
    // The twelve facet corners fall together into four vertices, because the links tell which
    // corners are the same point.
    QCOMPARE(its.vertices.size(), size_t(4));
    QCOMPARE(its.indices.size(), size_t(4));
    for (size_t i = 0; i < 4; ++i)
        for (int k = 0; k < 3; ++k)
            QCOMPARE(its.vertices[size_t(its.indices[i][k])], stl.facet_start[i].vertex[k]);
}

void tst_StlConnect::degenerateFacetRemovedByExactCheck()
{
    const std::vector<Triangle> tetra = tetrahedronFacets();
    // The first facet uses p0 twice and so has no area. It stands at the front to show what fills
    // the gap it leaves.
    stl_file stl = makeStore({{p0, p1, p0}, tetra[0], tetra[1], tetra[2], tetra[3]});
    stl_check_facets_exact(&stl);
    QCOMPARE(stl.stats.degenerate_facets, 1);
    QCOMPARE(stl.stats.facets_removed, 1);
    QCOMPARE(int(stl.stats.number_of_facets), 4);
    QCOMPARE(stl.facet_start.size(), size_t(4));
    QCOMPARE(stl.neighbors_start.size(), size_t(4));
    // The last facet has moved into the freed index 0, so removal does not keep the order of
    // facets. An index held from before the check may name another facet afterwards.
    QCOMPARE(stl.facet_start[0].vertex[0], tetra[3][0]);
    QCOMPARE(stl.facet_start[0].vertex[2], tetra[3][2]);
    QCOMPARE(stl.stats.facets_with_3_connected_edges, 4);
}

void tst_StlConnect::nearbyLinksSmallGap_data()
{
    QTest::addColumn<float>("tolerance");
    QTest::addColumn<int>("edgesFixed");
    QTest::newRow("tolerance 0.01 links a 0.001 gap") << 0.01f << 2;
    QTest::newRow("tolerance 0 changes nothing") << 0.f << 0;
}

void tst_StlConnect::nearbyLinksSmallGap()
{
    QFETCH(float, tolerance);
    QFETCH(int, edgesFixed);
    // The facing sides end at 0.5 and 0.501. Exact matching sees two different edges, while a
    // tolerance of 0.01 is wide enough to join them.
    const stl_vertex q1(0.501f, 0, 0), q2(0, 0.501f, 0);
    const std::vector<Triangle> triangles = {{p0, stl_vertex(0.5f, 0, 0), stl_vertex(0, 0.5f, 0)},
                                             {q1, stl_vertex(0.5f, 0.5f, 0), q2}};
    stl_file stl = makeStore(triangles);
    stl_check_facets_exact(&stl);
    QCOMPARE(stl.stats.connected_edge_count, 0);
    stl_check_facets_nearby(&stl, tolerance);
    // Like the connected edges, a fixed edge counts once for each facet, so the single joined edge
    // gives 2.
    QCOMPARE(stl.stats.edges_fixed, edgesFixed);
    if (edgesFixed == 0) {
        QCOMPARE(stl.facet_start[0].vertex[1], triangles[0][1]);
        QCOMPARE(stl.neighbors_start[0].num_neighbors(), 0);
        return;
    }
    // The earlier triangle takes the later one's points.
    QCOMPARE(stl.facet_start[0].vertex[1], q1);
    QCOMPARE(stl.facet_start[0].vertex[2], q2);
    QCOMPARE(stl.facet_start[1].vertex[0], q1);
    QCOMPARE(stl.neighbors_start[0].adjacent[1], 1);
    QCOMPARE(stl.stats.connected_edge_count, 2);
    QVERIFY(linksSymmetric(stl));
    // The verifier prints the links whose end points differ, so empty output means that the
    // corners were moved along with the link.
    QCOMPARE(captureStdout([&] { StlProcess::stl_verify_neighbors_1(&stl); }), QByteArray());
}

void tst_StlConnect::nonFiniteCornersGetTheLowestCell()
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    stl_file stl = makeStore(tetrahedronFacets());
    HashEdge edge;
    edge.facet = 0;
    edge.edge_slot = 0;
    // The key holds the cells of both end points, x, y, z of the first and then of the second, so
    // key[0] is the NaN and key[4] the infinity. Converting such a float to an integer is
    // undefined in C++, which is why a fixed cell is needed; even positive infinity gets the
    // lowest one.
    QVERIFY(edge.load_nearby(&stl, stl_vertex(nan, 0, 0), stl_vertex(1, inf, 0), 0.01f));
    QCOMPARE(edge.key[0], uint32_t(INT32_MIN));
    QCOMPARE(edge.key[4], uint32_t(INT32_MIN));
    // A slot still at 0 shows that the two ends were not swapped while the key was built.
    QCOMPARE(edge.edge_slot, 0);
    // Far outside the 32-bit range.
    QVERIFY(edge.load_nearby(&stl, stl_vertex(1e30f, 0, 0), stl_vertex(0, 0, 0), 0.01f));
    QCOMPARE(edge.key[0], uint32_t(INT32_MIN));

    // A whole repair over NaN corners ends.
    std::vector<Triangle> triangles
        = joined(tetrahedronFacets(), tetrahedronFacets(stl_vertex(5, 0, 0)));
    triangles.push_back({stl_vertex(nan, 0, 0), stl_vertex(0, nan, 0), stl_vertex(0, 0, nan)});
    triangles.push_back({stl_vertex(nan, nan, nan), p1, stl_vertex(inf, 0, 0)});
    stl_file broken = makeStore(triangles);
    captureStdout([&] {
        stl_repair(&broken, true, false, true, 0.01f, true, 0.01f, false, 2, false, false, false,
                   false, false, false);
    });
    // The two tetrahedra bring 8 facets and 2 parts. Only lower bounds are checked, so the broken
    // facets may be dropped or kept.
    QVERIFY(broken.stats.number_of_facets >= 8);
    QCOMPARE(broken.stats.number_of_parts >= 2, true);
}

void tst_StlConnect::removalJoinsAroundADegenerateFacet()
{
    // A sliver between a and b whose corner m the nearby step has moved onto p3.
    const stl_vertex m(1, 0.999f, 0);
    stl_file stl = makeStore({{p0, p1, m}, {p0, m, p3}, {p0, p3, p2}});
    stl_check_facets_exact(&stl);
    // Two inner sides, p0-m and p0-p3, each counted twice.
    QCOMPARE(stl.stats.connected_edge_count, 4);
    // The links are left as they were while the middle facet becomes p0, p3, p3. Removal has to
    // find it by its corners, not by a missing link.
    stl.facet_start[0].vertex[2] = p3;
    stl.facet_start[1].vertex[1] = p3;
    stl_remove_unconnected_facets(&stl);
    QCOMPARE(int(stl.stats.number_of_facets), 2);
    QCOMPARE(stl.stats.facets_removed, 1);
    // The outer facets now meet along p0-p3: side 2 of the first and side 0 of the third, which
    // has moved to index 1. Removal must join them to each other and use the new index, or the
    // first would still name a facet that is gone.
    QCOMPARE(stl.neighbors_start[0].adjacent[2], 1);
    QCOMPARE(stl.neighbors_start[1].adjacent[0], 0);
    QVERIFY(linksSymmetric(stl));
    // Before the removal three facets had a link and the middle one had two. The counters must
    // lose its share and still count the outer two.
    QCOMPARE(stl.stats.facets_with_1_connected_edge, 2);
    QCOMPARE(stl.stats.facets_with_2_connected_edges, 0);
    QCOMPARE(captureStdout([&] { StlProcess::stl_verify_neighbors_1(&stl); }), QByteArray());
}

void tst_StlConnect::removalDropsUnlinkedFacets()
{
    std::vector<Triangle> triangles = tetrahedronFacets();
    // The far triangle goes in at index 1, among linked facets, so taking it out changes the
    // numbers that other facets' links refer to.
    triangles.insert(triangles.begin() + 1,
                     {stl_vertex(5, 5, 5), stl_vertex(6, 5, 5), stl_vertex(5, 6, 5)});
    stl_file stl = makeStore(triangles);
    stl_check_facets_exact(&stl);
    stl_remove_unconnected_facets(&stl);
    QCOMPARE(int(stl.stats.number_of_facets), 4);
    QCOMPARE(stl.stats.facets_removed, 1);
    // The removed facet had no link and was in none of these counters, so they keep the
    // tetrahedron's values.
    QCOMPARE(stl.stats.facets_with_1_connected_edge, 4);
    QCOMPARE(stl.stats.facets_with_3_connected_edges, 4);
    QVERIFY(linksSymmetric(stl));
    QCOMPARE(captureStdout([&] { StlProcess::stl_verify_neighbors_1(&stl); }), QByteArray());
}

void tst_StlConnect::removalCountsBothLinksToOneFacet()
{
    // A two-sided triangle pair; once the back one collapses, both of its remaining sides
    // lead to the front one, which then has no link left and goes too.
    stl_file stl = makeStore({{p0, p1, p2}, {p1, p0, p2}});
    stl_check_facets_exact(&stl);
    QCOMPARE(stl.stats.facets_with_3_connected_edges, 2);
    stl.facet_start[1].vertex[0] = p0;
    stl_remove_unconnected_facets(&stl);
    QCOMPARE(int(stl.stats.number_of_facets), 0);
    QCOMPARE(stl.stats.facets_removed, 2);
    // All three counters stood at 2. The front facet loses more than one link in a single removal,
    // and each loss has to be counted or some counter would stay above zero.
    QCOMPARE(stl.stats.facets_with_1_connected_edge, 0);
    QCOMPARE(stl.stats.facets_with_2_connected_edges, 0);
    QCOMPARE(stl.stats.facets_with_3_connected_edges, 0);
}

void tst_StlConnect::holeFilled()
{
    std::vector<Triangle> triangles = tetrahedronFacets();
    const Triangle missing = triangles[3];
    triangles.pop_back();
    stl_file stl = makeStore(triangles);
    // The exact check runs on the three remaining facets, so that the sides of the missing one are
    // known as open when the filling starts.
    stl_check_facets_exact(&stl);
    stl_fill_holes(&stl);
    QCOMPARE(stl.stats.facets_added, 1);
    QCOMPARE(int(stl.stats.number_of_facets), 4);
    // The new facet gets a zero normal and attribute, so its normal is unusable until the normal
    // values are fixed.
    QCOMPARE(stl.facet_start[3].normal, stl_vertex(0, 0, 0));
    QCOMPARE(int(stl.facet_start[3].attribute[0]), 0);
    QCOMPARE(stl.stats.facets_with_3_connected_edges, 4);
    QVERIFY(linksSymmetric(stl));
    // The added facet covers the missing one's corners; the direction step orients it.
    for (const stl_vertex &v : missing)
        QVERIFY(
            std::find(std::begin(stl.facet_start[3].vertex), std::end(stl.facet_start[3].vertex), v)
            != std::end(stl.facet_start[3].vertex));
    stl_fix_normal_directions(&stl);
    // The verifier sets backwards_edges, so it has to run before that counter is read.
    StlProcess::stl_verify_neighbors_1(&stl);
    QCOMPARE(stl.stats.backwards_edges, 0);
    // The volume's heights come from the stored normals, so the added one is fixed first.
    stl_fix_normal_values(&stl);
    StlProcess::stl_calculate_volume(&stl);
    // The base has area 1/2 and the height is 1, so the volume is 1/3 * 1/2 * 1 = 1/6.
    QVERIFY(std::abs(stl.stats.volume - 1.f / 6.f) < 1e-6f);
}

void tst_StlConnect::normalDirections_data()
{
    QTest::addColumn<int>("tetrahedra");
    QTest::addColumn<int>("reversedFace");
    QTest::addColumn<int>("facetsReversed");
    QTest::newRow("one face reversed") << 1 << 2 << 1;
    // A face of -1 means that none is turned.
    QTest::newRow("consistent") << 1 << -1 << 0;
    QTest::newRow("two tetrahedra") << 2 << -1 << 0;
    // The start facet itself is wrong here. A count of 1 shows that it was turned by its stored
    // normal; fitting the other three to it would give 3 and leave the solid inside out.
    QTest::newRow("first face reversed") << 1 << 0 << 1;
}

void tst_StlConnect::normalDirections()
{
    QFETCH(int, tetrahedra);
    QFETCH(int, reversedFace);
    QFETCH(int, facetsReversed);
    std::vector<Triangle> triangles = tetrahedronFacets();
    if (tetrahedra == 2)
        triangles = joined(triangles, tetrahedronFacets(stl_vertex(3, 0, 0)));
    const std::vector<Triangle> original = triangles;
    stl_file stl = makeStore(triangles);
    if (reversedFace >= 0) {
        // Reversed corners, stored normal still the outward one.
        std::swap(stl.facet_start[size_t(reversedFace)].vertex[0],
                  stl.facet_start[size_t(reversedFace)].vertex[1]);
    }
    stl_check_facets_exact(&stl);
    stl_fix_normal_directions(&stl);
    QCOMPARE(stl.stats.facets_reversed, facetsReversed);
    QCOMPARE(stl.stats.number_of_parts, tetrahedra);
    StlProcess::stl_verify_neighbors_1(&stl);
    QCOMPARE(stl.stats.backwards_edges, 0);
    for (size_t i = 0; i < original.size(); ++i)
        QCOMPARE(stl_facet_normal(stl.facet_start[i]),
                 stl_facet_normal(makeStore({original[i]}).facet_start[0]));
}

void tst_StlConnect::oneSidedPartLeavesTheOthersOriented()
{
    // A one-sided strip first, then a tetrahedron turned inside out (stored normals outward).
    const std::vector<Triangle> strip = moebiusStrip(12);
    std::vector<Triangle> inverted;
    for (const Triangle &t : tetrahedronFacets(stl_vertex(30, 0, 0)))
        inverted.push_back(reversed(t));
    stl_file stl = makeStore(joined(strip, inverted));
    for (size_t i = strip.size(); i < stl.facet_start.size(); ++i)
        stl.facet_start[i].normal = -stl.facet_start[i].normal;
    stl_check_facets_exact(&stl);
    stl_fix_normal_directions(&stl);
    // Both parts are counted, the strip is left as it came and the tetrahedron is turned.
    QCOMPARE(stl.stats.number_of_parts, 2);
    for (size_t i = 0; i < strip.size(); ++i)
        for (int k = 0; k < 3; ++k)
            QCOMPARE(stl.facet_start[i].vertex[k], strip[i][size_t(k)]);
    stl_file tetra = makeStore(tetrahedronFacets(stl_vertex(30, 0, 0)));
    for (size_t i = 0; i < inverted.size(); ++i)
        QCOMPARE(stl_facet_normal(stl.facet_start[strip.size() + i]),
                 stl_facet_normal(tetra.facet_start[i]));
}

void tst_StlConnect::checkNormalVector_data()
{
    QTest::addColumn<stl_vertex>("stored");
    QTest::addColumn<bool>("backwards");
    QTest::addColumn<int>("fixed");
    // The facet's true normal is (0, 0, 1). A stored one can need fixing without being backwards,
    // as with a wrong length, a sideways direction or zero.
    QTest::newRow("equal") << stl_vertex(0, 0, 1) << false << 0;
    QTest::newRow("negated") << stl_vertex(0, 0, -1) << true << 1;
    QTest::newRow("negated, not unit") << stl_vertex(0, 0, -3) << true << 1;
    QTest::newRow("same direction, not unit") << stl_vertex(0, 0, 2) << false << 1;
    QTest::newRow("sideways") << stl_vertex(1, 0, 0) << false << 1;
    QTest::newRow("zero") << stl_vertex(0, 0, 0) << false << 1;
}

void tst_StlConnect::checkNormalVector()
{
    QFETCH(stl_vertex, stored);
    QFETCH(bool, backwards);
    QFETCH(int, fixed);
    stl_file stl = makeStore({{p0, p1, p2}});
    stl.facet_start[0].normal = stored;
    // With a last argument of 0 the call only reports. With 1 it also stores the right normal and
    // counts the fix, but the result still describes the normal it found.
    QCOMPARE(check_normal_vector(&stl, 0, 0), backwards);
    QCOMPARE(stl.stats.normals_fixed, 0);
    QCOMPARE(check_normal_vector(&stl, 0, 1), backwards);
    QCOMPARE(stl.stats.normals_fixed, fixed);
    QCOMPARE(stl.facet_start[0].normal, stl_vertex(0, 0, 1));

    // The bad normal is put back so that the pass over the whole store meets the same case. The
    // counter is not reset, hence twice the expected number.
    stl.facet_start[0].normal = stored;
    stl_fix_normal_values(&stl);
    QCOMPARE(stl.stats.normals_fixed, 2 * fixed);
}

void tst_StlConnect::sharedVerticesFollowLinksOnly()
{
    // Two triangles on one edge share two corners; a third touching only at a corner, with no
    // link, gets its own copy of that point.
    stl_file stl
        = makeStore({{p0, p1, p2}, {p1, p3, p2}, {p3, stl_vertex(2, 1, 0), stl_vertex(2, 2, 0)}});
    stl_check_facets_exact(&stl);
    indexed_triangle_set its;
    stl_generate_shared_vertices(&stl, its);
    // Nine corners less the two shared across p1-p2 leave seven. The point p3 is stored twice, for
    // the second and the third triangle.
    QCOMPARE(its.vertices.size(), size_t(7));
    QCOMPARE(its.indices[0][1], its.indices[1][0]);
    QCOMPARE(its.indices[0][2], its.indices[1][2]);
    QVERIFY(its.indices[1][1] != its.indices[2][0]);
    for (size_t i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k)
            QCOMPARE(its.vertices[size_t(its.indices[i][k])], stl.facet_start[i].vertex[k]);
}

void tst_StlConnect::emptyStore()
{
    stl_file stl;
    // With no facets there is no first facet to start from, so each step has to return without
    // reading one and leave its results at zero.
    stl_allocate(&stl);
    stl_check_facets_exact(&stl);
    stl_check_facets_nearby(&stl, 0.1f);
    stl_remove_unconnected_facets(&stl);
    stl_fill_holes(&stl);
    stl_fix_normal_directions(&stl);
    stl_fix_normal_values(&stl);
    stl_reverse_all_facets(&stl);
    indexed_triangle_set its;
    stl_generate_shared_vertices(&stl, its);
    QVERIFY(its.vertices.empty() && its.indices.empty());
    StlProcess::stl_get_size(&stl);
    StlProcess::stl_calculate_volume(&stl);
    QCOMPARE(stl.stats.volume, 0.f);
    stl_repair(&stl, true, true, false, 0, false, 0, true, 2, true, true, true, true, true, false);
    QCOMPARE(int(stl.stats.number_of_facets), 0);
    QCOMPARE(stl.stats.facets_added, 0);
    // An empty store does not count as valid, even though no step failed on it.
    QVERIFY(!stl_validate(&stl));
}

TREL_TEST_GUILESS_MAIN(tst_StlConnect)
#include "tst_stlconnect.moc"
