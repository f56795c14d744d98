#pragma once

// Exact arithmetic on fixed-width integers with GMP's low-level limb routines.
// For the k-vector operations (FixExt4.cpp) and their tests; everything else
// uses FixExt4.h.

#include "boolean/FixInt.h"

#include <gmp.h>

#include <type_traits>

// The limb arrays are handed to GMP's low-level routines as they are.
static_assert(std::is_same_v<mp_limb_t, std::uint64_t> && GMP_NAIL_BITS == 0,
              "GMP limbs must be plain 64-bit words");

namespace trelbool {
namespace FixInt {

template<int N>
constexpr int limbsOf = BitInt<N>::LIMBS;

// Exact product in N + M bits. The limbs are multiplied as unsigned numbers; a
// negative operand was read as itself plus 2^(64 n), n its limb count, so the
// other operand is taken back out from limb n upwards. Whatever borrows out of
// the top lies above the kept limbs.
template<int N, int M>
Rep<N + M> mul(const Rep<N> &a, const Rep<M> &b)
{
    constexpr int la = limbsOf<N>;
    constexpr int lb = limbsOf<M>;
    mp_limb_t full[la + lb];
    if constexpr (la == lb)
        mpn_mul_n(full, a.data(), b.data(), la);
    else if constexpr (la > lb)
        mpn_mul(full, a.data(), la, b.data(), lb);
    else
        mpn_mul(full, b.data(), lb, a.data(), la);
    mpn_submul_1(full + la, b.data(), lb, a[la - 1] >> 63);
    mpn_submul_1(full + lb, a.data(), la, b[lb - 1] >> 63);
    Rep<N + M> r;
    mpn_copyi(r.data(), full, limbsOf<N + M>);
    return r;
}

// Exact sum in K + 1 bits. When that needs one limb more, the new limb is the
// sign of the exact sum: all ones exactly when the carry out of the top limb
// differs from the exclusive or of the operands' signs.
template<int K>
Rep<K + 1> add(const Rep<K> &a, const Rep<K> &b)
{
    constexpr int l = limbsOf<K>;
    Rep<K + 1> r;
    const mp_limb_t carry = mpn_add_n(r.data(), a.data(), b.data(), l);
    if constexpr (limbsOf < K + 1 >> l) {
        const mp_limb_t signs = (a[l - 1] ^ b[l - 1]) >> 63;
        r[l] = carry != signs ? ~mp_limb_t(0) : 0;
    }
    return r;
}

template<int To, int From>
Rep<To> widen(const Rep<From> &v)
{
    static_assert(To >= From, "widening only");
    Rep<To> r;
    mpn_copyi(r.data(), v.data(), limbsOf<From>);
    const mp_limb_t fill = isNegative<From>(v) ? ~mp_limb_t(0) : 0;
    for (int i = limbsOf<From>; i < limbsOf<To>; ++i)
        r[i] = fill;
    return r;
}

// Complement plus one, limb by limb: low zero limbs stay zero, the first
// nonzero limb is negated, and every limb above it complemented.
template<int N>
Rep<N> negate(const Rep<N> &v)
{
    Rep<N> r;
    int i = 0;
    for (; i < limbsOf<N> && v[i] == 0; ++i)
        r[i] = 0;
    if (i < limbsOf<N>) {
        r[i] = ~v[i] + 1;
        if (i + 1 < limbsOf<N>)
            mpn_com(r.data() + i + 1, v.data() + i + 1, limbsOf<N> - i - 1);
    }
    return r;
}

} // namespace FixInt
} // namespace trelbool
