#include "TrelTestMain.h"

#include "meshlib/TrelBoxPairs.h"

#include <CGAL/Box_intersection_d/Box_with_info_d.h>
#include <CGAL/box_intersection_d.h>

#include <QVector3D>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

// The grid search for triangles whose boxes meet, against CGAL's box search on the same
// single-precision boxes, on meshes that strain a grid: long thin triangles over a fine
// surface (a flat base under a scan), many triangles on one spot, and sizes of every scale
// far from the origin.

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

// How far apart two boxes lie: 0 when they meet.
float gap(const std::array<float, 6> &a, const std::array<float, 6> &b)
{
    float g = 0;
    for (std::size_t k = 0; k < 3; ++k)
        g = std::max({g, a[k] - b[k + 3], b[k] - a[k + 3]});
    return g;
}

float extent(const std::array<float, 6> &a)
{
    return std::max({a[3] - a[0], a[4] - a[1], a[5] - a[2]});
}

} // namespace BoxPairsFixtures

class tst_BoxPairs : public QObject
{
    Q_OBJECT

private slots:
    void meetsWhatCgalMeets_data();
    void meetsWhatCgalMeets();
};

void tst_BoxPairs::meetsWhatCgalMeets_data()
{
    QTest::addColumn<int>("mesh");
    QTest::addColumn<double>("cell");
    QTest::addColumn<int>("everyNth"); // the triangles filed: every nth
    // Cells far larger than the triangles round their boxes by more than the triangles'
    // gaps: the extra pairs are then many, though each within the rounding.
    QTest::addColumn<bool>("fewExtra");
    QTest::newRow("scan on a base of long triangles") << 0 << 0.1 << 1 << true;
    QTest::newRow("scan on a base, coarse cells") << 0 << 1.0 << 1 << true;
    QTest::newRow("scan on a base, a third filed") << 0 << 0.1 << 3 << true;
    QTest::newRow("many triangles on one spot") << 1 << 0.02 << 1 << true;
    QTest::newRow("many on one spot, cells far too large") << 1 << 50.0 << 1 << false;
    QTest::newRow("every scale far from the origin") << 2 << 0.05 << 1 << true;
    QTest::newRow("every scale, cells far too small") << 2 << 1e-6 << 1 << true;
    // More triangles than the grid files in one step: their cells are sorted across steps.
    QTest::newRow("scan of many filing steps") << 3 << 0.1 << 1 << true;
    QTest::newRow("many filing steps, a third filed") << 3 << 0.1 << 3 << true;
}

// Every pair CGAL's search meets, each once, lower triangle first; any other pair is one
// whose boxes miss by less than the rounding of their cells.
void tst_BoxPairs::meetsWhatCgalMeets()
{
    using namespace BoxPairsFixtures;
    QFETCH(int, mesh);
    QFETCH(double, cell);
    QFETCH(int, everyNth);
    QFETCH(bool, fewExtra);
    const Soup s = mesh == 0   ? scanOnBase(80, 0.1f)
                   : mesh == 1 ? crowdOnOneSpot(400, 2000, 7)
                   : mesh == 2 ? everyScale(6000, 11)
                               : scanOnBase(300, 0.1f);
    std::vector<std::uint32_t> filed;
    for (std::size_t t = 0; t < s.triangles(); t += std::size_t(everyNth))
        filed.push_back(std::uint32_t(t));
    const std::vector<Pair> expected = cgalPairs(s, filed);
    QVERIFY(expected.size() > filed.size());

    const TrelBoxPairs grid(s.vertices.data(), s.corners.data(), filed, cell);
    QVERIFY(grid.parts() >= 1);
    std::vector<Pair> found = grid.allPairs();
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
    for (const Pair &p : extra) {
        const std::array<float, 6> a = s.box(p.first), b = s.box(p.second);
        // A box is rounded by 1/128 of a cell of its level, which is under twice its size
        // or the finest cell.
        const float rounding
            = float(std::max(cell, 1e-4)) / 32 + std::max(extent(a), extent(b)) / 32;
        QVERIFY2(gap(a, b) <= rounding, qPrintable(QString("%1 %2").arg(p.first).arg(p.second)));
    }
    if (fewExtra)
        QVERIFY(extra.size() <= expected.size() / 10 + 16);
}

TREL_TEST_GUILESS_MAIN(tst_BoxPairs)
#include "tst_boxpairs.moc"
