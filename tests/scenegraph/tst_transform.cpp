/*
 * Checks the matrices of a position, attitude and scale transform and how its bounding box is
 * cached. Changes go in through the setters, and the boxes of the transform and its parent are
 * then read back. A finite move shifts a cached box in place, while rotation and scale mark it
 * invalid; in both cases the parent's box becomes invalid. The tests therefore read the boxes once
 * before a change, so that there is a cached state to shift or drop.
 */
#include "SgTestNodes.h"
#include "TrelTestMain.h"
#include "scenegraph/TrelPositionAttitudeTransfrom.h"

#include <limits>

class tst_Transform : public QObject
{
    Q_OBJECT
private slots:
    void newTransformIsIdentity();
    void localMatrixIsTranslateRotateScale();
    void setPositionShiftsCachedBox();
    void rotationAndScaleInvalidateUpwards_data();
    void rotationAndScaleInvalidateUpwards();
    void worldToLocalInvertsLocal_data();
    void worldToLocalInvertsLocal();
    void nonFinitePositionDoesNotPoisonBox();
    void nestedTransformsCompose();
    void plainDrawableAddsNothing();
};

static bool fuzzyEqual(const QVector3D &a, const QVector3D &b)
{
    // An absolute distance is used because many expected coordinates are 0, where a relative
    // comparison would reject tiny rounding errors from the rotation. A NaN coordinate makes the
    // result false.
    return (a - b).length() < 1e-4f;
}

void tst_Transform::newTransformIsIdentity()
{
    TrelPositionAttitudeTransfrom pat;
    QMatrix4x4 local;
    pat.computeLocalToWorldMatrix(local);
    QVERIFY(local.isIdentity());
    pat.addChild(makeCube(0, 1));
    pat.addChild(makeCube(-3, -2));
    // The box spans both cubes, from the low corner of the second to the high corner of the first.
    QCOMPARE(pat.getBoundingBox(), TrelBoundingBoxf(-3, -3, -3, 1, 1, 1));
}

void tst_Transform::localMatrixIsTranslateRotateScale()
{
    TrelPositionAttitudeTransfrom pat;
    pat.setPosition(QVector3D(10, 0, 0));
    pat.setAttitude(QQuaternion::fromAxisAndAngle(0, 0, 1, 90));
    pat.setScale(QVector3D(2, 2, 2));
    QMatrix4x4 local;
    pat.computeLocalToWorldMatrix(local);
    // Scale acts first, then rotation, then translation: (1, 0, 0) becomes (2, 0, 0), then (0, 2,
    // 0), then (10, 2, 0). Another order would end at a different point.
    QVERIFY(fuzzyEqual(local.map(QVector3D(1, 0, 0)), QVector3D(10, 2, 0)));

    // The running matrix is multiplied on the left of the local one.
    QMatrix4x4 running;
    running.translate(0, 0, 5);
    pat.computeLocalToWorldMatrix(running);
    QVERIFY(fuzzyEqual(running.map(QVector3D(1, 0, 0)), QVector3D(10, 2, 5)));

    pat.addChild(QSharedPointer<PointsDrawable>::create(QList<QVector3D>{QVector3D(1, 0, 0)}));
    // One point gives a box whose two corners coincide, and it still has to be carried through the
    // transform.
    const TrelBoundingBoxf box = pat.getBoundingBox();
    QVERIFY(fuzzyEqual(box.minPoint(), QVector3D(10, 2, 0)));
    QVERIFY(fuzzyEqual(box.maxPoint(), QVector3D(10, 2, 0)));
}

void tst_Transform::setPositionShiftsCachedBox()
{
    auto parent = QSharedPointer<TrelGroup>::create();
    auto pat = QSharedPointer<TrelPositionAttitudeTransfrom>::create();
    auto mesh = makeCube(0, 1);
    parent->addChild(pat);
    pat->addChild(mesh);
    // Fills both caches before the move; without a cached box there would be nothing for
    // setPosition() to shift.
    pat->getBoundingBox();
    parent->getBoundingBox();

    pat->setPosition(QVector3D(5, 0, -1));
    QVERIFY(pat->isBoundValid());
    QVERIFY(!parent->isBoundValid());
    QCOMPARE(mesh->computeCount, 2);
    QCOMPARE(pat->getBoundingBox(), TrelBoundingBoxf(5, 0, -1, 6, 1, 0));
    // Reading the moved box leaves the count where it was, so the result came from adding the
    // offset (5, 0, -1) to the cached box and not from the mesh again.
    QCOMPARE(mesh->computeCount, 2);
    QCOMPARE(parent->getBoundingBox(), TrelBoundingBoxf(5, 0, -1, 6, 1, 0));

    // An empty transform stays empty when moved.
    TrelPositionAttitudeTransfrom empty;
    empty.getBoundingBox();
    empty.setPosition(QVector3D(1e30f, 0, 0));
    QVERIFY(!empty.getBoundingBox().valid());
}

void tst_Transform::rotationAndScaleInvalidateUpwards_data()
{
    QTest::addColumn<bool>("rotate");
    QTest::newRow("scale") << false;
    QTest::newRow("attitude") << true;
}

void tst_Transform::rotationAndScaleInvalidateUpwards()
{
    QFETCH(bool, rotate);
    auto root = QSharedPointer<TrelGroup>::create();
    auto pat = QSharedPointer<TrelPositionAttitudeTransfrom>::create();
    root->addChild(pat);
    pat->addChild(makeCube(0, 1));
    pat->getBoundingBox();
    root->getBoundingBox();

    if (rotate)
        pat->setAttitude(QQuaternion::fromAxisAndAngle(0, 0, 1, 180));
    else
        pat->setScale(QVector3D(2, 1, 1));
    QVERIFY(!pat->isBoundValid());
    QVERIFY(!root->isBoundValid());
    // Half a turn about z maps (x, y) to (-x, -y), so 0..1 becomes -1..0 on both axes and z stays.
    // The scale stretches x alone to 0..2.
    const TrelBoundingBoxf expected
        = rotate ? TrelBoundingBoxf(-1, -1, 0, 0, 0, 1) : TrelBoundingBoxf(0, 0, 0, 2, 1, 1);
    const TrelBoundingBoxf box = root->getBoundingBox();
    QVERIFY(fuzzyEqual(box.minPoint(), expected.minPoint()));
    QVERIFY(fuzzyEqual(box.maxPoint(), expected.maxPoint()));
}

void tst_Transform::worldToLocalInvertsLocal_data()
{
    QTest::addColumn<QVector3D>("scale");
    QTest::addColumn<bool>("singular");
    QTest::newRow("uneven scale") << QVector3D(2, 0.5f, 3) << false;
    QTest::newRow("mirror scale") << QVector3D(-1, 1, 1) << false;
    QTest::newRow("zero x scale") << QVector3D(0, 1, 1) << true;
    QTest::newRow("all zero") << QVector3D(0, 0, 0) << true;
}

void tst_Transform::worldToLocalInvertsLocal()
{
    QFETCH(QVector3D, scale);
    QFETCH(bool, singular);
    TrelPositionAttitudeTransfrom pat;
    pat.setPosition(QVector3D(3, -4, 5));
    pat.setAttitude(QQuaternion::fromAxisAndAngle(1, 1, 0, 30));
    pat.setScale(scale);

    QMatrix4x4 local;
    pat.computeLocalToWorldMatrix(local);
    QMatrix4x4 inverse;
    // Fills the target with a translation on purpose. computeWorldToLocalMatrix() must replace
    // what it is given, unlike computeLocalToWorldMatrix(), which multiplies onto it; a leftover 7
    // would show up in both branches below.
    inverse.translate(7, 7, 7);
    pat.computeWorldToLocalMatrix(inverse);
    if (singular) {
        QVERIFY(inverse.isIdentity());
        pat.addChild(makeCube(0, 1));
        // Zero scale flattens the cube to a sheet, or to the single point (3, -4, 5), yet that is
        // still a valid box.
        QVERIFY(pat.getBoundingBox().valid());
    } else {
        QVERIFY(fuzzyEqual((inverse * local).map(QVector3D(1, 2, 3)), QVector3D(1, 2, 3)));
    }
}

void tst_Transform::nonFinitePositionDoesNotPoisonBox()
{
    auto root = QSharedPointer<TrelGroup>::create();
    auto pat = QSharedPointer<TrelPositionAttitudeTransfrom>::create();
    root->addChild(pat);
    pat->addChild(makeCube(0, 1));
    pat->getBoundingBox();

    pat->setPosition(QVector3D(std::numeric_limits<float>::quiet_NaN(), 0, 0));
    // A cached box shifted by NaN could not be recovered by a later shift, as NaN plus a number
    // stays NaN. The cache is dropped instead, and the next finite position yields a box from the
    // children again.
    QVERIFY(!pat->isBoundValid());
    QVERIFY(!pat->getBoundingBox().valid());
    pat->setPosition(QVector3D(2, 0, 0));
    QCOMPARE(pat->getBoundingBox(), TrelBoundingBoxf(2, 0, 0, 3, 1, 1));
    QCOMPARE(root->getBoundingBox(), TrelBoundingBoxf(2, 0, 0, 3, 1, 1));
}

void tst_Transform::nestedTransformsCompose()
{
    auto outer = QSharedPointer<TrelPositionAttitudeTransfrom>::create();
    auto inner = QSharedPointer<TrelPositionAttitudeTransfrom>::create();
    outer->addChild(inner);
    inner->addChild(makeCube(0, 1));
    outer->setScale(QVector3D(2, 2, 2));
    inner->setPosition(QVector3D(1, 0, 0));
    // The inner move acts before the outer scale: x runs 0..1, then 1..2, then 2..4.
    QCOMPARE(outer->getBoundingBox(), TrelBoundingBoxf(2, 0, 0, 4, 2, 2));

    inner->setScale(QVector3D(1, 1, 3));
    // The outer box was cached by the check above, so the inner change has to reach it: z runs
    // 0..1, then 0..3, then 0..6.
    QCOMPARE(outer->getBoundingBox(), TrelBoundingBoxf(2, 0, 0, 4, 2, 6));
}

void tst_Transform::plainDrawableAddsNothing()
{
    TrelPositionAttitudeTransfrom pat;
    pat.addChild(QSharedPointer<TrelDrawable>::create());
    // A child without geometry must not count as a point at the origin, which would make this box
    // valid.
    QVERIFY(!pat.getBoundingBox().valid());
    pat.addChild(makeCube(0, 1));
    QCOMPARE(pat.getBoundingBox(), TrelBoundingBoxf(0, 0, 0, 1, 1, 1));
}

TREL_TEST_GUILESS_MAIN(tst_Transform)
#include "tst_transform.moc"
