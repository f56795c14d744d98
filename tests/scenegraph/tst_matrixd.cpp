/*
 * Tests inversion, multiplication and decomposition of a 4x4 double matrix. Since the matrix acts
 * on row vectors and QMatrix4x4 on column vectors, reference transforms are built with Qt and
 * transposed on the way in. Decomposition is tested in two ways: simple matrices are compared
 * factor by factor, while those whose factors are less obvious or not unique are multiplied
 * together again and compared with the input.
 */
#include "SgTestTransforms.h"
#include "TrelTestMain.h"
#include "scenegraph/MatrixDecomposition.h"
#include "scenegraph/TrelMatrixd.h"

#include <QMatrix4x4>

#include <cmath>

// Lets the matrix be a column type in the data tables. The macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(TrelMatrixd)

namespace {

// QMatrix4x4 acts on column vectors; TrelMatrixd on row vectors.
TrelMatrixd fromQt(const QMatrix4x4 &m)
{
    TrelMatrixd result;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            result(r, c) = m(c, r);
    return result;
}

TrelMatrixd makeScale(double x, double y, double z)
{
    TrelMatrixd m;
    m.makeScale(x, y, z);
    return m;
}

TrelMatrixd makeTranslate(double x, double y, double z)
{
    TrelMatrixd m;
    m.makeTranslate(x, y, z);
    return m;
}

// The tolerance is absolute and applies to each element; 0.0 demands equal values.
bool fuzzyEqual(const TrelMatrixd &a, const TrelMatrixd &b, double tolerance = 1e-9)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (std::fabs(a(r, c) - b(r, c)) > tolerance)
                return false;
    return true;
}

using SgTestTransforms::sameRotation;

} // namespace

class tst_Matrixd : public QObject
{
    Q_OBJECT
private slots:
    void invert_data();
    void invert();
    void invertInPlace();
    void multOrderAndAliasing();
    void decomposeCases_data();
    void decomposeCases();
    void decomposeRebuilds_data();
    void decomposeRebuilds();
    void findMaxColumn();
};

void tst_Matrixd::invert_data()
{
    QTest::addColumn<TrelMatrixd>("matrix");
    QTest::addColumn<bool>("invertible");

    QTest::newRow("identity") << TrelMatrixd() << true;
    QTest::newRow("scale") << makeScale(2, 4, 8) << true;
    QTest::newRow("translate") << makeTranslate(1, -2, 3) << true;
    // The top left element is 0, so elimination cannot divide by it and must choose another pivot.
    QTest::newRow("needs pivoting")
        << TrelMatrixd(0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 5, 6, 7, 1) << true;
    // The last column is not 0, 0, 0, 1, so a shortcut for affine matrices would give a wrong
    // inverse.
    QTest::newRow("general") << TrelMatrixd(2, -1, 0, 0.5, 1, 3, -2, 0, 0, 1, 4, 1, 3, 0, 1, 2)
                             << true;
    QTest::newRow("zero row") << TrelMatrixd(1, 2, 3, 0, 0, 0, 0, 0, 4, 5, 6, 0, 7, 8, 9, 1)
                              << false;
    QTest::newRow("equal rows") << TrelMatrixd(1, 2, 3, 4, 1, 2, 3, 4, 0, 1, 0, 0, 0, 0, 1, 0)
                                << false;
    QTest::newRow("zero") << TrelMatrixd(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0) << false;
}

void tst_Matrixd::invert()
{
    QFETCH(TrelMatrixd, matrix);
    QFETCH(bool, invertible);

    TrelMatrixd inverse;
    QCOMPARE(inverse.invert(matrix), invertible);
    if (!invertible)
        return;
    TrelMatrixd product;
    // The product is checked from both sides, so the inverse has to work as the left and as the
    // right factor.
    product.mult(matrix, inverse);
    QVERIFY(fuzzyEqual(product, TrelMatrixd()));
    product.mult(inverse, matrix);
    QVERIFY(fuzzyEqual(product, TrelMatrixd()));
}

void tst_Matrixd::invertInPlace()
{
    TrelMatrixd m = makeScale(2, 4, 8);
    QVERIFY(m.invert(m));
    // The reciprocals of 2, 4 and 8 are exact in binary, which allows a tolerance of 0. Source and
    // destination are the same object, so input must not be overwritten before it is used.
    QVERIFY(fuzzyEqual(m, makeScale(0.5, 0.25, 0.125), 0.0));

    TrelMatrixd identity;
    QVERIFY(identity.invert(TrelMatrixd()));
    QVERIFY(fuzzyEqual(identity, TrelMatrixd(), 0.0));
}

void tst_Matrixd::multOrderAndAliasing()
{
    // Row vectors: the left factor acts first, so the origin is moved, then scaled.
    TrelMatrixd m;
    m.mult(makeTranslate(1, 2, 3), makeScale(2, 2, 2));
    QCOMPARE(m(3, 0), 2.0);
    QCOMPARE(m(3, 1), 4.0);
    QCOMPARE(m(3, 2), 6.0);
    QCOMPARE(m(3, 3), 1.0);

    const TrelMatrixd a(2, -1, 0, 0.5, 1, 3, -2, 0, 0, 1, 4, 1, 3, 0, 1, 2);
    const TrelMatrixd b(1, 0, 2, 0, 0, 1, 0, 3, 4, 0, 1, 0, 0, 2, 0, 1);
    TrelMatrixd expected;
    expected.mult(a, b);
    // The destination is in turn the left factor, the right factor and both. Writing elements
    // straight into it would spoil values still needed for later rows or columns.
    TrelMatrixd left = a;
    left.mult(left, b);
    QVERIFY(fuzzyEqual(left, expected, 0.0));
    TrelMatrixd right = b;
    right.mult(a, right);
    QVERIFY(fuzzyEqual(right, expected, 0.0));
    TrelMatrixd square = a;
    square.mult(square, square);
    TrelMatrixd squareExpected;
    squareExpected.mult(a, a);
    QVERIFY(fuzzyEqual(square, squareExpected, 0.0));
}

void tst_Matrixd::decomposeCases_data()
{
    QTest::addColumn<TrelMatrixd>("matrix");
    QTest::addColumn<QVector3D>("translation");
    QTest::addColumn<QQuaternion>("rotation");
    QTest::addColumn<QVector3D>("scale");

    QTest::newRow("translate") << makeTranslate(1, 2, 3) << QVector3D(1, 2, 3) << QQuaternion()
                               << QVector3D(1, 1, 1);
    // A mirror is no rotation, so the sign goes into the scale: -1 on all axes times a half turn
    // about x, diag(1, -1, -1), gives diag(-1, 1, 1).
    QTest::newRow("mirror x") << makeScale(-1, 1, 1) << QVector3D() << QQuaternion(0, 1, 0, 0)
                              << QVector3D(-1, -1, -1);
    QTest::newRow("uniform scale")
        << makeScale(2, 2, 2) << QVector3D() << QQuaternion() << QVector3D(2, 2, 2);

    QMatrix4x4 trs;
    // Each Qt call multiplies on the right, so a point is stretched first, then turned, then
    // moved.
    trs.translate(4, 5, 6);
    trs.rotate(90, 0, 0, 1);
    trs.scale(1, 2, 3);
    QTest::newRow("translate, turn, stretch")
        << fromQt(trs) << QVector3D(4, 5, 6) << QQuaternion::fromAxisAndAngle(0, 0, 1, 90)
        << QVector3D(1, 2, 3);
}

void tst_Matrixd::decomposeCases()
{
    QFETCH(TrelMatrixd, matrix);
    QFETCH(QVector3D, translation);
    QFETCH(QQuaternion, rotation);
    QFETCH(QVector3D, scale);

    TrelVec3d t, s;
    QQuaternion r, so;
    matrix.decompose(t, r, s, so);
    // Adding one avoids a relative comparison against zero, which would refuse the smallest
    // rounding error.
    QVERIFY(qFuzzyCompare(QVector3D(float(t.x), float(t.y), float(t.z)) + QVector3D(1, 1, 1),
                          translation + QVector3D(1, 1, 1)));
    QVERIFY2(sameRotation(r, rotation), qPrintable(QStringLiteral("rotation %1 %2 %3 %4")
                                                       .arg(r.scalar())
                                                       .arg(r.x())
                                                       .arg(r.y())
                                                       .arg(r.z())));
    QVERIFY(qFuzzyCompare(QVector3D(float(s.x), float(s.y), float(s.z)), scale));
    // An identity here ties the scale factors to the x, y and z axes in that order. Swapped
    // factors with a matching quarter turn would rebuild the same matrix but fail this check.
    QVERIFY(sameRotation(so, QQuaternion()));
}

void tst_Matrixd::decomposeRebuilds_data()
{
    QTest::addColumn<TrelMatrixd>("matrix");

    QMatrix4x4 sheared;
    sheared.translate(-3, 1, 2);
    sheared.rotate(30, 1, 1, 0);
    // Changing single elements after the rotation skews the axes, so the stretch no longer lies
    // along x, y and z.
    sheared(0, 1) += 0.4f;
    sheared(2, 0) += 0.3f;
    QTest::newRow("shear") << fromQt(sheared);

    QMatrix4x4 mirrored;
    mirrored.translate(1, 1, 1);
    mirrored.rotate(45, 0, 1, 0);
    mirrored.scale(2, -1, 0.5f);
    QTest::newRow("mirrored stretch") << fromQt(mirrored);

    QMatrix4x4 stretched;
    stretched.rotate(20, 0, 0, 1);
    stretched.scale(3, 1, 1);
    stretched.rotate(-50, 1, 0, 0);
    QTest::newRow("stretch along a turned axis") << fromQt(stretched);

    // With equal factors on x and y, any pair of perpendicular axes in that plane serves as well,
    // so the stretch rotation is not unique.
    QTest::newRow("two equal stretches") << makeScale(2, 2, 5);
    // The determinant is 0, so the decomposition has to manage without an inverse of the matrix.
    QTest::newRow("flat") << makeScale(1, 1, 0);
}

void tst_Matrixd::decomposeRebuilds()
{
    QFETCH(TrelMatrixd, matrix);

    TrelVec3d t, s;
    QQuaternion r, so;
    matrix.decompose(t, r, s, so);

    // A = T * R * U * (f K) * U^T in the column-vector form.
    QMatrix4x4 rebuilt;
    rebuilt.translate(float(t.x), float(t.y), float(t.z));
    rebuilt.rotate(r);
    rebuilt.rotate(so);
    rebuilt.scale(float(s.x), float(s.y), float(s.z));
    rebuilt.rotate(so.conjugated());
    // The rebuilt matrix went through float quaternions and a float matrix, hence a far wider
    // tolerance than the default.
    QVERIFY(fuzzyEqual(fromQt(rebuilt), matrix, 1e-4));
}

void tst_Matrixd::findMaxColumn()
{
    MatrixDecomposition::HMatrix zero = {};
    QCOMPARE(MatrixDecomposition::find_max_col(zero), -1);
    // The largest magnitude in the upper left 3x3 block is |-3| in column 2. The values of 100 in
    // the fourth column must be ignored, and a block of zeros gives -1.
    MatrixDecomposition::HMatrix m = {{0, 1, 0, 100}, {0, 0, -3, 0}, {2, 0, 0, 0}, {0, 0, 0, 100}};
    QCOMPARE(MatrixDecomposition::find_max_col(m), 2);
}

TREL_TEST_GUI_MAIN(tst_Matrixd)
#include "tst_matrixd.moc"
