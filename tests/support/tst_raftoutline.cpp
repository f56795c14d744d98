/*
 * Checks how buildSubface turns foot positions into raft outlines: a list of parts, each with its
 * outer contour first and its holes after it. Every test goes through outlineOf, which sets up a
 * new builder for each call, so no state passes from one outline to the next. Results are mostly
 * judged by the number of parts and contours, the bounding box and the sign of the area, not by
 * exact points. The random feet come from seeded generators, so the expected counts hold from run
 * to run.
 */
#include "TrelTestMain.h"

#include "RaftTestHelpers.h"
#include "support/TrelSupportBaseBuilder.h"

#include <QRandomGenerator>

using namespace RaftTest;
using Style = TrelSupportParam::BaseStyle;

namespace {

constexpr float kRadius = 0.3f;

// With remaining set, also hands back the builder's feet. They are read after buildSubface,
// because that call may drop some of them.
TrelSupportBaseBuilder::Outline outlineOf(const QList<QVector3D> &feet, int style,
                                          float radius = kRadius, float thickness = 1.0f,
                                          QList<QVector3D> *remaining = nullptr)
{
    TrelSupportBaseBuilder builder;
    builder.setPoints(feet);
    builder.setRadius(radius);
    builder.setThickness(thickness);
    const auto outline = builder.buildSubface(Style(style));
    if (remaining)
        *remaining = builder.points();
    return outline;
}

// All feet share y = 2, so they are exactly collinear, and they keep the order of xs, which need
// not be sorted.
QList<QVector3D> line(const QList<float> &xs)
{
    QList<QVector3D> feet;
    for (float x : xs)
        feet << QVector3D(x, 2.0f, 0.0f);
    return feet;
}

// (cx, cy) is the lower corner of the 3 mm square the feet fall in, not its centre.
QList<QVector3D> cluster(float cx, float cy, int n, quint32 seed)
{
    QRandomGenerator rng(seed);
    QList<QVector3D> feet;
    for (int i = 0; i < n; ++i)
        feet << QVector3D(cx + float(rng.bounded(3.0)), cy + float(rng.bounded(3.0)), 0.0f);
    return feet;
}

// Radii repeat in threes: ring(24, 10) uses 10, 10.05 and 10.1.
QList<QVector3D> ring(int n, float r)
{
    QList<QVector3D> feet;
    for (int i = 0; i < n; ++i) {
        // Slightly uneven radii: no four feet on one circle.
        const double a = 2 * M_PI * i / n, rr = r + 0.05 * (i % 3);
        feet << QVector3D(float(rr * std::cos(a)), float(rr * std::sin(a)), 0.0f);
    }
    return feet;
}

} // namespace

class tst_RaftOutline : public QObject
{
    Q_OBJECT

private slots:
    void outline_data();
    void outline();
    void collinearFeet_data();
    void collinearFeet();
    void smallHoles_data();
    void smallHoles();
    void badInputGivesNoOutline_data();
    void badInputGivesNoOutline();
    void nonFiniteFeetAreLeftOut();
    void moreFeetThanTheOldSpanningTreeHeld();
    void outerContourComesFirst();
};

void tst_RaftOutline::outline_data()
{
    QTest::addColumn<QList<QVector3D>>("feet");
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("parts");
    QTest::addColumn<int>("contours"); // of the first part, -1: unchecked
    QTest::addColumn<double>("width"); // of the first part's outer contour, 0: unchecked
    QTest::addColumn<double>("height");

    // The hexagon's corners lie on the x axis, so its height is a little less.
    const double plate = 2 * (0.1 + 2 * kRadius), bar = 0.4 + 4 * kRadius;
    for (int style : {2, 3, 4}) {
        QTest::addRow("one foot, style %d", style)
            << QList<QVector3D>{{5, 5, 0}} << style << 1 << 1 << plate << plate;
        QTest::addRow("two feet, style %d", style)
            << QList<QVector3D>{{0, 0, 0}, {10, 0, 0}} << style << 1 << 1 << 0.0 << bar;
        // Two feet in one place must give the same plate as a single foot.
        QTest::addRow("coincident feet, style %d", style)
            << QList<QVector3D>{{1, 1, 0}, {1, 1, 0}} << style << 1 << 1 << plate << plate;
    }
    // The clusters are at least 37 mm apart in x. The link between them is left out, which gives
    // two parts.
    QTest::newRow("two far clusters under Linear")
        << (cluster(0, 0, 12, 1) + cluster(40, 0, 12, 2)) << 2 << 2 << -1 << 0.0 << 0.0;
    // A zig-zag of short links and one long link to a lone end foot.
    const QList<QVector3D> chain{{0, 0, 0}, {1, 0.4f, 0}, {2, 0, 0},    {3, 0.4f, 0},
                                 {4, 0, 0}, {5, 0.4f, 0}, {12, 0.2f, 0}};
    // The last link is about 7 mm against 1.08 mm for the others, yet the outline stays in one
    // part: unlike the far clusters above, only one foot hangs on it.
    QTest::newRow("long link to a single end foot stays") << chain << 2 << 1 << 1 << 0.0 << 0.0;
    QTest::newRow("ring under Full has no hole") << ring(24, 10) << 4 << 1 << 1 << 0.0 << 0.0;
    QTest::newRow("ring under Linear has no hole either: the tree is open")
        << ring(24, 10) << 2 << 1 << 1 << 0.0 << 0.0;
    QTest::newRow("ring under Triangular keeps the hole")
        << ring(24, 10) << 3 << 1 << 2 << 0.0 << 0.0;
    // Only styles 2, 3 and 4 give an outline; the values on either side of them must give an empty
    // one.
    for (int style : {0, 1, 5})
        QTest::addRow("style %d is empty", style)
            << cluster(0, 0, 10, 3) << style << 0 << 0 << 0.0 << 0.0;
}

void tst_RaftOutline::outline()
{
    QFETCH(QList<QVector3D>, feet);
    QFETCH(int, style);
    QFETCH(int, parts);
    QFETCH(int, contours);
    QFETCH(double, width);
    QFETCH(double, height);

    const auto result = outlineOf(feet, style);
    QCOMPARE(result.size(), parts);
    if (!parts)
        return;
    if (contours >= 0)
        QCOMPARE(result[0].size(), contours);
    for (const Part &part : result)
        for (const Contour &c : part) {
            QVERIFY(c.size() >= 3);
            // Contours are stored open: the edge from the last point back to the first is implied,
            // and the first point is not repeated.
            QVERIFY(c.first() != c.last());
            for (const QVector3D &p : c)
                QCOMPARE(p.z(), 0.0f);
        }
    const QRectF box = bounds(result[0][0]);
    if (width > 0)
        QVERIFY2(std::fabs(box.width() - width) < 0.03, qPrintable(QString::number(box.width())));
    if (height > 0)
        QVERIFY2(std::fabs(box.height() - height) < 0.04,
                 qPrintable(QString::number(box.height())));
}

void tst_RaftOutline::collinearFeet_data()
{
    QTest::addColumn<QList<QVector3D>>("feet");
    QTest::addColumn<int>("style");
    QTest::addColumn<QList<float>>("kept");
    QTest::addColumn<int>("parts");

    const QList<float> five{0, 1, 2, 3, 4};
    QTest::newRow("five in a row, Triangular") << line(five) << 3 << QList<float>{0, 4} << 1;
    QTest::newRow("five in a row, Full") << line(five) << 4 << QList<float>{0, 4} << 1;
    QTest::newRow("five in a row, Linear drops none") << line(five) << 2 << five << 1;
    // The feet are out of order along the line, and the ones kept must still be its two ends, 0
    // and 3.
    QTest::newRow("0, 2, 1, 3 under Full") << line({0, 2, 1, 3}) << 4 << QList<float>{0, 3} << 1;
    // The foot at (3, 5) is off the line, so all four stay, even though the other three are
    // collinear.
    QTest::newRow("not all on one line drops none")
        << (line({0, 1, 2}) << QVector3D(3, 5, 0)) << 4 << QList<float>{0, 1, 2, 3} << 1;
}

void tst_RaftOutline::collinearFeet()
{
    QFETCH(QList<QVector3D>, feet);
    QFETCH(int, style);
    QFETCH(QList<float>, kept);
    QFETCH(int, parts);

    QList<QVector3D> remaining;
    const auto result = outlineOf(feet, style, kRadius, 1.0f, &remaining);
    QList<float> xs;
    for (const QVector3D &p : remaining)
        xs << p.x();
    QCOMPARE(xs, kept);
    QCOMPARE(result.size(), parts);
    if (kept.size() == 2) {
        // One bar from the first kept foot to the last, grown by twice the radius.
        const QRectF box = bounds(result[0][0]);
        // For the row of five this expects the bar to run from 0 - 0.6 to 4 + 0.6, with a height
        // of 1.6.
        QVERIFY(std::fabs(box.left() - (kept.first() - 2 * kRadius)) < 0.05);
        QVERIFY(std::fabs(box.right() - (kept.last() + 2 * kRadius)) < 0.05);
        QVERIFY(std::fabs(box.height() - (0.4 + 4 * kRadius)) < 0.05);
    }
}

void tst_RaftOutline::smallHoles_data()
{
    QTest::addColumn<float>("side");
    QTest::addColumn<int>("contours");
    // Three feet of a Triangular lattice: the bars around them leave a hole whose size
    // follows the side length (radius 0.25, bars 1 mm wide).
    QTest::newRow("hole under 0.01 mm² filled") << 1.86f << 1;
    QTest::newRow("larger hole kept") << 4.0f << 2;
}

void tst_RaftOutline::smallHoles()
{
    QFETCH(float, side);
    QFETCH(int, contours);
    // 0.8660254 is half the square root of 3, which makes the triangle equilateral: side 4 puts
    // the third foot at (2, 3.464).
    const QList<QVector3D> feet{{0, 0, 0}, {side, 0, 0}, {side / 2, side * 0.8660254f, 0}};
    const auto result = outlineOf(feet, 3, 0.25f);
    QCOMPARE(result.size(), 1);
    QCOMPARE(result[0].size(), contours);
    // The area is negative because holes run clockwise, so this asks for a hole larger than the
    // 0.01 mm² limit.
    if (contours == 2)
        QVERIFY(signedArea(result[0][1]) < -0.01);
}

void tst_RaftOutline::badInputGivesNoOutline_data()
{
    QTest::addColumn<QList<QVector3D>>("feet");
    QTest::addColumn<float>("radius");
    QTest::addColumn<float>("thickness");

    // These feet are valid, so in the radius and thickness rows the one bad number alone has to
    // empty the outline.
    const QList<QVector3D> feet = cluster(0, 0, 6, 9);
    QTest::newRow("no feet") << QList<QVector3D>{} << kRadius << 1.0f;
    QTest::newRow("radius zero") << feet << 0.0f << 1.0f;
    QTest::newRow("radius negative") << feet << -0.3f << 1.0f;
    QTest::newRow("radius not finite") << feet << float(qQNaN()) << 1.0f;
    QTest::newRow("thickness zero") << feet << kRadius << 0.0f;
    QTest::newRow("thickness negative") << feet << kRadius << -1.0f;
    QTest::newRow("thickness infinite") << feet << kRadius << float(qInf());
    // Both feet have one coordinate that is not finite, so none is left and the row ends like "no
    // feet".
    QTest::newRow("only feet that are not finite")
        << QList<QVector3D>{{float(qQNaN()), 0, 0}, {0, float(qInf()), 0}} << kRadius << 1.0f;
}

void tst_RaftOutline::badInputGivesNoOutline()
{
    QFETCH(QList<QVector3D>, feet);
    QFETCH(float, radius);
    QFETCH(float, thickness);
    for (int style : {2, 3, 4})
        QVERIFY(outlineOf(feet, style, radius, thickness).isEmpty());
}

void tst_RaftOutline::nonFiniteFeetAreLeftOut()
{
    const QList<QVector3D> feet = cluster(0, 0, 8, 4);
    for (int style : {2, 3, 4}) {
        QList<QVector3D> withBad = feet;
        // One bad foot goes in the middle and one at the end. The outlines are compared point by
        // point, so the good feet must also give the same points in the same order as without the
        // bad ones.
        withBad.insert(3, QVector3D(float(qQNaN()), 1, 0));
        withBad.append(QVector3D(1, float(-qInf()), 0));
        QCOMPARE(outlineOf(withBad, style), outlineOf(feet, style));
    }
}

void tst_RaftOutline::moreFeetThanTheOldSpanningTreeHeld()
{
    // 10201 distinct feet on a jittered grid 1 mm apart: one plate.
    QRandomGenerator rng(5);
    QList<QVector3D> feet;
    for (int i = 0; i < 101; ++i)
        for (int j = 0; j < 101; ++j)
            feet << QVector3D(i + float(rng.bounded(0.3)), j + float(rng.bounded(0.3)), 0);
    const auto result = outlineOf(feet, 2);
    QCOMPARE(result.size(), 1);
    const QRectF box = bounds(result[0][0]);
    // The jitter stays below 0.3, so the feet span at least 99.7 mm each way. The 0.6 mm of growth
    // on each side brings that to 100.9, just over the limit.
    QVERIFY(box.width() > 100 && box.height() > 100);
}

void tst_RaftOutline::outerContourComesFirst()
{
    // A ring under style 3 gives a hole to check, and two rings one inside the other are run under
    // style 2. For a part without holes the inner loop does nothing.
    for (const auto &result : {outlineOf(ring(30, 8), 3), outlineOf(ring(30, 8) + ring(30, 3), 2)})
        for (const Part &part : result) {
            QVERIFY(signedArea(part[0]) > 0);
            for (qsizetype k = 1; k < part.size(); ++k)
                QVERIFY(signedArea(part[k]) < 0);
        }
}

TREL_TEST_GUILESS_MAIN(tst_RaftOutline)
#include "tst_raftoutline.moc"
