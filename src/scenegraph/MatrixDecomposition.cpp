/*
 * Splits an affine matrix into translation, mirror sign, rotation, and stretch along rotated axes.
 * decompAffine() runs the steps in a fixed order: polarDecomp() separates an orthogonal Q from a
 * symmetric S, spectDecomp() diagonalizes S, and snuggle() picks, among equivalent stretch axes,
 * those nearest the coordinate axes. Orthogonal matrices become quaternions through
 * quatFromMatrix(). The matrix products fill just the upper 3 x 3, so mat_pad() supplies row and
 * column W.
 */
#include "MatrixDecomposition.h"

#include <cmath>

namespace MatrixDecomposition {

namespace {

const HMatrix mat_id = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

// mat_tpose() and mat_mult() leave row and column W unset in polarDecomp(), and quatFromMatrix()
// reads A[W][W], so it has to be 1.
void mat_pad(HMatrix A)
{
    A[W][X] = A[X][W] = A[W][Y] = A[Y][W] = A[W][Z] = A[Z][W] = 0;
    A[W][W] = 1;
}

void mat_copy(HMatrix C, const HMatrix A, int n)
{
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            C[i][j] = A[i][j];
}

void mat_tpose(HMatrix AT, const HMatrix A, int n)
{
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            AT[i][j] = A[j][i];
}

constexpr double SQRTHALF = 0.7071067811865476;

inline double sgn(bool negative, double v)
{
    return negative ? -v : v;
}

// a[3] is the scratch slot, so the array needs four entries although three are permuted.
inline void swapEntries(double *a, int i, int j)
{
    a[3] = a[i];
    a[i] = a[j];
    a[j] = a[3];
}

inline void cycle(double *a, bool forward)
{
    if (forward) {
        a[3] = a[0];
        a[0] = a[1];
        a[1] = a[2];
        a[2] = a[3];
    } else {
        a[3] = a[2];
        a[2] = a[1];
        a[1] = a[0];
        a[0] = a[3];
    }
}

} // namespace

Quat Qt_(double x, double y, double z, double w)
{
    return Quat{x, y, z, w};
}

Quat Qt_Conj(Quat q)
{
    return Quat{-q.x, -q.y, -q.z, q.w};
}

Quat Qt_Mul(Quat qL, Quat qR)
{
    Quat qq;
    qq.w = qL.w * qR.w - qL.x * qR.x - qL.y * qR.y - qL.z * qR.z;
    qq.x = qL.w * qR.x + qL.x * qR.w + qL.y * qR.z - qL.z * qR.y;
    qq.y = qL.w * qR.y + qL.y * qR.w + qL.z * qR.x - qL.x * qR.z;
    qq.z = qL.w * qR.z + qL.z * qR.w + qL.x * qR.y - qL.y * qR.x;
    return qq;
}

Quat Qt_Scale(Quat q, double w)
{
    return Quat{q.x * w, q.y * w, q.z * w, q.w * w};
}

void mat_mult(HMatrix A, HMatrix B, HMatrix AB)
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            AB[i][j] = A[i][0] * B[0][j] + A[i][1] * B[1][j] + A[i][2] * B[2][j];
}

double vdot(const double *va, const double *vb)
{
    return va[0] * vb[0] + va[1] * vb[1] + va[2] * vb[2];
}

void vcross(const double *va, const double *vb, double *v)
{
    v[0] = va[1] * vb[2] - va[2] * vb[1];
    v[1] = va[2] * vb[0] - va[0] * vb[2];
    v[2] = va[0] * vb[1] - va[1] * vb[0];
}

// For an invertible M the result is det(M) times the inverse transpose, and its row 0 dotted with
// M[0] gives det(M); polarDecomp() relies on both.
void adjoint_transpose(HMatrix M, HMatrix MadjT)
{
    vcross(M[1], M[2], MadjT[0]);
    vcross(M[2], M[0], MadjT[1]);
    vcross(M[0], M[1], MadjT[2]);
}

double mat_norm(HMatrix M, int tpose)
{
    double max = 0.0;
    for (int i = 0; i < 3; ++i) {
        const double sum = tpose ? std::fabs(M[0][i]) + std::fabs(M[1][i]) + std::fabs(M[2][i])
                                 : std::fabs(M[i][0]) + std::fabs(M[i][1]) + std::fabs(M[i][2]);
        if (max < sum)
            max = sum;
    }
    return max;
}

double norm_inf(HMatrix M)
{
    return mat_norm(M, 0);
}

double norm_one(HMatrix M)
{
    return mat_norm(M, 1);
}

int find_max_col(HMatrix M)
{
    double max = 0.0;
    int col = -1;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            const double a = std::fabs(M[i][j]);
            if (a > max) {
                max = a;
                col = j;
            }
        }
    }
    return col;
}

// Builds a Householder vector of length sqrt(2), so subtracting u * (u . x) reflects without a
// further factor 2. v = (0, 0, 3) gives u = (0, 0, 1.414), and the reflection sends v to (0, 0,
// -3). v must not be zero, which would divide by zero; u may be the same array as v.
void make_reflector(const double *v, double *u)
{
    double s = std::sqrt(vdot(v, v));
    u[0] = v[0];
    u[1] = v[1];
    u[2] = v[2] + ((v[2] < 0.0) ? -s : s);
    s = std::sqrt(2.0 / vdot(u, u));
    u[0] = u[0] * s;
    u[1] = u[1] * s;
    u[2] = u[2] * s;
}

void reflect_cols(HMatrix M, const double *u)
{
    for (int i = 0; i < 3; ++i) {
        const double s = u[0] * M[0][i] + u[1] * M[1][i] + u[2] * M[2][i];
        for (int j = 0; j < 3; ++j)
            M[j][i] -= u[j] * s;
    }
}

void reflect_rows(HMatrix M, const double *u)
{
    for (int i = 0; i < 3; ++i) {
        const double s = vdot(u, M[i]);
        for (int j = 0; j < 3; ++j)
            M[i][j] -= u[j] * s;
    }
}

void do_rank1(HMatrix M, HMatrix Q)
{
    double v1[3], v2[3];
    mat_copy(Q, mat_id, 4);
    // With rank 1 some column of M is non-zero.
    const int col = find_max_col(M);
    if (col < 0)
        return; // rank 0
    v1[0] = M[0][col];
    v1[1] = M[1][col];
    v1[2] = M[2][col];
    make_reflector(v1, v1);
    reflect_cols(M, v1);
    v2[0] = M[2][0];
    v2[1] = M[2][1];
    v2[2] = M[2][2];
    make_reflector(v2, v2);
    reflect_rows(M, v2);
    if (M[2][2] < 0.0)
        Q[2][2] = -1.0;
    reflect_cols(Q, v1);
    reflect_rows(Q, v2);
}

// For a rank 2 matrix, a column of MadjT is perpendicular to the columns of M, so reflecting it
// onto the Z axis clears row 2 of M. The cross product of the remaining rows does the same for
// column 2, which leaves a 2 x 2 problem. M is overwritten.
void do_rank2(HMatrix M, HMatrix MadjT, HMatrix Q)
{
    double v1[3], v2[3];
    // With rank 2 some column of the adjoint transpose is non-zero.
    const int col = find_max_col(MadjT);
    if (col < 0) {
        do_rank1(M, Q);
        return;
    }
    v1[0] = MadjT[0][col];
    v1[1] = MadjT[1][col];
    v1[2] = MadjT[2][col];
    make_reflector(v1, v1);
    reflect_cols(M, v1);
    vcross(M[0], M[1], v2);
    make_reflector(v2, v2);
    reflect_rows(M, v2);
    // Taken out before Q is written, because polarDecomp() passes one matrix as both M and Q.
    const double w = M[0][0], x = M[0][1], y = M[1][0], z = M[1][1];
    double c, s, d;
    // A positive 2 x 2 determinant calls for a rotation, otherwise a reflection. The block (0, -1;
    // 1, 0) has 0 > -1, so c = 0, s = 2 / 2 = 1, the same quarter turn.
    if (w * z > x * y) {
        c = z + w;
        s = y - x;
        d = std::sqrt(c * c + s * s);
        c = c / d;
        s = s / d;
        Q[0][0] = Q[1][1] = c;
        Q[0][1] = -(Q[1][0] = s);
    } else {
        c = z - w;
        s = y + x;
        d = std::sqrt(c * c + s * s);
        c = c / d;
        s = s / d;
        Q[0][0] = -(Q[1][1] = c);
        Q[0][1] = Q[1][0] = s;
    }
    Q[0][2] = Q[2][0] = Q[1][2] = Q[2][1] = 0.0;
    Q[2][2] = 1.0;
    // Undoes both reflections; each is its own inverse, so the vectors that reduced M are applied
    // again.
    reflect_cols(Q, v1);
    reflect_rows(Q, v2);
}

// Expects a rotation, with determinant +1. A quarter turn about Z has trace 1, so s = sqrt(2), w =
// 0.707 and z = (1 + 1) * 0.5 / 1.414 = 0.707.
Quat quatFromMatrix(HMatrix mat)
{
    // Works from a large component to avoid near-zero divides: w when the trace is
    // not negative, otherwise the largest diagonal element.
    Quat qu{0, 0, 0, 1};
    const double tr = mat[X][X] + mat[Y][Y] + mat[Z][Z];
    if (tr >= 0.0) {
        double s = std::sqrt(tr + mat[W][W]);
        qu.w = s * 0.5;
        s = 0.5 / s;
        qu.x = (mat[Z][Y] - mat[Y][Z]) * s;
        qu.y = (mat[X][Z] - mat[Z][X]) * s;
        qu.z = (mat[Y][X] - mat[X][Y]) * s;
    } else {
        int h = X;
        if (mat[Y][Y] > mat[X][X])
            h = Y;
        if (mat[Z][Z] > mat[h][h])
            h = Z;
        double *part[3] = {&qu.x, &qu.y, &qu.z};
        const int I = h, J = (h + 1) % 3, K = (h + 2) % 3;
        double s = std::sqrt((mat[I][I] - (mat[J][J] + mat[K][K])) + mat[W][W]);
        *part[I] = s * 0.5;
        s = 0.5 / s;
        *part[J] = (mat[I][J] + mat[J][I]) * s;
        *part[K] = (mat[K][I] + mat[I][K]) * s;
        qu.w = (mat[K][J] - mat[J][K]) * s;
    }
    if (mat[W][W] != 1.0)
        qu = Qt_Scale(qu, 1.0 / std::sqrt(mat[W][W]));
    return qu;
}

// Newton iteration: a scaled average of Mk and its inverse transpose converges to an orthogonal
// matrix. It works on M's transpose, so Q is transposed back at the end. The value returned is the
// determinant of the last iterate, so for an invertible M its sign is that of det(M) but its size
// is near 1. M = 2I starts with det 8 and gamma 0.5 and becomes the identity; the second pass
// changes nothing and returns 1.
double polarDecomp(HMatrix M, HMatrix Q, HMatrix S)
{
    constexpr double TOL = 1.0e-6;
    HMatrix Mk, MadjTk, Ek;
    double det, M_one, M_inf, MadjT_one, MadjT_inf, E_one, gamma, g1, g2;
    mat_tpose(Mk, M, 3);
    M_one = norm_one(Mk);
    M_inf = norm_inf(Mk);
    do {
        adjoint_transpose(Mk, MadjTk);
        det = vdot(Mk[0], MadjTk[0]);
        if (det == 0.0) {
            do_rank2(Mk, MadjTk, Mk);
            break;
        }
        MadjT_one = norm_one(MadjTk);
        MadjT_inf = norm_inf(MadjTk);
        gamma = std::sqrt(std::sqrt((MadjT_one * MadjT_inf) / (M_one * M_inf)) / std::fabs(det));
        g1 = gamma * 0.5;
        g2 = 0.5 / (gamma * det);
        mat_copy(Ek, Mk, 3);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                Mk[i][j] = g1 * Mk[i][j] + g2 * MadjTk[i][j];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                Ek[i][j] -= Mk[i][j];
        E_one = norm_one(Ek);
        M_one = norm_one(Mk);
        M_inf = norm_inf(Mk);
    } while (E_one > (M_one * TOL));
    mat_tpose(Q, Mk, 3);
    mat_pad(Q);
    mat_mult(Mk, M, S);
    mat_pad(S);
    // Rounding leaves S slightly asymmetric. spectDecomp() reads just one entry of each mirrored
    // pair, so the two are averaged first.
    for (int i = 0; i < 3; ++i)
        for (int j = i; j < 3; ++j)
            S[i][j] = S[j][i] = 0.5 * (S[i][j] + S[j][i]);
    return det;
}

// Each step rotates in the plane of p and q to zero one off-diagonal entry and collects the
// rotation in U, whose columns become the stretch axes. Starting from the identity keeps U a
// proper rotation, as quatFromMatrix() needs. With Diag[X] = Diag[Y] = 2 and S[X][Y] = 1, h is 0,
// t is 1, and the two become 1 and 3.
HVect spectDecomp(HMatrix S, HMatrix U)
{
    // Jacobi iteration; OffD is indexed by the omitted index.
    double Diag[3], OffD[3];
    static const int nxt[] = {Y, Z, X};
    mat_copy(U, mat_id, 4);
    Diag[X] = S[X][X];
    Diag[Y] = S[Y][Y];
    Diag[Z] = S[Z][Z];
    OffD[X] = S[Y][Z];
    OffD[Y] = S[Z][X];
    OffD[Z] = S[X][Y];
    for (int sweep = 20; sweep > 0; --sweep) {
        const double sm = std::fabs(OffD[X]) + std::fabs(OffD[Y]) + std::fabs(OffD[Z]);
        if (sm == 0.0)
            break;
        for (int i = Z; i >= X; --i) {
            const int p = nxt[i];
            const int q = nxt[p];
            const double fabsOffDi = std::fabs(OffD[i]);
            const double g = 100.0 * fabsOffDi;
            if (fabsOffDi > 0.0) {
                const double h = Diag[q] - Diag[p];
                const double fabsh = std::fabs(h);
                double t;
                // When g vanishes beside h in double precision, theta is so large that t equals
                // OffD[i] / h to working accuracy, and squaring theta could overflow.
                if (fabsh + g == fabsh) {
                    t = OffD[i] / h;
                } else {
                    const double theta = 0.5 * h / OffD[i];
                    t = 1.0 / (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
                    if (theta < 0.0)
                        t = -t;
                }
                const double c = 1.0 / std::sqrt(t * t + 1.0);
                const double s = t * c;
                const double tau = s / (c + 1.0);
                const double ta = t * OffD[i];
                OffD[i] = 0.0;
                Diag[p] -= ta;
                Diag[q] += ta;
                const double OffDq = OffD[q];
                OffD[q] -= s * (OffD[p] + tau * OffD[q]);
                OffD[p] += s * (OffDq - tau * OffD[p]);
                for (int j = Z; j >= X; --j) {
                    const double a = U[j][p];
                    const double b = U[j][q];
                    U[j][p] -= s * (b + tau * a);
                    U[j][q] += s * (a - tau * b);
                }
            }
        }
    }
    return HVect{Diag[X], Diag[Y], Diag[Z], 1.0};
}

// U * K * transpose(U) must stay the same matrix, so whenever p exchanges axes, ka is permuted
// with it. Scale factors count as equal only when they match exactly.
Quat snuggle(Quat q, HVect *k)
{
    // Finds p that permutes the axes, and turns freely in the plane of equal scale
    // factors, so that q * p is as close to the identity as possible.
    Quat p{0, 0, 0, 1};
    double ka[4];
    int turn = -1;
    ka[X] = k->x;
    ka[Y] = k->y;
    ka[Z] = k->z;
    if (ka[X] == ka[Y]) {
        turn = (ka[X] == ka[Z]) ? W : Z;
    } else {
        if (ka[X] == ka[Z])
            turn = Y;
        else if (ka[Y] == ka[Z])
            turn = X;
    }
    if (turn >= 0) {
        Quat qtoz, qp;
        bool neg[3];
        int win;
        double mag[3], t;
        static const Quat qxtoz = {0, SQRTHALF, 0, SQRTHALF};
        static const Quat qytoz = {SQRTHALF, 0, 0, SQRTHALF};
        static const Quat qppmm = {0.5, 0.5, -0.5, -0.5};
        static const Quat qpppp = {0.5, 0.5, 0.5, 0.5};
        static const Quat qmpmm = {-0.5, 0.5, -0.5, -0.5};
        static const Quat qpppm = {0.5, 0.5, 0.5, -0.5};
        static const Quat q0001 = {0.0, 0.0, 0.0, 1.0};
        static const Quat q1000 = {1.0, 0.0, 0.0, 0.0};
        switch (turn) {
        // The three factors are equal, so the axes are free: the conjugate makes q * p the
        // identity, and k needs no permuting.
        default:
            return Qt_Conj(q);
        case X:
            q = Qt_Mul(q, qtoz = qxtoz);
            swapEntries(ka, X, Z);
            break;
        case Y:
            q = Qt_Mul(q, qtoz = qytoz);
            swapEntries(ka, Y, Z);
            break;
        case Z:
            qtoz = q0001;
            break;
        }
        q = Qt_Conj(q);
        // These are half the entries of the conjugated rotation's bottom row; the largest in size
        // tells which axis lies closest to Z, up to sign.
        mag[0] = q.z * q.z + q.w * q.w - 0.5;
        mag[1] = q.x * q.z - q.y * q.w;
        mag[2] = q.y * q.z + q.x * q.w;
        for (int i = 0; i < 3; ++i) {
            neg[i] = mag[i] < 0.0;
            if (neg[i])
                mag[i] = -mag[i];
        }
        if (mag[0] > mag[1])
            win = (mag[0] > mag[2]) ? 0 : 2;
        else
            win = (mag[1] > mag[2]) ? 1 : 2;
        switch (win) {
        case 0:
            p = neg[0] ? q1000 : q0001;
            break;
        case 1:
            p = neg[1] ? qppmm : qpppp;
            cycle(ka, false);
            break;
        default:
            p = neg[2] ? qmpmm : qpppm;
            cycle(ka, true);
            break;
        }
        qp = Qt_Mul(q, p);
        // t is the length of (qp.z, qp.w), at least sqrt(0.5) and so not zero. The factor built
        // from it cancels qp's turn about Z.
        t = std::sqrt(mag[win] + 0.5);
        p = Qt_Mul(p, Qt_(0.0, 0.0, -qp.z / t, qp.w / t));
        p = Qt_Mul(qtoz, Qt_Conj(p));
    } else {
        double qa[4], pa[4];
        unsigned lo, hi;
        bool neg[4];
        bool par = false;
        qa[0] = q.x;
        qa[1] = q.y;
        qa[2] = q.z;
        qa[3] = q.w;
        for (int i = 0; i < 4; ++i) {
            pa[i] = 0.0;
            neg[i] = qa[i] < 0.0;
            if (neg[i])
                qa[i] = -qa[i];
            par ^= neg[i];
        }
        // The two largest components, indices in hi and lo.
        lo = (qa[0] > qa[1]) ? 0 : 1;
        hi = (qa[2] > qa[3]) ? 2 : 3;
        if (qa[lo] > qa[hi]) {
            if (qa[lo ^ 1] > qa[hi]) {
                hi = lo;
                lo ^= 1;
            } else {
                std::swap(hi, lo);
            }
        } else {
            if (qa[hi ^ 1] > qa[lo])
                lo = hi ^ 1;
        }
        // Each is the dot product of the absolute q with a candidate: four components of 0.5, two
        // of 0.707, or one of 1. The largest marks the nearest candidate. q = (0.5, 0.5, 0.5, 0.5)
        // gives all = 1, two = 0.707, big = 0.5.
        const double all = (qa[0] + qa[1] + qa[2] + qa[3]) * 0.5;
        const double two = (qa[hi] + qa[lo]) * SQRTHALF;
        const double big = qa[hi];
        if (all > two) {
            if (all > big) {
                for (int i = 0; i < 4; ++i)
                    pa[i] = sgn(neg[i], 0.5);
                cycle(ka, par);
            } else {
                pa[hi] = sgn(neg[hi], 1.0);
            }
        } else {
            if (two > big) {
                pa[hi] = sgn(neg[hi], SQRTHALF);
                pa[lo] = sgn(neg[lo], SQRTHALF);
                if (lo > hi)
                    std::swap(hi, lo);
                // With W involved this is a quarter turn about axis lo, which exchanges the other
                // two. For z = w = 0.707, lo = 2 gives hi = 0 and lo = 3 - 0 - 2 = 1, so X and Y
                // are swapped.
                if (hi == W) {
                    static const unsigned next[] = {1, 2, 0};
                    hi = next[lo];
                    lo = 3 - hi - lo;
                }
                swapEntries(ka, int(hi), int(lo));
            } else {
                pa[hi] = sgn(neg[hi], 1.0);
            }
        }
        p.x = -pa[0];
        p.y = -pa[1];
        p.z = -pa[2];
        p.w = pa[3];
    }
    k->x = ka[X];
    k->y = ka[Y];
    k->z = ka[Z];
    return p;
}

// A = diag(-2, 2, 2) gives Q = diag(-1, 1, 1) and a negative det, so Q is negated to diag(1, -1,
// -1): q is a half turn about X, f is -1, k is (2, 2, 2) and u the identity.
void decompAffine(HMatrix A, _affineParts *parts)
{
    HMatrix Q, S, U;
    parts->t = Qt_(A[X][W], A[Y][W], A[Z][W], 0);
    const double det = polarDecomp(A, Q, S);
    // A quaternion cannot hold a mirror. Negating a 3 x 3 matrix flips its determinant's sign,
    // which leaves a proper rotation and moves the mirror into f.
    if (det < 0.0) {
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                Q[i][j] = -Q[i][j];
        parts->f = -1;
    } else {
        parts->f = 1;
    }
    parts->q = quatFromMatrix(Q);
    parts->k = spectDecomp(S, U);
    parts->u = quatFromMatrix(U);
    const Quat p = snuggle(parts->u, &parts->k);
    parts->u = Qt_Mul(parts->u, p);
}

} // namespace MatrixDecomposition
