#pragma once

// Fixed-width two's-complement integers for the exact predicates. The width N
// is part of the type, so that every operation's result width follows from its
// input widths and nothing can overflow.

#include <array>
#include <cstdint>

namespace trelbool {
namespace FixInt {

constexpr int limbCount(int bits)
{
    return (bits + 63) / 64;
}

// An N-bit value as ceil(N/64) 64-bit limbs, least significant first. The top
// bit of the last limb is the sign, and every bit of the last limb above bit
// N-1 repeats it.
template<int N>
struct BitInt
{
    static_assert(N > 0, "a width is positive");
    static constexpr int LIMBS = limbCount(N);
    using Rep = std::array<std::uint64_t, LIMBS>;
};

template<int N>
using Rep = typename BitInt<N>::Rep;

template<int N>
constexpr bool isNegative(const Rep<N> &v)
{
    return (v[BitInt<N>::LIMBS - 1] >> 63) != 0;
}

template<int N>
constexpr bool isZero(const Rep<N> &v)
{
    for (std::uint64_t limb : v)
        if (limb != 0)
            return false;
    return true;
}

// -1, 0 or +1.
template<int N>
constexpr int sign(const Rep<N> &v)
{
    return isNegative<N>(v) ? -1 : (isZero<N>(v) ? 0 : 1);
}

// A machine integer as an N-bit value (every limb sign-extended).
template<int N>
constexpr Rep<N> fromInt(std::int64_t value)
{
    Rep<N> r{};
    const std::uint64_t fill = value < 0 ? ~std::uint64_t(0) : 0;
    r[0] = std::uint64_t(value);
    for (int i = 1; i < BitInt<N>::LIMBS; ++i)
        r[i] = fill;
    return r;
}

} // namespace FixInt
} // namespace trelbool
