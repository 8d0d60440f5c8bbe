#pragma once

#include <cmath>
#include <limits>

#include "curves/expression_op.h"

// A value with its derivative by the variable, v + d ε with ε² = 0: evaluating a formula on
// Dual<S> gives the formula and its first derivative, each as an S. Nested, Dual<Dual<S>> gives the
// second derivative as well; on intervals (curves/interval.h) it bounds them over a stretch.
template <typename S> struct Dual {
    S v;
    S d;

    Dual() = default;
    // A constant: derivative 0.
    Dual(double value)
        : v(value)
        , d(0.0)
    {}
    Dual(const S& value, const S& derivative)
        : v(value)
        , d(derivative)
    {}
};

inline double signum(double a)
{
    return a > 0.0 ? 1.0 : (a < 0.0 ? -1.0 : 0.0);
}
inline bool isZero(double a)
{
    return a == 0.0;
}
inline bool certainlyBelow(double a, double b)
{
    return a < b;
}
// The value where a function switches from a to b: itself if they agree, else undefined.
inline double either(double a, double b)
{
    return a == b ? a : std::numeric_limits<double>::quiet_NaN();
}

template <typename S> bool certainlyBelow(const Dual<S>& a, const Dual<S>& b)
{
    return certainlyBelow(a.v, b.v);
}
template <typename S> Dual<S> either(const Dual<S>& a, const Dual<S>& b)
{
    return {either(a.v, b.v), either(a.d, b.d)};
}

template <typename S> bool isZero(const Dual<S>& a)
{
    return isZero(a.v) && isZero(a.d);
}

template <typename S> Dual<S> operator+(const Dual<S>& a, const Dual<S>& b)
{
    return {a.v + b.v, a.d + b.d};
}
template <typename S> Dual<S> operator-(const Dual<S>& a, const Dual<S>& b)
{
    return {a.v - b.v, a.d - b.d};
}
template <typename S> Dual<S> operator-(const Dual<S>& a)
{
    return {-a.v, -a.d};
}
template <typename S> Dual<S> operator*(const Dual<S>& a, const Dual<S>& b)
{
    return {a.v * b.v, a.v * b.d + a.d * b.v};
}
template <typename S> Dual<S> operator/(const Dual<S>& a, const Dual<S>& b)
{
    const S q = a.v / b.v;
    return {q, (a.d - q * b.d) / b.v};
}

template <typename S> Dual<S> sqrt(const Dual<S>& a)
{
    using std::sqrt;
    const S r = sqrt(a.v);
    return {r, a.d / (S(2.0) * r)};
}
template <typename S> Dual<S> abs(const Dual<S>& a)
{
    using std::abs;
    return {abs(a.v), signum(a.v) * a.d};
}
// The derivative of signum: 0 away from 0; at 0 none (a step), which bounds must not miss.
inline double signumSlope(double)
{
    return 0.0;
}
template <typename S> Dual<S> signumSlope(const Dual<S>& a)
{
    return {signumSlope(a.v), signumSlope(a.v)};
}
template <typename S> Dual<S> signum(const Dual<S>& a)
{
    return {signum(a.v), signumSlope(a.v)};
}
// The sine and the cosine of one argument together. Each level of nested Duals asks both of the
// level below it, so asked apart they would cost 2^n sines and cosines for n derivatives; asked
// together, n + 1 of each.
template <typename S> void sinCos(const S& a, S& s, S& c)
{
    using std::cos;
    using std::sin;
    s = sin(a);
    c = cos(a);
}
template <typename S> void sinCos(const Dual<S>& a, Dual<S>& s, Dual<S>& c)
{
    S sv;
    S cv;
    sinCos(a.v, sv, cv);
    s = {sv, cv * a.d};
    c = {cv, -(sv * a.d)};
}
template <typename S> Dual<S> sin(const Dual<S>& a)
{
    S s;
    S c;
    sinCos(a.v, s, c);
    return {s, c * a.d};
}
template <typename S> Dual<S> cos(const Dual<S>& a)
{
    S s;
    S c;
    sinCos(a.v, s, c);
    return {c, -(s * a.d)};
}
template <typename S> Dual<S> tan(const Dual<S>& a)
{
    using std::tan;
    const S t = tan(a.v);
    return {t, (S(1.0) + t * t) * a.d};
}
template <typename S> Dual<S> asin(const Dual<S>& a)
{
    using std::asin;
    using std::sqrt;
    return {asin(a.v), a.d / sqrt(S(1.0) - a.v * a.v)};
}
template <typename S> Dual<S> acos(const Dual<S>& a)
{
    using std::acos;
    using std::sqrt;
    return {acos(a.v), -(a.d / sqrt(S(1.0) - a.v * a.v))};
}
template <typename S> Dual<S> atan(const Dual<S>& a)
{
    using std::atan;
    return {atan(a.v), a.d / (S(1.0) + a.v * a.v)};
}
template <typename S> Dual<S> sinh(const Dual<S>& a)
{
    using std::cosh;
    using std::sinh;
    return {sinh(a.v), cosh(a.v) * a.d};
}
template <typename S> Dual<S> cosh(const Dual<S>& a)
{
    using std::cosh;
    using std::sinh;
    return {cosh(a.v), sinh(a.v) * a.d};
}
template <typename S> Dual<S> tanh(const Dual<S>& a)
{
    using std::tanh;
    const S h = tanh(a.v);
    return {h, (S(1.0) - h * h) * a.d};
}
template <typename S> Dual<S> exp(const Dual<S>& a)
{
    using std::exp;
    const S e = exp(a.v);
    return {e, e * a.d};
}
template <typename S> Dual<S> log(const Dual<S>& a)
{
    using std::log;
    return {log(a.v), a.d / a.v};
}
// a^b: with a constant exponent b a^(b - 1) a', else a^b (b' ln a + b a' / a).
template <typename S> Dual<S> pow(const Dual<S>& a, const Dual<S>& b)
{
    using std::log;
    using std::pow;
    const S p = pow(a.v, b.v);
    if (isZero(b.d))
        return {p, b.v * pow(a.v, b.v - S(1.0)) * a.d};
    return {p, p * (b.d * log(a.v) + b.v * a.d / a.v)};
}

// The functions added to the language later take their values over S from the function table
// (applyFunction, curves/function_table.h, found by argument-dependent lookup through ExprOp), so
// the value at every level of derivative is the table's.

// sec' = sec tan.
template <typename S> Dual<S> sec(const Dual<S>& a)
{
    const S s = applyFunction(ExprOp::Sec, a.v, a.v);
    return {s, s * applyFunction(ExprOp::Tan, a.v, a.v) * a.d};
}
// csc' = -csc cot.
template <typename S> Dual<S> csc(const Dual<S>& a)
{
    const S c = applyFunction(ExprOp::Csc, a.v, a.v);
    return {c, -(c * applyFunction(ExprOp::Cot, a.v, a.v)) * a.d};
}
// cot' = -(1 + cot²).
template <typename S> Dual<S> cot(const Dual<S>& a)
{
    const S c = applyFunction(ExprOp::Cot, a.v, a.v);
    return {c, -((S(1.0) + c * c) * a.d)};
}
// log10' = 1 / (u ln 10).
template <typename S> Dual<S> log10(const Dual<S>& a)
{
    constexpr double kLn10 = 2.302585092994046;
    return {applyFunction(ExprOp::Log10, a.v, a.v), a.d / (a.v * S(kLn10))};
}
// The angle of (x, y) = (b, a): (x dy - y dx) / (x² + y²).
template <typename S> Dual<S> atan2(const Dual<S>& a, const Dual<S>& b)
{
    return {applyFunction(ExprOp::Atan2, a.v, b.v),
            (b.v * a.d - a.v * b.d) / (a.v * a.v + b.v * b.v)};
}
// (x dx + y dy) / hypot(x, y).
template <typename S> Dual<S> hypot(const Dual<S>& a, const Dual<S>& b)
{
    const S h = applyFunction(ExprOp::Hypot, a.v, b.v);
    return {h, (a.v * a.d + b.v * b.d) / h};
}
// The derivative of the argument that is the least (the greatest); where neither surely is,
// both.
template <typename S> Dual<S> min(const Dual<S>& a, const Dual<S>& b)
{
    const S m = applyFunction(ExprOp::Min, a.v, b.v);
    if (certainlyBelow(a.v, b.v))
        return {m, a.d};
    if (certainlyBelow(b.v, a.v))
        return {m, b.d};
    return {m, either(a.d, b.d)};
}
template <typename S> Dual<S> max(const Dual<S>& a, const Dual<S>& b)
{
    const S m = applyFunction(ExprOp::Max, a.v, b.v);
    if (certainlyBelow(b.v, a.v))
        return {m, a.d};
    if (certainlyBelow(a.v, b.v))
        return {m, b.d};
    return {m, either(a.d, b.d)};
}
