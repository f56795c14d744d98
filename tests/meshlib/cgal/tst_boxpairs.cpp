#include "TrelTestMain.h"

#include "meshlib/TrelBoxPairs.h"

#include <CGAL/Box_intersection_d/Box_with_info_d.h>
#include <CGAL/box_intersection_d.h>

#include <QVector3D>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

// The tree search for triangles whose boxes meet, against CGAL's box search on the same
// single-precision boxes, on meshes that strain a tree of boxes: long thin triangles over a
// fine surface (a flat base under a scan), many triangles on one spot, sizes of every scale
// far from the origin, a flat sheet whose boxes only touch, and counts on either side of
// the tree's blocks and parts.

// Named apart: the batch compiles its units together.
namespace BoxPairsFixtures {

using Pair = TrelBoxPairs::Pair;
using Box = CGAL::Box_intersection_d::Box_with_info_d<float, 3, std::uint32_t>;

struct Soup
{
    std::vector<QVector3D> vertices;
    std::vector<std::uint32_t> corners;

    std::uint32_t vertex(const QVector3D &p)
    {
        vertices.push_back(p);
        return std::uint32_t(vertices.size() - 1);
    }
    void triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c)
    {
        corners.insert(corners.end(), {a, b, c});
    }
    std::size_t triangles() const { return corners.size() / 3; }
    std::array<float, 6> box(std::size_t t) const
    {
        std::array<float, 6> b;
        for (int k = 0; k < 3; ++k) {
            const float x = vertices[corners[3 * t]][k], y = vertices[corners[3 * t + 1]][k],
                        z = vertices[corners[3 * t + 2]][k];
            b[std::size_t(k)] = std::min({x, y, z});
            b[std::size_t(k) + 3] = std::max({x, y, z});
        }
        return b;
    }
};

// A bumpy surface of n x n squares of side `step`, each cut in two, over a base of long fan
// triangles from its centre to every fourth point of its rim, a little below it.
Soup scanOnBase(int n, float step)
{
    Soup s;
    std::vector<std::uint32_t> grid;
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j)
            grid.push_back(s.vertex(
                QVector3D(i * step, j * step, 0.3f * std::sin(0.7f * i) * std::cos(0.5f * j))));
    const auto at = [&](int i, int j) { return grid[std::size_t(i * (n + 1) + j)]; };
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            s.triangle(at(i, j), at(i + 1, j), at(i + 1, j + 1));
            s.triangle(at(i, j), at(i + 1, j + 1), at(i, j + 1));
        }
    const float side = n * step;
    const std::uint32_t centre = s.vertex(QVector3D(side / 2, side / 2, -0.31f));
    std::vector<std::uint32_t> rim;
    for (int k = 0; k < n; k += 4)
        rim.push_back(s.vertex(QVector3D(k * step, 0, -0.31f)));
    for (int k = 0; k < n; k += 4)
        rim.push_back(s.vertex(QVector3D(side, k * step, -0.31f)));
    for (int k = n; k > 0; k -= 4)
        rim.push_back(s.vertex(QVector3D(k * step, side, -0.31f)));
    for (int k = n; k > 0; k -= 4)
        rim.push_back(s.vertex(QVector3D(0, k * step, -0.31f)));
    for (std::size_t k = 0; k < rim.size(); ++k)
        s.triangle(centre, rim[k], rim[(k + 1) % rim.size()]);
    // A wall from the base up through the surface, thin and tall.
    s.triangle(s.vertex(QVector3D(0.2f * side, 0.5f * side, -0.31f)),
               s.vertex(QVector3D(0.8f * side, 0.5f * side, -0.31f)),
               s.vertex(QVector3D(0.5f * side, 0.51f * side, 0.5f)));
    return s;
}

// Small triangles jittered around one point, among a sparse sprinkle elsewhere.
Soup crowdOnOneSpot(int crowd, int sprinkle, unsigned seed)
{
    Soup s;
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> jitter(-0.01f, 0.01f), anywhere(-20.f, 20.f);
    for (int k = 0; k < crowd; ++k) {
        const QVector3D c(5 + jitter(random), 5 + jitter(random), 5 + jitter(random));
        s.triangle(s.vertex(c), s.vertex(c + QVector3D(0.02f, jitter(random), 0)),
                   s.vertex(c + QVector3D(jitter(random), 0.02f, 0.01f)));
    }
    for (int k = 0; k < sprinkle; ++k) {
        const QVector3D c(anywhere(random), anywhere(random), anywhere(random));
        s.triangle(s.vertex(c), s.vertex(c + QVector3D(0.5f, 0, 0)),
                   s.vertex(c + QVector3D(0, 0.5f, 0.2f)));
    }
    return s;
}

// Triangles of sizes from a thousandth to the whole, some flat along an axis, far from the
// origin, so that the rounding of the boxes is tried at every level.
Soup everyScale(int count, unsigned seed)
{
    Soup s;
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> place(0.f, 50.f), unit(-1.f, 1.f), power(-3.f, 1.7f);
    const QVector3D far(1000.f, -2000.f, 300.f);
    for (int k = 0; k < count; ++k) {
        const QVector3D c = far + QVector3D(place(random), place(random), place(random));
        const float size = std::pow(10.f, power(random));
        QVector3D u(unit(random), unit(random), unit(random)),
            v(unit(random), unit(random), unit(random));
        if (k % 5 == 0)
            u.setZ(0), v.setZ(0); // flat
        s.triangle(s.vertex(c), s.vertex(c + size * u), s.vertex(c + size * v));
    }
    return s;
}

std::vector<Pair> cgalPairs(const Soup &s, const std::vector<std::uint32_t> &filed)
{
    std::vector<Box> boxes;
    for (const std::uint32_t t : filed) {
        std::array<float, 6> b = s.box(t);
        boxes.emplace_back(b.data(), b.data() + 3, t);
    }
    std::vector<Pair> pairs;
    CGAL::box_self_intersection_d<CGAL::Sequential_tag>(
        boxes.begin(), boxes.end(), [&pairs](const Box &a, const Box &b) {
            pairs.emplace_back(std::min(a.info(), b.info()), std::max(a.info(), b.info()));
        });
    std::sort(pairs.begin(), pairs.end());
    return pairs;
}

// A flat sheet of n x n squares of side 1 in the plane z = 0, each cut in two: the boxes
// have no height, and those of squares side by side only touch.
Soup flatSheet(int n)
{
    Soup s;
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j)
            s.vertex(QVector3D(float(i), float(j), 0));
    const auto at = [n](int i, int j) { return std::uint32_t(i * (n + 1) + j); };
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            s.triangle(at(i, j), at(i + 1, j), at(i + 1, j + 1));
            s.triangle(at(i, j), at(i + 1, j + 1), at(i, j + 1));
        }
    return s;
}

// A large scan with a few pairs of crossing triangles far outside it, each way, filed among
// the last: the tree's grid is bounded by a sample of the triangles, which misses most of them.
Soup scanWithStrays()
{
    Soup s = scanOnBase(300, 0.1f);
    const QVector3D far[] = {{-400.f, 10.f, 0.f}, {600.f, 15.f, 1.f},   {15.f, -300.f, 0.f},
                             {12.f, 900.f, 0.f},  {14.f, 14.f, -250.f}, {14.f, 14.f, 700.f}};
    for (const QVector3D &c : far)
        for (int k = 0; k < 2; ++k) {
            const QVector3D d(0.1f * float(k), 0.05f, 0.02f * float(k));
            s.triangle(s.vertex(c + d), s.vertex(c + d + QVector3D(1.f, 0.2f, 0.f)),
                       s.vertex(c + d + QVector3D(0.3f, 1.f, 0.5f)));
        }
    return s;
}

Soup soupOf(int mesh)
{
    return mesh == 0   ? scanOnBase(80, 0.1f)
           : mesh == 1 ? crowdOnOneSpot(400, 2000, 7)
           : mesh == 2 ? everyScale(6000, 11)
           : mesh == 3 ? scanOnBase(300, 0.1f)
           : mesh == 4 ? flatSheet(40)
                       : scanWithStrays();
}

bool sharesAMark(const Soup &s, const Pair &p, const std::vector<char> &marks)
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            const std::uint32_t v = s.corners[3 * p.first + std::size_t(i)];
            if (marks[v] && v == s.corners[3 * p.second + std::size_t(j)])
                return true;
        }
    return false;
}

// CGAL's pairs that share no marked vertex, and how many do.
std::pair<std::vector<Pair>, std::uint64_t>
cgalPairsBesideMarks(const Soup &s, const std::vector<std::uint32_t> &filed,
                     const std::vector<char> &marks)
{
    std::pair<std::vector<Pair>, std::uint64_t> split{{}, 0};
    for (const Pair &p : cgalPairs(s, filed)) {
        if (sharesAMark(s, p, marks))
            ++split.second;
        else
            split.first.push_back(p);
    }
    return split;
}

// Every triangle of the soup, in turn.
std::vector<std::uint32_t> allTriangles(const Soup &s)
{
    std::vector<std::uint32_t> filed(s.triangles());
    for (std::size_t t = 0; t < filed.size(); ++t)
        filed[t] = std::uint32_t(t);
    return filed;
}

// Every nth vertex marked (none for 0).
std::vector<char> everyNthOf(const Soup &s, int n)
{
    std::vector<char> marks(s.vertices.size(), 0);
    for (std::size_t v = 0; n > 0 && v < marks.size(); v += std::size_t(n))
        marks[v] = 1;
    return marks;
}

} // namespace BoxPairsFixtures

class tst_BoxPairs : public QObject
{
    Q_OBJECT

private slots:
    void meetsWhatCgalMeets_data();
    void meetsWhatCgalMeets();
    void countsRoundTheBlocks_data();
    void countsRoundTheBlocks();
    void leavesOutPairsSharingAMark_data();
    void leavesOutPairsSharingAMark();
    void meetsTheSameWithBoundsGiven_data();
    void meetsTheSameWithBoundsGiven();
    void filesTheCallersRuns_data();
    void filesTheCallersRuns();
};

// Exactly the pairs CGAL's search meets on the same boxes, each once, lower triangle first,
// with the processor's widest lanes and with four a register; the tree's grid over the
// bounds given, where given.
void comparesWithCgal(const BoxPairsFixtures::Soup &s, const std::vector<std::uint32_t> &filed,
                      const TrelBoxPairs::Bounds *bounds = nullptr)
{
    using namespace BoxPairsFixtures;
    const std::vector<Pair> expected = cgalPairs(s, filed);
    const TrelBoxPairs tree(s.vertices.data(), s.corners.data(), filed, nullptr, bounds);
    QCOMPARE(tree.parts() >= 1, !filed.empty());
    for (const bool wide : {true, false}) {
        TrelBoxPairs::allowWideLanes(wide);
        std::vector<Pair> found = tree.allPairs();
        TrelBoxPairs::allowWideLanes(true);
        for (const Pair &p : found)
            QVERIFY(p.first < p.second);
        std::sort(found.begin(), found.end());
        QVERIFY(std::adjacent_find(found.begin(), found.end()) == found.end());
        std::vector<Pair> missing, extra;
        std::set_difference(expected.begin(), expected.end(), found.begin(), found.end(),
                            std::back_inserter(missing));
        std::set_difference(found.begin(), found.end(), expected.begin(), expected.end(),
                            std::back_inserter(extra));
        QCOMPARE(missing.size(), std::size_t(0));
        QCOMPARE(extra.size(), std::size_t(0));
    }
}

void tst_BoxPairs::meetsWhatCgalMeets_data()
{
    QTest::addColumn<int>("mesh");
    QTest::addColumn<int>("everyNth"); // the triangles filed: every nth
    QTest::newRow("scan on a base of long triangles") << 0 << 1;
    QTest::newRow("scan on a base, a third filed") << 0 << 3;
    QTest::newRow("many triangles on one spot") << 1 << 1;
    QTest::newRow("many on one spot, every second filed") << 1 << 2;
    QTest::newRow("every scale far from the origin") << 2 << 1;
    QTest::newRow("every scale, a seventh filed") << 2 << 7;
    // More triangles than the tree files in one step: their places are sorted across steps.
    QTest::newRow("scan of many filing steps") << 3 << 1;
    QTest::newRow("many filing steps, a third filed") << 3 << 3;
    QTest::newRow("flat sheet of touching boxes") << 4 << 1;
    QTest::newRow("flat sheet, every second filed") << 4 << 2;
    QTest::newRow("strays far outside a large scan") << 5 << 1;
}

void tst_BoxPairs::meetsWhatCgalMeets()
{
    using namespace BoxPairsFixtures;
    QFETCH(int, mesh);
    QFETCH(int, everyNth);
    const Soup s = soupOf(mesh);
    std::vector<std::uint32_t> filed;
    for (std::size_t t = 0; t < s.triangles(); t += std::size_t(everyNth))
        filed.push_back(std::uint32_t(t));
    QVERIFY(cgalPairs(s, filed).size() > filed.size());
    comparesWithCgal(s, filed);
}

void tst_BoxPairs::countsRoundTheBlocks_data()
{
    // Blocks of eight, eight blocks to a box of the level above, sixteen blocks to a part.
    QTest::addColumn<int>("count");
    for (const int count : {1, 2, 7, 8, 9, 63, 64, 65, 127, 128, 129, 513, 4097})
        QTest::addRow("%d triangles", count) << count;
}

// Half of them crowded on one spot, half sprinkled round it: pairs within a block, across
// blocks, parts and levels, and triangles that meet none.
void tst_BoxPairs::countsRoundTheBlocks()
{
    using namespace BoxPairsFixtures;
    QFETCH(int, count);
    const Soup s = crowdOnOneSpot(count / 2, count - count / 2, unsigned(count));
    const std::vector<std::uint32_t> filed = allTriangles(s);
    comparesWithCgal(s, filed);
}

void tst_BoxPairs::leavesOutPairsSharingAMark_data()
{
    QTest::addColumn<int>("mesh");
    QTest::addColumn<int>("everyNthMarked"); // 0: none
    QTest::addColumn<int>("batch");
    QTest::newRow("scan, every vertex marked") << 0 << 1 << 4096;
    QTest::newRow("scan, every third marked, batches of five") << 0 << 3 << 5;
    QTest::newRow("scan, none marked, batches of one") << 0 << 0 << 1;
    QTest::newRow("flat sheet, every second marked") << 4 << 2 << 64;
}

// The pairs that share a marked vertex are only counted, all the others handed on, in
// batches of at most the batch asked; a taker that says stop ends the part there.
void tst_BoxPairs::leavesOutPairsSharingAMark()
{
    using namespace BoxPairsFixtures;
    QFETCH(int, mesh);
    QFETCH(int, everyNthMarked);
    QFETCH(int, batch);
    const Soup s = soupOf(mesh);
    const std::vector<std::uint32_t> filed = allTriangles(s);
    const std::vector<char> marks = everyNthOf(s, everyNthMarked);
    const auto [kept, expectedLeft] = cgalPairsBesideMarks(s, filed, marks);
    QVERIFY(everyNthMarked == 0 || expectedLeft > 0);

    const TrelBoxPairs tree(s.vertices.data(), s.corners.data(), filed, marks.data());
    for (const bool wide : {true, false}) {
        TrelBoxPairs::allowWideLanes(wide);
        std::vector<Pair> handed;
        std::uint64_t left = 0;
        std::size_t largest = 0;
        bool whole = true;
        for (int part = 0; part < tree.parts(); ++part)
            whole = whole
                    && tree.pairsOf(
                        part, std::size_t(batch),
                        [&](const std::vector<Pair> &pairs, std::uint64_t, std::uint64_t out) {
                            largest = std::max(largest, pairs.size());
                            handed.insert(handed.end(), pairs.begin(), pairs.end());
                            left += out;
                            return true;
                        });
        TrelBoxPairs::allowWideLanes(true);
        QVERIFY(whole);
        std::sort(handed.begin(), handed.end());
        QCOMPARE(handed, kept);
        QCOMPARE(left, expectedLeft);
        QVERIFY(largest <= std::size_t(batch));
    }

    // Stopped at its first batch, a part hands on no more.
    int after = 0;
    QVERIFY(!tree.pairsOf(0, std::size_t(batch),
                          [&](const std::vector<Pair> &, std::uint64_t, std::uint64_t) {
                              ++after;
                              return false;
                          }));
    QCOMPARE(after, 1);
}

void tst_BoxPairs::meetsTheSameWithBoundsGiven_data()
{
    QTest::addColumn<int>("mesh");
    QTest::addColumn<int>("everyNth"); // the triangles filed: every nth
    // The box the tree is given: 0 that of the filed corners, 1 round the low quarter of
    // it, 2 ten times as wide, 3 its lowest corner alone.
    QTest::addColumn<int>("bounds");
    QTest::newRow("scan on a base, its own bounds") << 0 << 1 << 0;
    QTest::newRow("scan on a base, a third filed, its own bounds") << 0 << 3 << 0;
    QTest::newRow("strays far outside a scan, its own bounds") << 5 << 1 << 0;
    QTest::newRow("many filing steps, bounds round a quarter") << 3 << 1 << 1;
    QTest::newRow("every scale, bounds ten times as wide") << 2 << 1 << 2;
    QTest::newRow("many on one spot, bounds of one point") << 1 << 1 << 3;
    QTest::newRow("flat sheet, its own bounds, flat") << 4 << 1 << 0;
}

// A caller that has read the filed corners gives the tree their box: any box, too small,
// too wide or of no size, only orders the triangles, and the pairs stay those CGAL meets.
void tst_BoxPairs::meetsTheSameWithBoundsGiven()
{
    using namespace BoxPairsFixtures;
    QFETCH(int, mesh);
    QFETCH(int, everyNth);
    QFETCH(int, bounds);
    const Soup s = soupOf(mesh);
    std::vector<std::uint32_t> filed;
    for (std::size_t t = 0; t < s.triangles(); t += std::size_t(everyNth))
        filed.push_back(std::uint32_t(t));
    constexpr float inf = std::numeric_limits<float>::infinity();
    TrelBoxPairs::Bounds box = {{inf, inf, inf}, {-inf, -inf, -inf}};
    for (const std::uint32_t t : filed) {
        const std::array<float, 6> b = s.box(t);
        for (int k = 0; k < 3; ++k) {
            box.lo[k] = std::min(box.lo[k], b[std::size_t(k)]);
            box.hi[k] = std::max(box.hi[k], b[std::size_t(k) + 3]);
        }
    }
    for (int k = 0; k < 3; ++k) {
        const float lo = box.lo[k], size = box.hi[k] - lo;
        box.hi[k] = bounds == 1   ? lo + 0.25f * size
                    : bounds == 2 ? lo + 10.f * size
                    : bounds == 3 ? lo
                                  : box.hi[k];
        if (bounds == 2)
            box.lo[k] = lo - 9.f * size;
    }
    comparesWithCgal(s, filed, &box);
}

void tst_BoxPairs::filesTheCallersRuns_data()
{
    QTest::addColumn<int>("mesh");
    QTest::addColumn<int>("longestRun");     // the runs' lengths: from none to this, at random
    QTest::addColumn<int>("everyNthMarked"); // by the side steps; 0: none
    QTest::newRow("scan on a base, runs of up to 5000, every third marked") << 0 << 5000 << 3;
    QTest::newRow("many filing steps, runs of up to 300, all marked") << 3 << 300 << 1;
    QTest::newRow("many on one spot, runs of one or none, none marked") << 1 << 1 << 0;
}

// A caller that files the triangles in runs of its own, of any length and some empty, and
// marks the vertices in side steps: the pairs are those of the plain filing, the marks are
// read once written, and the side steps' end is told once, after them all.
void tst_BoxPairs::filesTheCallersRuns()
{
    using namespace BoxPairsFixtures;
    QFETCH(int, mesh);
    QFETCH(int, longestRun);
    QFETCH(int, everyNthMarked);
    const Soup s = soupOf(mesh);
    const std::vector<std::uint32_t> filed = allTriangles(s);
    const std::vector<char> expectedMarks = everyNthOf(s, everyNthMarked);
    const auto [kept, expectedLeft] = cgalPairsBesideMarks(s, filed, expectedMarks);

    TrelBoxPairs::Filing filing;
    std::mt19937 random{unsigned(longestRun)};
    std::uniform_int_distribution<int> length(0, longestRun);
    filing.starts.push_back(0);
    while (filing.starts.back() < filed.size())
        filing.starts.push_back(
            std::min(filed.size(), filing.starts.back() + std::size_t(length(random))));
    filing.run = [&](int r, std::uint64_t *into) {
        for (std::size_t i = filing.starts[std::size_t(r)]; i < filing.starts[std::size_t(r) + 1];
             ++i)
            *into++ = filed[i];
    };
    constexpr float inf = std::numeric_limits<float>::infinity();
    filing.bounds = {{inf, inf, inf}, {-inf, -inf, -inf}};
    for (const QVector3D &p : s.vertices)
        for (int k = 0; k < 3; ++k) {
            filing.bounds.lo[k] = std::min(filing.bounds.lo[k], p[k]);
            filing.bounds.hi[k] = std::max(filing.bounds.hi[k], p[k]);
        }
    std::vector<char> marks(s.vertices.size(), 0);
    constexpr std::size_t perStep = 64;
    std::atomic<int> sidesMade{0}, doneTold{0}, madeWhenTold{-1};
    filing.sideSteps = int((marks.size() + perStep - 1) / perStep);
    filing.side = [&](int step) {
        for (std::size_t v = std::size_t(step) * perStep;
             v < std::min(marks.size(), (std::size_t(step) + 1) * perStep); ++v)
            marks[v] = expectedMarks[v];
        ++sidesMade;
    };
    filing.sideDone = [&] {
        ++doneTold;
        madeWhenTold = sidesMade.load();
    };
    const TrelBoxPairs tree(s.vertices.data(), s.corners.data(), filing, marks.data());
    QCOMPARE(doneTold.load(), 1);
    QCOMPARE(madeWhenTold.load(), filing.sideSteps);

    std::vector<Pair> handed;
    std::uint64_t left = 0;
    for (int part = 0; part < tree.parts(); ++part)
        QVERIFY(tree.pairsOf(part, 4096,
                             [&](const std::vector<Pair> &pairs, std::uint64_t, std::uint64_t out) {
                                 handed.insert(handed.end(), pairs.begin(), pairs.end());
                                 left += out;
                                 return true;
                             }));
    std::sort(handed.begin(), handed.end());
    QCOMPARE(handed, kept);
    QCOMPARE(left, expectedLeft);
}

TREL_TEST_GUILESS_MAIN(tst_BoxPairs)
#include "tst_boxpairs.moc"
