#pragma once

// GMP helpers for the tests of the exact arithmetic: two's-complement limbs to
// and from GMP integers, and seeded random numbers whose seed a failing test
// prints (set TREL_TEST_SEED to repeat a run).

#include "boolean/FixInt.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <QString>

#include <gmp.h>

#include <cstring>

namespace ExactTest {

// An integer owned for the scope of a test.
class Z
{
public:
    Z() { mpz_init(m_v); }
    explicit Z(long v) { mpz_init_set_si(m_v, v); }
    ~Z() { mpz_clear(m_v); }
    Z(const Z &) = delete;
    Z &operator=(const Z &) = delete;
    mpz_ptr get() { return m_v; }
    mpz_srcptr get() const { return m_v; }
    operator mpz_ptr() { return m_v; }
    operator mpz_srcptr() const { return m_v; }

private:
    mpz_t m_v;
};

inline QString str(mpz_srcptr v)
{
    char *text = mpz_get_str(nullptr, 10, v);
    const QString s = QString::fromLatin1(text);
    void (*freeFunc)(void *, size_t);
    mp_get_memory_functions(nullptr, nullptr, &freeFunc);
    freeFunc(text, std::strlen(text) + 1);
    return s;
}

// The limbs read as a two's-complement number of all their bits.
template<std::size_t L>
void toMpz(mpz_ptr out, const std::array<std::uint64_t, L> &v)
{
    mpz_import(out, L, -1, sizeof(std::uint64_t), 0, 0, v.data());
    if ((v[L - 1] >> 63) != 0) {
        Z full;
        mpz_ui_pow_ui(full, 2, 64 * L);
        mpz_sub(out, out, full);
    }
}

// v modulo 2^(64 L) as limbs: the two's-complement form when v fits.
template<std::size_t L>
void fromMpz(std::array<std::uint64_t, L> &out, mpz_srcptr v)
{
    Z low;
    mpz_fdiv_r_2exp(low, v, 64 * L);
    out.fill(0);
    size_t count = 0;
    mpz_export(out.data(), &count, -1, sizeof(std::uint64_t), 0, 0, low.get());
}

// True when v is a value of N bits: -2^(N-1) <= v < 2^(N-1).
inline bool fitsBits(mpz_srcptr v, int n)
{
    Z bound;
    mpz_ui_pow_ui(bound, 2, n - 1);
    if (mpz_cmp(v, bound) >= 0)
        return false;
    mpz_neg(bound, bound);
    return mpz_cmp(v, bound) >= 0;
}

inline void minOf(mpz_ptr out, int n)
{
    mpz_ui_pow_ui(out, 2, n - 1);
    mpz_neg(out, out);
}

inline void maxOf(mpz_ptr out, int n)
{
    mpz_ui_pow_ui(out, 2, n - 1);
    mpz_sub_ui(out, out, 1);
}

inline quint64 testSeed()
{
    bool ok = false;
    const quint64 fixed = qEnvironmentVariable("TREL_TEST_SEED").toULongLong(&ok);
    return ok ? fixed : QRandomGenerator::global()->generate64();
}

inline QString seedNote(quint64 seed)
{
    return QStringLiteral(" (seed %1; TREL_TEST_SEED=%1 repeats it)").arg(seed);
}

} // namespace ExactTest
