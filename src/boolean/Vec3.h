/*
 * Provides a three-component value type with componentwise arithmetic, products, lengths and
 * selection of components. The binary operators with two operands work on a by-value copy and pass
 * it through the matching compound assignment, so the arithmetic is written once. All of it except
 * len() and abs() can be used in constant expressions.
 */
#pragma once

// Point and vector type of the boolean kernel. Everything of the kernel lives
// in namespace trelbool: its names (Mesh, Vec3, Timer, err ...) would clash
// with the mesh tools, the scene and the C library.

#include <cmath>

namespace trelbool {

template<class N>
struct Vec3
{
    N x = N(0), y = N(0), z = N(0);

    constexpr Vec3() = default;
    constexpr Vec3(N xx, N yy, N zz)
        : x(xx)
        , y(yy)
        , z(zz)
    {}

    // Any index above 1 selects z; there is no range check.
    constexpr N &operator[](unsigned k) { return k == 0 ? x : (k == 1 ? y : z); }
    constexpr const N &operator[](unsigned k) const { return k == 0 ? x : (k == 1 ? y : z); }

    constexpr Vec3 &operator+=(const Vec3 &o)
    {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    constexpr Vec3 &operator-=(const Vec3 &o)
    {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    constexpr Vec3 &operator*=(N s)
    {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    // Divides each component directly, without a reciprocal, and does not test s for zero.
    constexpr Vec3 &operator/=(N s)
    {
        x /= s;
        y /= s;
        z /= s;
        return *this;
    }

    // Compares exactly, without a tolerance; a vector with a NaN component is unequal even to
    // itself.
    constexpr bool operator==(const Vec3 &o) const { return x == o.x && y == o.y && z == o.z; }
    constexpr bool operator!=(const Vec3 &o) const { return !(*this == o); }
};

using Vec3d = Vec3<double>;

template<class N>
constexpr Vec3<N> operator+(Vec3<N> a, const Vec3<N> &b)
{
    return a += b;
}
template<class N>
constexpr Vec3<N> operator-(Vec3<N> a, const Vec3<N> &b)
{
    return a -= b;
}
template<class N>
constexpr Vec3<N> operator-(const Vec3<N> &a)
{
    return {-a.x, -a.y, -a.z};
}
template<class N>
constexpr Vec3<N> operator*(Vec3<N> a, N s)
{
    return a *= s;
}
template<class N>
constexpr Vec3<N> operator*(N s, Vec3<N> a)
{
    return a *= s;
}
template<class N>
constexpr Vec3<N> operator/(Vec3<N> a, N s)
{
    return a /= s;
}

template<class N>
constexpr N dot(const Vec3<N> &a, const Vec3<N> &b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Right-handed: (1,0,0) and (0,1,0) give (0,0,1), and swapping the operands flips the sign.
template<class N>
constexpr Vec3<N> cross(const Vec3<N> &a, const Vec3<N> &b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Avoids the square root, which is enough for comparing lengths.
template<class N>
constexpr N len2(const Vec3<N> &a)
{
    return dot(a, a);
}
template<class N>
N len(const Vec3<N> &a)
{
    return std::sqrt(len2(a));
}

// Works per component, so the result may equal neither input: (1,5,3) and (2,4,3) give (1,4,3),
// the lower corner of their common box.
template<class N>
constexpr Vec3<N> min(const Vec3<N> &a, const Vec3<N> &b)
{
    return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z};
}

template<class N>
constexpr Vec3<N> max(const Vec3<N> &a, const Vec3<N> &b)
{
    return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z};
}

template<class N>
Vec3<N> abs(const Vec3<N> &a)
{
    return {std::abs(a.x), std::abs(a.y), std::abs(a.z)};
}

// Index of the largest component (the first one on ties).
template<class N>
constexpr unsigned maxDim(const Vec3<N> &a)
{
    // Compares signed values: (-5,2,1) gives 1. Pass the vector through abs() first to find the
    // largest magnitude, which gives 0 here.
    return a.x >= a.y ? (a.x >= a.z ? 0u : 2u) : (a.y >= a.z ? 1u : 2u);
}

// Makes the same comparisons as maxDim() but returns the value, so (-5,2,1) gives 2.
template<class N>
constexpr N maxComponent(const Vec3<N> &a)
{
    return a.x >= a.y ? (a.x >= a.z ? a.x : a.z) : (a.y >= a.z ? a.y : a.z);
}

} // namespace trelbool
