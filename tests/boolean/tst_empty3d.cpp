/*
 * Checks the predicates that decide whether an edge and a triangle, or three triangles, have a
 * common point, and the functions that compute that point. Both kinds of question travel in one
 * Question value, and four small adapters hand it to the matching Empty3d overload, so one table
 * and one test body serve both. Fixed rows pin the answer, the counters and the point of hand-made
 * cases. Random rows compare the filter, the exact tier and the computed point with a separate
 * evaluation in exact rationals. The other tests cover the bits of the filter constants, the plain
 * isEmpty and coords, and the refusal of coordinates outside the range.
 */
#include "ExactTestSupport.h"
#include "TrelTestMain.h"
#include "boolean/Empty3d.h"
#include "boolean/KernelError.h"

#include <QDir>
#include <QTemporaryDir>

#include <gmpxx.h>

#include <cstring>
#include <random>

using namespace trelbool;

namespace {

// One question of either kind, for the case table.
struct Question
{
    // Selects the member that counts: tris when true, edge when false. The other one stays
    // value-initialised and is not passed to the predicates.
    bool triple = false;
    Empty3d::TriEdgeIn edge{};
    Empty3d::TriTriTriIn tris{};
};

Question edgeQuestion(const Vec3d (&tri)[3], const Vec3d &e0, const Vec3d &e1)
{
    Question q;
    for (int i = 0; i < 3; ++i)
        q.edge.tri[i] = tri[i];
    q.edge.edge[0] = e0;
    q.edge.edge[1] = e1;
    return q;
}

Question tripleQuestion(const Vec3d (&t0)[3], const Vec3d (&t1)[3], const Vec3d (&t2)[3])
{
    Question q;
    q.triple = true;
    for (int j = 0; j < 3; ++j) {
        q.tris.tri[0][j] = t0[j];
        q.tris.tri[1][j] = t1[j];
        q.tris.tri[2][j] = t2[j];
    }
    return q;
}

bool emptyExact(const Question &q, Empty3d::Context &ctx)
{
    return q.triple ? Empty3d::emptyExact(q.tris, ctx) : Empty3d::emptyExact(q.edge, ctx);
}
bool exactFallback(const Question &q, Empty3d::Context &ctx)
{
    return q.triple ? Empty3d::exactFallback(q.tris, ctx) : Empty3d::exactFallback(q.edge, ctx);
}
// The sign carries the answer: positive means certainly empty, negative certainly not empty, and 0
// means the filter cannot tell. It takes no context, so it leaves the counters alone.
int emptyFilter(const Question &q)
{
    return q.triple ? Empty3d::emptyFilter(q.tris) : Empty3d::emptyFilter(q.edge);
}
Vec3d coordsExact(const Question &q, const Empty3d::Context &ctx)
{
    return q.triple ? Empty3d::coordsExact(q.tris, ctx) : Empty3d::coordsExact(q.edge, ctx);
}

// The rational reference: the same question answered with plane equations,
// a crossing parameter and barycentric signs, in exact rationals.
using Q3 = std::array<mpq_class, 3>;

// The product is formed in double before the conversion, so it must be exact. It is, because the
// tests magnify by 1 or 16, which changes only the exponent; a factor such as 10 could round and
// move the reference away from the grid. The conversion from double to mpq_class is itself exact.
Q3 toQ(const Vec3d &p, double magnify)
{
    return {mpq_class(p.x * magnify), mpq_class(p.y * magnify), mpq_class(p.z * magnify)};
}
Q3 sub(const Q3 &a, const Q3 &b)
{
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
Q3 crossQ(const Q3 &a, const Q3 &b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
mpq_class dotQ(const Q3 &a, const Q3 &b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// x lies in the plane of the triangle: is it inside or on its boundary?
bool insideTriangle(const Q3 (&t)[3], const Q3 &x)
{
    // The normal comes from the same corner order as the sides below, so reversing the triangle
    // flips both factors and leaves the signs unchanged. A collapsed triangle has a zero normal
    // and would accept every point; both callers rule that out first, by d0 == d1 or by det == 0.
    const Q3 n = crossQ(sub(t[1], t[0]), sub(t[2], t[0]));
    for (int i = 0; i < 3; ++i) {
        const Q3 &a = t[(i + 1) % 3];
        const Q3 &b = t[(i + 2) % 3];
        // Negative means x is on the outer side of the side from a to b. Zero means x is on the
        // line of that side, which counts as inside, so touching a side or corner is not empty.
        if (sgn(dotQ(n, crossQ(sub(b, a), sub(x, a)))) < 0)
            return false;
    }
    return true;
}

// The crossing point on the grid, or nothing when the intersection is empty.
std::optional<Q3> referencePoint(const Question &q, double magnify)
{
    if (!q.triple) {
        const Q3 t[3] = {toQ(q.edge.tri[0], magnify), toQ(q.edge.tri[1], magnify),
                         toQ(q.edge.tri[2], magnify)};
        const Q3 e0 = toQ(q.edge.edge[0], magnify);
        const Q3 e1 = toQ(q.edge.edge[1], magnify);
        const Q3 n = crossQ(sub(t[1], t[0]), sub(t[2], t[0]));
        // Signed distances of the two ends from the plane, scaled by the length of n. The scale
        // cancels in s, so n need not be normalised.
        const mpq_class d0 = dotQ(n, sub(e0, t[0]));
        const mpq_class d1 = dotQ(n, sub(e1, t[0]));
        if (d0 == d1)
            return std::nullopt; // parallel, in the plane, or a collapsed edge or triangle
        // For the triangle in the plane z = 1 with n = (0, 0, 16) and an edge from (0, 0, 0) to
        // (0, 0, 2), d0 = -16 and d1 = 16, so s = -16 / -32 = 1/2 and x = (0, 0, 1). The values 0
        // and 1 are kept below: an edge that ends on the plane still meets it.
        const mpq_class s = d0 / (d0 - d1);
        if (s < 0 || s > 1)
            return std::nullopt;
        const Q3 x = {e0[0] + s * (e1[0] - e0[0]), e0[1] + s * (e1[1] - e0[1]),
                      e0[2] + s * (e1[2] - e0[2])};
        return insideTriangle(t, x) ? std::optional<Q3>(x) : std::nullopt;
    }
    Q3 t[3][3];
    Q3 n[3];
    mpq_class c[3];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            t[i][j] = toQ(q.tris.tri[i][j], magnify);
        n[i] = crossQ(sub(t[i][1], t[i][0]), sub(t[i][2], t[i][0]));
        c[i] = dotQ(n[i], t[i][0]);
    }
    // Zero when the three normals are linearly dependent: two planes are parallel, all three are
    // parallel to one line, or a triangle has collapsed. No single crossing point exists then, and
    // the question counts as empty even if the triangles overlap.
    const mpq_class det = dotQ(n[0], crossQ(n[1], n[2]));
    if (det == 0)
        return std::nullopt;
    // Cramer's rule on n_i . x = c_i.
    const Q3 x = {
        dotQ({c[0], n[0][1], n[0][2]}, crossQ({c[1], n[1][1], n[1][2]}, {c[2], n[2][1], n[2][2]}))
            / det,
        dotQ({n[0][0], c[0], n[0][2]}, crossQ({n[1][0], c[1], n[1][2]}, {n[2][0], c[2], n[2][2]}))
            / det,
        dotQ({n[0][0], n[0][1], c[0]}, crossQ({n[1][0], n[1][1], c[1]}, {n[2][0], n[2][1], c[2]}))
            / det};
    // x solves all three plane equations exactly, which is what insideTriangle requires of its
    // point. It must lie in every triangle, since the planes may meet far away from one of them.
    for (int i = 0; i < 3; ++i)
        if (!insideTriangle(t[i], x))
            return std::nullopt;
    return x;
}

// coordsExact truncates each homogeneous component before it divides: a few
// units in the last place of each coordinate.
bool closeToReference(const Vec3d &got, const Q3 &grid, double reshrink)
{
    for (int k = 0; k < 3; ++k) {
        // The reference is in grid units, so reshrink brings it back to the model units of
        // coordsExact. For an expected value of 1 the allowed error is 4 * 2^-52 = 2^-50. The tiny
        // constant added to the tolerance only matters at or next to zero, where the relative part
        // vanishes.
        const double expected = grid[k].get_d() * reshrink;
        if (std::fabs(got[k] - expected) > 4 * std::ldexp(std::fabs(expected), -52) + 1e-300)
            return false;
    }
    return true;
}

QString describe(const Question &q)
{
    QStringList points;
    auto add = [&points](const Vec3d &p) {
        // Seventeen significant digits identify a double uniquely, so a failing question can be
        // typed back in exactly as it was.
        points << QStringLiteral("(%1, %2, %3)")
                      .arg(p.x, 0, 'g', 17)
                      .arg(p.y, 0, 'g', 17)
                      .arg(p.z, 0, 'g', 17);
    };
    if (q.triple) {
        for (const auto &t : q.tris.tri)
            for (const auto &p : t)
                add(p);
    } else {
        for (const auto &p : q.edge.tri)
            add(p);
        add(q.edge.edge[0]);
        add(q.edge.edge[1]);
    }
    return points.join(QStringLiteral(" "));
}

// Generators of random questions on the grid.
class Grid
{
public:
    explicit Grid(quint64 seed)
        : m_random(seed)
    {}

    // Both ends are included: uniform(0, 2) gives 0, 1 or 2.
    long uniform(long lo, long hi) { return std::uniform_int_distribution<long>(lo, hi)(m_random); }
    Vec3d point(long lo, long hi)
    {
        return Vec3d(uniform(lo, hi), uniform(lo, hi), uniform(lo, hi));
    }
    Vec3d near(const Vec3d &c, long r) { return c + point(-r, r); }
    // A coordinate at or next to an end of [-2^30, 2^30).
    double extreme()
    {
        // The range is half open, so -2^30 is a valid value while the largest is 2^30 - 1. With
        // four values per axis there are only 64 different points, so repeated corners and shared
        // planes turn up along with the largest magnitudes.
        static const double values[] = {-1073741824.0, -1073741823.0, 1073741823.0, 1073741822.0};
        return values[uniform(0, 3)];
    }
    Vec3d extremePoint() { return Vec3d(extreme(), extreme(), extreme()); }

    // A triangle whose centroid is c (so c lies inside it), sides up to r.
    void triangleAround(Vec3d (&t)[3], const Vec3d &c, long r)
    {
        // The three offsets a, b and -a - b add up to zero, which puts the centroid at c exactly.
        // The third corner can lie 2r from c on an axis, so callers must leave that much room
        // below the limit of the range.
        const Vec3d a = point(-r, r);
        const Vec3d b = point(-r, r);
        t[0] = c + a;
        t[1] = c + b;
        t[2] = c - a - b;
    }

    std::mt19937_64 &engine() { return m_random; }

private:
    std::mt19937_64 m_random;
};

using Generator = Question (*)(Grid &);

Question edgeSmallGrid(Grid &g)
{
    // Only 343 points exist on this grid, so edges in the plane, ends on the plane and collapsed
    // triangles come up often by chance.
    const Vec3d t[3] = {g.point(-3, 3), g.point(-3, 3), g.point(-3, 3)};
    return edgeQuestion(t, g.point(-3, 3), g.point(-3, 3));
}

// A small move of a grid step or two, a large one, or none.
Vec3d moveBy(Grid &g, long large)
{
    // The three cases are equally likely. No move keeps an exact crossing at the centroid, a small
    // one gives a near miss or a near hit, and a large one often separates the shapes.
    switch (g.uniform(0, 2)) {
    case 0:
        return Vec3d();
    case 1:
        return g.point(-2, 2);
    default:
        return g.point(-large, large);
    }
}

// Near the top of the range: centres within 2^30 - 2^28 of zero, and
// triangles and edges of up to 2^28 grid steps, so that no coordinate leaves
// [-2^30, 2^30).
constexpr long kCentreLimit = (1L << 30) - (1L << 28) - 1000;
// Half of 2^28, because the third corner from triangleAround may be twice the radius away from the
// centre: 2^30 - 2^28 - 1000 + 2 * 2^27 = 2^30 - 1000, still inside the range. Raising either
// constant alone breaks this bound.
constexpr long kRadius = 1L << 27;

// An edge through a triangle's centroid, moved now and then.
Question edgeCrossingNearLimit(Grid &g)
{
    const Vec3d c(g.uniform(kCentreLimit - 1000, kCentreLimit),
                  -g.uniform(kCentreLimit - 1000, kCentreLimit),
                  g.uniform(-kCentreLimit, kCentreLimit));
    Vec3d t[3];
    g.triangleAround(t, c, kRadius);
    const Vec3d u = g.point(-kRadius / 2, kRadius / 2);
    const Vec3d shift = moveBy(g, kRadius / 2);
    // The factor 0, 1 or 2 puts c at the end of the edge, at its middle or a third of the way
    // along. The shift is added to both ends, so the edge moves without turning. An end is at most
    // 2 * 2^26 + 2^26 from c on an axis, which is below 2^28.
    return edgeQuestion(t, c + u + shift, c - u * double(g.uniform(0, 2)) + shift);
}

Question edgeExtremes(Grid &g)
{
    const Vec3d t[3] = {g.extremePoint(), g.extremePoint(), g.extremePoint()};
    return edgeQuestion(t, g.extremePoint(), g.extremePoint());
}

Question tripleSmallGrid(Grid &g)
{
    Vec3d t[3][3];
    for (auto &tri : t)
        for (auto &p : tri)
            p = g.point(-2, 2);
    return tripleQuestion(t[0], t[1], t[2]);
}

// Three triangles round a common point near the top of the range, one of
// them moved now and then.
Question tripleRoundPointNearLimit(Grid &g)
{
    const Vec3d c(-g.uniform(kCentreLimit - 1000, kCentreLimit),
                  g.uniform(-kCentreLimit, kCentreLimit),
                  g.uniform(kCentreLimit - 1000, kCentreLimit));
    Vec3d t[3][3];
    for (auto &tri : t)
        g.triangleAround(tri, c, kRadius / 2);
    const Vec3d shift = moveBy(g, kRadius / 2);
    // Moves one triangle as a whole; the other two still contain c. A corner is then at most 2^27
    // + 2^26 from c on an axis, so it stays within the 2^28 margin.
    for (auto &p : t[g.uniform(0, 2)])
        p += shift;
    return tripleQuestion(t[0], t[1], t[2]);
}

Question tripleExtremes(Grid &g)
{
    Vec3d t[3][3];
    for (auto &tri : t)
        for (auto &p : tri)
            p = g.extremePoint();
    return tripleQuestion(t[0], t[1], t[2]);
}

// The same question on a finer grid: model coordinates are grid integers
// times 2^-4.
constexpr double kMagnify = 16.0;

} // namespace

// QTest columns and QFETCH need these types to be known to the meta-type system. The macro has to
// stand at global scope, after the types and before their first use in a column.
Q_DECLARE_METATYPE(Question)
Q_DECLARE_METATYPE(Generator)

class tst_Empty3d : public QObject
{
    Q_OBJECT
private slots:
    void filterConstants_data();
    void filterConstants();
    void cases_data();
    void cases();
    void againstRationals_data();
    void againstRationals();
    void plainVariants();
    void outOfRangeRefused_data();
    void outOfRangeRefused();
};

void tst_Empty3d::filterConstants_data()
{
    QTest::addColumn<double>("constant");
    QTest::addColumn<quint64>("bits");
    QTest::newRow("edge-triangle W")
        << Empty3d::FilterConstants::EDGE_TRI_W << quint64(0x3CE4000000000008);
    QTest::newRow("edge-triangle s1, s2")
        << Empty3d::FilterConstants::EDGE_TRI_EDGE << quint64(0x3CF4000000000010);
    QTest::newRow("edge-triangle s3..s5")
        << Empty3d::FilterConstants::EDGE_TRI_TRI << quint64(0x3CF8000000000020);
    QTest::newRow("triple W") << Empty3d::FilterConstants::TRI_TRI_TRI_W
                              << quint64(0x3CF4000000000010);
    QTest::newRow("triple tests") << Empty3d::FilterConstants::TRI_TRI_TRI_TEST
                                  << quint64(0x3D01000000000020);
}

void tst_Empty3d::filterConstants()
{
    QFETCH(double, constant);
    QFETCH(quint64, bits);
    quint64 actual = 0;
    // The bit patterns are compared, not the doubles: QCOMPARE on doubles allows a small relative
    // difference and would accept a constant that is off in its last bits. Base 16 makes a failure
    // readable.
    std::memcpy(&actual, &constant, sizeof actual);
    QCOMPARE(QString::number(actual, 16), QString::number(bits, 16));
}

void tst_Empty3d::cases_data()
{
    QTest::addColumn<Question>("question");
    QTest::addColumn<bool>("empty");
    QTest::addColumn<int>("degeneracies");
    QTest::addColumn<int>("exactCount");
    QTest::addColumn<Vec3d>("point"); // checked when not empty

    // A right triangle in the plane z = 1 with x >= -1, y >= -1 and x + y <= 2. The point (0, 0)
    // is therefore inside, (5, 5) is outside, and (0, -1) is on a side.
    const Vec3d tri[3] = {{-1, -1, 1}, {3, -1, 1}, {-1, 3, 1}};
    const Vec3d none;
    const Vec3d centre(0, 0, 1);
    QTest::newRow("crossing edge")
        << edgeQuestion(tri, {0, 0, 0}, {0, 0, 2}) << false << 0 << 0 << centre;
    // Swapping the ends reverses the line and the sign of its crossing with the plane; neither the
    // answer nor the point may depend on that.
    QTest::newRow("crossing edge, ends swapped")
        << edgeQuestion(tri, {0, 0, 2}, {0, 0, 0}) << false << 0 << 0 << centre;
    QTest::newRow("edge beside the triangle")
        << edgeQuestion(tri, {5, 5, 0}, {5, 5, 2}) << true << 0 << 0 << none;
    QTest::newRow("edge short of the plane")
        << edgeQuestion(tri, {0, 0, 3}, {0, 0, 2}) << true << 0 << 0 << none;
    // An end exactly on the plane makes a test zero, which the filter cannot settle, so the exact
    // tier runs once and one degeneracy is counted. Touching counts as not empty.
    QTest::newRow("edge ending inside")
        << edgeQuestion(tri, {0, 0, 0}, {0, 0, 1}) << false << 1 << 1 << centre;
    // This edge overlaps the triangle, yet the answer is empty: with no single crossing point, the
    // question is answered like a parallel edge.
    QTest::newRow("edge in the plane")
        << edgeQuestion(tri, {0, 0, 1}, {1, 1, 1}) << true << 1 << 1 << none;
    QTest::newRow("edge parallel to the plane")
        << edgeQuestion(tri, {0, 0, 2}, {1, 1, 2}) << true << 1 << 1 << none;
    QTest::newRow("edge through a side")
        << edgeQuestion(tri, {0, -1, 0}, {0, -1, 2}) << false << 1 << 1 << Vec3d(0, -1, 1);
    QTest::newRow("edge through a corner")
        << edgeQuestion(tri, {-1, -1, 0}, {-1, -1, 2}) << false << 1 << 1 << Vec3d(-1, -1, 1);
    // The edge ends on the plane (uncertain), then the triangle test fails
    // for certain: the filter decides.
    QTest::newRow("certain failure after an uncertain test")
        << edgeQuestion(tri, {5, 5, 0}, {5, 5, 1}) << true << 0 << 0 << none;

    // The planes z = 0, y = 0 and y = z all contain the x axis. The triangles even share the side
    // from (0, 0, 0) to (1, 0, 0), but no single point is defined, so the row expects empty.
    const Vec3d z0[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const Vec3d y0[3] = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    const Vec3d yz[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 1}};
    QTest::newRow("three planes on one line")
        << tripleQuestion(z0, y0, yz) << true << 1 << 1 << none;
    // Centroids at (1, 1, 1).
    const Vec3d t0[3] = {{-2, -2, 1}, {4, -2, 1}, {1, 7, 1}};
    const Vec3d t1[3] = {{-2, 1, -2}, {1, 1, 7}, {4, 1, -2}};
    // The planes are z = 1, y = 1 and x + y + z = 3, which meet only at (1, 1, 1).
    const Vec3d t2[3] = {{2, 0, 1}, {2, 1, 0}, {-1, 2, 2}};
    QTest::newRow("three triangles round a point")
        << tripleQuestion(t0, t1, t2) << false << 0 << 0 << Vec3d(1, 1, 1);
    // This is t2 moved by (10, 0, -10), which keeps it in the plane x + y + z = 3. The planes
    // still meet at (1, 1, 1), but this triangle now spans x from 9 to 12.
    const Vec3d t2far[3] = {{12, 0, -9}, {12, 1, -10}, {9, 2, -8}};
    QTest::newRow("three planes meeting outside one triangle")
        << tripleQuestion(t0, t1, t2far) << true << 0 << 0 << none;
}

void tst_Empty3d::cases()
{
    QFETCH(Question, question);
    QFETCH(bool, empty);
    QFETCH(int, degeneracies);
    QFETCH(int, exactCount);
    QFETCH(Vec3d, point);

    // A new context for each row, so the counters describe this one question.
    Empty3d::Context ctx;
    QCOMPARE(emptyExact(question, ctx), empty);
    QCOMPARE(ctx.callcount, 1);
    QCOMPARE(ctx.degeneracy_count, degeneracies);
    QCOMPARE(ctx.exact_count, exactCount);
    // No exact evaluation means the filter was certain, so asking it directly must give a definite
    // sign and not 0.
    if (exactCount == 0)
        QCOMPARE(emptyFilter(question), empty ? 1 : -1);
    if (!empty) {
        const Vec3d got = coordsExact(question, ctx);
        // Zeros may come out negative: W is not normalised.
        QCOMPARE(got.x + 0.0, point.x);
        QCOMPARE(got.y + 0.0, point.y);
        QCOMPARE(got.z + 0.0, point.z);
    }
}

void tst_Empty3d::againstRationals_data()
{
    QTest::addColumn<Generator>("generator");
    QTest::addColumn<int>("rounds");
    QTest::addColumn<double>("magnify");
    QTest::newRow("edge, small grid") << Generator(edgeSmallGrid) << 4000 << 1.0;
    QTest::newRow("edge, small grid, finer scale") << Generator(edgeSmallGrid) << 1000 << kMagnify;
    QTest::newRow("edge, crossing near 2^30") << Generator(edgeCrossingNearLimit) << 3000 << 1.0;
    QTest::newRow("edge, ends of the range") << Generator(edgeExtremes) << 2000 << 1.0;
    QTest::newRow("triple, small grid") << Generator(tripleSmallGrid) << 3000 << 1.0;
    QTest::newRow("triple, round a point near 2^30")
        << Generator(tripleRoundPointNearLimit) << 2000 << 1.0;
    QTest::newRow("triple, ends of the range") << Generator(tripleExtremes) << 1000 << 1.0;
}

// emptyExact and the exact tier give the rational answer, the filter never
// contradicts it, and coordsExact gives the rational point.
void tst_Empty3d::againstRationals()
{
    QFETCH(Generator, generator);
    QFETCH(int, rounds);
    QFETCH(double, magnify);
    const quint64 seed = ExactTest::testSeed();
    Grid grid(seed);
    Empty3d::Context ctx;
    // magnify leads from model units to grid integers and reshrink leads back, so the two must be
    // set together as reciprocals.
    ctx.magnify = magnify;
    ctx.reshrink = 1.0 / magnify;
    int notEmpty = 0;
    int decidedByFilter = 0;
    for (int round = 0; round < rounds; ++round) {
        Question q = generator(grid);
        if (magnify != 1.0) {
            // The generators produce grid integers, so the question is divided by 16 to become
            // model coordinates. The division is exact: 3 becomes 0.1875, and magnifying gives 3
            // again. Both members are scaled, whichever kind the question is, as the unused one is
            // not read.
            auto scale = [&](Vec3d &p) { p = p * ctx.reshrink; };
            for (auto &p : q.edge.tri)
                scale(p);
            for (auto &p : q.edge.edge)
                scale(p);
            for (auto &t : q.tris.tri)
                for (auto &p : t)
                    scale(p);
        }
        const std::optional<Q3> reference = referencePoint(q, magnify);
        const bool expected = !reference.has_value();
        const QString where = QStringLiteral("round %1: %2").arg(round).arg(describe(q))
                              + ExactTest::seedNote(seed);
        QVERIFY2(emptyExact(q, ctx) == expected,
                 qPrintable(QStringLiteral("emptyExact, ") + where));
        // Asks the exact tier even where the filter settled the question above; otherwise its
        // answers on clear cases would go unchecked.
        QVERIFY2(exactFallback(q, ctx) == expected,
                 qPrintable(QStringLiteral("exact tier, ") + where));
        const int filtered = emptyFilter(q);
        // An undecided filter is acceptable, a wrong sign is not.
        QVERIFY2(filtered == 0 || (filtered > 0) == expected,
                 qPrintable(QStringLiteral("filter, ") + where));
        decidedByFilter += filtered != 0;
        if (reference) {
            ++notEmpty;
            QVERIFY2(closeToReference(coordsExact(q, ctx), *reference, ctx.reshrink),
                     qPrintable(QStringLiteral("point, ") + where));
        }
    }
    // The generators must reach both answers and both tiers.
    QVERIFY2(notEmpty > 0 && notEmpty < rounds, qPrintable(QString::number(notEmpty)));
    QVERIFY2(decidedByFilter > 0 && ctx.exact_count > 0,
             qPrintable(QString::number(ctx.exact_count)));
}

// The plain variants on the case of a clear crossing, and their W = 0 rule.
void tst_Empty3d::plainVariants()
{
    const Vec3d tri[3] = {{-1, -1, 1}, {3, -1, 1}, {-1, 3, 1}};
    Empty3d::Context ctx;
    const Question crossing = edgeQuestion(tri, {0, 0, 0}, {0, 0, 2});
    QVERIFY(!Empty3d::isEmpty(crossing.edge, ctx));
    const Vec3d p = Empty3d::coords(crossing.edge);
    QCOMPARE(p.z, 1.0);
    QVERIFY(Empty3d::isEmpty(edgeQuestion(tri, {5, 5, 0}, {5, 5, 2}).edge, ctx));
    // In the plane: W = 0 and every test is 0, so nothing is negative.
    QVERIFY(!Empty3d::isEmpty(edgeQuestion(tri, {0, 0, 1}, {1, 1, 1}).edge, ctx));
    // One context serves all three isEmpty calls, while coords takes none, hence the count of 3.
    // The other counters stay at 0 even for the edge in the plane, where isEmpty says not empty
    // but emptyExact, in the table above, says empty.
    QCOMPARE(ctx.callcount, 3);
    QCOMPARE(ctx.degeneracy_count, 0);
    QCOMPARE(ctx.exact_count, 0);
}

void tst_Empty3d::outOfRangeRefused_data()
{
    QTest::addColumn<double>("coordinate");
    // The upper end is excluded, so 2^30 itself must be refused, while -2^30 is valid and the
    // first integer refused below is -2^30 - 1.
    QTest::newRow("2^30") << 1073741824.0;
    QTest::newRow("below -2^30") << -1073741825.0;
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity();
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN();
}

// Outside [-2^30, 2^30) the widths no longer hold; the quantisation of the
// intersection search refuses such input, and debug builds check it here.
void tst_Empty3d::outOfRangeRefused()
{
#ifdef NDEBUG
    QSKIP("checked in debug builds only");
#else
    QFETCH(double, coordinate);
    QTemporaryDir dir; // the kernel's error log goes to the working directory
    QVERIFY(QDir::setCurrent(dir.path()));
    const Vec3d tri[3] = {{-1, -1, 1}, {3, -1, 1}, {-1, 3, 1}};
    // Only the last coordinate of the edge is bad, so the check has to reach the edge's ends and
    // not just the triangle.
    const Question q = edgeQuestion(tri, {0, 0, 0}, {0, 0, coordinate});
    Empty3d::Context ctx;
    QVERIFY_THROWS_EXCEPTION(KernelError, Empty3d::exactFallback(q.edge, ctx));
    QVERIFY_THROWS_EXCEPTION(KernelError, Empty3d::coordsExact(q.edge, ctx));
#endif
}

TREL_TEST_GUILESS_MAIN(tst_Empty3d)
#include "tst_empty3d.moc"
