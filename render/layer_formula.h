#pragma once

#include <cmath>
#include <tuple>
#include <type_traits>
#include <vector>

#include "curves/dual.h"
#include "curves/interval.h"
#include "curves/point3.h"
#include "curves/taylor_jet.h"
#include "curves/taylor_model.h"
#include "curves/typed_curve.h"
#include "render/arc_bounds.h"

// What a layer's formula for drawing to the pixel is written in: plane vectors over any kind of
// number (doubles and their Duals to draw, bounds and Taylor models to refine), what the formula
// reads (the curve, Q, k, d), and the curve's jets as the refinement hands them over
// (render/refinement.h).
//
// A layer's formula is a struct derived from LayerFormula with a call operator
//     template <typename S, typename J> Vec<S> operator()(const Source& c, const J& jets,
//                                                         const S& t) const;
// the same formula over every S: the jets J give the curve's point and derivatives at t (or over
// a stretch of t), and its traits say what the refinement must prepare for it.
namespace faithful {

// The highest derivative of the curve a layer's bounds read: the caustic's second-order bound
// reads the fourth.
constexpr int kMostDerivatives = 4;

// A plane vector over any kind of number.
template <typename S> struct Vec {
    S x;
    S y;
};

template <typename S> Vec<S> operator+(const Vec<S>& a, const Vec<S>& b)
{
    return {a.x + b.x, a.y + b.y};
}
template <typename S> Vec<S> operator-(const Vec<S>& a, const Vec<S>& b)
{
    return {a.x - b.x, a.y - b.y};
}
template <typename S> Vec<S> operator*(const S& k, const Vec<S>& a)
{
    return {k * a.x, k * a.y};
}
template <typename S> S dot(const Vec<S>& a, const Vec<S>& b)
{
    return a.x * b.x + a.y * b.y;
}
// The z of the cross product, a.x b.y - a.y b.x.
template <typename S> S cross(const Vec<S>& a, const Vec<S>& b)
{
    return a.x * b.y - a.y * b.x;
}
// A quarter turn counter-clockwise, and clockwise (the side the contract's normal points to).
template <typename S> Vec<S> leftTurn(const Vec<S>& a)
{
    return {-a.y, a.x};
}
template <typename S> Vec<S> rightTurn(const Vec<S>& a)
{
    return {a.y, -a.x};
}

using Bound = Dual<Interval>;

// The evaluator's scratch space for every kind of number a layer is computed in: the point layers
// ask the curve for up to two derivatives, over doubles to draw and over bounds to refine.
using Scratch = std::tuple<std::vector<Dual<double>>, std::vector<Dual<Dual<double>>>,
                           std::vector<Dual<Dual<Dual<double>>>>, std::vector<Dual<Bound>>,
                           std::vector<Dual<Dual<Bound>>>, std::vector<Dual<Dual<Dual<Bound>>>>,
                           std::vector<double>, std::vector<Interval>, std::vector<Bound>,
                           std::vector<TaylorJet<kMostDerivatives>>>;

// What a layer's formula reads: the curve, Q, k, d and the scratch space; the involute, the
// bounds of its arc length (null for every other layer).
struct Source {
    const qv_curve_typed& curve;
    Point3 q;
    double inverseRadius;
    double offset;
    mutable Scratch scratch;
    ArcLengthBounds* arc = nullptr;
    // The stretch of Q the bounds and models hold for; Q itself where they hold for it alone.
    Interval qx = Interval(q.x);
    Interval qy = Interval(q.y);
};

// A constant of any kind of number the layers are computed in, from its bounds.
template <typename S> S constantOver(const Interval& a)
{
    if constexpr (std::is_same_v<S, Interval>)
        return a;
    else if constexpr (std::is_same_v<S, TaylorModel>)
        return TaylorModel(a, Interval(0.0), Interval(0.0), nullptr);
    else
        return S(constantOver<decltype(S::v)>(a), decltype(S::d)(0.0));
}

// Whether S holds numbers (doubles, and their Duals), not bounds.
template <typename S> struct IsPointNumber {
    static constexpr bool kValue = std::is_same_v<S, double>;
};
template <typename S> struct IsPointNumber<Dual<S>> {
    static constexpr bool kValue = IsPointNumber<S>::kValue;
};

// Q as an S: the point itself over numbers, which draw the layer; over bounds and models, the
// stretch of Q they hold for.
template <typename S> Vec<S> qOf(const Source& c)
{
    if constexpr (IsPointNumber<S>::kValue)
        return {S(c.q.x), S(c.q.y)};
    else
        return {constantOver<S>(c.qx), constantOver<S>(c.qy)};
}

template <typename S> Vec<S> pointAt(const Source& c, const S& t)
{
    Vec<S> p{};
    c.curve.pointAs(t, p.x, p.y, std::get<std::vector<S>>(c.scratch));
    return p;
}

// The curve point and its first derivative by t.
template <typename S> struct Jet1 {
    Vec<S> p;
    Vec<S> d1;
};
template <typename S> Jet1<S> jet1(const Source& c, const S& t)
{
    const Vec<Dual<S>> p = pointAt(c, Dual<S>(t, S(1.0)));
    return {{p.x.v, p.y.v}, {p.x.d, p.y.d}};
}

// ... and the second.
template <typename S> struct Jet2 {
    Vec<S> p;
    Vec<S> d1;
    Vec<S> d2;
};
template <typename S> Jet2<S> jet2(const Source& c, const S& t)
{
    using D = Dual<S>;
    const Vec<Dual<D>> p = pointAt(c, Dual<D>(D(t, S(1.0)), D(S(1.0), S(0.0))));
    return {{p.x.v.v, p.y.v.v}, {p.x.v.d, p.y.v.d}, {p.x.d.d, p.y.d.d}};
}

// The offset of an envelope's point from P, for a true P' = lambda g.
template <typename J, typename S> Vec<S> alongP(const J& jets, const Vec<S>& offset)
{
    if constexpr (J::kScaled)
        return jets.lambda * offset;
    else
        return offset;
}

// lambda a, for a true P' = lambda g.
template <typename J, typename S> S timesLambda(const J& jets, const S& a)
{
    if constexpr (J::kScaled)
        return jets.lambda * a;
    else
        return a;
}

// The sign of lambda: the side a parallel lies on turns with P'.
template <typename J> double sideOf(const J& jets)
{
    if constexpr (J::kScaled)
        return jets.side;
    else
        return 1.0;
}

// The foot of the perpendicular from Q on the tangent line at t.
template <typename S> Vec<S> pedalFoot(const Source& c, const Jet1<S>& j)
{
    const Vec<S> q = qOf<S>(c);
    return j.p + (dot(q - j.p, j.d1) / dot(j.d1, j.d1)) * j.d1;
}

// What the refinement reads of a formula, beside its call operator: the highest derivative of
// the curve it reads (from 1 on it reads the direction of P', so the zeros of the speed are
// sought and the stretches are cut there), whether it reads Q (then it is refined for every Q of
// a square of kNeighbourhoodPixels first), and whether it reads the arc length from the start of
// the range (Source::arc).
struct LayerFormula {
    static constexpr int kDerivatives = 0;
    static constexpr bool kReadsQ = false;
    static constexpr bool kUnwinds = false;
    // The side of the squares of Q's neighbourhoods, in pixels of the picture. Larger squares are
    // crossed less often in a drag, but cost a first picture more.
    static constexpr double kNeighbourhoodPixels = 16.0;
};

}  // namespace faithful
