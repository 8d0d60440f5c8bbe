#include "render/curve_bounds.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "render/pass.h"

namespace faithful {
namespace {

// A zero of the curve's speed is located to within this part of the range (a few ulps of the
// range: P' there is then as small as doubles tell), with at most kZeroSearch bounds.
constexpr double kZeroWidth = 0x1p-44;
constexpr int kZeroSearch = 4000;
// Newton's steps toward the least speed from there, at most.
constexpr int kNewtonSteps = 4;

// From t, Newton's steps toward the least speed within [low, high]: |P'|^2 is least where
// P' . P'' = 0. NearZeroJets' bounds grow with |P'| at the zero over a power of the distance
// from it, so a zero found as the last ulps allow keeps them tight the closest to it.
double closestToZero(const Source& source, double t, double low, double high)
{
    using D3 = Dual<Dual<Dual<double>>>;
    const auto jetAt = [&](double at) {
        return pointAt(source, D3(Dual<Dual<double>>(Dual<double>(at, 1.0), 1.0), 1.0));
    };
    const auto speed2 = [](const Vec<D3>& p) {
        return p.x.d.v.v * p.x.d.v.v + p.y.d.v.v * p.y.d.v.v;
    };
    double best = t;
    Vec<D3> p = jetAt(t);
    double bestSpeed = speed2(p);
    for (int step = 0; step < kNewtonSteps; ++step) {
        // The derivative of order k is the part reached by k steps along d, then along v.
        const double d1x = p.x.d.v.v;
        const double d1y = p.y.d.v.v;
        const double d2x = p.x.d.d.v;
        const double d2y = p.y.d.d.v;
        const double d3x = p.x.d.d.d;
        const double d3y = p.y.d.d.d;
        const double slope = d2x * d2x + d2y * d2y + d1x * d3x + d1y * d3y;
        const double next = best - (d1x * d2x + d1y * d2y) / slope;
        if (!(next >= low && next <= high))
            break;
        p = jetAt(next);
        const double speed = speed2(p);
        if (!(speed < bestSpeed))
            break;
        best = next;
        bestSpeed = speed;
    }
    return best;
}

// The zeros of the curve's speed over [start, end], each to within kZeroWidth of the range, in
// order: the stretches where the bounds of both coordinates of P' hold 0, halved until that
// narrow, at most kZeroSearch bounds in all (counted in `searched`). Zeros missed cost time,
// never soundness: they only lend the refinement tighter bounds.
std::vector<double> findSpeedZeros(const Source& source, double start, double end, int& searched)
{
    std::vector<double> zeros;
    searched = 0;
    if (!(start < end))
        return zeros;
    const double narrow = (end - start) * kZeroWidth;
    std::vector<std::pair<double, double>> open;
    for (int i = kStartCells; i-- > 0;)
        open.push_back(
            {i == 0 ? start : start + (end - start) * i / kStartCells,
             i == kStartCells - 1 ? end : start + (end - start) * (i + 1) / kStartCells});
    while (!open.empty() && searched < kZeroSearch) {
        const auto [t0, t1] = open.back();
        open.pop_back();
        ++searched;
        const Vec<Bound> d = pointAt(source, Bound(Interval(t0, t1, false), Interval(1.0)));
        if (!holdsZero(d.x.d) || !holdsZero(d.y.d))
            continue;
        const double middle = 0.5 * (t0 + t1);
        if (t1 - t0 <= narrow) {
            if (zeros.empty() || middle - zeros.back() > 4.0 * narrow)
                zeros.push_back(closestToZero(source, middle, t0 - narrow, t1 + narrow));
            continue;
        }
        // Later part first on the stack: the zeros come out in order.
        open.push_back({middle, t1});
        open.push_back({t0, middle});
    }
    std::sort(zeros.begin(), zeros.end());
    return zeros;
}

// The curve's bounds over the stretch with `order` derivatives: none and one as an Interval and a
// Bound, which are as cheap as bounds get; more (CurveBounds::over asks for all of them then)
// from the Taylor jets with kMostDerivatives.
void boundCurve(const Source& source, const Interval& stretch, int order, CurveBounds::Jets& out)
{
    if (order == 0) {
        const Vec<Interval> p = pointAt(source, stretch);
        out.x[0] = p.x;
        out.y[0] = p.y;
    } else if (order == 1) {
        const Vec<Bound> p = pointAt(source, Bound(stretch, Interval(1.0)));
        out.x[0] = p.x.v;
        out.x[1] = p.x.d;
        out.y[0] = p.y.v;
        out.y[1] = p.y.d;
    } else {
        using Jet = TaylorJet<kMostDerivatives>;
        const Vec<Jet> p = pointAt(source, Jet::variable(stretch));
        for (int k = 0; k <= kMostDerivatives; ++k) {
            out.x[k] = p.x.derivative(k);
            out.y[k] = p.y.derivative(k);
        }
    }
}

}  // namespace
}  // namespace faithful

using namespace faithful;

std::shared_ptr<const qv_curve_typed> faithfulCurveOf(const Scene& scene)
{
    // A typed curve without `samples` always: its equal steps may draw chords across loops and
    // miss whole spikes. A built-in only with Fine Drawing on: its pictures in equal steps are
    // the ones its users know, and they stay as they are.
    if (scene.curve == nullptr)
        return nullptr;
    if (const auto typed = std::dynamic_pointer_cast<const qv_curve_typed>(scene.curve))
        return typed->equalSteps() ? nullptr : typed;
    if (!scene.fine || scene.curve->typedTwin == nullptr)
        return nullptr;
    return parseCurveDefinition(scene.curve->typedTwin).curve;
}

bool isTypedCurve(const Scene& scene)
{
    return dynamic_cast<const qv_curve_typed*>(scene.curve.get()) != nullptr;
}

std::size_t CurveBounds::KeyHash::operator()(const Key& k) const
{
    std::uint64_t h = k.t0 * 0x9e3779b97f4a7c15u;
    h ^= (k.t1 + 0x632be59bd9b4e019u + (h << 6) + (h >> 2)) * 0xbf58476d1ce4e5b9u;
    h ^= static_cast<std::uint64_t>(k.order) + (h >> 31);
    return static_cast<std::size_t>(h);
}

struct CurveBounds::Evaluation {
    Source source;
};

CurveBounds::CurveBounds(std::shared_ptr<const qv_curve_typed> curve)
    : curve_(std::move(curve))
    , evaluation_(new Evaluation{Source{*curve_, {}, 0.0, 0.0, {}}})
{}

CurveBounds::~CurveBounds() = default;

const CurveBounds::Jets& CurveBounds::over(double t0, double t1, int order)
{
    // A jet's first coefficients do not depend on how many follow them: the bounds of two or
    // more derivatives are all taken with the most, so that the layers asking for two, three and
    // four over one stretch share one evaluation.
    const Key key{bitsOf(t0), bitsOf(t1), order >= 2 ? kMostDerivatives : order};
    const auto [at, made] = jets_.try_emplace(key);
    if (made)
        boundCurve(evaluation_->source, Interval(t0, t1, false), key.order, at->second);
    return at->second;
}

const std::vector<double>& CurveBounds::speedZeros(double start, double end, int& searchBounds)
{
    if (!zerosFound_ || bitsOf(start) != bitsOf(zerosStart_) || bitsOf(end) != bitsOf(zerosEnd_)) {
        zeros_ = findSpeedZeros(evaluation_->source, start, end, zeroSearch_);
        zerosFound_ = true;
        zerosStart_ = start;
        zerosEnd_ = end;
    }
    searchBounds += zeroSearch_;
    return zeros_;
}

void CurveBounds::trim()
{
    if (jets_.size() > kKeptStretches)
        jets_.clear();
    if (refinements_.size() > kKeptRefinements)
        refinements_.clear();
}

std::shared_ptr<const void> CurveBounds::keptRefinement(const std::vector<std::uint64_t>& key) const
{
    const auto found = refinements_.find(key);
    return found != refinements_.end() ? found->second : nullptr;
}

void CurveBounds::keepRefinement(std::vector<std::uint64_t> key,
                                 std::shared_ptr<const void> refinement)
{
    refinements_[std::move(key)] = std::move(refinement);
}

std::shared_ptr<CurveBounds> faithfulBoundsOf(std::shared_ptr<const qv_curve_typed> curve)
{
    if (curve == nullptr)
        return nullptr;
    return std::make_shared<CurveBounds>(std::move(curve));
}

std::shared_ptr<const qv_curve_typed> faithfulCurveIn(const std::shared_ptr<CurveBounds>& bounds)
{
    if (bounds == nullptr)
        return nullptr;
    // Shares the ownership of the store, which owns the curve.
    return std::shared_ptr<const qv_curve_typed>(bounds, &bounds->curve());
}
