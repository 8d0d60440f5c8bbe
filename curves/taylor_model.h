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

    TaylorModel() = default;
    // A constant: implicit, as for the other kinds of number the layers are computed in.
    TaylorModel(double value)
        : c0(value)
        , c1(0.0)
        , c2(0.0)
    {}
    TaylorModel(const Interval& a, const Interval& b, const Interval& c, const TaylorDomain* d)
        : c0(a)
        , c1(b)
        , c2(c)
        , domain(d)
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
    return {a.c0 * k, a.c1 * k, a.c2 * k, a.domain};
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
// beta = the middle of b's constant term, with u = b / beta - 1:
//   f(beta (1 + u)) = f(beta) (1 + k1 u + rho u^2),
// where rho bounds f''(beta (1 + v)) beta^2 / (2 f(beta)) over v from 0 to every value of u
// (Lagrange's remainder). `remainder` gives that bound over such a stretch of v, and
// `valueAtBeta` f(beta) as bounds; both are only called with 1 + v > 0.
template <typename Remainder>
TaylorModel expandAboutMiddle(const TaylorModel& b, double k1, const Interval& valueAtBeta,
                              const Remainder& remainder)
{
    const double beta = middle(b.c0);
    if (!b.bounded() || !(beta != 0.0) || !std::isfinite(beta))
        return unknown(b.domain);
    const Interval inverseBeta = Interval(1.0) / Interval(beta);
    const TaylorModel u{b.c0 * inverseBeta - Interval(1.0), b.c1 * inverseBeta, b.c2 * inverseBeta,
                        b.domain};
    const Interval uRange = range(u);
    // v runs from 0 to each value of u; b keeps one sign only where 1 + v > 0 throughout.
    const Interval v(std::fmin(uRange.lo, 0.0), std::fmax(uRange.hi, 0.0), false);
    if (!(1.0 + v.lo > 0.0) || !uRange.bounded())
        return unknown(b.domain);
    const Interval rho = remainder(Interval(1.0) + v);
    const TaylorModel uu{u.c0 * u.c0, Interval(2.0) * u.c0 * u.c1,
                         Interval(2.0) * u.c0 * u.c2 + u.c1 * u.c1 +
                             Interval(2.0) * u.c1 * u.c2 * b.domain->s + u.c2 * u.c2 * b.domain->s2,
                         b.domain};
    const TaylorModel series{Interval(1.0) + Interval(k1) * u.c0 + rho * uu.c0,
                             Interval(k1) * u.c1 + rho * uu.c1, Interval(k1) * u.c2 + rho * uu.c2,
                             b.domain};
    return scaled(series, valueAtBeta);
}

}  // namespace taylorModelArithmetic

inline TaylorModel operator-(const TaylorModel& a)
{
    return {-a.c0, -a.c1, -a.c2, a.domain};
}

inline TaylorModel operator+(const TaylorModel& a, const TaylorModel& b)
{
    return {a.c0 + b.c0, a.c1 + b.c1, a.c2 + b.c2, taylorModelArithmetic::domainOf(a, b)};
}

inline TaylorModel operator-(const TaylorModel& a, const TaylorModel& b)
{
    return {a.c0 - b.c0, a.c1 - b.c1, a.c2 - b.c2, taylorModelArithmetic::domainOf(a, b)};
}

// The product's s^3 and s^4 terms are folded into c2: c s^3 = (c s) s^2 with c s in c times the
// range of s, and c s^4 = (c s^2) s^2.
inline TaylorModel operator*(const TaylorModel& a, const TaylorModel& b)
{
    using taylorModelArithmetic::isConstant;
    if (isConstant(b))
        return taylorModelArithmetic::scaled(a, b.c0);
    if (isConstant(a))
        return taylorModelArithmetic::scaled(b, a.c0);
    const TaylorDomain& d = *taylorModelArithmetic::domainOf(a, b);
    return {a.c0 * b.c0, a.c0 * b.c1 + a.c1 * b.c0,
            a.c0 * b.c2 + a.c1 * b.c1 + a.c2 * b.c0 + (a.c1 * b.c2 + a.c2 * b.c1) * d.s +
                a.c2 * b.c2 * d.s2,
            &d};
}

// 1 / b: 1 / (1 + u) = 1 - u + u^2 / (1 + v)^3 for some v between 0 and u.
inline TaylorModel reciprocal(const TaylorModel& b)
{
    if (taylorModelArithmetic::isConstant(b))
        return {Interval(1.0) / b.c0, Interval(0.0), Interval(0.0), b.domain};
    const double beta = taylorModelArithmetic::middle(b.c0);
    return taylorModelArithmetic::expandAboutMiddle(
        b, -1.0, Interval(1.0) / Interval(beta),
        [](const Interval& w) { return Interval(1.0) / (w * w * w); });
}

inline TaylorModel operator/(const TaylorModel& a, const TaylorModel& b)
{
    if (taylorModelArithmetic::isConstant(b))
        return taylorModelArithmetic::scaled(a, Interval(1.0) / b.c0);
    return a * reciprocal(b);
}

// sqrt(1 + u) = 1 + u / 2 - u^2 / (8 (1 + v)^(3/2)) for some v between 0 and u.
inline TaylorModel sqrt(const TaylorModel& b)
{
    if (taylorModelArithmetic::isConstant(b))
        return {sqrt(b.c0), Interval(0.0), Interval(0.0), b.domain};
    const double beta = taylorModelArithmetic::middle(b.c0);
    if (!(beta > 0.0))
        return taylorModelArithmetic::unknown(b.domain);
    return taylorModelArithmetic::expandAboutMiddle(
        b, 0.5, sqrt(Interval(beta)),
        [](const Interval& w) { return Interval(-0.125) / (w * sqrt(w)); });
}

// How far, at most, the function strays from the chord between its values at the stretch's ends
// t0 and t1 (span = t1 - t0): the quadratic of the coefficients' middles strays |c2| span^2 / 4
// from its own chord, and the rest, at most e = r0 + r1 |s| + r2 s^2 from 0 (r the coefficients'
// radii), twice e from its chord. Infinite for a model that is not bounded.
inline double chordDeviation(const TaylorModel& a, double span)
{
    using namespace taylorModelArithmetic;
    if (!a.bounded())
        return std::numeric_limits<double>::infinity();
    if (a.domain == nullptr)
        return 0.0;
    const double reach = std::fmax(std::fabs(a.domain->s.lo), std::fabs(a.domain->s.hi));
    const double rest = radius(a.c0) + radius(a.c1) * reach + radius(a.c2) * a.domain->s2.hi;
    const double curve = std::fabs(middle(a.c2)) * 0.25 * span * span;
    return intervalArithmetic::up(curve + 2.0 * rest);
}
