#include "render/layers/involute.h"

#include <cmath>
#include <limits>
#include <type_traits>

#include "render/arc_length.h"
#include "render/construction.h"
#include "render/layer_kind.h"
#include "render/layers/sweep.h"
#include "render/pass.h"
#include "render/refinement.h"

namespace faithful {
namespace {

// The arc length the involute unwinds as an S: at t, then its derivatives, those of the speed
// |P'| (`speed` as an S). Over doubles the middle of its bounds (ArcLengthBounds::known says
// whether they are narrow enough to draw), not a number where it has none or no upper bound.
template <typename S> S arcLengthAs(const Source& c, const S& t, const S& speed)
{
    if constexpr (std::is_same_v<S, double>) {
        const Interval s = c.arc->at(t);
        return s.none() || !std::isfinite(s.hi) ? std::numeric_limits<double>::quiet_NaN()
                                                : 0.5 * (s.lo + s.hi);
    } else if constexpr (DerivativesOf<S>::kCount == 0) {
        return c.arc->over(t.lo, t.hi);
    } else {
        return S(arcLengthAs(c, t.v, speed.v), speed.v);
    }
}

// The involute P - s T with its derivatives as an S. Its derivative is -s T': s' T = |P'| T = P'
// cancels P' exactly, which the bounds of the duals would not see, so it is written so here, and
// its own derivatives come from those of s and T'.
template <typename S> Vec<S> unwound(const Vec<S>& p, const Vec<S>& tangent, const S& s)
{
    if constexpr (DerivativesOf<S>::kCount == 0) {
        return p - s * tangent;
    } else {
        using R = decltype(S::v);
        const Vec<R> value = unwound(Vec<R>{p.x.v, p.y.v}, Vec<R>{tangent.x.v, tangent.y.v}, s.v);
        return {S(value.x, -(s.v * tangent.x.d)), S(value.y, -(s.v * tangent.y.d))};
    }
}

// The involute from the curve's jets: T = P' / |P'| = sign(lambda) g / |g| where P' = lambda g,
// and the speed |P'| = |lambda| |g|.
template <typename S, typename J> Vec<S> involutePoint(const Source& c, const J& jets, const S& t)
{
    using std::sqrt;
    const Jet1<S> j = jets.first(t);
    const S norm = sqrt(dot(j.d1, j.d1));
    const Vec<S> tangent = (S(sideOf(jets)) / norm) * j.d1;
    if constexpr (J::kScaled) {
        const S speed = norm * (S(jets.side) * seedOver<S>(jets.lambda.v));
        return unwound(j.p, tangent, arcLengthAs(c, t, speed));
    } else {
        return unwound(j.p, tangent, arcLengthAs(c, t, norm));
    }
}

}  // namespace

// The involute P - s T. The arc length is bounded over a stretch as a whole, not as a model of t:
// the involute is judged by its bounds alone.
struct InvoluteFormula : LayerFormula {
    static constexpr int kDerivatives = 1;
    static constexpr bool kUnwinds = true;
    template <typename S, typename J>
    Vec<S> operator()(const Source& c, const J& jets, const S& t) const
    {
        if constexpr (std::is_same_v<S, TaylorModel>) {
            const TaylorModel none = taylorModelArithmetic::unknown(nullptr);
            return {none, none};
        } else {
            return involutePoint(c, jets, t);
        }
    }
};

}  // namespace faithful

template FaithfulDrawing traceLayer<faithful::InvoluteFormula>(CurveBounds&, const Scene&,
                                                               const ScreenMapping&, int,
                                                               PassControl*, std::int32_t);

void drawInvolute(PlotPass& pass, const LayerKind&)
{
    const PlotPass& w = pass;
    Point3& p = pass.work.sample;
    Point3& tangent = pass.work.direction;

    // P - s T, s the arc length from the start of the range. No length can be had across a far
    // or not-finite point of the curve (nor of a step between samples), so the involute starts
    // afresh, with s = 0, at the next usable sample: each piece unwinds from its own start.
    DerivedRun run = derivedRun(pass);
    Point3 previous;
    double previousT = w.tMin;
    double s = 0.0;
    bool unwinding = false;
    for (double t = w.tMin; t <= w.tMax; t = t + w.tStep) {
        pass.curve.point(t, p);
        pass.curve.tangent(t, tangent);
        if (!isUsable(p)) {
            unwinding = false;
            continue;
        }
        if (unwinding) {
            s = s + stepArcLength(pass.curve, previousT, previous, t, p, pass.work.stepInner);
            unwinding = std::isfinite(s);
        }
        if (!unwinding) {
            s = 0.0;
            run.restart();
            unwinding = true;
        }
        run.add(p - s * tangent);
        previous = p;
        previousT = t;
    }
}

Construction constructInvolute(const Scene&, const CursorPoint& at)
{
    // The string, unwound from the start of the range, is taut along the tangent: s long.
    const Point3 end = at.point - at.arcLength * at.tangent;
    Construction c;
    c.add(Construction::Kind::Segment, at.point, end);
    c.addPoint(end);
    return c;
}
