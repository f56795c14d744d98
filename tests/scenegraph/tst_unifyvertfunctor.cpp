/*
 * Welds triangle soups into indexed meshes and compares the result with expected lists, or one way
 * of welding with the other. The walk feeds triangles through setVertexArray and drawElements and
 * serves as the reference; weldSoup takes the whole soup in one call and has to give the same
 * indices and bit-equal vertices. In both, the output lists are set as pointers beforehand, and
 * the vertex map, face set and face count carry over from call to call until reset, which also
 * detaches the lists. The map and the face set are tested on their own as well.
 */
#include "TrelTestMain.h"
#include "scenegraph/TrelUnifyVertFunctor.h"
#include "scenegraph/TriangleFunctor.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>
#include <random>

namespace {

using Welder = TriangleFunctor<TrelUnifyVertFunctor>;

// Three successive indices form a triangle. Vertices are numbered in the order in which they are
// first kept, so comparing the lists also checks the order of welding.
struct Welded
{
    QList<QVector3D> vertices;
    QList<unsigned> indices;
};

// Walks a soup (three corners per triangle) the way a loader does: through an
// index list over the reader's vertex array.
void walk(Welder &welder, const QList<QVector3D> &soup)
{
    QList<unsigned> indices;
    for (int k = 0; k < soup.size(); ++k)
        indices << unsigned(k);
    // The array goes in as a bare pointer, so the soup has to live until drawElements returns.
    // Callers may pass a temporary, since each walk sets the array anew.
    welder.setVertexArray(unsigned(soup.size()), soup.constData());
    welder.drawElements(4, int(indices.size()), indices.constData());
}

Welded weld(const QList<QVector3D> &soup)
{
    Welded out;
    Welder welder;
    // The qualified name selects the output list declared in TrelUnifyVertFunctor itself, not a
    // member that the functor template may have under the same name.
    welder.TrelUnifyVertFunctor::vertices = &out.vertices;
    welder.indices = &out.indices;
    walk(welder, soup);
    // Detaches the welder from the lists before they are handed to the caller.
    welder.reset();
    return out;
}

// The same through weldSoup, over the given corners (null: corner c is point c).
Welded weldAtOnce(const QList<QVector3D> &points, const unsigned *corners, qsizetype cornerCount,
                  int threads)
{
    Welded out;
    TrelUnifyVertFunctor welder;
    welder.vertices = &out.vertices;
    welder.indices = &out.indices;
    TrelUnifyVertFunctor::SoupOptions options;
    options.threads = threads;
    welder.weldSoup(points.constData(), points.size(), corners, cornerCount, options);
    welder.reset();
    return out;
}

Welded weldAtOnce(const QList<QVector3D> &points, const QList<unsigned> &corners, int threads = 0)
{
    return weldAtOnce(points, corners.constData(), corners.size(), threads);
}

Welded weldByWalk(const QList<QVector3D> &points, const QList<unsigned> &corners)
{
    Welded out;
    Welder welder;
    welder.TrelUnifyVertFunctor::vertices = &out.vertices;
    welder.indices = &out.indices;
    welder.setVertexArray(unsigned(points.size()), points.constData());
    welder.drawElements(4, int(corners.size()), corners.constData());
    welder.reset();
    return out;
}

// Spells out the corner list 0, 1, 2, ... that weldSoup assumes when it is given null, so both
// forms can be compared.
QList<unsigned> sequence(qsizetype n)
{
    QList<unsigned> indices(n);
    std::iota(indices.begin(), indices.end(), 0u);
    return indices;
}

// Comparing floats would take 0.0 and -0.0 as equal; comparing bytes does not, so a vertex taken
// from another corner within the tolerance shows up. The sizes are checked first, which keeps
// memcmp inside both lists.
bool sameBits(const QList<QVector3D> &a, const QList<QVector3D> &b)
{
    return a.size() == b.size()
           && std::memcmp(a.constData(), b.constData(), size_t(a.size()) * sizeof(QVector3D)) == 0;
}

// A closed grid sphere as a soup: bit-equal shared corners, as an STL file has them.
QList<QVector3D> sphereSoup(int rings, int segments)
{
    const double pi = 3.14159265358979323846;
    const auto point = [&](int i, int j) {
        // The modulo makes the last column reuse the angle of the first, so the seam closes bit
        // for bit. At the last ring the sine of pi is about 1.2e-16 in double, not 0, so the pole
        // points of different columns differ by around 1e-15 and meet by tolerance.
        const double u = pi * i / rings, v = 2 * pi * (j % segments) / segments;
        return QVector3D(float(10 * std::sin(u) * std::cos(v)),
                         float(10 * std::sin(u) * std::sin(v)), float(10 * std::cos(u)));
    };
    QList<QVector3D> soup;
    for (int i = 0; i < rings; ++i) {
        for (int j = 0; j < segments; ++j) {
            const QVector3D a = point(i, j), b = point(i + 1, j), c = point(i + 1, j + 1),
                            d = point(i, j + 1);
            // At the first ring a and d are both the pole, and at the last ring b and c are, so
            // one of the two triangles would be degenerate and is left out. That gives 2 *
            // segments * (rings - 1) triangles: 2 * 400 * 299 = 239,200 for a sphere of 300 by
            // 400.
            if (i > 0)
                soup << a << b << d;
            if (i < rings - 1)
                soup << b << c << d;
        }
    }
    return soup;
}

const QVector3D o(0, 0, 0), ex(1, 0, 0), ey(0, 1, 0), ez(0, 0, 1), exy(1, 1, 0);

} // namespace

class tst_UnifyVertFunctor : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls the slot with the suffix _data first and then runs the test once for each row
    // it added.
    void welds_data();
    void welds();
    void faceIndexEqualsInAnyOrder();
    void soupAtOnceMatchesTheWalk_data();
    void soupAtOnceMatchesTheWalk();
    void soupAtOnceCancels();
    void soupAtOnceThenWalksAccumulate();
    void soupAtOnceAppendsAfterGivenIndices_data();
    void soupAtOnceAppendsAfterGivenIndices();
    void shortEdgeIsDroppedBeforeItsPointsEnter();
    void tolerantNeighbourIsFoundPastKeysCloseInZ();
    void pointBetweenTwoKeptPointsTakesTheEarliest();
    void faceSetFilesCrowdedVertices();
    void resetStartsAFreshMesh();
    void accumulatesOverWalksUntilReset();
    void cancelledWalkKeepsWhatWasWelded();
    void withoutOutputsDoesNothing();
};

void tst_UnifyVertFunctor::welds_data()
{
    QTest::addColumn<QList<QVector3D>>("soup");
    QTest::addColumn<int>("vertexCount");
    QTest::addColumn<QList<unsigned>>("indices");

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const QVector3D d(5e-6f, 5e-6f, 5e-6f);

    QTest::newRow("shared edge welds")
        << QList<QVector3D>{o, ex, ey, ey, ex, exy} << 4 << QList<unsigned>{0, 1, 2, 2, 1, 3};
    // Faces are compared without regard to winding: the second triangle becomes 0, 2, 1, which has
    // the same three vertices as 0, 1, 2.
    QTest::newRow("reversed duplicate dropped")
        << QList<QVector3D>{o, ex, ey, o, ey, ex} << 3 << QList<unsigned>{0, 1, 2};
    // The second triangle is the first one rotated and adds nothing. The third brings in ez as
    // vertex 3 and reuses 0 and 1.
    QTest::newRow("rotated duplicate dropped") << QList<QVector3D>{o, ex, ey, ex, ey, o, ez, o, ex}
                                               << 4 << QList<unsigned>{0, 1, 2, 3, 0, 1};
    // An offset of 5e-6 on each axis is a distance of about 8.7e-6, still below 1e-5. The shifted
    // corners take the indices 2 and 1 of the points that came first.
    QTest::newRow("5e-6 in every coordinate welds")
        << QList<QVector3D>{o, ex, ey, ey + d, ex - d, exy} << 4
        << QList<unsigned>{0, 1, 2, 2, 1, 3};
    QTest::newRow("2e-5 in x stays apart")
        << QList<QVector3D>{o, ex, ey, ey + QVector3D(2e-5f, 0, 0), ex, exy} << 5
        << QList<unsigned>{0, 1, 2, 3, 1, 4};
    // Corners on both sides of a grid cell border (and of zero) still weld.
    QTest::newRow("welds across a cell border")
        << QList<QVector3D>{QVector3D(-4e-6f, 0.5f, -1e-6f), ex, ey,
                            QVector3D(4e-6f, 0.5f, 1e-6f),   ey, ez}
        << 4 << QList<unsigned>{0, 1, 2, 0, 2, 3};
    // Around 5000 neighbouring floats are about 4.9e-4 apart, far more than the tolerance, so
    // corners weld here only when their coordinates are equal. The row checks that large
    // coordinates are still told apart and found again.
    QTest::newRow("far from the origin")
        << QList<QVector3D>{QVector3D(5000, 5000, 5000), QVector3D(5001, 5000, 5000),
                            QVector3D(5000, 5001, 5000), QVector3D(5001, 5000, 5000),
                            QVector3D(5000, 5000, 5000), QVector3D(5000, 5000, 5001)}
        << 4 << QList<unsigned>{0, 1, 2, 1, 0, 3};
    // An edge of 5e-6 is long enough for the triangle to stay, yet its ends weld to one vertex.
    // The result is 0, 0, 1, so users of the index list have to cope with repeated indices.
    QTest::newRow("corners welded together keep a repeated index")
        << QList<QVector3D>{o, o + QVector3D(5e-6f, 0, 0), ex} << 2 << QList<unsigned>{0, 0, 1};
    // The whole triangle goes before its finite corners are entered. Had ey come in with the first
    // triangle, it would be vertex 1 and the last triangle would read 0, 2, 1.
    QTest::newRow("non-finite corner dropped")
        << QList<QVector3D>{o, QVector3D(nan, 0, 0), ey, o, ex, QVector3D(0, inf, 0), o, ex, ey}
        << 3 << QList<unsigned>{0, 1, 2};
    QTest::newRow("empty soup") << QList<QVector3D>{} << 0 << QList<unsigned>{};
}

void tst_UnifyVertFunctor::welds()
{
    QFETCH(QList<QVector3D>, soup);
    QFETCH(int, vertexCount);
    QFETCH(QList<unsigned>, indices);

    const Welded out = weld(soup);
    QCOMPARE(out.indices, indices);
    QCOMPARE(out.vertices.size(), vertexCount);
    // Each row also goes through weldSoup, so the small cases pin down both ways of welding.
    const Welded atOnce = weldAtOnce(soup, sequence(soup.size()));
    QCOMPARE(atOnce.indices, out.indices);
    QVERIFY(sameBits(atOnce.vertices, out.vertices));
    // Kept points are the soup's own, not averaged.
    for (const QVector3D &kept : out.vertices)
        QVERIFY(soup.contains(kept));
}

void tst_UnifyVertFunctor::soupAtOnceMatchesTheWalk_data()
{
    QTest::addColumn<QList<QVector3D>>("points");
    QTest::addColumn<QList<unsigned>>("corners");
    QTest::addColumn<int>("threads");

    const QList<QVector3D> sphere = sphereSoup(300, 400); // 239,200 triangles: many chunks
    QTest::newRow("sphere") << sphere << sequence(sphere.size()) << 0;

    // Shuffled triangles, some repeated and some flipped, corners a hair apart (welded
    // by tolerance, not by bits), signed zeros, short edges, non-finite corners.
    std::mt19937 random(5);
    QList<int> order(sphere.size() / 3);
    std::iota(order.begin(), order.end(), 0);
    // The seed is fixed, but how shuffle uses the generator is up to the standard library. The
    // expected result is therefore taken from the walk, not written down as numbers.
    std::shuffle(order.begin(), order.end(), random);
    QList<QVector3D> damaged;
    for (int k : order) {
        QVector3D a = sphere[3 * k], b = sphere[3 * k + 1], c = sphere[3 * k + 2];
        // The shift is about 5.4e-6 long, so the corner stays within the tolerance of its
        // neighbours' copies while its bits differ.
        if (k % 7 == 0)
            a += QVector3D(4e-6f, -3e-6f, 2e-6f);
        if (k % 11 == 0)
            a.setX(a.x() == 0.0f ? -0.0f : a.x());
        // Where x is beyond 2 in size, floats are at least 2.4e-7 apart and the 1e-7 rounds away,
        // leaving b equal to a. Nearer to zero a tiny edge remains. Both are short edges.
        if (k % 1201 == 0)
            b = a + QVector3D(1e-7f, 0, 0);
        if (k % 1301 == 0)
            c.setY(std::numeric_limits<float>::quiet_NaN());
        damaged << a << b << c;
        // The first copy has its winding flipped, the second is rotated; both name the same face
        // as the triangle just added.
        if (k % 499 == 0)
            damaged << b << a << c;
        if (k % 503 == 0)
            damaged << c << a << b;
    }
    QTest::newRow("damaged, shuffled") << damaged << sequence(damaged.size()) << 0;
    // The same soup runs with different thread counts against the same walk, so a result that
    // depends on how the work is split would fail.
    QTest::newRow("damaged, one thread") << damaged << sequence(damaged.size()) << 1;
    QTest::newRow("damaged, two threads") << damaged << sequence(damaged.size()) << 2;

    // Triangles drawn in a little, so that no two share a corner, a few repeated: too
    // many points for the table of a soup of shared corners, grouped by sorting instead.
    QList<QVector3D> apart;
    for (int k = 0; k + 2 < sphere.size(); k += 3) {
        const QVector3D centre = (sphere[k] + sphere[k + 1] + sphere[k + 2]) / 3.0f;
        // Each corner moves a tenth of the way to its own triangle's centre, so corners that
        // neighbours had in common end up as separate points.
        for (int d = 0; d < 3; ++d)
            apart << sphere[k + d] + 0.1f * (centre - sphere[k + d]);
        if (k % 997 == 0)
            apart << apart[apart.size() - 2] << apart[apart.size() - 1] << apart[apart.size() - 3];
    }
    QTest::newRow("no shared corners") << apart << sequence(apart.size()) << 0;

    // Every triangle of a sphere again in each of its six orders, the copies coming
    // long after the first and one after the other: only the first of each stays.
    QList<QVector3D> copies = sphere;
    for (int k = 0; k + 2 < sphere.size(); k += 3) {
        const QVector3D a = sphere[k], b = sphere[k + 1], c = sphere[k + 2];
        copies << a << b << c << b << c << a << c << a << b << a << c << b << c << b << a << b << a
               << c;
    }
    QTest::newRow("each triangle six times more") << copies << sequence(copies.size()) << 0;

    // An index list that shares points and points past the array; a trailing pair.
    QList<unsigned> shared;
    // As k grows by 3, k % 5 is 0 for every fifth triangle. Its last index, size + 3, has no point
    // behind it.
    for (int k = 0; k + 2 < sphere.size(); k += 3)
        shared << unsigned(k) << unsigned(k + 1)
               << unsigned(k % 5 == 0 ? sphere.size() + 3 : k + 2);
    // Two corners left at the end do not make a triangle, and the count passed on is no longer a
    // multiple of three.
    shared << 0u << 1u;
    QTest::newRow("indexed, some out of range") << sphere << shared << 0;

    // Tolerance is no equivalence: b welds to a, c lies within it of b only, d of a
    // and c; which points are kept depends on the order they come in.
    const QVector3D a(3, 3, 3), step(0, 0, 8e-6f);
    // The first point, a + step, is kept as vertex 0. Next a + 2 * step and a lie 8e-6 from it and
    // become 0 too, but a + 3 * step and a - step are 1.6e-5 away and become 4 and 5. The last
    // triangle then reads 0, 2, 3 like the third one and is dropped.
    const QList<QVector3D> chain{a + step,     ex, ey, a + 2 * step, ex, ez, a,        ey, ez,
                                 a + 3 * step, ex, ey, a - step,     ez, ex, a + step, ey, ez};
    QTest::newRow("chain within tolerance") << chain << sequence(chain.size()) << 0;
}

void tst_UnifyVertFunctor::soupAtOnceThenWalksAccumulate()
{
    // A weld at once, then a walk, then one more at once, without reset: as three walks.
    const QList<QVector3D> sphere = sphereSoup(30, 40);
    // Dividing by 9 before multiplying by 3 keeps the cuts on triangle borders: 6960 corners give
    // 6960 / 9 * 3 = 2319, which is 773 whole triangles.
    const qsizetype third = sphere.size() / 9 * 3;
    QList<QVector3D> jittered = sphere;
    // The shifted corners in the last part have to weld to points kept by the earlier parts, which
    // works only if the second weldSoup sees what the first call and the walk have entered.
    for (qsizetype k = 2 * third; k < jittered.size(); k += 2)
        jittered[k] += QVector3D(3e-6f, 0, -3e-6f);
    const Welded walk = weldByWalk(jittered, sequence(jittered.size()));

    Welded mixed;
    Welder welder;
    welder.TrelUnifyVertFunctor::vertices = &mixed.vertices;
    welder.indices = &mixed.indices;
    TrelUnifyVertFunctor::SoupOptions options;
    const QList<unsigned> all = sequence(jittered.size());
    welder.weldSoup(jittered.constData(), jittered.size(), all.constData(), third, options);
    // The walk reads its points from the array set here, whereas weldSoup gets them as arguments.
    welder.setVertexArray(unsigned(jittered.size()), jittered.constData());
    welder.drawElements(4, int(third), all.constData() + third);
    welder.weldSoup(jittered.constData(), jittered.size(), all.constData() + 2 * third,
                    all.size() - 2 * third, options);
    QCOMPARE(mixed.indices, walk.indices);
    QVERIFY(sameBits(mixed.vertices, walk.vertices));
}

void tst_UnifyVertFunctor::soupAtOnceAppendsAfterGivenIndices_data()
{
    QTest::addColumn<QList<QVector3D>>("points");
    QTest::addColumn<bool>("drops");

    const QList<QVector3D> sphere = sphereSoup(60, 80);
    QTest::newRow("every triangle stays") << sphere << false;
    // Repeated triangles go, so the later ones move up behind the given indices.
    QList<QVector3D> repeated = sphere;
    // Every 97th triangle comes again at the end, rotated by one corner; the line after the loop
    // repeats one more in its original order.
    for (qsizetype k = 0; k + 2 < sphere.size(); k += 3 * 97)
        repeated << sphere[k + 1] << sphere[k + 2] << sphere[k];
    repeated << sphere.mid(3 * 40, 3);
    QTest::newRow("repeated triangles go") << repeated << true;
}

void tst_UnifyVertFunctor::soupAtOnceAppendsAfterGivenIndices()
{
    QFETCH(QList<QVector3D>, points);
    QFETCH(bool, drops);

    const Welded alone = weldAtOnce(points, sequence(points.size()));
    // Five entries, not a multiple of three, so the new triangles start at an odd place in the
    // list. The vertex list is empty, so the new indices still count from 0 and are not shifted by
    // the given ones.
    const QList<unsigned> given{7, 8, 9, 1, 2};
    Welded out;
    out.indices = given;
    TrelUnifyVertFunctor welder;
    welder.vertices = &out.vertices;
    welder.indices = &out.indices;
    const QList<unsigned> corners = sequence(points.size());
    welder.weldSoup(points.constData(), points.size(), corners.constData(), corners.size(),
                    TrelUnifyVertFunctor::SoupOptions());
    // Makes sure the row does what its name says, so that both the case with dropped triangles and
    // the one without are covered.
    QCOMPARE(alone.indices.size() < corners.size(), drops);
    QCOMPARE(out.indices, given + alone.indices);
    QVERIFY(sameBits(out.vertices, alone.vertices));
}

void tst_UnifyVertFunctor::soupAtOnceMatchesTheWalk()
{
    QFETCH(QList<QVector3D>, points);
    QFETCH(QList<unsigned>, corners);
    QFETCH(int, threads);

    const Welded walk = weldByWalk(points, corners);
    const Welded atOnce = weldAtOnce(points, corners, threads);
    // Two empty results would agree as well, so the reference must contain something.
    QVERIFY(!walk.indices.isEmpty());
    QCOMPARE(atOnce.indices.size(), walk.indices.size());
    QCOMPARE(atOnce.indices, walk.indices);
    QVERIFY(sameBits(atOnce.vertices, walk.vertices));
    // A soup's list of 0, 1, 2, ... may be left out, on every road of the weld.
    if (corners == sequence(points.size())) {
        // Null stands for 0, 1, 2, ..., and the corner count is then the number of points. Rows
        // with another corner list skip this, as null would mean a different soup.
        const Welded implied = weldAtOnce(points, nullptr, points.size(), threads);
        QCOMPARE(implied.indices, walk.indices);
        QVERIFY(sameBits(implied.vertices, walk.vertices));
    }
}

void tst_UnifyVertFunctor::soupAtOnceCancels()
{
    const QList<QVector3D> sphere = sphereSoup(40, 40);
    QList<QVector3D> vertices;
    QList<unsigned> indices;
    TrelUnifyVertFunctor welder;
    welder.vertices = &vertices;
    welder.indices = &indices;
    // Raised before the call, so the test does not depend on timing: weldSoup has to look at the
    // flag at least once and throw. What the output lists hold afterwards is not checked.
    std::atomic<bool> cancel{true};
    TrelUnifyVertFunctor::SoupOptions options;
    options.cancel = &cancel;
    const QList<unsigned> corners = sequence(sphere.size());
    bool thrown = false;
    try {
        welder.weldSoup(sphere.constData(), sphere.size(), corners.constData(), corners.size(),
                        options);
    } catch (PrimitiveFunctor::ProcessStatus) {
        thrown = true;
    }
    QVERIFY(thrown);
}

void tst_UnifyVertFunctor::faceIndexEqualsInAnyOrder()
{
    const FaceIndexVec3 face(3, 8, 5);
    const QList<FaceIndexVec3> orders{{3, 8, 5}, {3, 5, 8}, {8, 3, 5},
                                      {8, 5, 3}, {5, 3, 8}, {5, 8, 3}};
    for (const FaceIndexVec3 &other : orders) {
        QVERIFY(other == face);
        // Equal keys must hash alike under the same seed, or a hash table would miss a face given
        // in another order.
        QCOMPARE(qHash(other, 7), qHash(face, 7));
    }
    // Both faces contain just 5 and 7, but in different numbers; comparing which values occur
    // would wrongly take them as equal.
    QVERIFY(FaceIndexVec3(5, 5, 7) != FaceIndexVec3(5, 7, 7));
    QVERIFY(FaceIndexVec3(1, 2, 3) != FaceIndexVec3(1, 2, 4));
}

void tst_UnifyVertFunctor::shortEdgeIsDroppedBeforeItsPointsEnter()
{
    // At 2 floats are about 2.4e-7 apart, so adding 1e-7 below gives p again and the edge has zero
    // length.
    const QVector3D p(2, 2, 2);
    const Welded out = weld({p, p + QVector3D(1e-7f, 0, 0), ex, ey, ez, ex});
    // ex belongs to the dropped triangle too. It comes last here because it enters with the second
    // triangle; had the first one left it behind, it would stand before ey.
    QCOMPARE(out.vertices, (QList<QVector3D>{ey, ez, ex}));
    QCOMPARE(out.indices, (QList<unsigned>{0, 1, 2}));
}

void tst_UnifyVertFunctor::tolerantNeighbourIsFoundPastKeysCloseInZ()
{
    // q lies within 1e-5 of a. Under an ordering by z, then y, each with the
    // tolerance, the key b sorts between a and q (a < b by z, b < q by y), so an
    // ordered search for q passes a by. q must still weld to a.
    const QVector3D a(0, 0, 0), b(0, -1, 1.5e-5f), q(0, 0, 0.8e-5f);
    const QVector3D far1(3, 0, 0), far2(0, 3, 0), far3(0, 0, 3);
    const Welded out = weld({a, far1, far2, b, far1, far3, q, far2, far3});
    // The kept points are a, far1, far2, b and far3, numbered 0 to 4. The far points just complete
    // the triangles, and q adds no sixth vertex.
    QCOMPARE(out.vertices.size(), 5);
    QCOMPARE(out.indices, (QList<unsigned>{0, 1, 2, 3, 1, 4, 0, 2, 4}));
}

void tst_UnifyVertFunctor::pointBetweenTwoKeptPointsTakesTheEarliest()
{
    // a and c are 1.6e-5 apart and stay two points; b lies within 1e-5 of both.
    const QVector3D a(1, 1, 1), b(1.000008f, 1, 1), c(1.000016f, 1, 1);
    TrelVertexWeldMap map;
    QCOMPARE(map.findOrInsert(a, 0), 0u);
    bool inserted = false;
    QCOMPARE(map.findOrInsert(c, 1, &inserted), 1u);
    QVERIFY(inserted);
    // Asking twice checks that a lookup does not change the answer of the next one. b could go to
    // either point and takes index 0, the lower one.
    for (int twice = 0; twice < 2; ++twice) {
        QCOMPARE(map.find(b), 0);
        QCOMPARE(map.find(c), 1);
    }
    // This point is 1.4e-5 from c, the nearer of the two, and so outside the tolerance; -1 means
    // not found.
    QCOMPARE(map.find(QVector3D(1.00003f, 1, 1)), -1);
    QCOMPARE(map.size(), 2);
    map.clear();
    QCOMPARE(map.find(a), -1);
}

void tst_UnifyVertFunctor::faceSetFilesCrowdedVertices()
{
    // Vertex 1000 is the highest index of many faces, as the centre of a cap
    // whose rim came first; indices past the bucketed range go to the hash table.
    TrelFaceIndexSet set;
    for (int k = 0; k < 20; ++k)
        QVERIFY(set.insert(FaceIndexVec3(k, k + 1, 1000)));
    QVERIFY(set.insert(FaceIndexVec3(5, 1 << 27, 7)));
    QCOMPARE(set.size(), 21);
    for (int k = 0; k < 20; ++k) {
        QVERIFY(!set.insert(FaceIndexVec3(1000, k + 1, k)));
        QVERIFY(set.contains(FaceIndexVec3(k + 1, 1000, k)));
    }
    QVERIFY(!set.insert(FaceIndexVec3(1 << 27, 7, 5)));
    // 0, 2 and 1000 all occur in stored faces, but not together in one. The next line keeps the
    // two lower indices of a stored face and changes the highest. Neither may match on a part of
    // the face.
    QVERIFY(!set.contains(FaceIndexVec3(0, 2, 1000)));
    QVERIFY(!set.contains(FaceIndexVec3(0, 1, 999)));
    QVERIFY(set.insert(FaceIndexVec3(0, 2, 1000)));
    // 20 faces around vertex 1000, one with the large index and the one just added make 22;
    // refused duplicates do not count.
    QCOMPARE(set.size(), 22);
    set.clear();
    QVERIFY(set.isEmpty());
    QVERIFY(!set.contains(FaceIndexVec3(0, 1, 1000)));
}

void tst_UnifyVertFunctor::resetStartsAFreshMesh()
{
    QList<QVector3D> vertices;
    QList<unsigned> indices;
    Welder welder;
    welder.TrelUnifyVertFunctor::vertices = &vertices;
    welder.indices = &indices;
    walk(welder, {ez, ex, ey, o, ex, ey});
    QCOMPARE(welder.faceCount, 2);
    welder.reset();
    QCOMPARE(welder.faceCount, 0);
    QVERIFY(welder.vertexMap.isEmpty());
    QVERIFY(welder.faceSet.isEmpty());
    // The output pointers are cleared as well, so new lists have to be set before the next walk.
    QVERIFY(!welder.TrelUnifyVertFunctor::vertices && !welder.indices);

    QList<QVector3D> nextVertices;
    QList<unsigned> nextIndices;
    welder.TrelUnifyVertFunctor::vertices = &nextVertices;
    welder.indices = &nextIndices;
    // This triangle was already welded before the reset. With the old face set it would be dropped
    // as a duplicate, and with the old map alone it would read 3, 1, 2.
    walk(welder, {o, ex, ey});
    QCOMPARE(nextIndices, (QList<unsigned>{0, 1, 2}));
    QCOMPARE(nextVertices, (QList<QVector3D>{o, ex, ey}));
}

void tst_UnifyVertFunctor::accumulatesOverWalksUntilReset()
{
    QList<QVector3D> vertices;
    QList<unsigned> indices;
    Welder welder;
    welder.TrelUnifyVertFunctor::vertices = &vertices;
    welder.indices = &indices;
    walk(welder, {o, ex, ey});
    // The first triangle repeats the one from the previous walk in reverse and is dropped; the
    // second finds ex and ey as 1 and 2 and adds exy as 3.
    walk(welder, {ey, ex, o, ex, ey, exy});
    QCOMPARE(indices, (QList<unsigned>{0, 1, 2, 1, 2, 3}));
    QCOMPARE(welder.faceCount, 2);
}

void tst_UnifyVertFunctor::cancelledWalkKeepsWhatWasWelded()
{
    QList<QVector3D> soup;
    for (int k = 0; k < 60; ++k)
        soup << QVector3D(float(k), 0, 0) << QVector3D(float(k), 1, 0) << QVector3D(float(k), 0, 1);

    class CancelAtFirstReport : public TrelProgressHandler
    {
    public:
        std::atomic<bool> *flag = nullptr;
        // Raises the flag from inside the walk, through a pointer that has to be set before the
        // walk starts.
        void update(float) override { flag->store(true); }
        void setCloseBtnshow(bool) override {}
    } handler;
    handler.stage = 1;
    handler.stageCount = 1;

    QList<QVector3D> vertices;
    QList<unsigned> indices;
    Welder welder;
    welder.TrelUnifyVertFunctor::vertices = &vertices;
    welder.indices = &indices;
    welder.progressHandler = &handler;
    handler.flag = &welder.cancelRequested;
    // 180 corners: a report every 7th triangle, so six are welded before the throw.
    QVERIFY_THROWS_EXCEPTION(PrimitiveFunctor::ProcessStatus, walk(welder, soup));
    // Six triangles of three corners each. No two triangles share a point, so 18 vertices also
    // shows that no corner of the seventh was entered.
    QCOMPARE(indices.size(), 18);
    QCOMPARE(vertices.size(), 18);

    welder.reset();
    welder.cancelRequested = false;
    // A handler left in place would raise the flag again at its first report.
    welder.progressHandler = nullptr;
    QList<QVector3D> again;
    QList<unsigned> againIndices;
    welder.TrelUnifyVertFunctor::vertices = &again;
    welder.indices = &againIndices;
    walk(welder, soup);
    // All 60 triangles arrive, so none of the six welded before the cancel is still taken for a
    // duplicate.
    QCOMPARE(againIndices.size(), 180);
    QCOMPARE(welder.faceCount, 60);
}

// With no lists set, the walk must leave the face count and the vertex map untouched too;
// otherwise a later walk with lists would refer to vertices that were not written.
void tst_UnifyVertFunctor::withoutOutputsDoesNothing()
{
    Welder welder;
    walk(welder, {o, ex, ey});
    QCOMPARE(welder.faceCount, 0);
    QVERIFY(welder.vertexMap.isEmpty());
}

TREL_TEST_GUILESS_MAIN(tst_UnifyVertFunctor)
#include "tst_unifyvertfunctor.moc"
