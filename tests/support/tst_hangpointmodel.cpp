/*
 * Checks the geometry rules that turn mesh edges and corners into support points. A point collects
 * lines, and each line collects the faces on its two sides; whether those faces are coplanar
 * decides if the line survives, and their normals add up to the point's normal. Surviving lines
 * are divided into support points at a fixed spacing. A separate rectangle object thins out
 * candidates that lie close together and keeps a normal for them.
 */
#include "TrelTestMain.h"
#include "support/TrelHangPointModel.h"

#include <cmath>

using TrelSupportSpace::Face;

namespace {

QSharedPointer<Face> face(quint32 a, quint32 b, quint32 c, const QVector3D &normal)
{
    auto f = QSharedPointer<Face>::create();
    f->vertex0 = a;
    f->vertex1 = b;
    f->vertex2 = c;
    f->normal = normal;
    return f;
}

} // namespace

class tst_HangPointModel : public QObject
{
    Q_OBJECT
private slots:
    void attachFaces_data();
    void attachFaces();
    void equalLineTakesTheFace();
    void supportPoints_data();
    void supportPoints();
    void otherValidPoints();
    void pointNormal();
    void effectiveRealPointIgnoresKey();
    void containAndFaceEquality();
};

void tst_HangPointModel::attachFaces_data()
{
    QTest::addColumn<QList<QVector3D>>("normals");
    QTest::addColumn<int>("lines");

    QTest::newRow("one face stays") << QList<QVector3D>{{0, 0, -1}} << 1;
    QTest::newRow("coplanar second face drops the line")
        << QList<QVector3D>{{0, 0, -1}, {0, 0, -1}} << 0;
    QTest::newRow("crease keeps the line") << QList<QVector3D>{{0, 0, -1}, {0, 1, -1}} << 1;
}

void tst_HangPointModel::attachFaces()
{
    QFETCH(QList<QVector3D>, normals);
    QFETCH(int, lines);

    auto point = QSharedPointer<TrelHangPoint>::create(QVector3D(0, 0, 0));
    quint32 v = 10;
    for (const QVector3D &n : normals) {
        // Each round makes a new line with the same two ends, so the second face has to find its
        // way to the line already stored. The changing third vertex keeps the faces distinct: (0,
        // 1, 10) and (0, 1, 11) share just the edge.
        auto line = QSharedPointer<TrelHangLine>::create(point, QVector3D(1, 0, 0));
        point->addHangLineAndAttachFace(line, face(0, 1, v++, n));
    }
    QCOMPARE(point->hangLines().size(), lines);
    point->clearLines();
}

// Lines are matched by their ends, not by pointer. The duplicate is dropped and its face goes to
// the stored line, so a caller must not go on using the line it passed in.
void tst_HangPointModel::equalLineTakesTheFace()
{
    auto point = QSharedPointer<TrelHangPoint>::create(QVector3D(0, 0, 0));
    auto first = QSharedPointer<TrelHangLine>::create(point, QVector3D(1, 0, 0));
    auto second = QSharedPointer<TrelHangLine>::create(point, QVector3D(1, 0, 0));
    point->addHangLineAndAttachFace(first, face(0, 1, 2, {0, 0, -1}));
    point->addHangLineAndAttachFace(second, face(0, 1, 3, {0, 1, -1}));
    QCOMPARE(point->hangLines().size(), 1);
    QCOMPARE(point->hangLines().first(), first);
    QCOMPARE(first->attachFaces().size(), 2);
    QVERIFY(second->attachFaces().isEmpty());
    QVERIFY(point->isEffective());
    point->clearLines();
}

void tst_HangPointModel::supportPoints_data()
{
    QTest::addColumn<QVector3D>("end");
    QTest::addColumn<QList<QVector3D>>("expected");

    const float s = 2.0f;
    QTest::newRow("exactly s long gives its other end")
        << QVector3D(s, 0, 0) << QList<QVector3D>{{s, 0, 0}};
    QTest::newRow("shorter than s gives none") << QVector3D(1.9f, 0, 0) << QList<QVector3D>{};
    QTest::newRow("multiples of s") << QVector3D(5, 0, 0) << QList<QVector3D>{{2, 0, 0}, {4, 0, 0}};
    // A length of about 5 would allow points at 2 and 4, but the line is only about 1.1 degrees
    // off the vertical, so its steepness rules them out.
    QTest::newRow("near the upward vertical gives none")
        << QVector3D(0.1f, 0, 5) << QList<QVector3D>{};
}

void tst_HangPointModel::supportPoints()
{
    QFETCH(QVector3D, end);
    QFETCH(QList<QVector3D>, expected);

    auto point = QSharedPointer<TrelHangPoint>::create(QVector3D(0, 0, 0));
    const TrelHangLine line(point, end);
    const QList<QVector3D> points = line.supportPoints(2.0f, float(M_PI / 4.0));
    QCOMPARE(points.size(), expected.size());
    for (int i = 0; i < points.size(); ++i)
        QVERIFY2(qFuzzyCompare(points[i], expected[i]), qPrintable(QString::number(i)));
    // A zero spacing must not loop.
    QVERIFY(line.supportPoints(0.0f, 1.0f).isEmpty());
}

void tst_HangPointModel::otherValidPoints()
{
    TrelEffectiveRect rect;
    const QVector3D down(0, 0, -1);
    const float r = 1.0f;
    auto add = [&](const QVector3D &p, const QVector3D &n = QVector3D(0, 0, -1)) {
        rect.addOtherValid3DPoint(p, QPointF(), r, 0, 0, QMatrix4x4(), QMatrix4x4(), QRect(), n);
    };
    add({0, 0, 5});
    // The distance is sqrt(1 + 1) = 1.41, inside 2 r = 2, so only the lower of the two may stay.
    add({1, 0, 6}); // higher neighbour within 2 r: not taken
    QCOMPARE(rect.OtherValid3DPoint(), (QList<QVector3D>{{0, 0, 5}}));
    // The normal is given with length 2 and read back below as the unit vector down.
    add({1, 0, 4}, {0, 0, -2}); // lower neighbour replaces it
    QCOMPARE(rect.OtherValid3DPoint(), (QList<QVector3D>{{1, 0, 4}}));
    QCOMPARE(rect.getPointNormal({1, 0, 4}), down);
    add({5, 0, 9});                   // farther than 2 r: both kept
    // This point is low and 4 mm sideways from its nearest neighbour, so distance does not exclude
    // it. Its normal does: scaled to unit length, z is -0.41, short of -0.5.
    add({9, 0, 1}, {0, 0.9f, -0.4f}); // facing less than half down: refused
    QCOMPARE(rect.OtherValid3DPoint(), (QList<QVector3D>{{1, 0, 4}, {5, 0, 9}}));
}

void tst_HangPointModel::pointNormal()
{
    TrelEffectiveRect rect;
    // An unknown point gets straight down as its normal, not a null vector.
    QCOMPARE(rect.getPointNormal({3, 3, 3}), QVector3D(0, 0, -1));

    auto point = QSharedPointer<TrelHangPoint>::create(QVector3D(0, 0, 1));
    auto line = QSharedPointer<TrelHangLine>::create(point, QVector3D(3, 0, 1));
    point->addHangLineAndAttachFace(line, face(0, 1, 2, {0, 0, -1}));
    point->addHangLineAndAttachFace(line, face(0, 1, 3, {0, 1, -1}));
    // The plain sum (0, 0, -1) + (0, 1, -1), not scaled to unit length.
    QCOMPARE(point->pointNormal(), QVector3D(0, 1, -2));
    // The line's far end counts as horizontal because it has the same z = 1 as the point.
    QCOMPARE(point->findHorizontalPoint(), (QList<QVector3D>{{3, 0, 1}}));
    point->clearLines();
}

void tst_HangPointModel::effectiveRealPointIgnoresKey()
{
    TrelEffectiveRect rect;
    // With nothing stored yet, any position is accepted.
    QVERIFY(rect.EffectiveRealPoint(1, {0, 0, 0}, 1.0f));
    rect.addEffectiveReal3DPoint(7, {0, 0, 0}, {0, 0, -1});
    rect.addEffectiveReal3DPoint(7, {0, 0, 0}, {0, 1, 0}); // repeated: normal unchanged
    QCOMPARE(rect.getFaceIndexToNormals().value(7), QVector3D(0, 0, -1));
    // Key 1 differs from the stored key 7, yet the point is refused: distance decides, whatever
    // the key.
    QVERIFY(!rect.EffectiveRealPoint(1, {0.5f, 0, 0}, 1.0f));
    QList<QVector3D> nearPoints;
    QVERIFY(!rect.EffectiveRealPoint(2, {0.5f, 0, 0}, 1.0f, nearPoints));
    QCOMPARE(nearPoints, (QList<QVector3D>{{0, 0, 0}}));
    // With 1.0 passed, 0.5 away is refused and 0.9 accepted, so the limit lies below the passed
    // value.
    QVERIFY(rect.EffectiveRealPoint(2, {0.9f, 0, 0}, 1.0f));
}

void tst_HangPointModel::containAndFaceEquality()
{
    QList<QSharedPointer<Face>> faces;
    faces.append(face(1, 2, 3, {}));
    faces.append(face(4, 5, 6, {}));
    // The same corners as the second face, starting elsewhere: a rotated order still counts as
    // equal. On a match the caller's pointer is replaced by the stored face and the index is set;
    // without one the index becomes -1, even though (1, 2, 4) shares two corners with the first
    // face.
    QSharedPointer<Face> probe = face(6, 4, 5, {});
    int index = 7;
    QVERIFY(TrelSupportSpace::contain(faces, probe, index));
    QCOMPARE(index, 1);
    QCOMPARE(probe, faces[1]);
    QSharedPointer<Face> missing = face(1, 2, 4, {});
    QVERIFY(!TrelSupportSpace::contain(faces, missing, index));
    QCOMPARE(index, -1);
}

TREL_TEST_GUILESS_MAIN(tst_HangPointModel)
#include "tst_hangpointmodel.moc"
