#pragma once

#include <QQuaternion>

struct TrelVec3d
{
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

// 4 x 4 matrix of doubles in row order, row-vector convention: p' = p * M, the
// translation in row 3, and in a product the left factor acts first.
class TrelMatrixd
{
public:
    TrelMatrixd(); // identity
    TrelMatrixd(double a00, double a01, double a02, double a03, double a10, double a11, double a12,
                double a13, double a20, double a21, double a22, double a23, double a30, double a31,
                double a32, double a33);
    TrelMatrixd(const TrelMatrixd &other) = default;
    TrelMatrixd &operator=(const TrelMatrixd &other) = default;

    void set(double a00, double a01, double a02, double a03, double a10, double a11, double a12,
             double a13, double a20, double a21, double a22, double a23, double a30, double a31,
             double a32, double a33);
    void set(const double *values);

    double &operator()(int row, int col) { return m_mat[row][col]; }
    double operator()(int row, int col) const { return m_mat[row][col]; }

    void makeIdentity();
    void makeTranslate(double x, double y, double z);
    void makeScale(double x, double y, double z);

    // this = lhs * rhs; either operand may be this matrix.
    void mult(const TrelMatrixd &lhs, const TrelMatrixd &rhs);
    // this = inverse of mat (Gauss-Jordan, full pivoting). False for a singular mat,
    // leaving this matrix partly eliminated.
    bool invert(const TrelMatrixd &mat);

    // Affine split into translation, rotation, scale and scale orientation. A negative
    // determinant gives negative scales on all three axes.
    void decompose(TrelVec3d &translation, QQuaternion &rotation, TrelVec3d &scale,
                   QQuaternion &scaleOrientation) const;

private:
    double m_mat[4][4];
};
