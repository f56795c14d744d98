/*
 * Checks a model's footprint, the closed convex outline of its vertices seen from above, and the
 * coarser outline derived from it. Flat meshes with given points go through placement and
 * projection, and the rings are compared point by point. That works because a ring has one fixed
 * form: counter-clockwise, starting at the least x and then least y, with the first point repeated
 * at the end. The coarse outline is tested by its properties instead, as a convex ring that holds
 * the footprint and stands out by the tolerance at most.
 */
#include "ArrangeTestMeshes.h"
#include "TrelTestMain.h"
#include "arrange/TrelGenerateNFP.h"

using ArrangeTest::archPoints;
using ArrangeTest::ellipsePoints;
using ArrangeTest::flatMesh;
using ArrangeTest::place;

namespace {

using FootprintPoints = QList<QPointF>;

// The size check comes first, because a failing QCOMPARE returns and so keeps the loop from
// reading past the end. It returns from this helper alone; the calling test goes on.
void compareFootprints(const FootprintPoints &actual, const FootprintPoints &expected)
{
    QCOMPARE(actual.size(), expected.size());
    for (qsizetype i = 0; i < actual.size(); ++i) {
        QVERIFY2(
            std::abs(actual[i].x() - expected[i].x()) < 1e-5
                && std::abs(actual[i].y() - expected[i].y()) < 1e-5,
            qPrintable(
                QStringLiteral("point %1: (%2, %3)").arg(i).arg(actual[i].x()).arg(actual[i].y())));
    }
}

// Twice the signed area of the triangle o, a, b: positive when b lies to the left of the line from
// o to a, zero when the three are collinear. (0, 0), (4, 0), (4, 4) gives 16.
double crossOf(const QPointF &o, const QPointF &a, const QPointF &b)
{
    return (a.x() - o.x()) * (b.y() - o.y()) - (a.y() - o.y()) * (b.x() - o.x());
}

// The projection is clamped to the ends of the segment. For p = (6, 3) on (0, 0) to (4, 0), t = 24
// / 16 becomes 1 and the distance is measured from (4, 0), about 3.61. a and b must differ, or the
// division is 0 / 0.
double segmentDistance(const QPointF &p, const QPointF &a, const QPointF &b)
{
    const QPointF ab = b - a;
    const double t
        = std::clamp(QPointF::dotProduct(p - a, ab) / QPointF::dotProduct(ab, ab), 0.0, 1.0);
    const QPointF d = p - (a + t * ab);
    return std::hypot(d.x(), d.y());
}

} // namespace

class tst_Footprint : public QObject
{
    Q_OBJECT
private slots:
    void outline_data();
    void outline();
    void mirrorFlags_data();
    void mirrorFlags();
    void coarseOutline_data();
    void coarseOutline();
};

void tst_Footprint::outline_data()
{
    QTest::addColumn<FootprintPoints>("vertices");
    QTest::addColumn<FootprintPoints>("expected");
    // Corners alone, with the first repeated to close the ring; the next rows must all reduce to
    // it.
    const FootprintPoints square{{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}};
    QTest::newRow("square and its centre")
        << FootprintPoints{{4, 4}, {2, 2}, {0, 4}, {4, 0}, {0, 0}} << square;
    QTest::newRow("collinear points along the edges")
        << FootprintPoints{{0, 0}, {2, 0}, {4, 0}, {4, 2}, {4, 4}, {1, 4}, {0, 4}, {0, 1}}
        << square;
    QTest::newRow("repeated corners")
        << FootprintPoints{{0, 0}, {4, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 4}, {0, 0}} << square;
    // Two points share x = -1, so the lower one has to start the ring.
    QTest::newRow("least x, least y first")
        << FootprintPoints{{3, 5}, {-1, 2}, {-1, -2}, {6, 0}}
        << FootprintPoints{{-1, -2}, {6, 0}, {3, 5}, {-1, 2}, {-1, -2}};
    // Fewer than three vertices enclose no area and give an empty ring, not a degenerate one.
    QTest::newRow("two vertices") << FootprintPoints{{0, 0}, {4, 4}} << FootprintPoints{};
    QTest::newRow("no vertices") << FootprintPoints{} << FootprintPoints{};
}

void tst_Footprint::outline()
{
    QFETCH(FootprintPoints, vertices);
    QFETCH(FootprintPoints, expected);
    const FootprintPoints footprint
        = TrelGenerateNFP::generateProjectPath(place(flatMesh(vertices)).copy());
    compareFootprints(footprint, expected);
    // Counter-clockwise: positive signed area.
    double twiceArea = 0.0;
    // The shoelace sum over the closed ring; the 4 x 4 square gives 32.
    for (qsizetype i = 0; i + 1 < footprint.size(); ++i)
        twiceArea
            += footprint[i].x() * footprint[i + 1].y() - footprint[i + 1].x() * footprint[i].y();
    QVERIFY(footprint.isEmpty() || twiceArea > 0.0);
}

void tst_Footprint::mirrorFlags_data()
{
    // A bit field: 1 mirrors x, 2 mirrors y, 4 mirrors z, and 3 does both x and y.
    QTest::addColumn<int>("mirror");
    QTest::addColumn<QQuaternion>("attitude");
    QTest::addColumn<FootprintPoints>("expected");
    const QQuaternion none;
    // A triangle off the axes, so that every mirror shows.
    QTest::newRow("none") << 0 << none << FootprintPoints{{1, 1}, {5, 1}, {1, 3}, {1, 1}};
    // One mirror reverses the order of the corners, yet the ring must still be counter-clockwise
    // and start at the least x, here the former (5, 1).
    QTest::newRow("x") << 1 << none << FootprintPoints{{-5, 1}, {-1, 1}, {-1, 3}, {-5, 1}};
    QTest::newRow("y") << 2 << none << FootprintPoints{{1, -3}, {5, -1}, {1, -1}, {1, -3}};
    QTest::newRow("x and y") << 3 << none
                             << FootprintPoints{{-5, -1}, {-1, -3}, {-1, -1}, {-5, -1}};
    // Seen from above, a mirror in z leaves the outline as it was.
    QTest::newRow("z alone") << 4 << none << FootprintPoints{{1, 1}, {5, 1}, {1, 3}, {1, 1}};
}

void tst_Footprint::mirrorFlags()
{
    QFETCH(int, mirror);
    QFETCH(QQuaternion, attitude);
    QFETCH(FootprintPoints, expected);
    const auto mesh = flatMesh({{1, 1}, {5, 1}, {1, 3}});
    // The expected points do not contain the offset of 30 and 40: a footprint is relative to the
    // model's position.
    const FootprintPoints footprint = TrelGenerateNFP::generateProjectPath(
        place(mesh, QVector3D(30, 40, 0), attitude, QVector3D(1, 1, 1), mirror).copy());
    compareFootprints(footprint, expected);
}

void tst_Footprint::coarseOutline_data()
{
    QTest::addColumn<FootprintPoints>("points");
    QTest::addColumn<double>("tolerance");
    QTest::addColumn<bool>("coarser");
    // Skipping an edge extends its two neighbours until they meet. On this circle they meet about
    // 0.004 mm outside, far below 0.05; on the crown of 24 sides below it is about 0.19 mm.
    QTest::newRow("fine circle") << ellipsePoints(400, 30, 30) << 0.05 << true;
    QTest::newRow("dental arch") << archPoints(300) << 0.05 << true;
    QTest::newRow("long thin ellipse, turned") << ellipsePoints(240, 40, 1.5, 0.7) << 0.05 << true;
    // However wide the tolerance, a closed ring of at least three corners has to remain.
    QTest::newRow("tolerance wider than the model") << ellipsePoints(64, 3, 2) << 10.0 << true;
    // Each skipped edge of these would stand out farther than the tolerance.
    QTest::newRow("crown of 24 sides") << ellipsePoints(24, 5.5, 5.5) << 0.05 << false;
    // The neighbours of a rectangle's edge are parallel and never meet, so no edge can be skipped.
    QTest::newRow("rectangle") << FootprintPoints{{0, 0}, {8, 0}, {8, 3}, {0, 3}} << 0.05 << false;
    QTest::newRow("triangle") << FootprintPoints{{0, 0}, {8, 1}, {2, 5}} << 0.05 << false;
    QTest::newRow("no tolerance") << ellipsePoints(400, 30, 30) << 0.0 << false;
}

void tst_Footprint::coarseOutline()
{
    QFETCH(FootprintPoints, points);
    QFETCH(double, tolerance);
    QFETCH(bool, coarser);
    const FootprintPoints footprint = TrelGenerateNFP::convexHull(points);
    const FootprintPoints outline = TrelGenerateNFP::coarseOutline(footprint, tolerance);
    // Where nothing can be saved, the footprint has to come back unchanged.
    if (!coarser) {
        QCOMPARE(outline, footprint);
        return;
    }
    QVERIFY2(outline.size() < footprint.size(),
             qPrintable(QStringLiteral("%1 of %2").arg(outline.size()).arg(footprint.size())));
    // The footprint's form: closed, starting at the least x (least y), convex and
    // counter-clockwise.
    QVERIFY(outline.size() >= 4);
    QCOMPARE(outline.front(), outline.back());
    for (const QPointF &p : outline)
        QVERIFY(p.x() > outline.front().x()
                || (p.x() == outline.front().x() && p.y() >= outline.front().y()));
    // Leaves out the repeated last point. The modulo then lets the final step test the turn at the
    // starting corner: with three corners it takes points 2, 3 and 1.
    const qsizetype corners = outline.size() - 1;
    for (qsizetype i = 0; i < corners; ++i)
        QVERIFY(crossOf(outline[i], outline[i + 1], outline[(i + 2) % corners]) > 0.0);
    // It holds every point of the footprint ...
    for (const QPointF &p : footprint)
        for (qsizetype i = 0; i < corners; ++i)
            QVERIFY2(crossOf(outline[i], outline[i + 1], p) >= -1e-9,
                     qPrintable(QStringLiteral("(%1, %2) outside").arg(p.x()).arg(p.y())));
    // ... and stands out of it by the tolerance at most.
    for (const QPointF &corner : outline) {
        // Distance from this corner to the nearest footprint edge; a corner taken over from the
        // footprint gives 0.
        double off = std::numeric_limits<double>::max();
        for (qsizetype i = 0; i + 1 < footprint.size(); ++i)
            off = std::min(off, segmentDistance(corner, footprint[i], footprint[i + 1]));
        QVERIFY2(off <= tolerance + 1e-9, qPrintable(QString::number(off)));
    }
}

TREL_TEST_GUILESS_MAIN(tst_Footprint)
#include "tst_footprint.moc"
