#pragma once

// Polar decomposition of affine matrices (Shoemake, Graphics Gems IV), in double
// precision. Matrices are in the column-vector convention, translation in column 3.
namespace MatrixDecomposition {

typedef double HMatrix[4][4];

struct Quat
{
    double x, y, z, w;
};

// Homogeneous 3D vector.
typedef Quat HVect;

enum QuatPart { X, Y, Z, W };

// A = T * F * R * U * K * transpose(U).
struct _affineParts
{
    HVect t;  // translation x, y, z; w = 0
    Quat q;   // essential rotation
    Quat u;   // rotation of the stretch axes
    HVect k;  // stretch factors x, y, z; w = 1
    double f; // sign of the determinant, 1 or -1
};

Quat Qt_(double x, double y, double z, double w);
Quat Qt_Mul(Quat qL, Quat qR);
Quat Qt_Conj(Quat q);
Quat Qt_Scale(Quat q, double w);

void mat_mult(HMatrix A, HMatrix B, HMatrix AB);
void vcross(const double *va, const double *vb, double *v);
double vdot(const double *va, const double *vb);
void adjoint_transpose(HMatrix M, HMatrix MadjT);
double mat_norm(HMatrix M, int tpose);
double norm_inf(HMatrix M);
double norm_one(HMatrix M);
// Column of the largest absolute element of the upper 3 x 3, -1 when all are 0.
int find_max_col(HMatrix M);
void make_reflector(const double *v, double *u);
void reflect_cols(HMatrix M, const double *u);
void reflect_rows(HMatrix M, const double *u);
void do_rank1(HMatrix M, HMatrix Q);
void do_rank2(HMatrix M, HMatrix MadjT, HMatrix Q);

Quat quatFromMatrix(HMatrix mat);
// M = Q * S; returns det(M).
double polarDecomp(HMatrix M, HMatrix Q, HMatrix S);
// S = U * K * transpose(U); returns K's diagonal (w = 1).
HVect spectDecomp(HMatrix S, HMatrix U);
// Turns q toward the identity, permuting k to match; returns the turn.
Quat snuggle(Quat q, HVect *k);
void decompAffine(HMatrix A, _affineParts *parts);

} // namespace MatrixDecomposition
