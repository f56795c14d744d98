/*
 * Checks when a bounding box counts as valid and how it grows by points and by other boxes, with
 * attention to empty, inverted and NaN input. The data rows pair a box with the expected validity
 * or with the result of merging it into a unit box.
 */
#include "TrelTestMain.h"
#include "scenegraph/TrelBoundingBoxf.h"

#include <cmath>
#include <limits>

class tst_BoundingBox : public QObject
{
    Q_OBJECT
private slots:
    void newBoxIsEmpty();
    void validity_data();
    void validity();
    void expandByPoint();
    void expandByBox_data();
    void expandByBox();
};

void tst_BoundingBox::newBoxIsEmpty()
{
    const TrelBoundingBoxf box;
    QVERIFY(!box.valid());
    // An empty box is inverted to the extremes of float, so the first point added becomes both
    // minimum and maximum.
    QCOMPARE(box.xMin(), 3.4028235e38f);
    QCOMPARE(box.zMax(), -3.4028235e38f);
}

void tst_BoundingBox::validity_data()
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    QTest::addColumn<TrelBoundingBoxf>("box");
    QTest::addColumn<bool>("valid");
    QTest::newRow("unit") << TrelBoundingBoxf(0, 0, 0, 1, 1, 1) << true;
    // Minimum equal to maximum is allowed; only a minimum above the maximum, or a NaN, makes a box
    // invalid.
    QTest::newRow("flat in z") << TrelBoundingBoxf(0, 0, 2, 1, 1, 2) << true;
    QTest::newRow("single point") << TrelBoundingBoxf(1, 2, 3, 1, 2, 3) << true;
    QTest::newRow("inverted y") << TrelBoundingBoxf(0, 1, 0, 1, 0, 1) << false;
    QTest::newRow("NaN min x") << TrelBoundingBoxf(nan, 0, 0, 1, 1, 1) << false;
    QTest::newRow("NaN max z") << TrelBoundingBoxf(0, 0, 0, 1, 1, nan) << false;
}

void tst_BoundingBox::validity()
{
    QFETCH(TrelBoundingBoxf, box);
    QFETCH(bool, valid);
    QCOMPARE(box.valid(), valid);
}

void tst_BoundingBox::expandByPoint()
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    TrelBoundingBoxf box;
    box.expandBy(QVector3D(1, 2, 3));
    QVERIFY(box.valid());
    QCOMPARE(box.minPoint(), QVector3D(1, 2, 3));
    QCOMPARE(box.maxPoint(), QVector3D(1, 2, 3));
    box.expandBy(QVector3D(-1, 5, nan));
    // The NaN axis is left alone; the others grow.
    QCOMPARE(box.minPoint(), QVector3D(-1, 2, 3));
    QCOMPARE(box.maxPoint(), QVector3D(1, 5, 3));
    QVERIFY(box.valid());
    // The midpoint per axis: (-1 + 1) / 2 = 0, (2 + 5) / 2 = 3.5, and z unchanged at 3.
    QCOMPARE(box.center(), QVector3D(0, 3.5f, 3));
}

void tst_BoundingBox::expandByBox_data()
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    QTest::addColumn<TrelBoundingBoxf>("other");
    QTest::addColumn<TrelBoundingBoxf>("expected");
    const TrelBoundingBoxf start(0, 0, 0, 1, 1, 1);
    QTest::newRow("larger") << TrelBoundingBoxf(-1, 0, 0, 2, 3, 1)
                            << TrelBoundingBoxf(-1, 0, 0, 2, 3, 1);
    QTest::newRow("inside") << TrelBoundingBoxf(0.2f, 0.2f, 0.2f, 0.5f, 0.5f, 0.5f) << start;
    QTest::newRow("empty adds nothing") << TrelBoundingBoxf() << start;
    // An invalid box is skipped as a whole, unlike a point with one NaN: merged axis by axis, its
    // y and z would stretch the result to -5 and 9.
    QTest::newRow("NaN box adds nothing") << TrelBoundingBoxf(nan, -5, -5, 9, 9, 9) << start;
    QTest::newRow("inverted adds nothing") << TrelBoundingBoxf(5, 5, 5, -5, -5, -5) << start;
}

void tst_BoundingBox::expandByBox()
{
    QFETCH(TrelBoundingBoxf, other);
    QFETCH(TrelBoundingBoxf, expected);
    TrelBoundingBoxf box(0, 0, 0, 1, 1, 1);
    box.expandBy(other);
    QCOMPARE(box, expected);
}

TREL_TEST_GUILESS_MAIN(tst_BoundingBox)
#include "tst_boundingbox.moc"
