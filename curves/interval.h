#pragma once

#include <cmath>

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

Interval operator+(const Interval& a, const Interval& b);
Interval operator-(const Interval& a, const Interval& b);
Interval operator*(const Interval& a, const Interval& b);
Interval operator/(const Interval& a, const Interval& b);
Interval operator-(const Interval& a);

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
