#pragma once

// k-vectors of homogeneous 4-space with GMP integer components, for the exact
// crossing points. Each k-vector owns its integers: they are initialised to 0
// on creation and released on destruction, also when an exception passes.

#include <gmp.h>

namespace trelbool {
namespace GMPExt4 {

struct GmpExt4_1
{
    mpz_t e0, e1, e2, e3;

    GmpExt4_1();
    ~GmpExt4_1();
    GmpExt4_1(const GmpExt4_1 &) = delete;
    GmpExt4_1 &operator=(const GmpExt4_1 &) = delete;
};

struct GmpExt4_2
{
    mpz_t e01, e02, e03, e12, e13, e23;

    GmpExt4_2();
    ~GmpExt4_2();
    GmpExt4_2(const GmpExt4_2 &) = delete;
    GmpExt4_2 &operator=(const GmpExt4_2 &) = delete;
};

struct GmpExt4_3
{
    mpz_t e012, e013, e023, e123;

    GmpExt4_3();
    ~GmpExt4_3();
    GmpExt4_3(const GmpExt4_3 &) = delete;
    GmpExt4_3 &operator=(const GmpExt4_3 &) = delete;
};

// The same formulas as the fixed-width form. The result must not be one of
// the inputs.
void join(GmpExt4_2 &out, const GmpExt4_1 &a, const GmpExt4_1 &b);
void join(GmpExt4_3 &out, const GmpExt4_2 &a, const GmpExt4_1 &b);
void meet(GmpExt4_1 &out, const GmpExt4_2 &a, const GmpExt4_3 &b);
void meet(GmpExt4_2 &out, const GmpExt4_3 &a, const GmpExt4_3 &b);
// In place.
void neg(GmpExt4_1 &v);

} // namespace GMPExt4
} // namespace trelbool
