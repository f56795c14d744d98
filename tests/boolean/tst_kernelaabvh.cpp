/*
 * Checks the bounding-box tree AABVH from outside: how it splits blobs into leaves, which blobs a
 * box query yields and in what order, and that the result does not depend on the cores available.
 * The helpers make blob lists and walk the nodes, whose leaves name ranges of positions read
 * through the tree's blob(). The tests build a tree from a list and a KernelRandom, then compare
 * its shape or its hits with hand-worked numbers or with a plain scan.
 */
#include "KernelTestMeshes.h"
#include "TrelTestMain.h"
#include "boolean/Aabvh.h"

#include <sched.h>

#include <algorithm>
#include <random>

using namespace trelbool;

namespace {
GeomBlob<int> blobAt(Vec3d lo, Vec3d hi, int id)
{
    GeomBlob<int> b;
    b.bbox = BBox3d(lo, hi);
    b.id = id;
    return b;
}

// With the default spacing blob i spans x in [2i, 2i + 1], so neighbours are one unit apart. The
// id equals the index in the list, which lets a test see how the tree orders its input.
AABVH<int>::Blobs row(int n, double spacing = 2.0)
{
    AABVH<int>::Blobs blobs;
    for (int i = 0; i < n; ++i)
        blobs.push_back(blobAt({i * spacing, 0, 0}, {i * spacing + 1, 1, 1}, i));
    return blobs;
}

// Gathers the centre x of the blobs below n, left subtree first. A leaf's first and count select
// positions in the tree's own order, not blob ids.
void collect(const AABVH<int> &tree, const AABVHNode<int> *n, std::vector<double> &xs)
{
    if (!n->isLeaf()) {
        collect(tree, n->left, xs);
        collect(tree, n->right, xs);
        return;
    }
    for (unsigned id = n->first; id < n->first + n->count; ++id)
        xs.push_back(tree.blob(id).bbox.centre().x);
}

unsigned leafCount(const AABVHNode<int> *n)
{
    return n->isLeaf() ? 1u : leafCount(n->left) + leafCount(n->right);
}
} // namespace

class tst_KernelAabvh : public QObject
{
    Q_OBJECT
    KernelTest::WorkDir m_workDir;
private slots:
    void leafShape_data();
    void leafShape();
    void equalComponentsSplitAtMid();
    void splitOrdersByAxis();
    void touchingBoxYieldsBlob();
    void emptyQueryBoxFindsNothing();
    void visitingOrder();
    void matchesBruteForce();
    void largeTreeTheSameOnOneCoreAndMany();
    void emptyBlobListIsKernelError();
};

void tst_KernelAabvh::leafShape_data()
{
    QTest::addColumn<int>("blobs");
    QTest::addColumn<int>("leftSize"); // -1: the root is a leaf
    QTest::addColumn<int>("rightSize");
    QTest::newRow("1") << 1 << -1 << -1;
    QTest::newRow("8") << 8 << -1 << -1;
    QTest::newRow("9") << 9 << 4 << 5;
    QTest::newRow("16") << 16 << 8 << 8;
    // 17 splits into 8 and 9; 8 still fits a leaf, while 9 splits again, giving three leaves. The
    // value -2 marks this deeper shape for leafShape().
    QTest::newRow("17: 8 and 4 + 5") << 17 << -2 << -2;
}

void tst_KernelAabvh::leafShape()
{
    QFETCH(int, blobs);
    QFETCH(int, leftSize);
    QFETCH(int, rightSize);
    KernelRandom random;
    AABVH<int> tree(row(blobs), random);
    const AABVHNode<int> *root = tree.root();
    if (leftSize == -1) {
        QVERIFY(root->isLeaf());
        QCOMPARE(int(root->count), blobs);
        for (int i = 0; i < blobs; ++i) // leaves keep the order of the input
            QCOMPARE(tree.blob(root->first + unsigned(i)).id, i);
    } else if (leftSize == -2) {
        QVERIFY(!root->isLeaf());
        QCOMPARE(leafCount(root), 3u);
        QCOMPARE(root->left->count, 8u);
    } else {
        QVERIFY(!root->isLeaf());
        QVERIFY(root->left->isLeaf() && root->right->isLeaf());
        QCOMPARE(int(root->left->count), leftSize);
        QCOMPARE(int(root->right->count), rightSize);
    }
    QCOMPARE(root->box().lo, Vec3d(0, 0, 0));
    // The last box starts at (blobs - 1) * 2 and is 1 wide: 9 blobs end at x = 17, 17 blobs at x =
    // 33.
    QCOMPARE(root->box().hi, Vec3d((blobs - 1) * 2.0 + 1, 1, 1));
}

// The 20 boxes share their x range and differ in y alone. Halving by position gives 10 and 10,
// then 5 and 5, hence two leaves on either side of the root.
void tst_KernelAabvh::equalComponentsSplitAtMid()
{
    AABVH<int>::Blobs blobs;
    for (int i = 0; i < 20; ++i)
        blobs.push_back(blobAt({0, double(i), 0}, {1, i + 1.0, 1}, i)); // all x equal
    KernelRandom random;
    AABVH<int> tree(blobs, random);
    QCOMPARE(leafCount(tree.root()->left), 2u);
    QCOMPARE(leafCount(tree.root()->right), 2u);
    // Reading the grandchildren is valid because the leafCount() check above returns from the test
    // unless left is an inner node.
    QCOMPARE(tree.root()->left->left->count + tree.root()->left->right->count, 10u);
}

void tst_KernelAabvh::splitOrdersByAxis()
{
    // Shuffled along x: everything right of the root's split lies at or past
    // everything left of it.
    std::mt19937 gen(7);
    std::vector<int> xs(100);
    for (int i = 0; i < 100; ++i)
        xs[size_t(i)] = i;
    std::shuffle(xs.begin(), xs.end(), gen);
    AABVH<int>::Blobs blobs;
    for (int i = 0; i < 100; ++i)
        blobs.push_back(blobAt({double(xs[size_t(i)]), 0, 0}, {xs[size_t(i)] + 0.5, 1, 1}, i));
    KernelRandom random;
    AABVH<int> tree(blobs, random);
    std::vector<double> left, right;
    collect(tree, tree.root()->left, left);
    collect(tree, tree.root()->right, right);
    QCOMPARE(left.size(), size_t(50));
    QCOMPARE(right.size(), size_t(50));
    // Only the entry at the middle position may be out of order with the left half.
    const double leftMax = *std::max_element(left.begin(), left.end());
    QVERIFY(std::count_if(right.begin(), right.end(), [&](double x) { return x < leftMax; }) <= 1);
}

// Blob 4 starts at x = 8, so the first query meets blob 3 alone, and a shared face counts as an
// overlap. The second starts at 7.0001, inside the gap between 7 and 8, and must find nothing.
void tst_KernelAabvh::touchingBoxYieldsBlob()
{
    KernelRandom random;
    AABVH<int> tree(row(12), random);
    std::vector<int> hits;
    // Blob 3 spans x in [6, 7]; the query touches its face x = 7 only.
    tree.for_each_in_box(BBox3d({7, 0.2, 0.2}, {7.5, 0.8, 0.8}),
                         [&](int id) { hits.push_back(id); });
    QCOMPARE(hits, std::vector<int>{3});
    hits.clear();
    tree.for_each_in_box(BBox3d({7.0001, 0, 0}, {7.5, 1, 1}), [&](int id) { hits.push_back(id); });
    QVERIFY(hits.empty());
}

void tst_KernelAabvh::emptyQueryBoxFindsNothing()
{
    KernelRandom random;
    AABVH<int> tree(row(30), random);
    int calls = 0;
    tree.for_each_in_box(BBox3d(), [&](int) { ++calls; });
    QCOMPARE(calls, 0);
}

void tst_KernelAabvh::visitingOrder()
{
    // All 9 blobs overlap the query: right leaf first, each leaf in stored order.
    AABVH<int>::Blobs blobs = row(9);
    KernelRandom random;
    AABVH<int> tree(blobs, random);
    std::vector<int> expected;
    // Nine blobs split into 4 and 5, so both children of the root are leaves and their ranges can
    // be read without going deeper.
    for (const AABVHNode<int> *leaf : {tree.root()->right, tree.root()->left})
        for (unsigned id = leaf->first; id < leaf->first + leaf->count; ++id)
            expected.push_back(tree.blob(id).id);
    std::vector<int> hits;
    tree.for_each_in_box(BBox3d({-1, -1, -1}, {100, 2, 2}), [&](int id) { hits.push_back(id); });
    QCOMPARE(hits, expected);
    QVERIFY(std::find(hits.begin(), hits.begin() + 5, 8) != hits.begin() + 5); // x-largest right
}

void tst_KernelAabvh::matchesBruteForce()
{
    // The seed differs from run to run, so repeated runs cover other inputs; the failure message
    // prints it so that a failing case can be built again.
    const unsigned seed = std::random_device{}();
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> pos(-50, 50), size(0, 6);
    for (int round = 0; round < 20; ++round) {
        const int n = 1 + int(gen() % 600);
        AABVH<int>::Blobs blobs;
        for (int i = 0; i < n; ++i) {
            Vec3d lo(pos(gen), pos(gen), pos(gen));
            // Some blobs share coordinates, as edges of one mesh do.
            if (i > 0 && gen() % 4 == 0)
                lo.x = blobs[size_t(i - 1)].bbox.lo.x;
            blobs.push_back(blobAt(lo, lo + Vec3d(size(gen), size(gen), size(gen)), i));
        }
        KernelRandom random(seed + unsigned(round));
        AABVH<int> tree(blobs, random);
        for (int q = 0; q < 50; ++q) {
            Vec3d lo(pos(gen), pos(gen), pos(gen));
            const BBox3d box(lo, lo + Vec3d(size(gen) * 3, size(gen) * 3, size(gen) * 3));
            std::vector<int> hits, brute;
            tree.for_each_in_box(box, [&](int id) { hits.push_back(id); });
            // The scan goes through the ids in rising order, so brute is already sorted and only
            // hits needs sorting. Comparing whole vectors also catches a blob reported twice.
            for (const auto &b : blobs)
                if (hasIsct(b.bbox, box))
                    brute.push_back(b.id);
            std::sort(hits.begin(), hits.end());
            QVERIFY2(hits == brute, qPrintable(QString("seed %1 round %2").arg(seed).arg(round)));
        }
    }
}

// Large enough that its lower subtrees are built side by side: the tree, and what its
// sequence draws after it, must not depend on how many threads built it.
void tst_KernelAabvh::largeTreeTheSameOnOneCoreAndMany()
{
    std::mt19937 gen(11);
    std::uniform_real_distribution<double> pos(-50, 50), size(0, 0.5);
    AABVH<int>::Blobs blobs;
    const int n = 150000;
    for (int i = 0; i < n; ++i) {
        Vec3d lo(pos(gen), pos(gen), pos(gen));
        if (i > 0 && gen() % 4 == 0)
            lo.y = blobs[size_t(i - 1)].bbox.lo.y;
        blobs.push_back(blobAt(lo, lo + Vec3d(size(gen), size(gen), size(gen)), i));
    }
    std::vector<BBox3d> queries;
    for (int q = 0; q < 40; ++q) {
        const Vec3d lo(pos(gen), pos(gen), pos(gen));
        queries.push_back(BBox3d(lo, lo + Vec3d(2, 3, 4)));
    }
    struct Built
    {
        std::vector<int> ids;                 // in the tree's order
        std::vector<std::vector<int>> visits; // of each query, in the order found
        int nextDraw = 0;
    };
    // Both calls start from the same seed and the same blobs, so their results can differ only
    // through the way the tree was built. One more draw at the end shows whether the build left
    // the random sequence at the same point.
    const auto build = [&] {
        KernelRandom random(5);
        AABVH<int> tree(blobs, random);
        Built built;
        for (unsigned k = 0; k < unsigned(n); ++k)
            built.ids.push_back(tree.blob(k).id);
        for (const BBox3d &box : queries) {
            built.visits.emplace_back();
            tree.for_each_in_box(box, [&](int id) { built.visits.back().push_back(id); });
        }
        built.nextDraw = random.next();
        return built;
    };
    const Built many = build();
    cpu_set_t all;
    QCOMPARE(sched_getaffinity(0, sizeof all, &all), 0);
    cpu_set_t one;
    CPU_ZERO(&one);
    // Takes the lowest core this thread may run on; a fixed core number could lie outside the
    // permitted set and make sched_setaffinity fail.
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &all)) {
            CPU_SET(cpu, &one);
            break;
        }
    // Pid 0 means the calling thread, and threads it starts from here on inherit the mask, so the
    // second build stays on one core.
    QCOMPARE(sched_setaffinity(0, sizeof one, &one), 0);
    const Built single = build();
    // The full mask comes back before the comparisons, since a failed check returns from the test
    // at once and would leave later tests pinned to one core.
    QCOMPARE(sched_setaffinity(0, sizeof all, &all), 0);
    QVERIFY(single.ids == many.ids);
    QVERIFY(single.visits == many.visits);
    QCOMPARE(single.nextDraw, many.nextDraw);
    // Two equal results could still be equally wrong, so the hits are also held against a scan of
    // the whole list.
    for (std::size_t q = 0; q < queries.size(); ++q) {
        std::vector<int> brute, found = many.visits[q];
        for (const auto &b : blobs)
            if (hasIsct(b.bbox, queries[q]))
                brute.push_back(b.id);
        std::sort(found.begin(), found.end());
        QVERIFY(found == brute);
    }
}

void tst_KernelAabvh::emptyBlobListIsKernelError()
{
    KernelRandom random;
    QVERIFY_THROWS_EXCEPTION(KernelError, AABVH<int>(AABVH<int>::Blobs(), random));
}

TREL_TEST_GUILESS_MAIN(tst_KernelAabvh)
#include "tst_kernelaabvh.moc"
