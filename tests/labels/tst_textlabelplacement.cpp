/*
 * Checks how label letters are laid along a surface, with the picks built by hand as colours and
 * pixels. A visitor turns two picks on a small mesh into lists of points and normals: first the
 * two hits, then the edges crossed by a walk round the model. calcIntersectCurve() rewrites both
 * lists so that one anchor for each letter follows the hits, and setTextNormal() and setTextPos()
 * place the letters on them. The fixtures number their triangles by position in the index list,
 * and the tests pick by these numbers.
 */
#include "LabelsTestFonts.h"
#include "TrelTestMain.h"

#include "labels/TrelText3dModelInstance.h"
#include "labels/TrelTriangleIntersectFor3DVistor.h"
#include "render/TrelPickColor.h"
#include "scene/TrelMeshPreparation.h"
#include "scene/TrelModelData.h"
#include "scene/TrelModelInstance.h"
#include "scene/TrelModelInstanceManager.h"
#include "scenegraph/TrelGroup.h"

#include <QUndoStack>
#include <QtMath>
#include <QtTest>

#include <cmath>

namespace {

// World (x, y, z) to window (10 x + 500, 10 z + 500, depth from y): the view looks along +y,
// so a window pixel is a ray along y through x = (px - 500) / 10, z = (py - 500) / 10.
QMatrix4x4 placementWindowMatrix()
{
    // The constructor takes rows. (0, -10, 8) gives (500, 580, 0.4) and the far side at y = 10
    // gives depth 0.6, so the wall at -y is the nearer one.
    return QMatrix4x4(10, 0, 0, 500,     //
                      0, 0, 10, 500,     //
                      0, 0.01f, 0, 0.5f, //
                      0, 0, 0, 1);
}

QPoint placementPixel(float x, float z)
{
    return QPoint(qRound(10 * x + 500), qRound(10 * z + 500));
}

// Writes the triangle number in base 256 with red as the lowest digit: 5000 = 19 x 256 + 136
// becomes (136, 19, 0). Triangle 0 is black. Numbers from 16777216 on repeat.
QColor placementColor(quint32 triangle)
{
    return QColor(int(triangle % 256), int((triangle / 256) % 256), int((triangle / 65536) % 256));
}

QSharedPointer<TrelModelInstance> placementInstance(const QList<QVector3D> &vertices,
                                                    const QList<unsigned int> &indices)
{
    auto mesh = QSharedPointer<TrelModelData>::create();
    mesh->setVertexArray(QSharedPointer<QList<QVector3D>>::create(vertices));
    mesh->setIndiceArray(QSharedPointer<QList<unsigned int>>::create(indices));
    TrelMeshPreparation::rebuildArrays(*mesh);
    auto instance = QSharedPointer<TrelModelInstance>::create();
    instance->addChild(mesh);
    return instance;
}

// A vertical wall of radius 10 from z = 0 to 20, its corners at (i + 0.5) x 7.5 degrees so
// that -y (270 degrees) lies mid-segment 35; segment i is triangles 2i (lower) and 2i + 1,
// counter-clockwise seen from outside. segments < 48 leaves it open.
QSharedPointer<TrelModelInstance> placementCylinder(int segments = 48)
{
    QList<QVector3D> vertices;
    for (int i = 0; i < 48; ++i) {
        // Corner 35 stands at 266.25 degrees and corner 36 at 273.75, with 270 in the middle. Even
        // vertex numbers are at the bottom, odd ones at the top.
        const double a = qDegreesToRadians((i + 0.5) * 7.5);
        vertices.append(QVector3D(float(10 * std::cos(a)), float(10 * std::sin(a)), 0));
        vertices.append(QVector3D(float(10 * std::cos(a)), float(10 * std::sin(a)), 20));
    }
    QList<unsigned int> indices;
    for (int s = 0; s < segments; ++s) {
        // Counting starts at ring segment 35, so the front wall gets triangles 0 and 1 and an open
        // cylinder begins there. The remainder closes the ring: s = 13 gives segment 0, and
        // segment 47 ends at corner 0.
        const int i = (35 + s) % 48;
        const unsigned b0 = 2 * i, t0 = 2 * i + 1, b1 = 2 * ((i + 1) % 48), t1 = b1 + 1;
        indices.append({b0, b1, t1, b0, t1, t0});
    }
    return placementInstance(vertices, indices);
}

// A 20 mm box from (-10, -10, 0) to (10, 10, 20); the top is triangles 2 and 3.
QSharedPointer<TrelModelInstance> placementBox()
{
    QList<QVector3D> v;
    for (int i = 0; i < 8; ++i)
        v.append(QVector3D(i & 1 ? 10 : -10, i & 2 ? 10 : -10, i & 4 ? 20 : 0));
    // Triples count from 0: 4, 5, 7 is triangle 2, and the last two, 10 and 11, make up the face
    // at x = 10.
    const QList<unsigned int> indices{0, 2, 3, 0, 3, 1, 4, 5, 7, 4, 7, 6, 0, 1, 5, 0, 5, 4,
                                      2, 6, 7, 2, 7, 3, 0, 4, 6, 0, 6, 2, 1, 3, 7, 1, 7, 5};
    return placementInstance(v, indices);
}

// Both lists run in step: entry i of one belongs to entry i of the other. Entries 0 and 1 are the
// hits of the two picks, the edge crossings start at 2.
struct PlacementWalk
{
    QList<QVector3D> points;
    QList<QVector3D> normals;
};

// The visitor needs both picks and the matrix before accept() starts the walk. A colour names the
// triangle and a pixel the ray, and the two need not agree, which some tests use.
PlacementWalk placementWalk(TrelModelInstance &instance, quint32 t1, QPoint p1, quint32 t2,
                            QPoint p2, QMatrix4x4 window = placementWindowMatrix())
{
    TrelTriangleIntersectFor3DVistor visitor;
    visitor.setTriangleColor(placementColor(t1));
    visitor.setRightTriangleColor(placementColor(t2));
    visitor.setMousePos(p1);
    visitor.setRightMousePos(p2);
    visitor.setMVPWMatrix(window);
    instance.accept(visitor);
    return {visitor.getIntersectionList(), visitor.getNormalList()};
}

// Signed turn of the curve about +z, summed over the ring.
double placementTurn(const QList<QVector3D> &points)
{
    double turn = 0;
    // Starts at 3 because the hits at 0 and 1 are no part of the curve, so the first pair is 2 and
    // 3.
    for (qsizetype i = 3; i < points.size(); ++i) {
        const double a0 = std::atan2(points[i - 1].y(), points[i - 1].x());
        const double a1 = std::atan2(points[i].y(), points[i].x());
        double d = a1 - a0;
        // atan2 jumps by a full turn at 180 degrees: a step from 179 to -179 gives -358 and is
        // brought back to 2.
        while (d > M_PI)
            d -= 2 * M_PI;
        while (d < -M_PI)
            d += 2 * M_PI;
        turn += d;
    }
    return turn;
}

} // namespace

class tst_TextLabelPlacement : public QObject
{
    Q_OBJECT

private slots:
    void cylinderRing_data();
    void cylinderRing();
    void boxTopGivesTheHitsAlone();
    void openMeshEndsAtItsBorder();
    void sliceThroughVertices();
    void hitOffThePickedTriangleStillWalks();
    void colourBeyondTheMeshGivesNothing();
    void parallelRayKeepsThePreviousHit();
    void flatRuleAnchors_data();
    void flatRuleAnchors();
    void surfaceRuleAnchors();
    void textLongerThanTheCurveFails();
    void orientationFlatAndUpright();
    void previewPushesNoUndoStep();
    void drivenAsTheViewDoes();
    void lettersShareOneBaseline();
};

void tst_TextLabelPlacement::cylinderRing_data()
{
    QTest::addColumn<int>("mirror");
    QTest::newRow("plain") << 0;
    QTest::newRow("mirrored x") << 1;
}

void tst_TextLabelPlacement::cylinderRing()
{
    QFETCH(int, mirror);
    auto cylinder = placementCylinder();
    cylinder->setMirrorFlag(mirror);
    // Lower triangle of the segment in front (-y); mirrored in x it is the segment's image.
    const PlacementWalk walk
        = placementWalk(*cylinder, 0, placementPixel(0, 8), 0, placementPixel(0.5f, 8));
    // Unmirrored the walk comes back into the picked triangle through its first half-edge
    // after one lap; mirrored it re-enters through another and laps until the step limit.
    if (mirror == 0)
        QCOMPARE(walk.points.size(), 2 + 96);
    else
        QVERIFY(walk.points.size() > 2 + 2 * 96);
    QCOMPARE(walk.points.size(), walk.normals.size());
    QCOMPARE(walk.points[0].z(), 8.0f);
    // The walls are chords, so the middle of one lies 10 x cos(3.75 degrees) = 9.98 from the axis;
    // the tolerance of 0.1 covers this.
    QVERIFY(std::abs(walk.points[0].y() + 10) < 0.1f);
    for (qsizetype i = 2; i < walk.points.size(); ++i) {
        const QVector3D p = walk.points[i];
        const QVector3D n = walk.normals[i];
        QCOMPARE(p.z(), 8.0f);
        QVERIFY(std::abs(QVector2D(p.x(), p.y()).length() - 10) < 0.1f);
        QVERIFY(std::abs(n.z()) < 1e-5f);
        // The normal has to point away from the axis when mirrored too, though a reflection
        // reverses the winding of the triangles.
        QVERIFY2(QVector3D::dotProduct(n, QVector3D(p.x(), p.y(), 0)) > 0, "normal inward");
    }
    // One point per crossed edge: a lap of 48 segments crosses 96 edges and turns once
    // round, the same way round whether mirrored or not.
    const double lap = placementTurn(walk.points.mid(0, 2 + 96));
    // The 96 crossings have 95 steps between them, so the sum falls short of a full turn by one
    // step. That is about 4.5 degrees or 0.08 at most, within the 0.2 allowed.
    QVERIFY(std::abs(std::abs(lap) - 2 * M_PI) < 0.2);
    QVERIFY(lap < 0 || lap > 0);
    // Static because Qt Test calls this slot anew for each row: the plain row stores its turn and
    // the mirrored row, which must run after it, compares the sign.
    static double plainTurn = 0;
    if (mirror == 0)
        plainTurn = lap;
    else
        QVERIFY2(plainTurn * lap > 0, "mirrored ring walks the other way round");
}

void tst_TextLabelPlacement::boxTopGivesTheHitsAlone()
{
    auto box = placementBox();
    // Looking down: x stays x, y becomes the window's y, depth from -z.
    const QMatrix4x4 window(10, 0, 0, 500, 0, 10, 0, 500, 0, 0, -0.01f, 0.5f, 0, 0, 0, 1);
    const PlacementWalk walk
        = placementWalk(*box, 2, QPoint(500, 500), 3, QPoint(505, 500), window);
    // Both picks lie on the same plane, so there is no walk and the lists hold just the hits; this
    // is the input of the flat rule.
    QCOMPARE(walk.points.size(), 2);
    QCOMPARE(walk.normals[0], walk.normals[1]);
    QVERIFY(walk.normals[0].z() > 0);
    QCOMPARE(walk.points[0].z(), 20.0f);
    QVERIFY(std::abs(walk.points[1].x() - 0.5f) < 1e-4f);
}

void tst_TextLabelPlacement::openMeshEndsAtItsBorder()
{
    // Ring segments 35 to 44, with the picked one at the end of the strip: the walk runs into an
    // edge that has no neighbour and must stop there.
    auto half = placementCylinder(10);
    const PlacementWalk walk
        = placementWalk(*half, 0, placementPixel(0, 8), 0, placementPixel(0.5f, 8));
    // Ten segments ahead of the picked one: at most 20 crossings, then the border.
    QVERIFY(walk.points.size() > 2);
    QVERIFY(walk.points.size() <= 2 + 20);
}

void tst_TextLabelPlacement::sliceThroughVertices()
{
    // The walls of a 20 mm square in two bands, 0 to 8 and 8 to 20; wall i is triangles 4i
    // to 4i + 3, the upper band's 4i + 2 and 4i + 3. A slice at 8 runs through the corners.
    const QList<QVector2D> corners{{-10, -10}, {10, -10}, {10, 10}, {-10, 10}};
    QList<QVector3D> vertices;
    for (const QVector2D &c : corners)
        for (float z : {0.0f, 8.0f, 20.0f})
            vertices.append(QVector3D(c, z));
    QList<unsigned int> indices;
    for (unsigned i = 0; i < 4; ++i) {
        const unsigned j = (i + 1) % 4;
        for (unsigned band = 0; band < 2; ++band) {
            const unsigned b0 = 3 * i + band, t0 = b0 + 1, b1 = 3 * j + band, t1 = b1 + 1;
            indices.append({b0, b1, t1, b0, t1, t0});
        }
    }
    // Triangle 2 is vertices 1, 4 and 5 and has its lower edge on z = 8. Both hits lie on that
    // edge, and the walk meets shared corners instead of the inside of edges.
    auto walls = placementInstance(vertices, indices);
    const PlacementWalk walk
        = placementWalk(*walls, 2, placementPixel(2, 8), 2, placementPixel(2.5f, 8));
    QVERIFY(walk.points.size() > 4);
    int repeats = 0;
    for (qsizetype i = 2; i < walk.points.size(); ++i) {
        QCOMPARE(walk.points[i].z(), 8.0f);
        QVERIFY(corners.contains(QVector2D(walk.points[i].x(), walk.points[i].y())));
        if (i > 2 && walk.points[i] == walk.points[i - 1]) {
            ++repeats;
            // The same corner may come twice running only with another normal, as when the walk
            // passes from one wall to the next.
            QVERIFY(walk.normals[i] != walk.normals[i - 1]);
        }
    }
    QVERIFY(repeats > 0);
}

void tst_TextLabelPlacement::hitOffThePickedTriangleStillWalks()
{
    // The walls of a 20 mm square in bands 0-8, 8-9 and 9-20; wall i is triangles 6i to
    // 6i + 5. The pixel names triangle 2 (the lower one of wall 0's thin band) but its ray
    // meets the wall at z 9.4, above that triangle, as a pick of a fine mesh does.
    const QList<QVector2D> corners{{-10, -10}, {10, -10}, {10, 10}, {-10, 10}};
    const QList<float> heights{0, 8, 9, 20};
    QList<QVector3D> vertices;
    for (const QVector2D &c : corners)
        for (float z : heights)
            vertices.append(QVector3D(c, z));
    QList<unsigned int> indices;
    for (unsigned i = 0; i < 4; ++i) {
        const unsigned j = (i + 1) % 4;
        for (unsigned band = 0; band < 3; ++band) {
            // Four vertices per corner here, so triangle 2 is made of vertices 1, 5 and 6, at
            // heights 8, 8 and 9.
            const unsigned b0 = 4 * i + band, t0 = b0 + 1, b1 = 4 * j + band, t1 = b1 + 1;
            indices.append({b0, b1, t1, b0, t1, t0});
        }
    }
    auto walls = placementInstance(vertices, indices);
    const PlacementWalk walk
        = placementWalk(*walls, 2, placementPixel(2, 9.4f), 2, placementPixel(2.5f, 9.4f));
    QCOMPARE(walk.points[0].z(), 9.4f);
    // Round the square once: two crossings per wall.
    QVERIFY2(walk.points.size() >= 2 + 8, "no curve from a hit beside the picked triangle");
    // The curve does not keep the height of the hit: it runs strictly inside the picked band, and
    // each point lies on the outline of the square, where the larger of |x| and |y| is 10.
    for (qsizetype i = 2; i < walk.points.size(); ++i) {
        QVERIFY(walk.points[i].z() > 8.0f && walk.points[i].z() < 9.0f);
        QVERIFY(std::abs(std::max(std::abs(walk.points[i].x()), std::abs(walk.points[i].y())) - 10)
                < 1e-4f);
    }
}

void tst_TextLabelPlacement::colourBeyondTheMeshGivesNothing()
{
    auto cylinder = placementCylinder();
    // The cylinder has triangles 0 to 95, so 96 is the first number past the end. A bad number in
    // either pick alone empties the result.
    QVERIFY(placementWalk(*cylinder, 96, placementPixel(0, 8), 0, placementPixel(0, 8))
                .points.isEmpty());
    QVERIFY(placementWalk(*cylinder, 0, placementPixel(0, 8), 5000, placementPixel(0, 8))
                .points.isEmpty());
}

void tst_TextLabelPlacement::parallelRayKeepsThePreviousHit()
{
    auto box = placementBox();
    // The side faces at x = +-10 run along the view's rays (along y).
    const PlacementWalk walk
        = placementWalk(*box, 10, placementPixel(10, 8), 10, placementPixel(10, 9));
    QVERIFY(!walk.points.isEmpty());
    // The rays lie in the plane of the face, which gives no single point to meet. No hit came
    // before, so both entries stay at the zero vector; the list is still filled, unlike after a
    // bad colour.
    QCOMPARE(walk.points[0], QVector3D());
    QCOMPARE(walk.points[1], QVector3D());
}

void tst_TextLabelPlacement::flatRuleAnchors_data()
{
    QTest::addColumn<QVector3D>("p1");
    QTest::addColumn<QVector3D>("step");
    QTest::newRow("along x") << QVector3D(0.5f, 0, 20) << QVector3D(1, 0, 0);
    QTest::newRow("back along x") << QVector3D(-0.5f, 0, 20) << QVector3D(-1, 0, 0);
    QTest::newRow("equal x") << QVector3D(0, 0.5f, 20) << QVector3D(0, 1, 0);
    // With x apart by 1e-8 a slope dy / dx would be 5e7; the step expected is the same as for
    // equal x.
    QTest::newRow("nearly equal x") << QVector3D(1e-8f, 0.5f, 20) << QVector3D(0, 1, 0);
}

void tst_TextLabelPlacement::flatRuleAnchors()
{
    QFETCH(QVector3D, p1);
    QFETCH(QVector3D, step);
    LabelsTest::FontFolder fonts;
    QVERIFY(fonts.isValid());
    QVERIFY(!fonts.add(LabelsTest::dejaVuSansFile(), QStringLiteral("sans.ttf")).isEmpty());
    TrelText3dModelInstance text;
    // The case of the name differs from the file added above. The width check below still has to
    // pass, and a font that is not found gives letters of width 0.
    text.setFontProperty({QStringLiteral("Sans.ttf"), QStringLiteral("AB"), 5, 2, 2});
    text.showFontInstance();
    QCOMPARE(text.getLetterCount(), 2);
    const float mean = (TrelText3dModelInstance::letterWidth(*text.previewInstances()[0])
                        + TrelText3dModelInstance::letterWidth(*text.previewInstances()[1]))
                       / 2;
    QVERIFY(mean > 0.5f);
    const QVector3D up(0, 0, 1);
    QList<QVector3D> points{QVector3D(0, 0, 20), p1};
    QList<QVector3D> normals{up, up};
    // Two hits with equal normals choose the flat rule. The call rewrites both lists: the hits
    // stay, and one anchor per letter follows, 2 + 2 = 4. The first anchor is the first hit, the
    // next lies 1.3 mean widths on, 5.2 for a mean of 4.
    QVERIFY(text.calcIntersectCurve(points, normals));
    QCOMPARE(points.size(), 4);
    QCOMPARE(points[2], QVector3D(0, 0, 20));
    QVERIFY((points[3] - (points[2] + step * 1.3f * mean)).length() < 1e-4f);
    QCOMPARE(normals[3], up);
}

void tst_TextLabelPlacement::surfaceRuleAnchors()
{
    LabelsTest::FontFolder fonts;
    QVERIFY(!fonts.add(LabelsTest::dejaVuSansFile(), QStringLiteral("sans.ttf")).isEmpty());
    TrelText3dModelInstance text;
    text.setFontProperty({QStringLiteral("sans.ttf"), QStringLiteral("ABC"), 5, 2, 2});
    text.showFontInstance();
    const auto &l = text.previewInstances();
    const float wA = TrelText3dModelInstance::letterWidth(*l[0]);
    const float wB = TrelText3dModelInstance::letterWidth(*l[1]);
    const float wC = TrelText3dModelInstance::letterWidth(*l[2]);
    const float m1 = (wA + wB) / 2, m2 = (wB + wC) / 2;
    // Index 2 is never a candidate; 3 is too near; 4 lies between 1.3 and 1.7 means; 5 is
    // far, so an anchor is inserted 1.3 x mean before it.
    const QVector3D n0(0, -1, 0), n1(0.1f, -1, 0);
    // With both means at 4 the x values are 0, 0.5, 0.1, 2, 6 and 26. From 0 the next anchor must
    // be at least 5.2 away: 2 is skipped and 6 taken. From 6 the point at 26 is too far, so an
    // anchor goes in at 11.2.
    QList<QVector3D> points{{0, 0, 5},         {0.5f, 0, 5},      {0.1f, 0, 5},
                            {0.5f * m1, 0, 5}, {1.5f * m1, 0, 5}, {1.5f * m1 + 5 * m2, 0, 5}};
    QList<QVector3D> normals{n0, n1, n0, n1, n0, n1};
    QVERIFY(text.calcIntersectCurve(points, normals));
    QCOMPARE(points.size(), 5);
    QCOMPARE(points[2], QVector3D(0, 0, 5));
    QCOMPARE(points[3], QVector3D(1.5f * m1, 0, 5));
    QVERIFY(std::abs(points[4].x() - (1.5f * m1 + 1.3f * m2)) < 1e-4f);
    // An inserted anchor takes the normal of the curve point beyond it, n1 of entry 5, not the n0
    // of the anchor before.
    QCOMPARE(normals[4], n1);
}

void tst_TextLabelPlacement::textLongerThanTheCurveFails()
{
    LabelsTest::FontFolder fonts;
    QVERIFY(!fonts.add(LabelsTest::dejaVuSansFile(), QStringLiteral("sans.ttf")).isEmpty());
    TrelText3dModelInstance text;
    text.setFontProperty({QStringLiteral("sans.ttf"), QStringLiteral("ABCDEFGH"), 5, 2, 2});
    text.showFontInstance();
    const QList<QVector3D> points{{0, 0, 5}, {0.5f, 0, 5}, {0.1f, 0, 5}, {3, 0, 5}};
    const QList<QVector3D> normals{{0, -1, 0}, {0.1f, -1, 0}, {0, -1, 0}, {0.1f, -1, 0}};
    // Copies, because the call works on its arguments in place; a failed call must leave them as
    // they were.
    QList<QVector3D> p = points, n = normals;
    QVERIFY(!text.calcIntersectCurve(p, n));
    QCOMPARE(p, points);
    QCOMPARE(n, normals);

    TrelText3dModelInstance empty;
    empty.setFontProperty({QStringLiteral("sans.ttf"), QString(), 5, 2, 2});
    empty.showFontInstance();
    QCOMPARE(empty.getLetterCount(), 0);
    QVERIFY(!empty.calcIntersectCurve(p, n));

    // A missing font: letters without geometry and of width 0, the walk still defined.
    TrelText3dModelInstance missing;
    missing.setFontProperty({QStringLiteral("nothere.ttf"), QStringLiteral("AB"), 5, 2, 2});
    // One line per expected message, as ignoreMessage() covers a single one: each of the two
    // letters reports the missing font.
    QTest::ignoreMessage(QtDebugMsg, "Label font not found: fonts/nothere.ttf");
    QTest::ignoreMessage(QtDebugMsg, "Label font not found: fonts/nothere.ttf");
    missing.showFontInstance();
    QCOMPARE(missing.getLetterCount(), 2);
    QCOMPARE(TrelText3dModelInstance::letterWidth(*missing.previewInstances()[0]), 0.0f);
}

void tst_TextLabelPlacement::orientationFlatAndUpright()
{
    LabelsTest::FontFolder fonts;
    QVERIFY(!fonts.add(LabelsTest::dejaVuSansFile(), QStringLiteral("sans.ttf")).isEmpty());
    TrelText3dModelInstance text;
    text.setFontProperty({QStringLiteral("sans.ttf"), QStringLiteral("AB"), 5, 2, 2});
    text.showFontInstance();
    const auto &l = text.previewInstances();

    const QVector3D up(0, 0, 1);
    // Entries 0 and 1 belong to the hits, so letter i takes normal i + 2. Equal normals choose the
    // flat case, where the text direction turns the letter about the normal.
    const QList<QVector3D> flat{up, up, up, up};
    text.setTextNormal(flat, QVector3D(0, 1, 0));
    const QVector3D z = l[0]->getAttitude().rotatedVector(QVector3D(0, 0, 1));
    QVERIFY((z - up).length() < 1e-5f);
    // Turned by +acos(0) x 180 / 3.14 about the normal.
    const QVector3D x = l[0]->getAttitude().rotatedVector(QVector3D(1, 0, 0));
    // With 3.14 for pi the angle is 90.046 degrees, or 1.5716 instead of 1.5708. The tolerance of
    // 1e-4 tells the two apart, so an exact pi in the conversion would fail here.
    const float expected = float(qDegreesToRadians(M_PI / 2 * 180.0 / 3.14));
    QVERIFY2(std::abs(std::atan2(x.y(), x.x()) - expected) < 1e-4f,
             qPrintable(QStringLiteral("%1 %2").arg(std::atan2(x.y(), x.x())).arg(expected)));

    const QVector3D out(0, -1, 0);
    // Different normals choose the upright case: local z follows each letter's own normal and
    // local y points along the world's z, so letters on a curved wall keep standing.
    text.setTextNormal({out, out, out, QVector3D(0.6f, -0.8f, 0)}, QVector3D(1, 0, 0));
    for (int i = 0; i < 2; ++i) {
        const QVector3D n = i == 0 ? out : QVector3D(0.6f, -0.8f, 0);
        const QQuaternion q = l[i]->getAttitude();
        QVERIFY((q.rotatedVector(QVector3D(0, 0, 1)) - n).length() < 1e-5f);
        QVERIFY((q.rotatedVector(QVector3D(0, 1, 0)) - up).length() < 1e-5f);
    }
}

void tst_TextLabelPlacement::previewPushesNoUndoStep()
{
    LabelsTest::FontFolder fonts;
    QVERIFY(!fonts.add(LabelsTest::dejaVuSansFile(), QStringLiteral("sans.ttf")).isEmpty());
    auto container = QSharedPointer<TrelGroup>::create();
    TrelModelInstanceManager manager(container);
    QUndoStack *stack = TrelModelInstanceManager::createUndoStack(this);
    manager.setUndoRedoStack(stack);
    for (int i = 0; i < 8; ++i)
        manager.addInstanceEntry(placementBox());
    QCOMPARE(stack->count(), 8);
    const int index = stack->index();

    TrelText3dModelInstance text;
    text.setModelInstanceManager(&manager);
    QString typed;
    // Each added character rebuilds the preview, 1 + 2 + 3 + 4 + 5 = 15 letters in all. The count
    // of 8 + 5 below shows that the earlier ones were taken out again.
    for (const QChar c : QStringLiteral("HELLO")) {
        typed += c;
        text.setFontProperty({QStringLiteral("sans.ttf"), typed, 5, 2, 2});
        text.showFontInstance();
        text.isShowFont(false);
    }
    QCOMPARE(manager.getAllInstanceEntryList().size(), 8 + 5);
    for (const auto &letter : text.previewInstances()) {
        QCOMPARE(letter->getName(), QStringLiteral("3dfont_modle"));
        QCOMPARE(letter->getNodeMask(), 0u);
    }
    bool named = true;
    for (const auto &entry : manager.getAllInstanceEntryList())
        if (entry->instance->getName() == QLatin1String("3dfont_modle"))
            named = named && entry->filePath == QLatin1String("letter");
    QVERIFY(named);
    text.isShowFont(false);
    text.deleteFont();
    QCOMPARE(manager.getAllInstanceEntryList().size(), 8);
    QCOMPARE(stack->index(), index);
    // Eight undo steps empty the manager, so the stack held the boxes and nothing from the
    // letters.
    for (int i = 0; i < 8; ++i)
        stack->undo();
    QCOMPARE(manager.getAllInstanceEntryList().size(), 0);
}

void tst_TextLabelPlacement::drivenAsTheViewDoes()
{
    LabelsTest::FontFolder fonts;
    QVERIFY(!fonts.add(LabelsTest::dejaVuSansFile(), QStringLiteral("sans.ttf")).isEmpty());
    TrelText3dModelInstance text;
    text.setFontProperty({QStringLiteral("sans.ttf"), QStringLiteral("ABC"), 5, 2, 2});
    text.showFontInstance();
    text.isShowFont(false);
    for (const auto &letter : text.previewInstances())
        QCOMPARE(letter->getNodeMask(), 0u);

    // A hover on the cylinder's wall, then the merge request's records.
    auto cylinder = placementCylinder();
    PlacementWalk walk
        = placementWalk(*cylinder, 0, placementPixel(0, 8), 0, placementPixel(0.5f, 8));
    // Taken from the two hits before calcIntersectCurve() rewrites the lists in place.
    const QVector3D direction = walk.points[1] - walk.points[0];
    QVERIFY(text.calcIntersectCurve(walk.points, walk.normals));
    text.isShowFont(true);
    text.setTextNormal(walk.normals, direction);
    text.setTextPos(walk.points);
    QCOMPARE(walk.points.size(), 3 + 2);
    const QList<TrelModelInstance *> letters = text.getFontmodledata();
    const QList<trelFontMatrixProperty> records = *text.getFontPosAttiScale();
    QCOMPARE(letters.size(), 3);
    QCOMPARE(records.size(), 3);
    // Letter i, record i and curve entry i + 2 belong together, as the hits fill entries 0 and 1.
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(letters[i]->getNodeMask(), 1u);
        QCOMPARE(records[i].position, walk.points[i + 2]);
        QCOMPARE(records[i].scale, QVector3D(0.5f, 0.5f, 0.2f));
        // Upright on the wall: local z out along the normal, local y up.
        const QVector3D out = records[i].attitude.rotatedVector(QVector3D(0, 0, 1));
        QVERIFY(QVector3D::dotProduct(out, walk.normals[i + 2].normalized()) > 0.999f);
        QVERIFY(records[i].attitude.rotatedVector(QVector3D(0, 1, 0)).z() > 0.999f);
    }
    QCOMPARE(records[0].position, walk.points[0]);
}

void tst_TextLabelPlacement::lettersShareOneBaseline()
{
    LabelsTest::FontFolder fonts;
    QVERIFY(!fonts.add(LabelsTest::dejaVuSansFile(), QStringLiteral("sans.ttf")).isEmpty());
    // Gives the lowest and highest y of a letter in its own coordinates, before any placement. The
    // start values lie outside any glyph, so the first vertex replaces both.
    const auto boxOf = [](const QString &letter) {
        auto instance = TrelText3dModelInstance::makeLetter(QStringLiteral("fonts/sans.ttf"),
                                                            letter, 1, 6, QStringLiteral("letter"));
        const auto *mesh = dynamic_cast<const TrelModelData *>(instance->getChild(0).data());
        float lo = 1e30f, hi = -1e30f;
        for (const QVector3D &p : *mesh->getVertexArray()) {
            lo = std::min(lo, p.y());
            hi = std::max(hi, p.y());
        }
        return std::make_pair(lo, hi);
    };
    // The capital is the measure: with an H of height 10, the feet of the others and the top of
    // the 1 may differ from its own by less than 0.5.
    const auto capital = boxOf(QStringLiteral("H"));
    // Letters that stand on the baseline stand on the same height; their own heights stay
    // the font's (an 'a' lower than an 'H', a '1' as tall as one), and a 'g' reaches below.
    for (const QString &letter : {QStringLiteral("1"), QStringLiteral("a"), QStringLiteral("L")})
        QVERIFY2(std::abs(boxOf(letter).first - capital.first)
                     < 0.05f * (capital.second - capital.first),
                 qPrintable(letter));
    QVERIFY(boxOf(QStringLiteral("a")).second < capital.second);
    QVERIFY(std::abs(boxOf(QStringLiteral("1")).second - capital.second)
            < 0.05f * (capital.second - capital.first));
    QVERIFY(boxOf(QStringLiteral("g")).first < capital.first);
}

TREL_TEST_GUILESS_MAIN(tst_TextLabelPlacement)
#include "tst_textlabelplacement.moc"
