/*
 * Compares the fixed-width join, meet, inner product and negation with GMP evaluations, and the
 * floating-point forms with hand-worked values and with a second route through duals. The
 * overloads of comps show every form as an array of component pointers, so one template can fill,
 * run and compare any operation. The table kInstances names the operand widths; each row runs
 * checkInstance or checkNeg, which return an empty string on success and a message otherwise.
 * Further tests exercise carries and sign extension in the limb arithmetic, and follow lines
 * through a plane in all three number types.
 */
#include "ExactTestSupport.h"
#include "TrelTestMain.h"
#include "boolean/Ext4.h"
#include "boolean/FixExt4.h"
#include "boolean/FixIntArith.h"
#include "boolean/GmpExt4.h"

#include <cstring>
#include <random>

using namespace trelbool;
using ExactTest::Z;
using RandState = __gmp_randstate_struct;

namespace {

// Uniform views of the components of every form, in storage order.
template<int N>
auto comps(FixExt4::FixExt4_1<N> &v)
{
    // The pointers refer into v, so the array must not outlive it. The order has to agree between
    // the fixed-width and the GMP overloads, because encode and the comparisons pair components by
    // index alone.
    return std::array{&v.e0, &v.e1, &v.e2, &v.e3};
}
template<int N>
auto comps(FixExt4::FixExt4_2<N> &v)
{
    return std::array{&v.e01, &v.e02, &v.e03, &v.e12, &v.e13, &v.e23};
}
template<int N>
auto comps(FixExt4::FixExt4_3<N> &v)
{
    return std::array{&v.e012, &v.e013, &v.e023, &v.e123};
}
template<std::size_t L>
auto comps(std::array<std::uint64_t, L> &v)
{
    // Makes the limb array of an inner product look like a form with one component, so
    // checkInstance needs no special case for scalars.
    return std::array{&v};
}
auto comps(GMPExt4::GmpExt4_1 &v)
{
    return std::array<mpz_ptr, 4>{v.e0, v.e1, v.e2, v.e3};
}
auto comps(GMPExt4::GmpExt4_2 &v)
{
    return std::array<mpz_ptr, 6>{v.e01, v.e02, v.e03, v.e12, v.e13, v.e23};
}
auto comps(GMPExt4::GmpExt4_3 &v)
{
    return std::array<mpz_ptr, 4>{v.e012, v.e013, v.e023, v.e123};
}

// The scalar of an inner product, as a GMP form.
struct GmpScalar
{
    Z v;
};
auto comps(GmpScalar &s)
{
    return std::array<mpz_ptr, 1>{s.v.get()};
}

template<class GA, class GB>
void innerRef(GmpScalar &out, GA &a, GB &b)
{
    auto ca = comps(a), cb = comps(b);
    // mpz_addmul adds to what is already there, so the sum must start from zero. The pairs are
    // matched by index: components 01 of both operands are multiplied together, then 02, and so
    // on.
    mpz_set_ui(out.v, 0);
    for (std::size_t k = 0; k < ca.size(); ++k)
        mpz_addmul(out.v, ca[k], cb[k]);
}

// One operation of the width table: its fixed-width form, its GMP reference
// and its result width.
#define TREL_OPERATION(NAME, IN_A, IN_B, OUT, W, FIX, GMP_A, GMP_B, GMP_OUT, REF)                  \
    template<int A, int B>                                                                         \
    struct NAME                                                                                    \
    {                                                                                              \
        static constexpr int WIDTH = W;                                                            \
        using InA = IN_A;                                                                          \
        using InB = IN_B;                                                                          \
        using Out = OUT;                                                                           \
        using GA = GMP_A;                                                                          \
        using GB = GMP_B;                                                                          \
        using GOut = GMP_OUT;                                                                      \
        static void fix(Out &o, const InA &a, const InB &b) { FIX(o, a, b); }                      \
        static void ref(GOut &o, GA &a, GB &b) { REF(o, a, b); }                                   \
    };

// A product of an A-bit and a B-bit signed value is at most 2^(A+B-2) in size. A component of
// Join11 combines two of them, so it stays within 2^(A+B-1) and fits A + B + 1 bits: 63 for 31 and
// 31. Inner33 adds four, and with all components at their minimum reaches exactly 2^(A+B), one
// more than A + B + 1 signed bits can hold, so it needs the + 2.
TREL_OPERATION(Join11, FixExt4::FixExt4_1<A>, FixExt4::FixExt4_1<B>, FixExt4::FixExt4_2<A + B + 1>,
               A + B + 1, FixExt4::join, GMPExt4::GmpExt4_1, GMPExt4::GmpExt4_1, GMPExt4::GmpExt4_2,
               GMPExt4::join)
TREL_OPERATION(Join21, FixExt4::FixExt4_2<A>, FixExt4::FixExt4_1<B>, FixExt4::FixExt4_3<A + B + 2>,
               A + B + 2, FixExt4::join, GMPExt4::GmpExt4_2, GMPExt4::GmpExt4_1, GMPExt4::GmpExt4_3,
               GMPExt4::join)
TREL_OPERATION(Meet23, FixExt4::FixExt4_2<A>, FixExt4::FixExt4_3<B>, FixExt4::FixExt4_1<A + B + 2>,
               A + B + 2, FixExt4::meet, GMPExt4::GmpExt4_2, GMPExt4::GmpExt4_3, GMPExt4::GmpExt4_1,
               GMPExt4::meet)
TREL_OPERATION(Meet33, FixExt4::FixExt4_3<A>, FixExt4::FixExt4_3<B>, FixExt4::FixExt4_2<A + B + 1>,
               A + B + 1, FixExt4::meet, GMPExt4::GmpExt4_3, GMPExt4::GmpExt4_3, GMPExt4::GmpExt4_2,
               GMPExt4::meet)
TREL_OPERATION(Inner22, FixExt4::FixExt4_2<A>, FixExt4::FixExt4_2<B>, FixInt::Rep<A + B + 3>,
               A + B + 3, FixExt4::inner, GMPExt4::GmpExt4_2, GMPExt4::GmpExt4_2, GmpScalar,
               innerRef)
TREL_OPERATION(Inner33, FixExt4::FixExt4_3<A>, FixExt4::FixExt4_3<B>, FixInt::Rep<A + B + 2>,
               A + B + 2, FixExt4::inner, GMPExt4::GmpExt4_3, GMPExt4::GmpExt4_3, GmpScalar,
               innerRef)
#undef TREL_OPERATION

// A value of n bits: random over the whole range, or of a random length with
// a random sign (so that small values and zeros turn up too).
void randomValue(mpz_ptr out, int n, RandState *state)
{
    if (gmp_urandomb_ui(state, 1)) {
        // mpz_urandomb gives 0 to 2^n - 1; taking away 2^(n-1) turns that into the full signed
        // range. For n = 31 this is -2^30 to 2^30 - 1.
        mpz_urandomb(out, state, n);
        Z half;
        mpz_ui_pow_ui(half, 2, n - 1);
        mpz_sub(out, out, half);
    } else {
        // The length is 0 to n - 1 bits, so the size stays below 2^(n-1) and the value fits n
        // signed bits with either sign. A length of 0 gives zero.
        mpz_urandomb(out, state, gmp_urandomm_ui(state, n));
        if (gmp_urandomb_ui(state, 1))
            mpz_neg(out, out);
    }
}

template<class Fix, class Gmp>
void encode(Fix &fix, Gmp &gmp)
{
    // Copies each GMP component into its fixed-width partner. The GMP value is the master copy,
    // and it must already fit the width of the fixed form.
    auto f = comps(fix);
    auto g = comps(gmp);
    for (std::size_t k = 0; k < f.size(); ++k)
        ExactTest::fromMpz(*f[k], g[k]);
}

// Runs an instance on every combination of extreme components, then on random
// ones; the result must equal the GMP evaluation and fit the result width.
template<template<int, int> class Op, int A, int B>
QString checkInstance(RandState *state)
{
    using O = Op<A, B>;
    // a and b are the fixed-width operands, ga and gb the same values in GMP. The loops below
    // write only to ga and gb, through cga and cgb; runOne derives a and b from them.
    typename O::InA a;
    typename O::InB b;
    typename O::GA ga;
    typename O::GB gb;
    auto cga = comps(ga);
    auto cgb = comps(gb);
    const int na = int(cga.size());
    const int nb = int(cgb.size());

    auto runOne = [&]() -> QString {
        encode(a, ga);
        encode(b, gb);
        typename O::Out out;
        O::fix(out, a, b);
        typename O::GOut expected;
        O::ref(expected, ga, gb);
        auto co = comps(out);
        auto ce = comps(expected);
        for (std::size_t k = 0; k < co.size(); ++k) {
            Z got;
            ExactTest::toMpz(got, *co[k]);
            // Equality alone is not enough. A 63-bit result lives in a 64-bit limb, so a value
            // that needs 64 bits would still compare equal while breaking the width that the next
            // operation relies on.
            if (mpz_cmp(got, ce[k]) != 0 || !ExactTest::fitsBits(got, O::WIDTH))
                return QStringLiteral("component %1: got %2, expected %3")
                    .arg(k)
                    .arg(ExactTest::str(got), ExactTest::str(ce[k]));
        }
        return {};
    };

    // Each bit of the mask selects the minimum or the maximum of one component, with the
    // components of a in the low bits and those of b above them. That is 2^8 = 256 runs for a join
    // of two points and 2^12 = 4096 for an inner product of two lines.
    for (unsigned mask = 0; mask < (1u << (na + nb)); ++mask) {
        for (int k = 0; k < na + nb; ++k) {
            mpz_ptr target = k < na ? cga[k] : cgb[k - na];
            const int width = k < na ? A : B;
            if (mask & (1u << k))
                ExactTest::minOf(target, width);
            else
                ExactTest::maxOf(target, width);
        }
        const QString failure = runOne();
        if (!failure.isEmpty())
            return QStringLiteral("extremes, mask %1: ").arg(mask, 0, 2) + failure;
    }
    // The extremes exercise the width bound; random values then exercise carries and mixed lengths
    // between the limbs. The round number goes into the message, and the caller adds the seed.
    for (int round = 0; round < 300; ++round) {
        for (int k = 0; k < na; ++k)
            randomValue(cga[k], A, state);
        for (int k = 0; k < nb; ++k)
            randomValue(cgb[k], B, state);
        const QString failure = runOne();
        if (!failure.isEmpty())
            return QStringLiteral("random round %1: ").arg(round) + failure;
    }
    return {};
}

// Negation of every value but the most negative one, which has no N-bit
// negation (the predicates never negate it: see neg in FixExt4.h).
template<int N>
QString checkNeg(RandState *state)
{
    FixExt4::FixExt4_1<N> in, out;
    GMPExt4::GmpExt4_1 g;
    auto cg = comps(g);
    // Sixteen rounds cover every choice of sign for four components of the largest size, one bit
    // of the round for each component; the other 300 are random.
    for (int round = 0; round < 316; ++round) {
        for (int k = 0; k < 4; ++k) {
            if (round < 16) {
                // The maximum is 2^(N-1) - 1, whose negation also fits N bits, so both signs are
                // valid input.
                ExactTest::maxOf(cg[k], N);
                if (round & (1 << k))
                    mpz_neg(cg[k], cg[k]);
            } else {
                // Draws again until the value can be negated. mpz_sizeinbase ignores the sign, so
                // for N = 161 the value -2^160 has size 161 and is rejected, while -(2^160 - 1)
                // has size 160 and is kept.
                do
                    randomValue(cg[k], N, state);
                while (!ExactTest::fitsBits(cg[k], N)
                       || mpz_sizeinbase(cg[k], 2) >= std::size_t(N));
            }
        }
        // The GMP negation works in place, so the fixed-width input has to be taken from g before
        // it. Afterwards cg holds the expected values.
        encode(in, g);
        FixExt4::neg(out, in);
        GMPExt4::neg(g);
        auto co = comps(out);
        for (int k = 0; k < 4; ++k) {
            Z got;
            ExactTest::toMpz(got, *co[k]);
            if (mpz_cmp(got, cg[k]) != 0)
                return QStringLiteral("round %1 component %2: got %3, expected %4")
                    .arg(round)
                    .arg(k)
                    .arg(ExactTest::str(got), ExactTest::str(cg[k]));
        }
    }
    return {};
}

// A row of the width table. The widths in the table chain together, each result being the operand
// of a later row: join<31, 31> gives 63 bits, join<63, 31> gives 96, meet<63, 96> gives 161,
// join<161, 31> gives 193 and join<193, 31> gives 226. If one width changes, the rows after it
// must follow.
struct Instance
{
    const char *name;
    // Every instantiation has the same signature whatever its widths, which is why different
    // operations can share one array.
    QString (*check)(RandState *);
};

// Every width the predicates instantiate.
const Instance kInstances[] = {
    {"join<31, 31>", checkInstance<Join11, 31, 31>},
    {"join<63, 31>", checkInstance<Join21, 63, 31>},
    {"meet<63, 96>", checkInstance<Meet23, 63, 96>},
    {"join<63, 96>", checkInstance<Join21, 63, 96>},
    {"neg<161>", checkNeg<161>},
    {"join<161, 31>", checkInstance<Join11, 161, 31>},
    {"join<31, 161>", checkInstance<Join11, 31, 161>},
    {"inner<63, 193>", checkInstance<Inner22, 63, 193>},
    {"join<193, 31>", checkInstance<Join21, 193, 31>},
    {"join<63, 161>", checkInstance<Join21, 63, 161>},
    {"inner<96, 226>", checkInstance<Inner33, 96, 226>},
    {"meet<96, 96>", checkInstance<Meet33, 96, 96>},
    {"join<96, 96>", checkInstance<Join11, 96, 96>},
    {"meet<193, 96>", checkInstance<Meet23, 193, 96>},
    {"join<193, 96>", checkInstance<Join21, 193, 96>},
    {"neg<291>", checkNeg<291>},
    {"join<291, 31>", checkInstance<Join11, 291, 31>},
    {"join<31, 291>", checkInstance<Join11, 31, 291>},
    {"join<323, 31>", checkInstance<Join21, 323, 31>},
    {"join<63, 291>", checkInstance<Join21, 63, 291>},
    {"inner<356, 96>", checkInstance<Inner33, 356, 96>},
};

// A finite point in homogeneous form, with the last component 1. The results of meet are not
// scaled this way; they have to be divided by e3 to give coordinates.
Ext4::Ext4_1 point(double x, double y, double z)
{
    return {x, y, z, 1.0};
}

} // namespace

Q_DECLARE_METATYPE(Ext4::Ext4_1)

class tst_ExteriorAlgebra : public QObject
{
    Q_OBJECT
private slots:
    void widthInstances_data();
    void widthInstances();
    void negation_data();
    void negation();
    void sumSignExtension_data();
    void sumSignExtension();
    void pointJoinedWithItself();
    void lineMeetsPlane_data();
    void lineMeetsPlane();
    void floatingMeetsMatchDualRoute();
};

void tst_ExteriorAlgebra::widthInstances_data()
{
    QTest::addColumn<int>("index");
    // Only the index goes into the row; the test function looks up the function pointer itself.
    for (int i = 0; i < int(std::size(kInstances)); ++i)
        QTest::newRow(kInstances[i].name) << i;
}

void tst_ExteriorAlgebra::widthInstances()
{
    QFETCH(int, index);
    const quint64 seed = ExactTest::testSeed();
    gmp_randstate_t state;
    gmp_randinit_default(state);
    // Every row starts again from the same seed, so a failing row can be repeated on its own with
    // the seed from its message.
    gmp_randseed_ui(state, static_cast<unsigned long>(seed));
    const QString failure = kInstances[index].check(state);
    // The state is released before the check, because QVERIFY2 leaves the function on failure.
    gmp_randclear(state);
    QVERIFY2(failure.isEmpty(), qPrintable(failure + ExactTest::seedNote(seed)));
}

// Limbs of a 3-limb value, least significant first.
void tst_ExteriorAlgebra::negation_data()
{
    using Limbs = FixInt::Rep<161>;
    QTest::addColumn<Limbs>("in");
    QTest::addColumn<Limbs>("expected");
    const std::uint64_t ones = ~std::uint64_t(0);
    QTest::newRow("zero") << Limbs{0, 0, 0} << Limbs{0, 0, 0};
    // Negation inverts all limbs and adds 1. Here the low limb becomes all ones, the 1 wraps it to
    // zero, and the carry moves on to the middle limb. The 2^128 row sends the carry through two
    // limbs, while for the value one it stops in the first.
    QTest::newRow("2^64: low limb stays zero") << Limbs{0, 1, 0} << Limbs{0, ones, ones};
    QTest::newRow("2^128") << Limbs{0, 0, 1} << Limbs{0, 0, ones};
    QTest::newRow("one") << Limbs{1, 0, 0} << Limbs{ones, ones, ones};
    QTest::newRow("minus one") << Limbs{ones, ones, ones} << Limbs{1, 0, 0};
    QTest::newRow("-2^64") << Limbs{0, ones, ones} << Limbs{0, 1, 0};
}

void tst_ExteriorAlgebra::negation()
{
    using Limbs = FixInt::Rep<161>;
    QFETCH(Limbs, in);
    QFETCH(Limbs, expected);
    // 161 bits take three 64-bit limbs. The limbs are compared whole, so the sign must fill the
    // unused top bits as well.
    QCOMPARE(FixInt::negate<161>(in), expected);
}

// Sums of two 64-bit values, which need a second limb.
void tst_ExteriorAlgebra::sumSignExtension_data()
{
    QTest::addColumn<qint64>("a");
    QTest::addColumn<qint64>("b");
    // The expected sum is given as text because it may not fit 64 bits.
    QTest::addColumn<QString>("sum");
    const qint64 minimum = std::numeric_limits<qint64>::min();
    const qint64 maximum = std::numeric_limits<qint64>::max();
    // The low limbs add up to zero with a carry of 1. The second limb is all ones plus all ones
    // plus the carry, which is all ones again, so the result reads as -2^64.
    QTest::newRow("two negatives, carry")
        << minimum << minimum << QStringLiteral("-18446744073709551616");
    // The low limb is 2^64 - 2, the same as in the row of two positives. Only the second limb
    // tells -2 from 2^64 - 2, so it must come from the signs of the operands and not from the top
    // bit of the low limb.
    QTest::newRow("two negatives, small") << qint64(-1) << qint64(-1) << QStringLiteral("-2");
    QTest::newRow("mixed, carry out") << qint64(-1) << qint64(1) << QStringLiteral("0");
    QTest::newRow("mixed, no carry")
        << minimum << qint64(1) << QStringLiteral("-9223372036854775807");
    QTest::newRow("two positives") << maximum << maximum << QStringLiteral("18446744073709551614");
}

void tst_ExteriorAlgebra::sumSignExtension()
{
    QFETCH(qint64, a);
    QFETCH(qint64, b);
    QFETCH(QString, sum);
    const auto result = FixInt::add<64>(FixInt::fromInt<64>(a), FixInt::fromInt<64>(b));
    QCOMPARE(result.size(), std::size_t(2));
    Z got;
    ExactTest::toMpz(got, result);
    QCOMPARE(ExactTest::str(got), sum);
    // A sum of two 64-bit values lies between -2^64 and 2^64 - 2, so the second limb holds nothing
    // but the sign: all ones or zero.
    const std::uint64_t expectedTop = sum.startsWith(u'-') ? ~std::uint64_t(0) : 0;
    QCOMPARE(result[1], expectedTop);
}

void tst_ExteriorAlgebra::pointJoinedWithItself()
{
    const Ext4::Ext4_1 p = point(3, -7, 11);
    Ext4::Ext4_2 line;
    // Each component is p_i * p_j - p_j * p_i, so the line of a point with itself is exactly zero,
    // not merely small.
    Ext4::join(line, p, p);
    QCOMPARE((QList<double>{line.e01, line.e02, line.e03, line.e12, line.e13, line.e23}),
             QList<double>(6, 0.0));

    // The first and third components are the two ends of the 31-bit range, so the products that
    // cancel are near the largest possible.
    FixExt4::FixExt4_1<31> q{FixInt::fromInt<31>(-(1 << 30)), FixInt::fromInt<31>(12345),
                             FixInt::fromInt<31>((1 << 30) - 1), FixInt::fromInt<31>(1)};
    FixExt4::FixExt4_2<63> fixLine;
    FixExt4::join(fixLine, q, q);
    for (auto *c : comps(fixLine))
        QVERIFY(FixInt::isZero<63>(*c));
}

// The plane through (0, 0, 1), (2, 0, 1), (0, 2, 1) against three lines, in
// the floating, fixed-width and GMP forms.
void tst_ExteriorAlgebra::lineMeetsPlane_data()
{
    QTest::addColumn<Ext4::Ext4_1>("a");
    QTest::addColumn<Ext4::Ext4_1>("b");
    QTest::addColumn<QList<double>>("expected");
    // The fourth component is 0 because the line never reaches the plane; the first three are the
    // line's direction (1, 1, 0) times -4.
    QTest::newRow("parallel: point at infinity")
        << point(0, 0, 0) << point(1, 1, 0) << QList<double>{-4, -4, 0, 0};
    QTest::newRow("in the plane: zero")
        << point(0, 0, 1) << point(1, 1, 1) << QList<double>{0, 0, 0, 0};
    // Dividing by the last component gives (0, 0, 1). The factor -8 depends on the order of the
    // points: swapping a and b, or two corners of the plane, changes its sign.
    QTest::newRow("crossing at (0, 0, 1)")
        << point(0, 0, 0) << point(0, 0, 2) << QList<double>{0, 0, -8, -8};
}

void tst_ExteriorAlgebra::lineMeetsPlane()
{
    QFETCH(Ext4::Ext4_1, a);
    QFETCH(Ext4::Ext4_1, b);
    QFETCH(QList<double>, expected);
    const Ext4::Ext4_1 corners[3] = {point(0, 0, 1), point(2, 0, 1), point(0, 2, 1)};

    Ext4::Ext4_2 line, side;
    Ext4::Ext4_3 plane;
    Ext4::Ext4_1 x;
    Ext4::join(line, a, b);
    Ext4::join(side, corners[0], corners[1]);
    Ext4::join(plane, side, corners[2]);
    Ext4::meet(x, line, plane);
    QCOMPARE((QList<double>{x.e0, x.e1, x.e2, x.e3}), expected);

    // The casts lose nothing because the test points have small integer coordinates. The last
    // component is set to 1 directly, so this only suits finite points.
    auto toFix = [](const Ext4::Ext4_1 &p) {
        return FixExt4::FixExt4_1<31>{FixInt::fromInt<31>(qint64(p.e0)),
                                      FixInt::fromInt<31>(qint64(p.e1)),
                                      FixInt::fromInt<31>(qint64(p.e2)), FixInt::fromInt<31>(1)};
    };
    // The declared widths follow the table: 31 + 31 + 1 = 63 for a line, 63 + 31 + 2 = 96 for the
    // plane and 63 + 96 + 2 = 161 for their meet.
    FixExt4::FixExt4_2<63> fixLine, fixSide;
    FixExt4::FixExt4_3<96> fixPlane;
    FixExt4::FixExt4_1<161> fixX;
    FixExt4::join(fixLine, toFix(a), toFix(b));
    FixExt4::join(fixSide, toFix(corners[0]), toFix(corners[1]));
    FixExt4::join(fixPlane, fixSide, toFix(corners[2]));
    FixExt4::meet(fixX, fixLine, fixPlane);
    QList<double> fixed;
    for (auto *c : comps(fixX)) {
        Z v;
        ExactTest::toMpz(v, *c);
        fixed << mpz_get_d(v);
    }
    QCOMPARE(fixed, expected);

    auto toGmp = [](GMPExt4::GmpExt4_1 &out, const Ext4::Ext4_1 &p) {
        mpz_set_si(out.e0, long(p.e0));
        mpz_set_si(out.e1, long(p.e1));
        mpz_set_si(out.e2, long(p.e2));
        mpz_set_ui(out.e3, 1);
    };
    GMPExt4::GmpExt4_1 ga, gb, gc[3], gx;
    toGmp(ga, a);
    toGmp(gb, b);
    for (int i = 0; i < 3; ++i)
        toGmp(gc[i], corners[i]);
    GMPExt4::GmpExt4_2 gLine, gSide;
    GMPExt4::GmpExt4_3 gPlane;
    // The same order of operands as in the two forms above; a different order could flip the signs
    // and fail against the shared expected list.
    GMPExt4::join(gLine, ga, gb);
    GMPExt4::join(gSide, gc[0], gc[1]);
    GMPExt4::join(gPlane, gSide, gc[2]);
    GMPExt4::meet(gx, gLine, gPlane);
    QCOMPARE(
        (QList<double>{mpz_get_d(gx.e0), mpz_get_d(gx.e1), mpz_get_d(gx.e2), mpz_get_d(gx.e3)}),
        expected);
}

// The written-out meets must give the route through the duals bit for bit,
// the evaluation order the filter's constants are derived for.
void tst_ExteriorAlgebra::floatingMeetsMatchDualRoute()
{
    // Swaps each pair of axes for the other pair, with a minus on 02 and 13. Applying it twice
    // gives the line back, so the same function also serves for the way back from the joined line
    // below.
    auto dual2 = [](const Ext4::Ext4_2 &a) {
        return Ext4::Ext4_2{a.e23, -a.e13, a.e12, a.e03, -a.e02, a.e01};
    };
    auto dual3 = [](const Ext4::Ext4_3 &b) {
        return Ext4::Ext4_1{b.e123, -b.e023, b.e013, -b.e012};
    };
    std::mt19937_64 random(ExactTest::testSeed());
    // The values are not whole numbers, so the products round and a different order of evaluation
    // would show in the last bits. With small integers every order would give the same result.
    std::uniform_real_distribution<double> value(-1e6, 1e6);
    // Compares the bytes, so even 0.0 against -0.0 counts as a difference. Both arguments must
    // have the same type, as the size is taken from the first.
    auto same = [](const auto &x, const auto &y) { return std::memcmp(&x, &y, sizeof x) == 0; };
    for (int round = 0; round < 1000; ++round) {
        Ext4::Ext4_2 a{value(random), value(random), value(random),
                       value(random), value(random), value(random)};
        Ext4::Ext4_3 b{value(random), value(random), value(random), value(random)};
        Ext4::Ext4_3 c{value(random), value(random), value(random), value(random)};

        Ext4::Ext4_1 written;
        Ext4::meet(written, a, b);
        Ext4::Ext4_3 joined;
        Ext4::join(joined, dual2(a), dual3(b));
        // These are the signs of dual3 all reversed: taking a dual there and back changes the sign
        // for points and planes, unlike for lines. Using dual3 here would give the negated point.
        const Ext4::Ext4_1 viaDuals{-joined.e123, joined.e023, -joined.e013, joined.e012};
        QVERIFY2(same(written, viaDuals),
                 qPrintable(QStringLiteral("line and plane, round %1").arg(round)));

        Ext4::Ext4_2 writtenLine;
        Ext4::meet(writtenLine, b, c);
        Ext4::Ext4_2 joinedLine;
        Ext4::join(joinedLine, dual3(b), dual3(c));
        QVERIFY2(same(writtenLine, dual2(joinedLine)),
                 qPrintable(QStringLiteral("two planes, round %1").arg(round)));
    }
}

TREL_TEST_GUILESS_MAIN(tst_ExteriorAlgebra)
#include "tst_exterioralgebra.moc"
