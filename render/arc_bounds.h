#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "curves/dual.h"
#include "curves/interval.h"
#include "curves/taylor_jet.h"
#include "curves/typed_curve.h"

// A stretch of t narrower than this part of the range is one point.
constexpr double kPointWidth = 0x1p-32;

class PassControl;

// Sound bounds of the arc length s the involute unwinds (render/faithful.h), in world units.
//
// Where s starts from 0 is what the involute's equal steps make of it
// (drawInvolute, render/associated_layers.cpp): at the first usable sample of the sweep tMin,
// tMin + tStep, ... (by repeated addition), and again at the first usable sample after one that is
// not usable or after a step whose quarter points are not all usable. Between two starts, s(t) is
// the integral of the speed f = |P'| from the last start, as the real numbers have it: it is
// bounded over a chain of stretches [a, b] of t, h = b - a, by the intersection of
//   h f([a, b])                       (the bounds of the speed over the stretch), and
//   the integral of f's Taylor expansion about m = (a + b) / 2 to the cube of t - m, with the
//   remainder f^(4)([a, b]) / 4! times the integral of (t - m)^4,
// the bounds of f and its derivatives from the curve's formulas over Taylor jets
// (curves/taylor_jet.h), every sum rounded outward: they hold for the true integral, not for an
// estimate of it. Each stretch is halved until its bounds are no wider than `precision` / 2 times
// its part of the range, so s at every point of a chain is known to within `precision`, save where
// that cannot be had with stretches of kFloorWidth of the range (next to a pole, where s runs to
// infinity): the chain goes on with wider bounds, and points past where they add up to more than
// `precision` are not known (known() says so).
//
// Where the speed has no bound over a stretch narrower than kPointWidth of the range (a pole of
// the curve, a point without a value, as the refinement takes it: faithful.h), no length can be
// had across it: the chain stops there, and the involute has no point from there to the next
// start, as with the equal steps it has none from a point that is not usable to the next start.
// Past the budget, a chain stops as well, and s beyond is not known.
class ArcLengthBounds {
public:
    // Over [start, end] of `curve`'s range; `precision` in world units; at most `budget` bounds
    // of stretches of the curve, each reported to `control` when given, which may stop the work
    // there (render/pass_control.h).
    ArcLengthBounds(const qv_curve_typed& curve, double start, double end, double precision,
                    int budget, PassControl* control = nullptr);

    // Bounds of s at t: no value (NaN) where the involute has none, [lo, infinity] with gaps
    // where s is not known.
    Interval at(double t);
    // Bounds of s over [t0, t1]: [s(t0).lo, s(t1).hi], or unbounded with gaps where s starts
    // again within (t0, t1].
    Interval over(double t0, double t1);
    // Whether s at t is known to within the precision, or the involute has no point there.
    bool known(double t);
    // The bounds of stretches of the curve the chains took.
    int work() const { return work_; }

private:
    struct Knot {
        double t;
        Interval s;
    };
    // From one start to the next (or the end of the range).
    struct Chain {
        double start = 0.0;
        double end = 0.0;
        // s at increasing t from the start; the chain reaches the last.
        std::vector<Knot> knots;
        // From here to `end` the involute has no point.
        double nowhereFrom = 0.0;
    };

    // The speed |P'| over a stretch as a jet of N - 1 derivatives: its coefficients past c[N - 1]
    // are not bounds.
    template <int N>
    TaylorJet<N> speedOver(const Interval& stretch, std::vector<TaylorJet<N>>& scratch) const;
    // Bounds of the integral of the speed over [a, b], none where it has none.
    Interval increment(double a, double b);
    void follow(Chain& chain, int& budget, PassControl* control);
    Interval compute(double t);
    const Chain* chainOf(double t) const;

    const qv_curve_typed& curve_;
    double range_ = 0.0;
    double precision_ = 0.0;
    double pointWidth_ = 0.0;
    std::vector<Chain> chains_;
    std::unordered_map<std::uint64_t, Interval> cache_;
    int work_ = 0;
    std::vector<TaylorJet<4>> scratch4_;
    std::vector<TaylorJet<5>> scratch5_;
};

// The shortest stretch a chain takes to keep within the precision, as a part of the range.
constexpr double kFloorWidth = 0x1p-24;
