#pragma once

#include <cmath>
#include <limits>

// Bounds of a formula over a whole stretch of its variable: every value the formula takes at a
// point of the stretch where it has one lies in [lo, hi]. Each bound is pushed outward past the
// rounding of the operation that made it (by 2^-50 of itself, four units in the last place and
// more, where + - * / err by half of one and glibc's functions by two), so the bounds hold for the
// real numbers as well as for the doubles the evaluator computes.
//
// `gaps` says the formula may have no value, or may be unbounded or break, somewhere in the
// stretch (a square root of a stretch reaching below 0, a quotient by a stretch holding 0, tan
// across a pole): the bounds then cover only where it has one, and the stretch must be split to
// learn more. An interval with no value anywhere (ln of a stretch below 0) has NaN bounds.
struct Interval {
    double lo = 0.0;
    double hi = 0.0;
    bool gaps = false;

    constexpr Interval() = default;
    // A constant: implicit, so formulas mix constants and intervals as doubles do.
    constexpr Interval(double value)
        : lo(value)
        , hi(value)
    {}
    constexpr Interval(double low, double high, bool mayHaveGaps)
        : lo(low)
        , hi(high)
        , gaps(mayHaveGaps)
    {}

    // No value anywhere in the stretch.
    bool none() const { return std::isnan(lo) || std::isnan(hi); }
    // A value everywhere, all of them finite and bounded.
    bool bounded() const { return !gaps && std::isfinite(lo) && std::isfinite(hi); }
    double width() const { return hi - lo; }
};

// The arithmetic of bounds, inline: the refinement of a layer does little else.
namespace intervalArithmetic {

// How far a bound is pushed out, relative to its size: 2^-50 is four units in the last place and
// more, past the rounding of + - * / (half a unit) and of glibc's sin, cos, tan, exp, log, pow
// and the others (within two). The smallest subnormal is added too, for bounds at or near 0.
constexpr double kRelativeWidening = 0x1p-50;
constexpr double kSmallestWidening = 0x1p-1074;

// An infinite bound stays as it is.
inline double down(double x)
{
    return std::isinf(x) ? x : x - (std::fabs(x) * kRelativeWidening + kSmallestWidening);
}

inline double up(double x)
{
    return std::isinf(x) ? x : x + (std::fabs(x) * kRelativeWidening + kSmallestWidening);
}

// [lo, hi] pushed out past rounding; a NaN bound (infinity minus infinity) becomes unbounded.
inline Interval outward(double lo, double hi, bool gaps)
{
    // Most bounds are finite at both ends, and need none of the tests below.
    const double largest = std::numeric_limits<double>::max();
    if (std::fabs(lo) <= largest && std::fabs(hi) <= largest)
        return {lo - (std::fabs(lo) * kRelativeWidening + kSmallestWidening),
                hi + (std::fabs(hi) * kRelativeWidening + kSmallestWidening), gaps};
    lo = std::isnan(lo) ? -std::numeric_limits<double>::infinity() : down(lo);
    hi = std::isnan(hi) ? std::numeric_limits<double>::infinity() : up(hi);
    return {lo, hi, gaps};
}

// Both ends finite: neither infinite nor NaN.
inline bool isFinite(const Interval& a)
{
    return std::fabs(a.lo) <= std::numeric_limits<double>::max() &&
           std::fabs(a.hi) <= std::numeric_limits<double>::max();
}

// No value anywhere.
inline Interval noValue()
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    return {nan, nan, false};
}

// A product of bounds where 0 times an unbounded end is 0: the values themselves are finite. The
// operands are never NaN, so a NaN product is such a 0 times infinity.
inline double boundProduct(double a, double b)
{
    const double p = a * b;
    return std::isnan(p) ? 0.0 : p;
}

// With the constant 0 a sum and a product are exact: no widening. Forward derivatives are full
// of such zeros (a constant's derivative, the seeds' parts), and widening each of them would both
// cost and loosen every bound built on them.
inline bool isExactZero(const Interval& a)
{
    return a.lo == 0.0 && a.hi == 0.0;
}

inline bool isPoint(const Interval& a)
{
    return a.lo == a.hi && !a.gaps;
}

inline Interval withGaps(Interval a, bool gaps)
{
    a.gaps = a.gaps || gaps;
    return a;
}

// The sum of two doubles when it is exact (Knuth's two-sum leaves no error), so that constants
// such as an exponent less one stay single points; otherwise NaN.
inline double exactSum(double a, double b)
{
    const double s = a + b;
    const double bb = s - a;
    const double error = (a - (s - bb)) + (b - bb);
    return error == 0.0 && std::isfinite(s) ? s : std::numeric_limits<double>::quiet_NaN();
}

}  // namespace intervalArithmetic

inline Interval operator-(const Interval& a)
{
    return {-a.hi, -a.lo, a.gaps};
}

[[gnu::always_inline]] inline Interval operator+(const Interval& a, const Interval& b)
{
    using namespace intervalArithmetic;
    if (a.none() || b.none())
        return noValue();
    if (isExactZero(b))
        return withGaps(a, b.gaps);
    if (isExactZero(a))
        return withGaps(b, a.gaps);
    if (isPoint(a) && isPoint(b)) {
        if (const double s = exactSum(a.lo, b.lo); !std::isnan(s))
            return s;
    }
    return outward(a.lo + b.lo, a.hi + b.hi, a.gaps || b.gaps);
}

[[gnu::always_inline]] inline Interval operator-(const Interval& a, const Interval& b)
{
    using namespace intervalArithmetic;
    if (a.none() || b.none())
        return noValue();
    if (isExactZero(b))
        return withGaps(a, b.gaps);
    if (isExactZero(a))
        return withGaps(-b, a.gaps);
    if (isPoint(a) && isPoint(b)) {
        if (const double s = exactSum(a.lo, -b.lo); !std::isnan(s))
            return s;
    }
    return outward(a.lo - b.hi, a.hi - b.lo, a.gaps || b.gaps);
}

// Always inline, as the sum and the difference: the bounds of a layer are mostly sums and products,
// and a call costs a good part of one.
[[gnu::always_inline]] inline Interval operator*(const Interval& a, const Interval& b)
{
    using namespace intervalArithmetic;
    // The least and greatest of the four products of ends: taking all four costs less than
    // choosing among them by the signs of the factors, whose branches the processor mispredicts.
    // With every end finite (most bounds), no product is 0 times infinity, and no test for it is
    // needed.
    if (isFinite(a) && isFinite(b)) {
        if (isExactZero(a) || isExactZero(b))
            return {0.0, 0.0, a.gaps || b.gaps};
        const double p1 = a.lo * b.lo;
        const double p2 = a.lo * b.hi;
        const double p3 = a.hi * b.lo;
        const double p4 = a.hi * b.hi;
        const double lo12 = p2 < p1 ? p2 : p1;
        const double lo34 = p4 < p3 ? p4 : p3;
        const double hi12 = p1 < p2 ? p2 : p1;
        const double hi34 = p3 < p4 ? p4 : p3;
        return outward(lo34 < lo12 ? lo34 : lo12, hi12 < hi34 ? hi34 : hi12, a.gaps || b.gaps);
    }
    if (a.none() || b.none())
        return noValue();
    if (isExactZero(a) || isExactZero(b))
        return {0.0, 0.0, a.gaps || b.gaps};
    const double p1 = boundProduct(a.lo, b.lo);
    const double p2 = boundProduct(a.lo, b.hi);
    const double p3 = boundProduct(a.hi, b.lo);
    const double p4 = boundProduct(a.hi, b.hi);
    const double lo12 = p2 < p1 ? p2 : p1;
    const double lo34 = p4 < p3 ? p4 : p3;
    const double hi12 = p1 < p2 ? p2 : p1;
    const double hi34 = p3 < p4 ? p4 : p3;
    return outward(lo34 < lo12 ? lo34 : lo12, hi12 < hi34 ? hi34 : hi12, a.gaps || b.gaps);
}
Interval operator/(const Interval& a, const Interval& b);

Interval sqrt(const Interval& a);
Interval abs(const Interval& a);
Interval sin(const Interval& a);
Interval cos(const Interval& a);
Interval tan(const Interval& a);
Interval asin(const Interval& a);
Interval acos(const Interval& a);
Interval atan(const Interval& a);
Interval sinh(const Interval& a);
Interval cosh(const Interval& a);
Interval tanh(const Interval& a);
Interval exp(const Interval& a);
Interval log(const Interval& a);
Interval log10(const Interval& a);
Interval pow(const Interval& a, const Interval& b);
// The angle of (x, y), y first; across the negative x axis, where it jumps from π to -π, the
// whole turn with gaps.
Interval atan2(const Interval& y, const Interval& x);
Interval hypot(const Interval& x, const Interval& y);
Interval min(const Interval& a, const Interval& b);
Interval max(const Interval& a, const Interval& b);
// Whether every value of a lies below every value of b.
bool certainlyBelow(const Interval& a, const Interval& b);
// A bound of both a and b, with gaps: where a function switches from one to the other.
Interval either(const Interval& a, const Interval& b);
// -1, 0 or 1 as the sign of the values; [-1, 1] across 0: the derivative of abs.
Interval signum(const Interval& a);
// The derivative of signum over a stretch: 0 when the stretch keeps to one side of 0, else
// unbounded with gaps (signum steps there), so that a second derivative through abs is never
// bounded across a kink.
Interval signumSlope(const Interval& a);
// Whether the interval is the constant 0.
bool isZero(const Interval& a);
