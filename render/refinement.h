#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

#include "curves/typed_construction.h"
#include "render/curve_bounds.h"
#include "render/faithful.h"
#include "render/layer_formula.h"
#include "render/pass_control.h"
#include "render/q_squares.h"

// The refinement that draws a layer to the pixel (render/faithful.h), over the layer's formula
// (render/layer_formula.h). A layer's own file instantiates traceLayer for its formula.
namespace faithful {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
// The most parts an open stretch is split into at once.
constexpr double kMostParts = 16.0;
// The most equal pieces a stretch is drawn in from one bound over it, and the part of the
// tolerance the bound's rest may take for it (Refinement::piecesFor).
constexpr double kMostPieces = 32.0;
constexpr double kPieceRestShare = 0.5;
// The part of the range below which a stretch still open in a refinement for a neighbourhood of
// Q (LayerFormula::kNeighbourhoodPixels) is left to Q itself: a quarter of a start cell. A deeper
// refinement for the square leaves less to each Q but costs a first picture more.
constexpr double kNeighbourhoodHandOff = 1.0 / (kStartCells * 4.0);
// Below the hand-off, a stretch the square's centre alone cannot settle either is split further
// for the whole square, down to this: near a cusp, where the layer's own bends ask for it.
constexpr double kNeighbourhoodDeepest = kNeighbourhoodHandOff / 16.0;
// The caustic's squares, smaller: where reflected rays meet at a glancing angle its point moves
// far with Q, so its bounds over a larger square are too wide to settle much, and leave more to
// each Q.
// The bounds of L'' are asked only of a stretch whose bounds of L' miss the tolerance by at
// most this factor: a stretch that misses it by more is split whatever L'' shows, save where the
// terms of L' cancel, and costs less split than bounded once more.
constexpr double kSecondOrderReach = 64.0;
// How far the mark of an undecided stretch without bounds reaches about its ends, in pixels.
constexpr double kEndMarkPixels = 6.0;

// Where a formula takes the curve's jets from. A layer is a formula of P, of P' only through its
// direction (each is unchanged when P' is scaled by any number but 0, save the parallels, which
// keep its sign), and of P'' and P' x P'' where the envelope's point moves along the line by a
// length proportional to |P'| (the evolute's, the caustic's). So the jets may carry any g with
// P' = lambda g in place of P', with lambda kept apart.
//
// Plain: from the formulas, g = P' and lambda = 1.
struct PlainJets {
    static constexpr bool kScaled = false;
    const Source& c;
    template <typename S> Vec<S> point(const S& t) const { return pointAt(c, t); }
    template <typename S> Jet1<S> first(const S& t) const { return jet1(c, t); }
    template <typename S> Jet2<S> second(const S& t) const { return jet2(c, t); }
};

// The bounds of a derivative and those after it as a nested Dual: an S whose value is d[0], and
// whose derivative by t of each order k is d[k].
template <typename S> S lift(const Interval* d)
{
    if constexpr (DerivativesOf<S>::kCount == 0)
        return d[0];
    else
        return S(lift<decltype(S::v)>(d), lift<decltype(S::d)>(d + 1));
}

// Kept: the curve's bounds over the stretch from the store every layer shares (CurveBounds), for
// S = Bound and its nested Duals. The same figures as PlainJets' over the stretch.
struct KeptJets {
    static constexpr bool kScaled = false;
    CurveBounds& bounds;
    double t0;
    double t1;

    template <typename S> Vec<S> liftedPoint(int extra, int skip) const
    {
        const CurveBounds::Jets& j = bounds.over(t0, t1, DerivativesOf<S>::kCount + extra);
        return {lift<S>(j.x + skip), lift<S>(j.y + skip)};
    }
    template <typename S> Vec<S> point(const S&) const { return liftedPoint<S>(0, 0); }
    template <typename S> Jet1<S> first(const S&) const
    {
        return {liftedPoint<S>(1, 0), liftedPoint<S>(1, 1)};
    }
    template <typename S> Jet2<S> second(const S&) const
    {
        return {liftedPoint<S>(2, 0), liftedPoint<S>(2, 1), liftedPoint<S>(2, 2)};
    }
};

// Modelled: the curve's Taylor models over the stretch about its middle m (curves/taylor_model.h),
// for S = TaylorModel and, for the caustic's reflected ray, Dual<TaylorModel>. The model of P's
// k-th derivative is P^(k)(m) + P^(k+1)(m) s + P^(k+2)(T) / 2 s^2, with the last the bounds of
// that derivative over the whole stretch T (Lagrange's remainder), so a layer that reads P'' takes
// four derivatives from the store.
struct ModelJets {
    static constexpr bool kScaled = false;
    CurveBounds& bounds;
    double t0;
    double t1;
    double middle;
    const TaylorDomain& domain;

    // The models of P and its first `kCount` - 1 derivatives, from the curve's bounds with
    // `order` derivatives over the stretch and one fewer at its middle.
    template <std::size_t kCount> std::array<Vec<TaylorModel>, kCount> models(int order) const
    {
        const CurveBounds::Jets& at = bounds.over(middle, middle, order - 1);
        const CurveBounds::Jets& over = bounds.over(t0, t1, order);
        std::array<Vec<TaylorModel>, kCount> out;
        for (std::size_t k = 0; k < kCount; ++k) {
            const auto one = [&](const Interval* a, const Interval* o) {
                return TaylorModel(a[k], a[k + 1], Interval(0.5) * o[k + 2], &domain);
            };
            out[k] = {one(at.x, over.x), one(at.y, over.y)};
        }
        return out;
    }
    Vec<TaylorModel> point(const TaylorModel&) const { return models<1>(2)[0]; }
    Jet1<TaylorModel> first(const TaylorModel&) const
    {
        const auto m = models<2>(3);
        return {m[0], m[1]};
    }
    Jet2<TaylorModel> second(const TaylorModel&) const
    {
        const auto m = models<3>(4);
        return {m[0], m[1], m[2]};
    }
    Jet1<Dual<TaylorModel>> first(const Dual<TaylorModel>&) const
    {
        using D = Dual<TaylorModel>;
        const auto [p, d1, d2] = models<3>(4);
        return {{D(p.x, d1.x), D(p.y, d1.y)}, {D(d1.x, d2.x), D(d1.y, d2.y)}};
    }
};

// Near a zero s of the curve's speed, over a stretch T on one side of it: lambda = t - s and
// g = P' / (t - s). Its bounds come from P'(t) = P'(s) + (t - s) times the mean of P'' over
// [s, t]:
//   g = P'(s) / (t - s) + G(t),  G(t) = the integral over u in [0, 1] of P''(s + u (t - s)),
// so G, G' and G'' lie in P'', P''' / 2 and P'''' / 3 over the hull of s and T, and P'(s) is
// tiny. Bounds of P' / |P'| taken as they stand blow up near s (a quotient of two small
// stretches); those of g stay as tight as P'' is smooth. Only for bounds (S = Bound).
struct NearZeroJets {
    static constexpr bool kScaled = true;
    // t - s with its derivative 1, and its sign over the stretch.
    Bound lambda;
    double side;
    // P, and g in place of P', each with two derivatives by t.
    Jet1<Dual<Bound>> jet;

    Vec<Bound> point(const Bound&) const { return {jet.p.x.v, jet.p.y.v}; }
    Jet1<Bound> first(const Bound&) const
    {
        return {{jet.p.x.v, jet.p.y.v}, {jet.d1.x.v, jet.d1.y.v}};
    }
    Jet2<Bound> second(const Bound&) const
    {
        return {{jet.p.x.v, jet.p.y.v}, {jet.d1.x.v, jet.d1.y.v}, {jet.d1.x.d, jet.d1.y.d}};
    }
    Jet1<Dual<Bound>> first(const Dual<Bound>&) const { return jet; }
};

// The same near a zero z of the curve's speed, as NearZeroJets has the bounds there: the models
// of lambda = t - z and of g = P' / (t - z) in place of P', with
//   g(m) = P'(m) / (m - z),  g'(m) = (P''(m) - g(m)) / (m - z),
// and g'' over the stretch from P'(z) and P'''' as NearZeroJets bounds it. The model of g' is
// g'(m) + g''(T) s. The models of P and P' are ModelJets'.
struct NearZeroModelJets {
    static constexpr bool kScaled = true;
    TaylorModel lambda;
    double side;
    Vec<TaylorModel> p;
    Vec<TaylorModel> d1;
    Vec<TaylorModel> g;
    Vec<TaylorModel> g1;

    Vec<TaylorModel> point(const TaylorModel&) const { return p; }
    Jet1<TaylorModel> first(const TaylorModel&) const { return {p, g}; }
    Jet2<TaylorModel> second(const TaylorModel&) const { return {p, g, g1}; }
    Jet1<Dual<TaylorModel>> first(const Dual<TaylorModel>&) const
    {
        using D = Dual<TaylorModel>;
        return {{D(p.x, d1.x), D(p.y, d1.y)}, {D(g.x, g1.x), D(g.y, g1.y)}};
    }
};

// What is known of a stretch. LeftToQ: open, and left to be refined for Q itself by a refinement
// for Q's neighbourhood (Refinement::holdForNeighbourhood).
enum class State { Open, Drawn, Outside, Nowhere, Point, Undecided, LeftToQ };

// Where a stretch is split, and about which its Taylor models are taken.
inline double middleOf(double t0, double t1)
{
    return 0.5 * t0 + 0.5 * t1;
}

// A stretch [t0, t1] of the range with the layer's points at its ends, what is known of it, and
// the bounds of the layer over it in pixels (of the stretch it was split from, while open). A
// stretch just drawn may be drawn as `pieces` equal segments (see Refinement::piecesFor).
struct Cell {
    double t0;
    double t1;
    Point3 p0;
    Point3 p1;
    State state;
    PixelBox box;
    int pieces = 1;
};

inline bool isDrawable(const Point3& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// A layer refined for a view: its formula over stretches of t, split until each is drawn, left
// out or undecided (render/faithful.h).
template <typename Formula> class Refinement {
public:
    Refinement(const Source& source, CurveBounds& bounds, const ScreenMapping& screen)
        : source_(&source)
        , bounds_(&bounds)
        , screen_(screen)
    {}
    // A typed construction's layer in place of a built-in one.
    Refinement(const Source& source, const ConstructionEvaluator& construction,
               const ScreenMapping& screen)
        : source_(&source)
        , screen_(screen)
        , construction_(&construction)
    {}

    // Refines for a picture of `unitsPerPixel` canvas units to each of its pixels (a TikZ
    // picture's are a thousandth of a pixel): the tolerance and the margins are in its pixels,
    // or a vector picture would be refined a thousand times too far and run out of its budget.
    void setUnitsPerPixel(std::int32_t unitsPerPixel)
    {
        const double unit = static_cast<double>(std::max<std::int32_t>(unitsPerPixel, 1));
        tolerance_ = kTolerancePixels * unit;
        margin_ = kMarginPixels * unit;
        endMark_ = kEndMarkPixels * unit;
    }

    // Reports each bound to `control` (null: to none), which may stop the refinement there.
    void setControl(PassControl* control)
    {
        control_ = control;
        boundWork_ = evaluationWork(source_->curve) * kBoundWorkFactor;
    }

    FaithfulDrawing run(double start, double end, int budget)
    {
        FaithfulDrawing out;
        std::vector<Cell> cells = startCells(start, end, out.bounds);
        refine(cells, budget, out.bounds);
        emit(cells, out);
        return out;
    }

    // Refines for every Q of a neighbourhood (Source::qx, qy) rather than for Q alone. A stretch
    // still open once narrower than `handOff` of the range is left to Q (State::LeftToQ) where
    // `centre`, the same for the neighbourhood's middle Q alone, would settle it: only the spread
    // of Q keeps it open, and each Q will settle it in a bound or two. Where the centre too leaves
    // it open, it is split further here, for every Q at once, until narrower than `deepest`. Past
    // the budget every open stretch is left to Q.
    void holdForNeighbourhood(double handOff, double deepest, const Source& centre)
    {
        handOff_ = handOff;
        deepest_ = deepest;
        centre_ = &centre;
    }

    // The equal stretches the refinement starts from, cut at the zeros of the curve's speed
    // where the layer reads its direction; `bounds` counts the bounds the zeros took.
    std::vector<Cell> startCells(double start, double end, int& bounds)
    {
        const double range = end - start;
        pointWidth_ = std::fabs(range) * kPointWidth;
        handOffWidth_ = std::fabs(range) * handOff_;
        deepestWidth_ = std::fabs(range) * deepest_;
        const PixelBox whole = {0.0, 0.0, static_cast<double>(screen_.width()),
                                static_cast<double>(screen_.height())};
        reach_ = std::fabs(range) / kStartCells;
        if (usesDirection())
            zeros_ = bounds_->speedZeros(start, end, bounds);
        std::vector<double> ends;
        ends.reserve(kStartCells + zeros_.size());
        for (int i = 1; i <= kStartCells; ++i)
            ends.push_back(i == kStartCells ? end : start + range * i / kStartCells);
        // The stretches start on either side of each zero, never across one.
        for (const double zero : zeros_) {
            if (std::fabs(zero - start) > pointWidth_ && std::fabs(end - zero) > pointWidth_)
                ends.push_back(zero);
        }
        std::sort(ends.begin(), ends.end());
        std::vector<Cell> cells;
        cells.reserve(ends.size());
        double previousT = start;
        Point3 previous = point(start);
        for (const double t1 : ends) {
            const Point3 p1 = point(t1);
            cells.push_back({previousT, t1, previous, p1, State::Open, whole});
            previousT = t1;
            previous = p1;
        }
        return cells;
    }

    // Settles the open cells, splitting them pass after pass, at most `budget` bounds in all
    // (counted in `bounds`, which may already hold some); the cells left open past it are
    // undecided, or left to Q when refining for a neighbourhood.
    void refine(std::vector<Cell>& cells, int budget, int& bounds)
    {
        const State past = handOff_ > 0.0 ? State::LeftToQ : State::Undecided;
        std::vector<Cell> next;
        for (;;) {
            const auto open =
                static_cast<int>(std::count_if(cells.begin(), cells.end(), [](const Cell& cell) {
                    return cell.state == State::Open;
                }));
            if (open == 0)
                break;
            if (open > budget - bounds) {
                for (Cell& cell : cells) {
                    if (cell.state == State::Open)
                        cell.state = past;
                }
                break;
            }
            next.clear();
            for (const Cell& cell : cells) {
                if (cell.state != State::Open) {
                    next.push_back(cell);
                    continue;
                }
                ++bounds;
                report();
                Cell judged = cell;
                int parts = 2;
                const int known = unwoundEnds(cell);
                if (judge(judged, parts) && (known == 2 || judged.state != State::Drawn)) {
                    if (judged.pieces == 1)
                        next.push_back(judged);
                    else if (!divide(judged, next))
                        split(cell, parts, judged.box, next);
                } else if (known == 0) {
                    // No split makes the arc length at the ends known (arc_bounds.h).
                    judged.state = State::Undecided;
                    next.push_back(judged);
                } else if (cell.t1 - cell.t0 < handOffWidth_ && !endsAtZero(cell) &&
                           (cell.t1 - cell.t0 < deepestWidth_ || settlesAtCentre(cell, bounds))) {
                    judged.state = State::LeftToQ;
                    next.push_back(judged);
                } else if (!(cell.t1 - cell.t0 > pointWidth_)) {
                    judged.state = State::Point;
                    next.push_back(judged);
                } else {
                    split(cell, parts, judged.box, next);
                }
            }
            cells.swap(next);
        }
    }

    // The cells refined for Q's neighbourhood, made the cells for Q itself: their ends are moved
    // to Q's layer, and the stretches left to Q are refined for it, within what is left of
    // `budget` after `bounds`.
    void refineForQ(std::vector<Cell>& cells, int budget, int& bounds)
    {
        int zeroSearch = 0;
        if (usesDirection() && !cells.empty())
            zeros_ = bounds_->speedZeros(cells.front().t0, cells.back().t1, zeroSearch);
        if (!cells.empty()) {
            const double range = cells.back().t1 - cells.front().t0;
            pointWidth_ = std::fabs(range) * kPointWidth;
            reach_ = std::fabs(range) / kStartCells;
        }
        double endT = kInfinity;
        Point3 end;
        for (Cell& cell : cells) {
            if (cell.state != State::Drawn && cell.state != State::LeftToQ)
                continue;
            cell.p0 = bitsOf(cell.t0) == bitsOf(endT) ? end : point(cell.t0);
            cell.p1 = point(cell.t1);
            endT = cell.t1;
            end = cell.p1;
            // The bounds say the layer has a value at the ends for every Q of the neighbourhood;
            // should rounding deny it one at this Q, the stretch is refined for Q alone.
            if (cell.state == State::LeftToQ || !isDrawable(cell.p0) || !isDrawable(cell.p1))
                cell.state = State::Open;
        }
        refine(cells, budget, bounds);
    }

    // What the refined cells draw, with the bounds they took.
    FaithfulDrawing drawingOf(const std::vector<Cell>& cells, int bounds) const
    {
        FaithfulDrawing out;
        out.bounds = bounds;
        emit(cells, out);
        return out;
    }

private:
    // Splits the cell into `parts` rounded up to a power of two, by halving at the middles
    // middleOf gives, so the stretches are the same whatever the layer and however many parts it
    // asked for at once: the layers of a pass then share the curve's bounds over them.
    void split(const Cell& cell, int parts, const PixelBox& box, std::vector<Cell>& out) const
    {
        if (parts <= 1) {
            out.push_back({cell.t0, cell.t1, cell.p0, cell.p1, State::Open, box});
            return;
        }
        const double middle = middleOf(cell.t0, cell.t1);
        const Point3 p = point(middle);
        const int half = (parts + 1) / 2;
        split({cell.t0, middle, cell.p0, p, State::Open, box}, half, box, out);
        split({middle, cell.t1, p, cell.p1, State::Open, box}, half, box, out);
    }

    // The layer's point over S.
    template <typename S> Vec<S> at(const S& t) const
    {
        if (construction_ != nullptr) {
            Vec<S> p{};
            construction_->pointAs(t, p.x, p.y);
            return p;
        }
        return formula_(*source_, PlainJets{*source_}, t);
    }

    // The layer's point over the cell's stretch, S holding bounds over it.
    template <typename S> Vec<S> over(const Cell& cell, const S& t) const
    {
        if (construction_ != nullptr)
            return at(t);
        return formula_(*source_, KeptJets{*bounds_, cell.t0, cell.t1}, t);
    }

    // How many of the cell's ends the involute's arc length is known at (both for every other
    // layer): a segment is drawn only between two.
    int unwoundEnds(const Cell& cell) const
    {
        if (source_->arc == nullptr)
            return 2;
        return (source_->arc->known(cell.t0) ? 1 : 0) + (source_->arc->known(cell.t1) ? 1 : 0);
    }

    Point3 point(double t) const
    {
        const Vec<double> p = at(t);
        return {p.x, p.y, 0.0};
    }

    // Settles the cell's state from the bounds over it, or leaves it open (returning false) to be
    // split into `parts`; sets its box to the bounds in pixels either way. Where the bounds as
    // the formulas stand cannot settle it and a zero of the speed lies near, the bounds through
    // NearZeroJets may.
    bool judge(Cell& cell, int& parts) const
    {
        if (construction_ == nullptr) {
            const Verdict verdict = judgeByModel(cell, parts);
            if (verdict == Verdict::Settled)
                return true;
            double zero = 0.0;
            if (verdict == Verdict::Split && (!usesDirection() || !nearZero(cell, zero)))
                return false;
        }
        const Bound t(Interval(cell.t0, cell.t1, false), Interval(1.0));
        const Vec<Bound> b = over(cell, t);
        if (b.x.v.none() || b.y.v.none()) {
            cell.state = State::Nowhere;
            return true;
        }
        if (settle(cell, b, parts, true))
            return true;
        double zero = 0.0;
        if (!usesDirection() || !nearZero(cell, zero))
            return false;
        Cell near = cell;
        int nearParts = 2;
        const Vec<Bound> c = formula_(*source_, nearZeroJets(cell, zero), t);
        if (c.x.v.none() || c.y.v.none())
            return false;
        if (settle(near, c, nearParts, false)) {
            cell = near;
            return true;
        }
        parts = std::min(parts, nearParts);
        return false;
    }

    enum class Verdict { Settled, Split, Unknown };

    // Judges the cell by the Taylor models of the layer over it: settled (drawn, or outside the
    // area), or to be split into `parts`, or unknown where the models are not bounded (a zero of
    // the speed, a pole, a gap), which the bounds of L' and L'' then take up. A model shows how
    // far the layer strays from its chord nearly as it is, where the bounds of L' and L'' are many
    // times too wide for the layers' long formulas (the caustic's above all), so far fewer
    // stretches are drawn.
    // Near a zero of the speed, where the models of P' / |P'| are not bounded, the models through
    // NearZeroModelJets are tried as well.
    Verdict judgeByModel(Cell& cell, int& parts) const
    {
        const double middle = middleOf(cell.t0, cell.t1);
        const TaylorDomain domain = taylorDomainOver(cell.t0, cell.t1, middle);
        const Verdict plain =
            judgeModel(cell, parts,
                       formula_(*source_, ModelJets{*bounds_, cell.t0, cell.t1, middle, domain},
                                TaylorModel()));
        double zero = 0.0;
        if (plain == Verdict::Settled || !usesDirection() || !nearZero(cell, zero))
            return plain;
        Cell near = cell;
        int nearParts = 2;
        const Verdict through = judgeModel(
            near, nearParts,
            formula_(*source_, nearZeroModelJets(cell, zero, middle, domain), TaylorModel()));
        if (through == Verdict::Settled) {
            cell = near;
            return through;
        }
        if (through == Verdict::Split) {
            parts = plain == Verdict::Split ? std::min(parts, nearParts) : nearParts;
            if (plain == Verdict::Unknown)
                cell.box = near.box;
            return Verdict::Split;
        }
        return plain;
    }

    NearZeroModelJets nearZeroModelJets(const Cell& cell, double zero, double middle,
                                        const TaylorDomain& domain) const
    {
        const ModelJets plain{*bounds_, cell.t0, cell.t1, middle, domain};
        const CurveBounds::Jets& at = bounds_->over(middle, middle, 2);
        const CurveBounds::Jets& h =
            bounds_->over(std::fmin(zero, cell.t0), std::fmax(zero, cell.t1), kMostDerivatives);
        const CurveBounds::Jets& atZero = bounds_->over(zero, zero, 1);
        const Interval lambda = Interval(middle) - Interval(zero);
        const Interval inverse =
            Interval(1.0) / (Interval(cell.t0, cell.t1, false) - Interval(zero));
        const auto models = [&](const Interval* a, const Interval* hull, const Interval& slope) {
            const Interval g0 = a[1] / lambda;
            const Interval g1 = (a[2] - g0) / lambda;
            const Interval g2 =
                Interval(2.0) * slope * inverse * inverse * inverse + hull[4] / Interval(3.0);
            return std::pair<TaylorModel, TaylorModel>{
                TaylorModel(g0, g1, Interval(0.5) * g2, &domain),
                TaylorModel(g1, g2, Interval(0.0), &domain, false)};
        };
        const auto [gx, g1x] = models(at.x, h.x, atZero.x[1]);
        const auto [gy, g1y] = models(at.y, h.y, atZero.y[1]);
        NearZeroModelJets jets;
        jets.lambda = TaylorModel(lambda, Interval(1.0), Interval(0.0), &domain);
        jets.side = cell.t0 >= zero ? 1.0 : -1.0;
        const auto curve = plain.models<2>(3);
        jets.p = curve[0];
        jets.d1 = curve[1];
        jets.g = {gx, gy};
        jets.g1 = {g1x, g1y};
        return jets;
    }

    // Judges the cell by the models l of the layer over it.
    Verdict judgeModel(Cell& cell, int& parts, const Vec<TaylorModel>& l) const
    {
        if (!l.x.bounded() || !l.y.bounded())
            return Verdict::Unknown;
        if (boxedOutside(cell, taylorModelArithmetic::range(l.x),
                         taylorModelArithmetic::range(l.y)))
            return Verdict::Settled;
        if (!isDrawable(cell.p0) || !isDrawable(cell.p1))
            return Verdict::Unknown;
        const Point3& scale = screen_.scale();
        const double span = cell.t1 - cell.t0;
        const double deviation = std::hypot(chordDeviation(l.x, span) * std::fabs(scale.x),
                                            chordDeviation(l.y, span) * std::fabs(scale.y));
        if (deviation <= tolerance_) {
            cell.state = State::Drawn;
            return Verdict::Settled;
        }
        const ChordDeviation x = chordDeviationParts(l.x, span);
        const ChordDeviation y = chordDeviationParts(l.y, span);
        parts = partsFor(x, y);
        const int pieces = piecesFor(x, y);
        if (pieces > 0) {
            cell.state = State::Drawn;
            cell.pieces = pieces;
            return Verdict::Settled;
        }
        return Verdict::Split;
    }

    // The fewest equal pieces, at most kMostPieces, that a model with these deviations from the
    // chord shows the stretch may be drawn in, or 0. Over a k-th of the stretch the model's bend
    // strays a k^2-th as far from the piece's chord (a quadratic strays h^2 / 4 times its
    // coefficient from the chord over any h), while the rest strays no further than over the
    // whole: so where the rest takes at most kPieceRestShare of the tolerance, the stretch is
    // drawn through k - 1 more points of the layer, with no more bounds. By the triangle
    // inequality the pieces' deviation is at most |bend| / k^2 + |rest|, taken over both axes.
    int piecesFor(const ChordDeviation& x, const ChordDeviation& y) const
    {
        const Point3& scale = screen_.scale();
        const double rest = std::hypot(x.rest * std::fabs(scale.x), y.rest * std::fabs(scale.y));
        if (!(rest <= kPieceRestShare * tolerance_))
            return 0;
        const double bend = std::hypot(x.bend * std::fabs(scale.x), y.bend * std::fabs(scale.y));
        return piecesWithin(std::sqrt(bend / (tolerance_ - rest)));
    }

    // The pieces, rounded up from `share` (bend as a part of what is left of the tolerance, raised
    // to the power the bound shrinks by), or 0 past kMostPieces.
    static int piecesWithin(double share)
    {
        const double pieces = std::ceil(share);
        return pieces <= kMostPieces ? std::max(static_cast<int>(pieces), 1) : 0;
    }

    // Replaces the settled cell by its `pieces` equal drawn segments (appended to `out`), or
    // returns false where a point between does not come out drawable in doubles, or the
    // involute's arc length is not known there.
    bool divide(const Cell& cell, std::vector<Cell>& out) const
    {
        const std::size_t first = out.size();
        double t0 = cell.t0;
        Point3 p0 = cell.p0;
        for (int i = 1; i <= cell.pieces; ++i) {
            const double t1 =
                i == cell.pieces ? cell.t1 : cell.t0 + (cell.t1 - cell.t0) * i / cell.pieces;
            const Point3 p1 = i == cell.pieces ? cell.p1 : point(t1);
            if (!isDrawable(p1) || (source_->arc != nullptr && !source_->arc->known(t1))) {
                out.resize(first);
                return false;
            }
            out.push_back({t0, t1, p0, p1, State::Drawn, cell.box});
            t0 = t1;
            p0 = p1;
        }
        return true;
    }

    // The fewest parts, a power of two from 2 to kMostParts, whose models may each settle their
    // part, on the estimate that in a k-th of the stretch a model's bend shrinks k^2 times and
    // its rest k^3 times: drawn in one segment, or in pieces (piecesFor). Splitting at once into
    // as many as that asks saves judging each halving on the way.
    int partsFor(const ChordDeviation& x, const ChordDeviation& y) const
    {
        int parts = 2;
        for (; parts < kMostParts; parts *= 2) {
            const double k = parts;
            const ChordDeviation u = {x.bend / (k * k), x.rest / (k * k * k)};
            const ChordDeviation v = {y.bend / (k * k), y.rest / (k * k * k)};
            if (piecesFor(u, v) > 0)
                break;
        }
        return parts;
    }

    // Sets the cell's box to the bounds x, y of the layer over it in pixels, unrounded
    // (u = (x - min.x) sx, v = (y - min.y) sy + height), and settles it as outside, returning
    // true, when the box lies wholly beyond the area's margin.
    bool boxedOutside(Cell& cell, const Interval& x, const Interval& y) const
    {
        const ViewWindow& view = screen_.view();
        const Point3& scale = screen_.scale();
        const Interval u = (x - Interval(view.min.x)) * Interval(scale.x);
        const Interval v = (y - Interval(view.min.y)) * Interval(scale.y) +
                           Interval(static_cast<double>(screen_.height()));
        cell.box = {u.lo, v.lo, u.hi, v.hi};
        if (u.hi < -margin_ || u.lo > screen_.width() + margin_ || v.hi < -margin_ ||
            v.lo > screen_.height() + margin_) {
            cell.state = State::Outside;
            return true;
        }
        return false;
    }

    // Settles the cell from the bounds b of the layer and its derivative over it.
    // With `secondOrder`, a stretch the bounds of L' leave open is tried with those of L''.
    bool settle(Cell& cell, const Vec<Bound>& b, int& parts, bool secondOrder) const
    {
        if (boxedOutside(cell, b.x.v, b.y.v))
            return true;
        const Point3& scale = screen_.scale();
        const Interval du = b.x.d * Interval(scale.x);
        const Interval dv = b.y.d * Interval(scale.y);
        const PixelBox& box = cell.box;
        if (!b.x.v.bounded() || !b.y.v.bounded() || !std::isfinite(box.left) ||
            !std::isfinite(box.right) || !std::isfinite(box.top) || !std::isfinite(box.bottom) ||
            !du.bounded() || !dv.bounded() || !isDrawable(cell.p0) || !isDrawable(cell.p1))
            return false;
        // L - chord vanishes at both ends and its derivative stays within the width of L''s
        // bounds, so it is at most a quarter of that width times the stretch (largest midway).
        const double span = cell.t1 - cell.t0;
        const double first = 0.25 * span * std::hypot(du.width(), dv.width());
        double deviation = first;
        if (!(deviation <= tolerance_) && secondOrder &&
            deviation <= kSecondOrderReach * tolerance_)
            deviation = std::fmin(deviation, secondOrderDeviation(cell));
        if (!(deviation <= tolerance_)) {
            // Over a k-th of the stretch the bound of L' gives a k-th of the deviation, and the
            // bound of L'' (where it gave less) a k^2-th.
            const int pieces = deviation < first ? piecesWithin(std::sqrt(deviation / tolerance_))
                                                 : piecesWithin(first / tolerance_);
            if (pieces > 0) {
                cell.state = State::Drawn;
                cell.pieces = pieces;
                return true;
            }
            // The bound shrinks about as the square of the stretch: split into as many parts as
            // that asks for at once, rather than halving pass after pass.
            parts = static_cast<int>(
                std::fmin(std::ceil(std::sqrt(deviation / tolerance_)), kMostParts));
            parts = std::max(parts, 2);
            return false;
        }
        cell.state = State::Drawn;
        return true;
    }

    // The same from the bounds of L'': L - chord vanishes at both ends, so on each axis it is at
    // most span^2 / 8 times the largest |L''| over the stretch. Where the bounds of L' are wide
    // for want of cancellation between the terms of the formula, those of L'' are wide only by
    // its own size, so far fewer stretches are needed; each costs more, so it is asked only where
    // the bounds of L' leave a stretch open. Infinite where L'' has no finite bound (a kink of
    // abs has none: see signumSlope).
    double secondOrderDeviation(const Cell& cell) const
    {
        const Bound t(Interval(cell.t0, cell.t1, false), Interval(1.0));
        const Vec<Dual<Bound>> b = over(cell, Dual<Bound>(t, Bound(1.0, 0.0)));
        const Interval& ddx = b.x.d.d;
        const Interval& ddy = b.y.d.d;
        if (!ddx.bounded() || !ddy.bounded())
            return kInfinity;
        const Point3& scale = screen_.scale();
        const double mx = std::fmax(std::fabs(ddx.lo), std::fabs(ddx.hi)) * std::fabs(scale.x);
        const double my = std::fmax(std::fabs(ddy.lo), std::fabs(ddy.hi)) * std::fabs(scale.y);
        const double span = cell.t1 - cell.t0;
        return 0.125 * span * span * std::hypot(mx, my);
    }

    // Whether the layer reads P'.
    bool usesDirection() const
    {
        // A construction's formulas are not known to be of the direction alone: no zeros.
        return construction_ == nullptr && Formula::kDerivatives > 0;
    }

    // The zero of the speed within reach_ of the whole cell, if any, in `zero`. The cells are
    // cut at the zeros, so none lies inside one.
    bool nearZero(const Cell& cell, double& zero) const
    {
        const auto after = std::lower_bound(zeros_.begin(), zeros_.end(), cell.t1);
        if (after != zeros_.end() && *after - cell.t0 <= reach_ && !(*after < cell.t1)) {
            zero = *after;
            return true;
        }
        if (after != zeros_.begin()) {
            const double before = *(after - 1);
            if (cell.t1 - before <= reach_ && !(before > cell.t0)) {
                zero = before;
                return true;
            }
        }
        return false;
    }

    // Whether the cell is settled when judged for the neighbourhood's centre alone (centre_), a
    // bound counted in `bounds`.
    bool settlesAtCentre(const Cell& cell, int& bounds)
    {
        const Source* square = source_;
        source_ = centre_;
        Cell judged = cell;
        int parts = 2;
        ++bounds;
        const bool settled = judge(judged, parts);
        source_ = square;
        return settled;
    }

    // Whether the cell ends at a zero of the speed: the layer has no bounds next to it whatever
    // Q is, and it is split down to a point there, so a refinement for a neighbourhood of Q takes
    // it all the way rather than leave it to every Q.
    bool endsAtZero(const Cell& cell) const
    {
        return std::binary_search(zeros_.begin(), zeros_.end(), cell.t0) ||
               std::binary_search(zeros_.begin(), zeros_.end(), cell.t1);
    }

    // The jets of the curve over the cell as NearZeroJets has them about `zero`.
    NearZeroJets nearZeroJets(const Cell& cell, double zero) const
    {
        const Interval span(cell.t0, cell.t1, false);
        // P with two derivatives over the cell.
        const Vec<Dual<Bound>> p = KeptJets{*bounds_, cell.t0, cell.t1}.point(Dual<Bound>());
        // P'', P''' and P'''' over the hull of the zero and the cell.
        const CurveBounds::Jets& h =
            bounds_->over(std::fmin(zero, cell.t0), std::fmax(zero, cell.t1), kMostDerivatives);
        // P' at the zero itself, which is small but need not be 0.
        const CurveBounds::Jets& at = bounds_->over(zero, zero, 1);
        const Interval lambda = span - Interval(zero);
        const Interval inverse = Interval(1.0) / lambda;
        const auto g = [&](const Interval& slope, const Interval& second, const Interval& third,
                           const Interval& fourth) {
            const Interval g0 = slope * inverse + second;
            const Interval g1 = -(slope * inverse * inverse) + Interval(0.5) * third;
            const Interval g2 =
                Interval(2.0) * slope * inverse * inverse * inverse + fourth / Interval(3.0);
            return Dual<Bound>(Bound(g0, g1), Bound(g1, g2));
        };
        NearZeroJets jets;
        jets.lambda = Bound(lambda, Interval(1.0));
        jets.side = cell.t0 >= zero ? 1.0 : -1.0;
        jets.jet.p = {p.x, p.y};
        jets.jet.d1 = {g(at.x[1], h.x[2], h.x[3], h.x[4]), g(at.y[1], h.y[2], h.y[3], h.y[4])};
        return jets;
    }

    // The mark of an undecided stretch: the bounds of the layer over it, or where those run to
    // infinity (a layer unbounded near a cusp or a pole) or cover the whole area while an end
    // lies on it, the pixels of its ends on the area with endMark_ about them, so the mark shows
    // where along the layer the doubt lies: a hatch over the whole picture would say nothing and
    // hide every other layer.
    PixelBox markOf(const Cell& cell) const
    {
        const PixelBox& b = cell.box;
        const bool finite = std::isfinite(b.left) && std::isfinite(b.top) &&
                            std::isfinite(b.right) && std::isfinite(b.bottom);
        const bool everywhere = b.left <= 0.0 && b.top <= 0.0 && b.right >= screen_.width() &&
                                b.bottom >= screen_.height();
        if (finite && !(everywhere && endOnArea(cell)))
            return b;
        PixelBox ends = {kInfinity, kInfinity, -kInfinity, -kInfinity};
        for (const Point3& p : {cell.p0, cell.p1}) {
            if (!isDrawable(p))
                continue;
            const Pixel pixel = screen_.toNearPixel(p);
            // An end far off the area marks nothing: the two ends about a pole lie on opposite
            // sides of it, and a mark spanning both would hatch the whole picture.
            if (!onArea(pixel))
                continue;
            ends.left = std::fmin(ends.left, pixel.x - endMark_);
            ends.top = std::fmin(ends.top, pixel.y - endMark_);
            ends.right = std::fmax(ends.right, pixel.x + endMark_);
            ends.bottom = std::fmax(ends.bottom, pixel.y + endMark_);
        }
        return ends;
    }

    // Whether a pixel lies on the area or within endMark_ of it.
    bool onArea(const Pixel& pixel) const
    {
        return pixel.x >= -endMark_ && pixel.x <= screen_.width() + endMark_ &&
               pixel.y >= -endMark_ && pixel.y <= screen_.height() + endMark_;
    }

    bool endOnArea(const Cell& cell) const
    {
        for (const Point3& p : {cell.p0, cell.p1}) {
            if (isDrawable(p) && onArea(screen_.toNearPixel(p)))
                return true;
        }
        return false;
    }

    // Whether two marks overlap or touch: only those are one mark. Marks far apart stay apart,
    // or the marks about two poles of a layer would hatch everything between them.
    static bool touches(const PixelBox& a, const PixelBox& b)
    {
        return a.left <= b.right + 1.0 && b.left <= a.right + 1.0 && a.top <= b.bottom + 1.0 &&
               b.top <= a.bottom + 1.0;
    }

    // Undecided stretches with nothing drawn between them share one mark where their marks
    // touch: the stretches about an endless oscillation alternate with ones shown to lie off the
    // area or to be points.
    void emit(const std::vector<Cell>& cells, FaithfulDrawing& out) const
    {
        bool joined = false;
        bool marking = false;
        for (const Cell& cell : cells) {
            if (cell.state == State::Drawn) {
                if (!joined) {
                    out.pieces.emplace_back();
                    out.pieces.back().push_back(screen_.toNearPixel(cell.p0));
                }
                out.pieces.back().push_back(screen_.toNearPixel(cell.p1));
                joined = true;
                marking = false;
                continue;
            }
            joined = false;
            if (cell.state != State::Undecided)
                continue;
            // A mark covers every pixel its bounds touch, however little of it.
            PixelBox mark = markOf(cell);
            mark = {std::floor(mark.left), std::floor(mark.top), std::ceil(mark.right),
                    std::ceil(mark.bottom)};
            if (!(mark.left <= mark.right))
                continue;
            if (marking && touches(out.undecided.back(), mark)) {
                PixelBox& box = out.undecided.back();
                box.left = std::fmin(box.left, mark.left);
                box.top = std::fmin(box.top, mark.top);
                box.right = std::fmax(box.right, mark.right);
                box.bottom = std::fmax(box.bottom, mark.bottom);
            } else {
                out.undecided.push_back(mark);
            }
            marking = true;
        }
    }

    void report() const
    {
        if (control_ != nullptr)
            control_->step(boundWork_);
    }

    PassControl* control_ = nullptr;
    std::int64_t boundWork_ = 0;
    // What the layer's formulas read: the refinement's own, or for a moment the square's centre
    // (settlesAtCentre).
    const Source* source_;
    // Null for a typed construction, which reads no shared bounds of the curve.
    CurveBounds* bounds_ = nullptr;
    const Formula formula_{};
    const ScreenMapping& screen_;
    double pointWidth_ = 0.0;
    // kTolerancePixels, kMarginPixels and kEndMarkPixels in canvas units.
    double tolerance_ = kTolerancePixels;
    double margin_ = kMarginPixels;
    double endMark_ = kEndMarkPixels;
    // The zeros of the speed, in order, and how far from one NearZeroJets is tried.
    std::vector<double> zeros_;
    double reach_ = 0.0;
    const ConstructionEvaluator* construction_ = nullptr;
    // Refining for a neighbourhood of Q (holdForNeighbourhood): the parts of the range below
    // which an open stretch is left to Q (0: never), those widths, and the centre's source.
    double handOff_ = 0.0;
    double deepest_ = 0.0;
    double handOffWidth_ = 0.0;
    double deepestWidth_ = 0.0;
    const Source* centre_ = nullptr;
};

// One object for each formula: its address tells the refinements kept for Q's neighbourhoods
// apart.
template <typename Formula> inline constexpr char kFormulaTag = 0;

// A layer's cells refined for a neighbourhood of Q, and the bounds they took.
struct NeighbourhoodCells {
    std::vector<Cell> cells;
    int bounds = 0;
};

// The layer of a Q in `around`: refined first for every Q of the neighbourhood, with half the
// budget, down to kNeighbourhoodHandOff of the range (further where the neighbourhood's centre
// alone needs it too), and kept; then the stretches that refinement left open (about a pole that
// moves with Q, or past its budget) are refined for Q alone.
template <typename Formula>
FaithfulDrawing traceAboutQ(CurveBounds& bounds, const Scene& scene, const ScreenMapping& screen,
                            int budget, PassControl* control, std::int32_t unitsPerPixel,
                            const Neighbourhood& around)
{
    const qv_curve_typed& curve = bounds.curve();
    const ViewWindow& view = screen.view();
    const std::vector<std::uint64_t> key = {
        static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(&kFormulaTag<Formula>)),
        static_cast<std::uint64_t>(around.column),
        static_cast<std::uint64_t>(around.row),
        bitsOf(view.min.x),
        bitsOf(view.min.y),
        bitsOf(screen.scale().x),
        bitsOf(screen.scale().y),
        static_cast<std::uint64_t>(screen.width()),
        static_cast<std::uint64_t>(screen.height()),
        static_cast<std::uint64_t>(unitsPerPixel),
        bitsOf(scene.inverseRadius),
        static_cast<std::uint64_t>(budget),
    };
    auto kept = std::static_pointer_cast<const NeighbourhoodCells>(bounds.keptRefinement(key));
    if (kept == nullptr) {
        Source source{curve, around.centre, scene.inverseRadius, scene.offsetDistance, {}};
        source.qx = around.x;
        source.qy = around.y;
        const Source centre{curve, around.centre, scene.inverseRadius, scene.offsetDistance, {}};
        Refinement<Formula> refinement(source, bounds, screen);
        refinement.setUnitsPerPixel(unitsPerPixel);
        refinement.setControl(control);
        refinement.holdForNeighbourhood(kNeighbourhoodHandOff, kNeighbourhoodDeepest, centre);
        auto made = std::make_shared<NeighbourhoodCells>();
        made->cells = refinement.startCells(curve.tMin, curve.rangeEnd(), made->bounds);
        refinement.refine(made->cells, budget / 2, made->bounds);
        bounds.keepRefinement(key, made);
        kept = std::move(made);
    }
    Source source{curve, scene.pedalPoint, scene.inverseRadius, scene.offsetDistance, {}};
    Refinement<Formula> refinement(source, bounds, screen);
    refinement.setUnitsPerPixel(unitsPerPixel);
    refinement.setControl(control);
    std::vector<Cell> cells = kept->cells;
    int used = kept->bounds;
    refinement.refineForQ(cells, budget, used);
    return refinement.drawingOf(cells, used);
}

}  // namespace faithful

// The layer of the formula for the scene's Q, k and d, refined for `screen` from the curve's kept
// bounds (see traceFaithfully in render/faithful.h).
template <typename Formula>
FaithfulDrawing traceLayer(CurveBounds& bounds, const Scene& scene, const ScreenMapping& screen,
                           int budget, PassControl* control, std::int32_t unitsPerPixel)
{
    using namespace faithful;
    bounds.trim();
    const qv_curve_typed& curve = bounds.curve();
    // The involute's arc length, to kArcPrecisionPixels of the view, from part of the budget.
    std::optional<ArcLengthBounds> arc;
    int arcWork = 0;
    if constexpr (Formula::kUnwinds) {
        const double pixelsPerUnit =
            std::fmax(std::fabs(screen.scale().x), std::fabs(screen.scale().y));
        arc.emplace(curve, curve.tMin, curve.rangeEnd(), kArcPrecisionPixels / pixelsPerUnit,
                    budget / kArcBudgetShare, control);
        arcWork = arc->work();
    }
    if constexpr (Formula::kReadsQ) {
        const Neighbourhood around =
            neighbourhoodOf(scene.pedalPoint, Formula::kNeighbourhoodPixels, screen, unitsPerPixel);
        if (around.found)
            return traceAboutQ<Formula>(bounds, scene, screen, budget, control, unitsPerPixel,
                                        around);
    }
    Source source{curve, scene.pedalPoint, scene.inverseRadius, scene.offsetDistance, {}};
    source.arc = arc ? &*arc : nullptr;
    Refinement<Formula> refinement(source, bounds, screen);
    refinement.setUnitsPerPixel(unitsPerPixel);
    refinement.setControl(control);
    FaithfulDrawing out = refinement.run(curve.tMin, curve.rangeEnd(), budget - arcWork);
    out.bounds += arcWork;
    return out;
}
