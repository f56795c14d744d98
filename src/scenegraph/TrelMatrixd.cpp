/*
 * A 4 x 4 matrix of doubles for row vectors, with the translation in the bottom row. The setters
 * and factories all end in the array form of set, while multiplication and inversion write the
 * cells themselves. Decomposition hands a transposed copy to MatrixDecomposition and converts the
 * parts it gets back.
 */
#include "TrelMatrixd.h"

#include "MatrixDecomposition.h"

#include <cmath>
#include <utility>

TrelMatrixd::TrelMatrixd()
{
    makeIdentity();
}

TrelMatrixd::TrelMatrixd(double a00, double a01, double a02, double a03, double a10, double a11,
                         double a12, double a13, double a20, double a21, double a22, double a23,
                         double a30, double a31, double a32, double a33)
{
    set(a00, a01, a02, a03, a10, a11, a12, a13, a20, a21, a22, a23, a30, a31, a32, a33);
}

void TrelMatrixd::set(double a00, double a01, double a02, double a03, double a10, double a11,
                      double a12, double a13, double a20, double a21, double a22, double a23,
                      double a30, double a31, double a32, double a33)
{
    const double values[16]
        = {a00, a01, a02, a03, a10, a11, a12, a13, a20, a21, a22, a23, a30, a31, a32, a33};
    set(values);
}

// Reads 16 values row by row, so values[6] lands in row 1, column 2.
void TrelMatrixd::set(const double *values)
{
    for (int i = 0; i < 16; ++i)
        m_mat[i / 4][i % 4] = values[i];
}

void TrelMatrixd::makeIdentity()
{
    set(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
}

void TrelMatrixd::makeTranslate(double x, double y, double z)
{
    set(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1);
}

void TrelMatrixd::makeScale(double x, double y, double z)
{
    set(x, 0, 0, 0, 0, y, 0, 0, 0, 0, z, 0, 0, 0, 0, 1);
}

// With row vectors lhs acts first: a translation by (1, 0, 0) times a scale of 2 has (2, 0, 0) in
// its bottom row.
void TrelMatrixd::mult(const TrelMatrixd &lhs, const TrelMatrixd &rhs)
{
    // Computed into a temporary so that an operand may alias this matrix.
    double result[4][4];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            result[r][c] = lhs.m_mat[r][0] * rhs.m_mat[0][c] + lhs.m_mat[r][1] * rhs.m_mat[1][c]
                           + lhs.m_mat[r][2] * rhs.m_mat[2][c] + lhs.m_mat[r][3] * rhs.m_mat[3][c];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m_mat[r][c] = result[r][c];
}

// Gauss-Jordan elimination in place, with the pivot sought over all unused rows and columns. On
// false this matrix is left partly reduced, neither the input nor an inverse.
bool TrelMatrixd::invert(const TrelMatrixd &mat)
{
    if (&mat != this)
        *this = mat;

    // ipiv marks the columns already used as pivots; indxr and indxc record each step's row and
    // column for the final swaps.
    int indxc[4], indxr[4], ipiv[4] = {0, 0, 0, 0};
    int icol = 0, irow = 0;
    for (int i = 0; i < 4; ++i) {
        double big = 0.0;
        for (int j = 0; j < 4; ++j) {
            if (ipiv[j] == 1)
                continue;
            for (int k = 0; k < 4; ++k) {
                if (ipiv[k] == 0) {
                    // The >= lets a zero entry be chosen when nothing larger is left, so a
                    // singular matrix reaches the zero test below.
                    if (std::fabs(m_mat[j][k]) >= big) {
                        big = std::fabs(m_mat[j][k]);
                        irow = j;
                        icol = k;
                    }
                } else if (ipiv[k] > 1) {
                    return false;
                }
            }
        }
        ++ipiv[icol];
        // Brings the pivot onto the diagonal, after which row icol counts as used.
        if (irow != icol)
            for (int l = 0; l < 4; ++l)
                std::swap(m_mat[irow][l], m_mat[icol][l]);
        indxr[i] = irow;
        indxc[i] = icol;
        if (m_mat[icol][icol] == 0.0)
            return false;
        const double pivinv = 1.0 / m_mat[icol][icol];
        // Writing 1 before scaling leaves the reciprocal in the pivot's cell, so the inverse grows
        // in the same storage: a pivot of 4 followed by 8 becomes 0.25 and 2.
        m_mat[icol][icol] = 1.0;
        for (int l = 0; l < 4; ++l)
            m_mat[icol][l] *= pivinv;
        for (int ll = 0; ll < 4; ++ll) {
            if (ll == icol)
                continue;
            const double dum = m_mat[ll][icol];
            // Cleared first for the same reason: the subtraction then leaves this cell's share of
            // the inverse.
            m_mat[ll][icol] = 0.0;
            for (int l = 0; l < 4; ++l)
                m_mat[ll][l] -= m_mat[icol][l] * dum;
        }
    }
    // Row swaps of the input are column swaps of its inverse, and they have to be undone last to
    // first.
    for (int l = 3; l >= 0; --l) {
        if (indxr[l] != indxc[l])
            for (int k = 0; k < 4; ++k)
                std::swap(m_mat[k][indxr[l]], m_mat[k][indxc[l]]);
    }
    return true;
}

void TrelMatrixd::decompose(TrelVec3d &translation, QQuaternion &rotation, TrelVec3d &scale,
                            QQuaternion &scaleOrientation) const
{
    // Rows and columns change places because the decomposition expects column vectors, with the
    // translation in the last column.
    MatrixDecomposition::HMatrix hmatrix;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            hmatrix[i][j] = m_mat[j][i];

    MatrixDecomposition::_affineParts parts;
    MatrixDecomposition::decompAffine(hmatrix, &parts);

    // The parts are homogeneous, so they are divided by w unless it is zero.
    double mul = parts.t.w != 0.0 ? 1.0 / parts.t.w : 1.0;
    translation = TrelVec3d{parts.t.x * mul, parts.t.y * mul, parts.t.z * mul};

    rotation = QQuaternion(float(parts.q.w), float(parts.q.x), float(parts.q.y), float(parts.q.z));

    mul = parts.k.w != 0.0 ? 1.0 / parts.k.w : 1.0;
    // The factor f applies to all three axes, so a negative sign in it flips them together.
    mul *= parts.f;
    scale = TrelVec3d{parts.k.x * mul, parts.k.y * mul, parts.k.z * mul};

    // QQuaternion takes the scalar first and stores floats, so both rotations lose precision that
    // translation and scale keep.
    scaleOrientation
        = QQuaternion(float(parts.u.w), float(parts.u.x), float(parts.u.y), float(parts.u.z));
}
