#pragma once

#include <algorithm>
#include <type_traits>

#include "curves/dual.h"
#include "curves/expression_op.h"
#include "curves/function_table.h"
#include "curves/interval.h"

// Nested Duals over bounds (curves/dual.h): Dual<Interval> carries one derivative by the
// variable, and each further level one more. They are how a function's own derivatives are bound
// over a stretch; TaylorJet below uses them so.

// How many derivatives by the variable a kind of number carries: 0 for an Interval, one more per
// Dual.
template <typename S> struct DerivativesOf {
    static constexpr int kCount = 0;
};
template <typename S> struct DerivativesOf<Dual<S>> {
    static constexpr int kCount = 1 + DerivativesOf<S>::kCount;
};

// Interval inside `kCount` Duals.
template <int kCount> struct NestedDualOf {
    using Type = Dual<typename NestedDualOf<kCount - 1>::Type>;
};
template <> struct NestedDualOf<0> {
    using Type = Interval;
};

// The variable over a stretch as an S: its value the stretch, its derivative 1.
template <typename S> S seedOver(const Interval& stretch)
{
    if constexpr (DerivativesOf<S>::kCount == 0)
        return stretch;
    else
        return S(seedOver<decltype(S::v)>(stretch), decltype(S::d)(1.0));
}

// A constant over a stretch as an S: its value the bounds, its derivatives 0.
template <typename S> S constantNested(const Interval& value)
{
    if constexpr (DerivativesOf<S>::kCount == 0)
        return value;
    else
        return S(constantNested<decltype(S::v)>(value), decltype(S::d)(0.0));
}

// The bounds of the derivative of order k of an S: k steps along d, then along v.
template <typename S> const Interval& derivativeOf(const S& a, int k)
{
    if constexpr (DerivativesOf<S>::kCount == 0)
        return a;
    else
        return k > 0 ? derivativeOf(a.d, k - 1) : derivativeOf(a.v, 0);
}

// A formula and its first N derivatives by the variable, bounded over a stretch of it as
// truncated Taylor coefficients: c[k] holds f^(k)(t) / k! for every t of the stretch. The same
// bounds nested Duals give (Leibniz's rule term by term), at a fraction of their cost: a product
// is (N + 1)(N + 2) / 2 products of bounds where N nested Duals take 3^N, since they carry each
// mixed derivative apart, 2^N parts for N + 1 distinct ones.
//
// Every coefficient is a bound of its own: each rule below holds at every t of the stretch for
// the true coefficients there, so bounds of the operands' coefficients give bounds of the result's.
template <int N> struct TaylorJet {
    static_assert(N >= 1, "a jet carries a derivative at least");
    Interval c[N + 1];
    // Past `top`, every coefficient is exactly 0: a constant has top 0, the variable 1. Loops stop
    // there, which keeps a product with a constant at N + 1 products.
    int top = 0;

    TaylorJet() = default;
    // A constant: implicit, so formulas mix constants and jets as doubles do.
    TaylorJet(double value) { c[0] = Interval(value); }

    // The variable over a stretch.
    static TaylorJet variable(const Interval& stretch)
    {
        TaylorJet v;
        v.c[0] = stretch;
        v.c[1] = Interval(1.0);
        v.top = 1;
        return v;
    }

    // The bounds of the k-th derivative over the stretch: k! c[k] (c[k] itself for k = 0 and 1,
    // which a product with the point 1 would only widen).
    Interval derivative(int k) const
    {
        double factorial = 1.0;
        for (int i = 2; i <= k; ++i)
            factorial *= i;
        return k <= 1 ? c[k] : Interval(factorial) * c[k];
    }
};

template <int N> TaylorJet<N> operator+(const TaylorJet<N>& a, const TaylorJet<N>& b)
{
    TaylorJet<N> r;
    r.top = std::max(a.top, b.top);
    for (int k = 0; k <= r.top; ++k)
        r.c[k] = a.c[k] + b.c[k];
    return r;
}

template <int N> TaylorJet<N> operator-(const TaylorJet<N>& a, const TaylorJet<N>& b)
{
    TaylorJet<N> r;
    r.top = std::max(a.top, b.top);
    for (int k = 0; k <= r.top; ++k)
        r.c[k] = a.c[k] - b.c[k];
    return r;
}

template <int N> TaylorJet<N> operator-(const TaylorJet<N>& a)
{
    TaylorJet<N> r;
    r.top = a.top;
    for (int k = 0; k <= r.top; ++k)
        r.c[k] = -a.c[k];
    return r;
}

// The Cauchy product, truncated after c[N].
template <int N> TaylorJet<N> operator*(const TaylorJet<N>& a, const TaylorJet<N>& b)
{
    TaylorJet<N> r;
    r.top = std::min(N, a.top + b.top);
    for (int k = 0; k <= r.top; ++k) {
        const int first = std::max(0, k - b.top);
        const int last = std::min(k, a.top);
        Interval sum = a.c[first] * b.c[k - first];
        for (int j = first + 1; j <= last; ++j)
            sum = sum + a.c[j] * b.c[k - j];
        r.c[k] = sum;
    }
    return r;
}

// q = a / b from q b = a: q[k] = (a[k] - the sum over j = 1 .. k of b[j] q[k - j]) / b[0].
template <int N> TaylorJet<N> operator/(const TaylorJet<N>& a, const TaylorJet<N>& b)
{
    TaylorJet<N> q;
    q.top = b.top == 0 ? a.top : N;
    for (int k = 0; k <= q.top; ++k) {
        Interval rest = a.c[k];
        for (int j = 1; j <= std::min(k, b.top); ++j)
            rest = rest - b.c[j] * q.c[k - j];
        q.c[k] = rest / b.c[0];
    }
    return q;
}

namespace taylorJet {

// f(u) from the bounds d[k] of f^(k) / k! over the values of u (d[0] those of f):
//   f(u(t + h)) = the sum over k of f^(k)(u(t)) / k! (u(t + h) - u(t))^k,
// so the coefficient of h^j is the sum over k of d[k] times that of h^j in (u - u(t))^k, whose
// first k coefficients are 0.
template <int N> TaylorJet<N> compose(const TaylorJet<N>& u, const Interval* d)
{
    TaylorJet<N> r;
    r.c[0] = d[0];
    if (u.top == 0)
        return r;
    r.top = N;
    if (u.top == 1) {
        // u - u(t) = u[1] h: its powers have one coefficient each, u[1]^k at h^k (and 1 for the
        // variable itself, which most functions are taken of).
        const Interval& slope = u.c[1];
        if (intervalArithmetic::isPoint(slope) && slope.lo == 1.0) {
            for (int k = 1; k <= N; ++k)
                r.c[k] = d[k];
            return r;
        }
        Interval power = slope;
        for (int k = 1; k <= N; ++k)
            r.c[k] = k == 1 ? d[k] * power : d[k] * (power = power * slope);
        return r;
    }
    TaylorJet<N> shift = u;
    shift.c[0] = Interval(0.0);
    TaylorJet<N> power = shift;
    for (int k = 1; k <= N; ++k) {
        if (k > 1)
            power = power * shift;
        for (int j = k; j <= N; ++j)
            r.c[j] = r.c[j] + d[k] * power.c[j];
    }
    return r;
}

// d[k] = f^(k) / k! over the stretch `u`, for the function `op` of one argument, or of two with
// the second held at the constant `v`: f taken over N nested Duals seeded with the stretch.
template <int N> void functionTerms(ExprOp op, const Interval& u, const Interval& v, Interval* d)
{
    using D = typename NestedDualOf<N>::Type;
    const D at = seedOver<D>(u);
    const D constant = constantNested<D>(v);
    const D f = op == ExprOp::Pow ? pow(at, constant) : applyFunction(op, at, constant);
    double factorial = 1.0;
    for (int k = 0; k <= N; ++k) {
        factorial *= k > 1 ? k : 1;
        d[k] = k > 1 ? derivativeOf(f, k) / Interval(factorial) : derivativeOf(f, k);
    }
}

// sin u into *s and cos u into *c, either of them null, from one bound of sin and one of cos over
// u's values: their derivatives take turns, sin, cos, -sin, -cos.
template <int N> void sinesAndCosines(const TaylorJet<N>& u, TaylorJet<N>* s, TaylorJet<N>* c)
{
    const Interval sine = sin(u.c[0]);
    const Interval cosine = cos(u.c[0]);
    const Interval turns[4] = {sine, cosine, -sine, -cosine};
    // The k-th derivative of sin is turns[k % 4], of cos turns[(k + 1) % 4].
    for (int first = 0; first < 2; ++first) {
        TaylorJet<N>* out = first == 0 ? s : c;
        if (out == nullptr)
            continue;
        Interval d[N + 1];
        double factorial = 1.0;
        for (int k = 0; k <= N; ++k) {
            factorial *= k > 1 ? k : 1;
            const Interval& turn = turns[(k + first) % 4];
            d[k] = k > 1 ? turn / Interval(factorial) : turn;
        }
        *out = compose(u, d);
    }
}

// A jet whose coefficients are a's from k = 1 on and whose value is `value`.
template <int N> TaylorJet<N> withValue(TaylorJet<N> a, const Interval& value)
{
    a.c[0] = value;
    return a;
}

// The derivative by the variable as a jet: (k + 1) a[k + 1] at k. Its last coefficient would need
// a[N + 1] and is left 0, so only its first N coefficients are bounds; a result integrated back
// (integrated, below) reads no further.
template <int N> TaylorJet<N> differentiated(const TaylorJet<N>& a)
{
    TaylorJet<N> r;
    r.top = std::max(0, a.top - 1);
    for (int k = 0; k < a.top; ++k)
        r.c[k] = Interval(k + 1.0) * a.c[k + 1];
    return r;
}

// The jet with value `value` whose derivative is the jet `slope`: c[k] = slope[k - 1] / k.
template <int N> TaylorJet<N> integrated(const Interval& value, const TaylorJet<N>& slope)
{
    TaylorJet<N> r;
    r.c[0] = value;
    r.top = std::min(N, slope.top + 1);
    for (int k = 1; k <= r.top; ++k)
        r.c[k] = k == 1 ? slope.c[0] : slope.c[k - 1] / Interval(k);
    return r;
}

}  // namespace taylorJet

// r = sqrt(u) from r r = u: r[0] = sqrt(u[0]), and
//   r[k] = (u[k] - the sum over j = 1 .. k - 1 of r[j] r[k - j]) / (2 r[0]),
// which needs no derivatives of sqrt itself. Where u's values reach 0, r[0]'s do, and the
// coefficients after it are unbounded, as the square root's slope is there.
template <int N> TaylorJet<N> sqrt(const TaylorJet<N>& u)
{
    TaylorJet<N> r;
    r.c[0] = sqrt(u.c[0]);
    if (u.top == 0)
        return r;
    r.top = N;
    const Interval twice = Interval(2.0) * r.c[0];
    for (int k = 1; k <= N; ++k) {
        Interval rest = u.c[k];
        for (int j = 1; j < k; ++j)
            rest = rest - r.c[j] * r.c[k - j];
        r.c[k] = rest / twice;
    }
    return r;
}

// sin u and cos u together, from one bound of each over u's values.
template <int N> void sinCos(const TaylorJet<N>& u, TaylorJet<N>& s, TaylorJet<N>& c)
{
    taylorJet::sinesAndCosines(u, &s, &c);
}

template <int N> TaylorJet<N> sin(const TaylorJet<N>& u)
{
    TaylorJet<N> s;
    taylorJet::sinesAndCosines<N>(u, &s, nullptr);
    return s;
}

template <int N> TaylorJet<N> cos(const TaylorJet<N>& u)
{
    TaylorJet<N> c;
    taylorJet::sinesAndCosines<N>(u, nullptr, &c);
    return c;
}

// a^b: a function of a where b is a constant, else e^(b ln a) beyond the value, as the Duals take
// it.
template <int N> TaylorJet<N> pow(const TaylorJet<N>& a, const TaylorJet<N>& b)
{
    if (b.top == 0) {
        Interval d[N + 1];
        taylorJet::functionTerms<N>(ExprOp::Pow, a.c[0], b.c[0], d);
        return taylorJet::compose(a, d);
    }
    Interval d[N + 1];
    taylorJet::functionTerms<N>(ExprOp::Log, a.c[0], Interval(0.0), d);
    const TaylorJet<N> exponent = b * taylorJet::compose(a, d);
    taylorJet::functionTerms<N>(ExprOp::Exp, exponent.c[0], Interval(0.0), d);
    return taylorJet::withValue(taylorJet::compose(exponent, d), pow(a.c[0], b.c[0]));
}

// The function `op` of the language over jets (see function_table.h).
template <int N> TaylorJet<N> applyFunction(ExprOp op, const TaylorJet<N>& u, const TaylorJet<N>& v)
{
    using namespace taylorJet;
    switch (op) {
    case ExprOp::Sin:
        return sin(u);
    case ExprOp::Cos:
        return cos(u);
    case ExprOp::Atan2: {
        // The angle of (x, y) = (v, u): its derivative (x y' - y x') / (x² + y²).
        const TaylorJet<N> slope =
            (v * differentiated(u) - u * differentiated(v)) / (u * u + v * v);
        return integrated(applyFunction(op, u.c[0], v.c[0]), slope);
    }
    case ExprOp::Sqrt:
        return sqrt(u);
    case ExprOp::Hypot:
        return withValue(sqrt(u * u + v * v), applyFunction(op, u.c[0], v.c[0]));
    case ExprOp::Min:
    case ExprOp::Max: {
        // The jet of the argument that is surely the least (the greatest); where neither is, both.
        const bool min = op == ExprOp::Min;
        if (certainlyBelow(u.c[0], v.c[0]))
            return withValue(min ? u : v, applyFunction(op, u.c[0], v.c[0]));
        if (certainlyBelow(v.c[0], u.c[0]))
            return withValue(min ? v : u, applyFunction(op, u.c[0], v.c[0]));
        TaylorJet<N> r;
        r.top = std::max(u.top, v.top);
        r.c[0] = applyFunction(op, u.c[0], v.c[0]);
        for (int k = 1; k <= r.top; ++k)
            r.c[k] = either(u.c[k], v.c[k]);
        return r;
    }
    default: {
        Interval d[N + 1];
        functionTerms<N>(op, u.c[0], v.c[0], d);
        return compose(u, d);
    }
    }
}
