/*
 * Checks that a rotation put into a 4x4 matrix comes back out of TrelMatrixUtils::getRotate, and
 * that a matrix without a usable rotation yields the identity quaternion. The data table supplies
 * a rotation and a translation per row; the test builds the matrix from them and compares the
 * answer with the rotation it started from.
 */
#include "TrelTestMain.h"

#include "scenegraph/TrelMatrixUtils.h"

#include <QtTest>

#include <cmath>
#include <limits>

class tst_MatrixUtils : public QObject
{
    Q_OBJECT

private slots:
    void getRotate_data();
    void getRotate();
    void degenerateMatrices();
};

void tst_MatrixUtils::getRotate_data()
{
    QTest::addColumn<QQuaternion>("rotation");
    QTest::addColumn<QVector3D>("translation");

    QTest::newRow("identity") << QQuaternion() << QVector3D();
    QTest::newRow("30 about x") << QQuaternion::fromAxisAndAngle(1, 0, 0, 30) << QVector3D();
    QTest::newRow("180 about x") << QQuaternion::fromAxisAndAngle(1, 0, 0, 180) << QVector3D();
    QTest::newRow("180 about y") << QQuaternion::fromAxisAndAngle(0, 1, 0, 180) << QVector3D();
    QTest::newRow("180 about z") << QQuaternion::fromAxisAndAngle(0, 0, 1, 180) << QVector3D();
    QTest::newRow("170 about a skew axis")
        << QQuaternion::fromAxisAndAngle(QVector3D(1, -2, 0.5f), 170) << QVector3D();
    QTest::newRow("default camera attitude with pan")
        << QQuaternion::fromAxisAndAngle(1, 0, 0, 295) * QQuaternion::fromAxisAndAngle(0, 0, 1, 205)
        << QVector3D(5, -40, 12);
}

void tst_MatrixUtils::getRotate()
{
    QFETCH(QQuaternion, rotation);
    QFETCH(QVector3D, translation);

    QMatrix4x4 m;
    // Translating first makes the matrix T * R, so the offset stays in the last column and the
    // upper 3x3 block is the pure rotation.
    m.translate(translation);
    m.rotate(rotation);
    const QQuaternion q = TrelMatrixUtils::getRotate(m);
    QVERIFY(std::abs(q.length() - 1.0f) < 1e-6f);
    // A quaternion and its negative describe the same rotation, so a dot product of -1 is as good
    // as 1 and only its magnitude counts.
    QVERIFY2(
        std::abs(std::abs(QQuaternion::dotProduct(q, rotation.normalized())) - 1.0f) < 1e-5f,
        qPrintable(
            QStringLiteral("got %1 %2 %3 %4").arg(q.scalar()).arg(q.x()).arg(q.y()).arg(q.z())));
}

void tst_MatrixUtils::degenerateMatrices()
{
    QMatrix4x4 zero;
    zero.fill(0.0f);
    QCOMPARE(TrelMatrixUtils::getRotate(zero), QQuaternion());

    QMatrix4x4 nan;
    // The matrix starts as the identity, so this one NaN is its sole bad entry.
    nan(1, 1) = std::numeric_limits<float>::quiet_NaN();
    QCOMPARE(TrelMatrixUtils::getRotate(nan), QQuaternion());
}

TREL_TEST_GUILESS_MAIN(tst_MatrixUtils)
#include "tst_matrixutils.moc"
