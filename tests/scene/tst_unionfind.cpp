/*
 * Checks a disjoint-set structure keyed by int and the spanning tree search that Kruskal runs.
 * Keys go in through makeSet first, because find, getSize and doUnion throw on an unknown key. The
 * tree tests pass vertex count, edge count and edge list to the setters, then call execute, which
 * appends the chosen edges to the caller's vector and returns their total weight.
 */
#include "TrelTestMain.h"
#include "scene/Kruskal.h"
#include "scene/TrelUnionFind.h"

#include <stdexcept>

using Edges = std::vector<Kruskal::Edge>;
using Pairs = std::vector<std::pair<int, int>>;
// The alias matters: a comma inside std::pair<int, int> would split the macro's argument.
// Registration lets both types serve as data columns.
Q_DECLARE_METATYPE(Edges)
Q_DECLARE_METATYPE(Pairs)

class tst_UnionFind : public QObject
{
    Q_OBJECT
private slots:
    void setsAndUnions();
    void missingKeyThrowsAndChangesNothing();
    void clearAndListing();
    // Qt Test pairs this slot with kruskal() by the _data suffix and runs that test once for each
    // row.
    void kruskal_data();
    void kruskal();
    void kruskalAppendsToResult();
};

void tst_UnionFind::setsAndUnions()
{
    TrelUnionFind sets;
    for (int key : {1, 2, 3, 10, 11})
        sets.makeSet(key);
    sets.makeSet(1); // twice: still one set of size 1
    QCOMPARE(sets.getSize(1), 1);
    QCOMPARE(sets.find(1), 1);

    sets.doUnion(1, 2); // equal sizes: b's root under a's
    sets.doUnion(3, 1); // the smaller set {3} goes under the larger one
    QCOMPARE(sets.find(3), 1);
    QCOMPARE(sets.find(2), 1);
    QCOMPARE(sets.getSize(2), 3);

    sets.doUnion(10, 11);
    // Neither argument is a root: 11 leads to root 10 with size 2, 3 to root 1 with size 3, so 10
    // goes under 1 and the size becomes 5.
    sets.doUnion(11, 3); // {10, 11} under {1, 2, 3}
    QCOMPARE(sets.find(10), 1);
    QCOMPARE(sets.getSize(11), 5);
    // Both keys already have root 1; adding the sizes without noticing that would give 10.
    sets.doUnion(2, 10); // already joined
    QCOMPARE(sets.getSize(1), 5);
}

void tst_UnionFind::missingKeyThrowsAndChangesNothing()
{
    TrelUnionFind sets;
    sets.makeSet(1);
    sets.makeSet(2);
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, sets.find(7));
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, sets.getSize(7));
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, sets.doUnion(1, 7));
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, sets.doUnion(7, 2));
    QCOMPARE(sets.getSize(1), 1);
    QCOMPARE(sets.getSize(2), 1);
    // Still two keys: the failed lookups must not insert 7 as a side effect.
    QCOMPARE(sets.getIdToElement().size(), std::size_t(2));
}

void tst_UnionFind::clearAndListing()
{
    TrelUnionFind sets;
    for (int key : {5, -3, 9})
        sets.makeSet(key);
    // The sizes are equal, so -3 goes under 9, the first argument, although -3 is the smaller key.
    sets.doUnion(9, -3);
    const auto listing = sets.getIdToElement();
    QCOMPARE(listing.size(), std::size_t(3));
    QCOMPARE(listing.begin()->first, -3); // ascending keys
    QCOMPARE(listing.at(-3)->parent, listing.at(9));
    QCOMPARE(listing.at(9)->size, 2);
    QCOMPARE(listing.at(5)->value, 5);

    sets.clear();
    QVERIFY(sets.getIdToElement().empty());
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, sets.find(5));
    sets.makeSet(5);
    QCOMPARE(sets.getSize(5), 1);
}

void tst_UnionFind::kruskal_data()
{
    QTest::addColumn<Edges>("edges");
    QTest::addColumn<int>("vertices");
    QTest::addColumn<int>("edgeCount");
    QTest::addColumn<Pairs>("tree");
    QTest::addColumn<qint64>("weight");

    // An edge is {weight, {end, end}}. Weights rise within each row, so the expected tree follows
    // input order. Here 0-2 would close a cycle, and the total is 1 + 2 = 3.
    const Edges triangle = {{1, {0, 1}}, {2, {1, 2}}, {3, {0, 2}}};
    QTest::newRow("triangle") << triangle << 3 << 3 << Pairs{{0, 1}, {1, 2}} << qint64(3);
    QTest::newRow("no edges") << triangle << 3 << 0 << Pairs{} << qint64(0);
    QTest::newRow("negative edge count") << triangle << 3 << -4 << Pairs{} << qint64(0);
    QTest::newRow("first edges only") << triangle << 3 << 1 << Pairs{{0, 1}} << qint64(1);
    QTest::newRow("self loop skipped")
        << Edges{{0, {1, 1}}, {4, {0, 1}}} << 2 << 2 << Pairs{{0, 1}} << qint64(4);
    QTest::newRow("two components") << Edges{{1, {0, 1}}, {2, {2, 3}}, {5, {1, 0}}} << 4 << 3
                                    << Pairs{{0, 1}, {2, 3}} << qint64(3);
    // Ids from 0 to vertices + 1 are accepted, so with 3 vertices the edge 3-4 still counts.
    QTest::newRow("vertex count plus one accepted")
        << Edges{{7, {3, 4}}} << 3 << 1 << Pairs{{3, 4}} << qint64(7);

    // Out of range input must neither crash nor touch memory beyond the arrays.
    QTest::newRow("edge count beyond the list")
        << triangle << 3 << 50 << Pairs{{0, 1}, {1, 2}} << qint64(3);
    // With 2 vertices the highest id is 3: edge 1-9 is skipped along with its weight, leaving 1 +
    // 3 = 4.
    QTest::newRow("vertex beyond the count") << Edges{{1, {0, 1}}, {2, {1, 9}}, {3, {1, 2}}} << 2
                                             << 3 << Pairs{{0, 1}, {1, 2}} << qint64(4);
    QTest::newRow("negative vertex")
        << Edges{{1, {-1, 0}}, {2, {0, 1}}} << 2 << 2 << Pairs{{0, 1}} << qint64(2);
    // More vertices than the old fixed arrays of 10010 held.
    QTest::newRow("more than 10008 vertices")
        << Edges{{1, {0, 1}}, {2, {10009, 0}}, {3, {10010, 0}}, {4, {50000, 1}}} << 20000 << 4
        << Pairs{{0, 1}, {10009, 0}, {10010, 0}} << qint64(6);
    QTest::newRow("vertex count below -1") << triangle << -5 << 3 << Pairs{} << qint64(0);
}

void tst_UnionFind::kruskal()
{
    QFETCH(Edges, edges);
    QFETCH(int, vertices);
    QFETCH(int, edgeCount);
    QFETCH(Pairs, tree);
    QFETCH(qint64, weight);

    Kruskal kruskal;
    kruskal.setNumberOfVertex(vertices);
    kruskal.setNumberOfEdge(edgeCount);
    kruskal.setGpaph(edges);
    Pairs result;
    QCOMPARE(qint64(kruskal.execute(result)), weight);
    QCOMPARE(result, tree);
}

void tst_UnionFind::kruskalAppendsToResult()
{
    Kruskal kruskal;
    kruskal.setNumberOfVertex(3);
    kruskal.setNumberOfEdge(2);
    kruskal.setGpaph({{1, {0, 1}}, {1, {1, 2}}});
    Pairs result{{7, 7}};
    kruskal.execute(result);
    // Each run starts from fresh sets, so a second run chooses the same edges again.
    kruskal.execute(result);
    // The extra parentheses keep the commas in the braces from splitting the macro's arguments.
    QCOMPARE(result, (Pairs{{7, 7}, {0, 1}, {1, 2}, {0, 1}, {1, 2}}));
}

TREL_TEST_GUILESS_MAIN(tst_UnionFind)
#include "tst_unionfind.moc"
