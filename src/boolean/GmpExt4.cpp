/*
 * The k-vector operations on GMP integers, which grow as needed, so no widths are tracked. Each
 * join or meet makes its own GmpOps and runs the Ext4Formulas templates that the fixed-width form
 * also uses; the constructors and destructors pair every initialisation with its release.
 */
#include "boolean/GmpExt4.h"

#include "boolean/Ext4Formulas.h"

namespace trelbool {
namespace GMPExt4 {
namespace {

// a·b − c·d and a·b − c·d + e·f: the first product into the result, the
// others into a temporary that is released however the scope is left.
class GmpOps
{
public:
    GmpOps() { mpz_init(m_t); }
    ~GmpOps() { mpz_clear(m_t); }
    // A copy would share the limbs of m_t, and both destructors would release them.
    GmpOps(const GmpOps &) = delete;
    GmpOps &operator=(const GmpOps &) = delete;

    void diff2(mpz_ptr out, mpz_srcptr a, mpz_srcptr b, mpz_srcptr c, mpz_srcptr d)
    {
        // out is written before c and d are read, so it must be neither of them.
        mpz_mul(out, a, b);
        mpz_mul(m_t, c, d);
        mpz_sub(out, out, m_t);
    }

    void diff2sum(mpz_ptr out, mpz_srcptr a, mpz_srcptr b, mpz_srcptr c, mpz_srcptr d, mpz_srcptr e,
                  mpz_srcptr f)
    {
        diff2(out, a, b, c, d);
        // m_t can be reused here, as diff2 has already subtracted c·d from out.
        mpz_mul(m_t, e, f);
        mpz_add(out, out, m_t);
    }

private:
    mpz_t m_t;
};

} // namespace

GmpExt4_1::GmpExt4_1()
{
    // The null pointer ends the variable argument list; without it GMP would read past the last
    // integer.
    mpz_inits(e0, e1, e2, e3, nullptr);
}
GmpExt4_1::~GmpExt4_1()
{
    mpz_clears(e3, e2, e1, e0, nullptr);
}
GmpExt4_2::GmpExt4_2()
{
    mpz_inits(e01, e02, e03, e12, e13, e23, nullptr);
}
GmpExt4_2::~GmpExt4_2()
{
    mpz_clears(e23, e13, e12, e03, e02, e01, nullptr);
}
GmpExt4_3::GmpExt4_3()
{
    mpz_inits(e012, e013, e023, e123, nullptr);
}
GmpExt4_3::~GmpExt4_3()
{
    mpz_clears(e123, e023, e013, e012, nullptr);
}

void join(GmpExt4_2 &out, const GmpExt4_1 &a, const GmpExt4_1 &b)
{
    GmpOps ops;
    Ext4Formulas::join11(ops, out, a, b);
}

void join(GmpExt4_3 &out, const GmpExt4_2 &a, const GmpExt4_1 &b)
{
    GmpOps ops;
    Ext4Formulas::join21(ops, out, a, b);
}

void meet(GmpExt4_1 &out, const GmpExt4_2 &a, const GmpExt4_3 &b)
{
    GmpOps ops;
    Ext4Formulas::meet23(ops, out, a, b);
}

void meet(GmpExt4_2 &out, const GmpExt4_3 &a, const GmpExt4_3 &b)
{
    GmpOps ops;
    Ext4Formulas::meet33(ops, out, a, b);
}

void neg(GmpExt4_1 &v)
{
    mpz_neg(v.e0, v.e0);
    mpz_neg(v.e1, v.e1);
    mpz_neg(v.e2, v.e2);
    mpz_neg(v.e3, v.e3);
}

} // namespace GMPExt4
} // namespace trelbool
