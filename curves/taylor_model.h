#pragma once

#include <cmath>
#include <limits>

#include "curves/interval.h"

// A function of t over a stretch [t0, t1] as a quadratic in s = t - m, m a point of the stretch,
// with bounds for coefficients: for every t of the stretch there are numbers a in c0, b in c1 and
// c in c2 with f(t) = a + b s + c s^2. The coefficients of a smooth formula's model are narrow
// where those of its derivatives over the stretch would be wide: interval arithmetic loses the
// link between the terms of a formula that all vary with t (x - x over [0, 1] is [-1, 1]), which
// the model keeps in its polynomial part up to s^2. Only what is left over (the Lagrange
// remainders, and the s^3 and s^4 terms of a product, folded into c2 as bounds) is wide, and it
// shrinks with the cube of the stretch. So the model of a layer over a stretch shows how far the
// layer strays from its chord (see chordDeviation) to within a small part of the true figure,
// where the bounds of its derivatives overestimate that many times over.
//
// A formula may read other inputs as bounds too (Q over a neighbourhood of it, render/faithful.h):
// then a, b and c depend on them as well. As long as a and b are the same numbers all along the
// stretch for each value of those inputs (a steady model: only the remainders in c vary with t),
// a + b s is a straight line for each value, and the model's chord deviation leaves the spread of
// a and b out: that spread moves the function, it does not bend it.
//
// The arithmetic is that of the bounds (curves/interval.h), pushed outward past rounding, so a
// model holds for the real numbers. A model that is not bounded (a quotient by a model whose
// range holds 0, a gap in the formula's bounds) says nothing, and the caller turns to other
// means.

// What every model over one stretch shares: the range of s = t - m, and of s^2.
struct TaylorDomain {
    Interval s;
    Interval s2;
};

// The domain of the stretch [t0, t1] about m.
inline TaylorDomain taylorDomainOver(double t0, double t1, double m)
{
    const Interval s = Interval(t0, t1, false) - Interval(m);
    const double reach = std::fmax(std::fabs(s.lo), std::fabs(s.hi));
    return {s, Interval(0.0, intervalArithmetic::up(reach * reach), false)};
}

struct TaylorModel {
    Interval c0;
    Interval c1;
    Interval c2;
    // Null for a constant, which fits every domain.
    const TaylorDomain* domain = nullptr;
    // Whether c0 and c1 hold numbers that do not vary along the stretch, so that only c2 is a
    // function of s: then a + b s is a straight line for every value of the formula's other
    // inputs, and strays nothing from its chord, however wide the bounds of a and b are (as wide
    // as a stretch of Q makes them). Every model is so but a derivative's bounded by its next one
    // over the stretch (NearZeroModelJets' g').
    bool steady = true;

    TaylorModel() = default;
    // A constant: implicit, as for the other kinds of number the layers are computed in.
    TaylorModel(double value)
        : c0(value)
        , c1(0.0)
        , c2(0.0)
    {}
    TaylorModel(const Interval& a, const Interval& b, const Interval& c, const TaylorDomain* d,
                bool isSteady = true)
        : c0(a)
        , c1(b)
        , c2(c)
        , domain(d)
        , steady(isSteady)
    {}

    bool bounded() const { return c0.bounded() && c1.bounded() && c2.bounded(); }
};

namespace taylorModelArithmetic {

inline const TaylorDomain* domainOf(const TaylorModel& a, const TaylorModel& b)
{
    return a.domain != nullptr ? a.domain : b.domain;
}

inline bool isConstant(const TaylorModel& a)
{
    return intervalArithmetic::isExactZero(a.c1) && intervalArithmetic::isExactZero(a.c2);
}

// A model that says nothing: unbounded, and with gaps.
inline TaylorModel unknown(const TaylorDomain* domain)
{
    const double inf = std::numeric_limits<double>::infinity();
    const Interval all(-inf, inf, true);
    return {all, all, all, domain};
}

inline TaylorModel scaled(const TaylorModel& a, const Interval& k)
{
    return {a.c0 * k, a.c1 * k, a.c2 * k, a.domain, a.steady};
}

// Every value the model takes over its stretch.
inline Interval range(const TaylorModel& a)
{
    if (a.domain == nullptr)
        return a.c0;
    return a.c0 + a.c1 * a.domain->s + a.c2 * a.domain->s2;
}

inline double middle(const Interval& a)
{
    return 0.5 * a.lo + 0.5 * a.hi;
}

inline double radius(const Interval& a)
{
    return intervalArithmetic::up(std::fmax(a.hi - middle(a), middle(a) - a.lo));
}

// f(b) for a function f smooth and defined on every value of b, from its Taylor expansion about
// b's constant term b0, with w = b - b0 = c1 s + c2 s^2:
//   f(b0 + w) = f(b0) + f'(b0) w + f''(xi) / 2 w^2,  w^2 = (c1 + c2 s)^2 s^2,
// for some xi between b0 and b (Lagrange's remainder). `value` and `slope` give f and f' over
// bounds, `halfSecond` f'' / 2 over the range of b. The model's c0 and c1 are f(b0) and
// f'(b0) c1, numbers that do not vary along the stretch where b's do not.
template <typename Value, typename Slope, typename HalfSecond>
TaylorModel expandAboutConstant(const TaylorModel& b, const Value& value, const Slope& slope,
                                const HalfSecond& halfSecond)
{
    const Interval f1 = slope(b.c0);
    const Interval linear = b.c1 + b.c2 * b.domain->s;
    return {value(b.c0), f1 * b.c1, f1 * b.c2 + halfSecond(range(b)) * (linear * linear), b.domain,
            b.steady};
}

}  // namespace taylorModelArithmetic

inline TaylorModel operator-(const TaylorModel& a)
{
    return {-a.c0, -a.c1, -a.c2, a.domain, a.steady};
}

inline TaylorModel operator+(const TaylorModel& a, const TaylorModel& b)
{
    return {a.c0 + b.c0, a.c1 + b.c1, a.c2 + b.c2, taylorModelArithmetic::domainOf(a, b),
            a.steady && b.steady};
}

inline TaylorModel operator-(const TaylorModel& a, const TaylorModel& b)
{
    return {a.c0 - b.c0, a.c1 - b.c1, a.c2 - b.c2, taylorModelArithmetic::domainOf(a, b),
            a.steady && b.steady};
}

// The product's s^2, s^3 and s^4 terms are folded into c2, grouped by a's coefficient:
//   a0 b2 + a1 (b1 + b2 s) + a2 (b0 + b1 s + b2 s^2),
// with s and s^2 over their ranges. Grouped so, each of a's coefficients multiplies one bound
// rather than several, which is both fewer products and narrower (a (x + y) lies within
// a x + a y).
inline TaylorModel operator*(const TaylorModel& a, const TaylorModel& b)
{
    using taylorModelArithmetic::isConstant;
    if (isConstant(b))
        return taylorModelArithmetic::scaled(a, b.c0);
    if (isConstant(a))
        return taylorModelArithmetic::scaled(b, a.c0);
    const TaylorDomain& d = *taylorModelArithmetic::domainOf(a, b);
    const Interval bSlope = b.c1 + b.c2 * d.s;
    const Interval bRange = b.c0 + b.c1 * d.s + b.c2 * d.s2;
    return {a.c0 * b.c0, a.c0 * b.c1 + a.c1 * b.c0, a.c0 * b.c2 + a.c1 * bSlope + a.c2 * bRange, &d,
            a.steady && b.steady};
}

// 1 / b: f' = -1 / b^2, f'' / 2 = 1 / b^3, over a b that keeps one sign.
inline TaylorModel reciprocal(const TaylorModel& b)
{
    if (taylorModelArithmetic::isConstant(b))
        return {Interval(1.0) / b.c0, Interval(0.0), Interval(0.0), b.domain};
    const Interval whole = taylorModelArithmetic::range(b);
    if (!b.bounded() || !whole.bounded() || !(whole.lo > 0.0 || whole.hi < 0.0))
        return taylorModelArithmetic::unknown(b.domain);
    return taylorModelArithmetic::expandAboutConstant(
        b, [](const Interval& w) { return Interval(1.0) / w; },
        [](const Interval& w) { return -(Interval(1.0) / (w * w)); },
        [](const Interval& w) { return Interval(1.0) / (w * w * w); });
}

inline TaylorModel operator/(const TaylorModel& a, const TaylorModel& b)
{
    if (taylorModelArithmetic::isConstant(b))
        return taylorModelArithmetic::scaled(a, Interval(1.0) / b.c0);
    return a * reciprocal(b);
}

// sqrt(b): f' = 1 / (2 sqrt(b)), f'' / 2 = -1 / (8 b^(3/2)), over a b above 0.
inline TaylorModel sqrt(const TaylorModel& b)
{
    if (taylorModelArithmetic::isConstant(b))
        return {sqrt(b.c0), Interval(0.0), Interval(0.0), b.domain};
    const Interval whole = taylorModelArithmetic::range(b);
    if (!b.bounded() || !whole.bounded() || !(whole.lo > 0.0))
        return taylorModelArithmetic::unknown(b.domain);
    return taylorModelArithmetic::expandAboutConstant(
        b, [](const Interval& w) { return sqrt(w); },
        [](const Interval& w) { return Interval(0.5) / sqrt(w); },
        [](const Interval& w) { return Interval(-0.125) / (w * sqrt(w)); });
}

// How far, at most, the function strays from the chord between its values at the stretch's ends
// t0 and t1 (span = t1 - t0), in two parts. `bend`: the quadratic of c2's middle strays
// |c2| span^2 / 4 from its own chord, which shrinks as the square of the stretch. `rest`: the rest
// of c2 s^2, at most r2 s^2 from 0 (r the radius), twice that from its chord; a steady model's
// c0 + c1 s is a line, which its chord follows exactly, otherwise the radii of c0 and c1 count
// too, as r0 + r1 |s|. The rest comes of what the stretch leaves uncertain, and shrinks about as
// its cube. Both infinite for a model that is not bounded.
struct ChordDeviation {
    double bend;
    double rest;
};

inline ChordDeviation chordDeviationParts(const TaylorModel& a, double span)
{
    using namespace taylorModelArithmetic;
    if (!a.bounded())
        return {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
    if (a.domain == nullptr)
        return {0.0, 0.0};
    const double reach = std::fmax(std::fabs(a.domain->s.lo), std::fabs(a.domain->s.hi));
    const double drift = a.steady ? 0.0 : radius(a.c0) + radius(a.c1) * reach;
    const double rest = drift + radius(a.c2) * a.domain->s2.hi;
    return {std::fabs(middle(a.c2)) * 0.25 * span * span, 2.0 * rest};
}

// The whole of it: bend + rest, rounded up.
inline double chordDeviation(const TaylorModel& a, double span)
{
    if (a.bounded() && a.domain == nullptr)
        return 0.0;
    const ChordDeviation d = chordDeviationParts(a, span);
    return intervalArithmetic::up(d.bend + d.rest);
}
