#include "render/arc_bounds.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "render/derived_run.h"
#include "render/pass_control.h"

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
// The stretches a chain tries first, per chain.
constexpr int kFirstSteps = 64;

std::uint64_t bitsOf(double a)
{
    std::uint64_t bits = 0;
    std::memcpy(&bits, &a, sizeof bits);
    return bits;
}

Interval unbounded(double low)
{
    return {low, kInfinity, true};
}

}  // namespace

template <int N>
TaylorJet<N> ArcLengthBounds::speedOver(const Interval& stretch,
                                        std::vector<TaylorJet<N>>& scratch) const
{
    TaylorJet<N> x;
    TaylorJet<N> y;
    curve_.pointAs(TaylorJet<N>::variable(stretch), x, y, scratch);
    return applyFunction(ExprOp::Hypot, taylorJet::differentiated(x), taylorJet::differentiated(y));
}

ArcLengthBounds::ArcLengthBounds(const qv_curve_typed& curve, double start, double end,
                                 double precision, int budget, PassControl* control)
    : curve_(curve)
    , range_(std::fabs(end - start))
    , precision_(precision)
    , pointWidth_(std::fabs(end - start) * kPointWidth)
{
    // The starts, as drawInvolute finds them along its sweep (stepArcLength's quarter points).
    std::vector<double> starts;
    if (curve.tStep > 0.0) {
        Point3 p;
        Point3 inner;
        bool unwinding = false;
        double previousT = curve.tMin;
        for (double t = curve.tMin; t <= curve.tMax && t <= end; t = t + curve.tStep) {
            curve.point(t, p);
            if (!isUsable(p)) {
                unwinding = false;
                continue;
            }
            if (unwinding) {
                const double h = t - previousT;
                for (const double k : {0.25, 0.5, 0.75}) {
                    curve.point(previousT + k * h, inner);
                    unwinding = unwinding && isUsable(inner);
                }
            }
            if (!unwinding)
                starts.push_back(t);
            unwinding = true;
            previousT = t;
        }
    }
    for (std::size_t i = 0; i < starts.size(); ++i) {
        if (starts[i] < start)
            continue;
        Chain chain;
        chain.start = starts[i];
        chain.end = i + 1 < starts.size() ? std::fmin(starts[i + 1], end) : end;
        chains_.push_back(chain);
    }
    // Each chain may take its share of what is left of the budget.
    int left = budget;
    for (std::size_t i = 0; i < chains_.size(); ++i) {
        int share = left / static_cast<int>(chains_.size() - i);
        const int before = share;
        follow(chains_[i], share, control);
        left -= before - share;
    }
}

Interval ArcLengthBounds::increment(double a, double b)
{
    // The speed f = |P'| over the stretch with its first four derivatives, from the jets of P
    // with five; at the middle, with its first three.
    const Interval stretch(a, b, false);
    const TaylorJet<5> speed = speedOver<5>(stretch, scratch5_);
    const Interval h = Interval(b) - Interval(a);
    const Interval crude = h * speed.c[0];

    // f's Taylor expansion about the m doubles give (which need not be the exact middle), to the
    // cube of t - m, with Lagrange's remainder f^(4)(xi) / 4! (t - m)^4, integrated term by term:
    // (t - m)^4 keeps one sign, so the remainder's integral lies within the bounds of f^(4) / 4!
    // over the stretch times the integral of (t - m)^4. Its error shrinks as the fifth power of
    // the stretch, so a chain takes few stretches where the speed is smooth.
    const double m = 0.5 * (a + b);
    const TaylorJet<4> speedAtM = speedOver<4>(Interval(m), scratch4_);
    const Interval low = Interval(a) - Interval(m);
    const Interval high = Interval(b) - Interval(m);
    Interval highPower = high;
    Interval lowPower = low;
    Interval midpoint(0.0);
    for (int k = 0; k <= 4; ++k) {
        // The integral of (t - m)^k over the stretch.
        const Interval moment = (highPower - lowPower) / Interval(k + 1.0);
        midpoint = midpoint + (k < 4 ? speedAtM.c[k] : speed.c[4]) * moment;
        highPower = highPower * high;
        lowPower = lowPower * low;
    }

    if (crude.bounded() && midpoint.bounded())
        return {std::fmax(crude.lo, midpoint.lo), std::fmin(crude.hi, midpoint.hi), false};
    if (midpoint.bounded())
        return midpoint;
    return crude;
}

void ArcLengthBounds::follow(Chain& chain, int& budget, PassControl* control)
{
    const std::int64_t boundWork = evaluationWork(curve_) * kBoundWorkFactor;
    chain.knots.push_back({chain.start, Interval(0.0)});
    chain.nowhereFrom = kInfinity;
    const double floor = range_ * kFloorWidth;
    double a = chain.start;
    Interval s(0.0);
    double h = (chain.end - chain.start) / kFirstSteps;
    // Whether the chain still keeps within the precision: past half its budget it gives that up,
    // to reach a pole or the end with what is left.
    bool precise = true;
    const int keepPrecise = budget / 2;
    while (a < chain.end) {
        if (budget <= 0)
            return;
        --budget;
        ++work_;
        if (control != nullptr)
            control->step(boundWork);
        precise = precise && budget > keepPrecise;
        double b = std::fmax(a + h, std::nextafter(a, kInfinity));
        // No sliver of a stretch is left at the end.
        if (!(b < chain.end) || chain.end - b < 0.25 * h)
            b = chain.end;
        const Interval e = increment(a, b);
        if (!e.bounded()) {
            if (!(b - a > pointWidth_)) {
                chain.nowhereFrom = a;
                return;
            }
            h = 0.5 * (b - a);
            continue;
        }
        const double allowed = 0.5 * precision_ * (b - a) / range_;
        if (precise && e.width() > allowed && b - a > floor) {
            h = 0.5 * (b - a);
            continue;
        }
        s = s + e;
        precise = precise && s.width() <= 0.5 * precision_;
        chain.knots.push_back({b, s});
        // A stretch well within what it may take is doubled; one without a precision to keep, too.
        h = !precise || e.width() <= 0.25 * allowed ? 2.0 * (b - a) : b - a;
        a = b;
    }
}

const ArcLengthBounds::Chain* ArcLengthBounds::chainOf(double t) const
{
    const auto after = std::upper_bound(chains_.begin(), chains_.end(), t,
                                        [](double at, const Chain& c) { return at < c.start; });
    if (after == chains_.begin())
        return nullptr;
    const Chain& chain = *(after - 1);
    return t <= chain.end ? &chain : nullptr;
}

Interval ArcLengthBounds::compute(double t)
{
    const Chain* chain = chainOf(t);
    if (chain == nullptr || t > chain->nowhereFrom)
        return intervalArithmetic::noValue();
    const std::vector<Knot>& knots = chain->knots;
    const auto after = std::upper_bound(knots.begin(), knots.end(), t,
                                        [](double at, const Knot& k) { return at < k.t; });
    const Knot& before = *(after - 1);
    if (before.t == t)
        return before.s;
    if (after == knots.end())
        return unbounded(before.s.lo);
    // s never decreases: it lies between the knots about t, and the integral from the one
    // before narrows that.
    const Interval e = increment(before.t, t);
    const Interval from = before.s + e;
    double low = before.s.lo;
    double high = after->s.hi;
    if (from.bounded()) {
        low = std::fmax(low, from.lo);
        high = std::fmin(high, from.hi);
    }
    return {low, high, false};
}

Interval ArcLengthBounds::at(double t)
{
    const auto [it, made] = cache_.try_emplace(bitsOf(t));
    if (made)
        it->second = compute(t);
    return it->second;
}

Interval ArcLengthBounds::over(double t0, double t1)
{
    for (const Chain& chain : chains_) {
        if (chain.start > t0 && chain.start <= t1)
            return unbounded(0.0);
    }
    const Interval low = at(t0);
    const Interval high = at(t1);
    if (high.none())
        return low.none() ? intervalArithmetic::noValue() : unbounded(low.lo);
    if (low.none())
        return unbounded(0.0);
    return {low.lo, high.hi, low.gaps || high.gaps};
}

bool ArcLengthBounds::known(double t)
{
    const Interval s = at(t);
    return s.none() || (s.bounded() && s.width() <= precision_);
}
