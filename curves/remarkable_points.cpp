#include "curves/remarkable_points.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <limits>
#include <map>
#include <sstream>
#include <utility>

#include "curves/taylor_jet.h"

// Bounds come from one TaylorJet<4> evaluation of the compiled formulas over a stretch of t: the
// curve and its first four derivatives, every one a bound over the whole stretch (the vertex's
// equation reads the fourth through its own derivative).
//
// Each one-dimensional kind is sought by bisection of the range. A stretch is settled when the
// bounds of its defining function exclude 0, when a side condition or a cusp beside it rules it
// out, or when the Krawczyk operator over the stretch (widened by an eighth on each side, so that
// a zero on a stretch's end is not missed) shows no zero or exactly one; that one is then narrowed
// by the operator to a few units in the last place. Nodes are sought the same way over pairs of
// stretches t1 < t2.
//
// Beside the diagonal t1 = t2 a node is a zero of the divided difference
//   G(t1, t2) = (P(t2) - P(t1)) / (t2 - t1) = the mean of P' over [t1, t2],
// which is P' itself on the diagonal. Over a stretch H that holds t1 and t2 there is no node when
// x' or y' keeps one sign over H. Beside a cusp c (P'(c) = 0) in H, with s = (t1 + t2) / 2 and
// v = (t2 - t1) / 2, the mean value theorem along the segment from (c, 0) to (s, v) in the triangle
// s - v >= H.lo, s + v <= H.hi, v >= 0 gives, for each coordinate,
//   0 = G(s, v) - G(c, 0) = (s - c) A + v^2 B,  A in the bounds of P''(H), B in those of P'''(H) /
//   6,
// so when every matrix [A B] of those bounds is regular, s = c and v = 0: the cusp, not a node.
namespace {

using Jet = TaylorJet<4>;

// The curve's derivatives 0 to 4 over a stretch (or at a point).
struct Bounds {
    Interval x[5];
    Interval y[5];

    bool none() const { return x[0].none() || y[0].none(); }
    // Every derivative finite and defined over the whole stretch.
    bool bounded(int highest) const
    {
        for (int k = 0; k <= highest; ++k)
            if (!x[k].bounded() || !y[k].bounded())
                return false;
        return true;
    }
};

bool excludesZero(const Interval& a)
{
    return !a.none() && (a.lo > 0.0 || a.hi < 0.0);
}

bool holdsZero(const Interval& a)
{
    return !excludesZero(a);
}

double middle(const Interval& a)
{
    return 0.5 * a.lo + 0.5 * a.hi;
}

Interval hull(const Interval& a, const Interval& b)
{
    return {std::min(a.lo, b.lo), std::max(a.hi, b.hi), a.gaps || b.gaps};
}

bool overlap(const Interval& a, const Interval& b)
{
    return a.lo <= b.hi && b.lo <= a.hi;
}

Interval shifted(const Interval& a, double by)
{
    return {intervalArithmetic::down(a.lo + by), intervalArithmetic::up(a.hi + by), a.gaps};
}

// Bounds of the curve, counted against a budget, remembered by stretch: the node search asks for
// the same stretches again and again.
class CurveBounds {
public:
    CurveBounds(const qv_curve_typed& curve, long& evaluations)
        : curve_(curve)
        , evaluations_(evaluations)
    {}

    // By value: a later call may forget the stretches remembered before it.
    Bounds over(const Interval& t)
    {
        const auto key = std::make_pair(t.lo, t.hi);
        auto found = cache_.find(key);
        if (found != cache_.end())
            return found->second;
        ++evaluations_;
        Jet x;
        Jet y;
        curve_.pointAs(Jet::variable(Interval(t.lo, t.hi, false)), x, y, scratch_);
        Bounds b;
        for (int k = 0; k <= 4; ++k) {
            b.x[k] = x.derivative(k);
            b.y[k] = y.derivative(k);
        }
        if (cache_.size() > kMostRemembered)
            cache_.clear();
        return cache_.emplace(key, b).first->second;
    }

    Bounds at(double t) { return over(Interval(t)); }

    void point(double t, double& x, double& y) const
    {
        Point3 p;
        curve_.point(t, p);
        x = p.x;
        y = p.y;
    }

private:
    static constexpr std::size_t kMostRemembered = 1 << 16;
    const qv_curve_typed& curve_;
    long& evaluations_;
    std::vector<Jet> scratch_;
    std::map<std::pair<double, double>, Bounds> cache_;
};

// A function of t and its derivative, bounded from the curve's derivatives.
struct Value {
    Interval f;
    Interval df;
};

Interval cross(const Interval& ax, const Interval& ay, const Interval& bx, const Interval& by)
{
    return ax * by - ay * bx;
}

Interval dot(const Interval& ax, const Interval& ay, const Interval& bx, const Interval& by)
{
    return ax * bx + ay * by;
}

// x'y'' - y'x'' and its derivative x'y''' - y'x'''.
Value inflectionValue(const Bounds& b)
{
    return {cross(b.x[1], b.y[1], b.x[2], b.y[2]), cross(b.x[1], b.y[1], b.x[3], b.y[3])};
}

// h = A S - 3 B D with A = P' x P''', B = P' x P'', S = |P'|^2, D = P'.P''; since B' = A and
// S' = 2D, h' = A' S - A D - 3 B D' with A' = P'' x P''' + P' x P'''' and D' = |P''|^2 + P'.P'''.
Value vertexValue(const Bounds& b)
{
    const Interval a = cross(b.x[1], b.y[1], b.x[3], b.y[3]);
    const Interval bb = cross(b.x[1], b.y[1], b.x[2], b.y[2]);
    const Interval s = dot(b.x[1], b.y[1], b.x[1], b.y[1]);
    const Interval d = dot(b.x[1], b.y[1], b.x[2], b.y[2]);
    const Interval da =
        cross(b.x[2], b.y[2], b.x[3], b.y[3]) + cross(b.x[1], b.y[1], b.x[4], b.y[4]);
    const Interval dd = dot(b.x[2], b.y[2], b.x[2], b.y[2]) + dot(b.x[1], b.y[1], b.x[3], b.y[3]);
    return {a * s - Interval(3.0) * bb * d, da * s - a * d - Interval(3.0) * bb * dd};
}

// The same in doubles at a point, with the size of its terms: whether it vanishes to rounding.
struct Sized {
    double value;
    double size;
};

Sized inflectionSized(const Bounds& b)
{
    const double x1 = middle(b.x[1]), y1 = middle(b.y[1]), x2 = middle(b.x[2]), y2 = middle(b.y[2]);
    return {x1 * y2 - y1 * x2, std::fabs(x1 * y2) + std::fabs(y1 * x2)};
}

Sized vertexSized(const Bounds& b)
{
    const double x1 = middle(b.x[1]), y1 = middle(b.y[1]), x2 = middle(b.x[2]), y2 = middle(b.y[2]);
    const double x3 = middle(b.x[3]), y3 = middle(b.y[3]);
    const double a = x1 * y3 - y1 * x3;
    const double aSize = std::fabs(x1 * y3) + std::fabs(y1 * x3);
    const double bb = x1 * y2 - y1 * x2;
    const double bSize = std::fabs(x1 * y2) + std::fabs(y1 * x2);
    const double s = x1 * x1 + y1 * y1;
    const double d = x1 * x2 + y1 * y2;
    const double dSize = std::fabs(x1 * x2) + std::fabs(y1 * y2);
    return {a * s - 3.0 * bb * d, aSize * s + 3.0 * bSize * dSize};
}

enum class Verdict { None, Unique, Unknown };

struct Krawczyk {
    Verdict verdict = Verdict::Unknown;
    Interval box;
};

// One step of the Krawczyk operator K = m - Y f(m) + (1 - Y f'(X)) (X - m), Y = 1 / mid f'(X):
// every zero of f in X lies in K; none when K misses X; exactly one when K lies inside X (then
// |1 - Y f'| < 1, so f' keeps one sign over X and f changes sign at its zero).
template <typename Fn> Krawczyk krawczykStep(CurveBounds& bounds, const Interval& box, Fn value)
{
    Krawczyk r;
    r.box = box;
    const Value over = value(bounds.over(box));
    const double m = middle(box);
    const Value at = value(bounds.at(m));
    if (!over.df.bounded() || !at.f.bounded())
        return r;
    const double slope = middle(over.df);
    if (slope == 0.0 || !std::isfinite(slope))
        return r;
    const Interval y(1.0 / slope);
    const Interval k = Interval(m) - y * at.f + (Interval(1.0) - y * over.df) * (box - Interval(m));
    if (k.none())
        return r;
    if (k.hi < box.lo || k.lo > box.hi) {
        r.verdict = Verdict::None;
        return r;
    }
    r.box = Interval(std::max(k.lo, box.lo), std::min(k.hi, box.hi), false);
    if (k.lo > box.lo && k.hi < box.hi)
        r.verdict = Verdict::Unique;
    return r;
}

// A box known to hold exactly one zero, narrowed while the operator narrows it.
template <typename Fn> Interval narrowed(CurveBounds& bounds, Interval box, Fn value)
{
    for (int step = 0; step < 64; ++step) {
        const Krawczyk k = krawczykStep(bounds, box, value);
        if (k.verdict == Verdict::None || k.box.width() >= box.width())
            break;
        box = k.box;
    }
    return box;
}

constexpr double kProvenWidth = 2e-9;
constexpr int kFirstStretches = 64;
// A stretch is cut a little off its middle, so that a zero at a round figure (0, pi / 2) of a
// symmetric range does not fall on the cut again and again.
constexpr double kCut = 0.4876543;

struct Cusp {
    Interval box;
};

struct Search {
    Search(const qv_curve_typed& c, long& count)
        : curve(c)
        , bounds(c, count)
        , evaluations(count)
    {}

    const qv_curve_typed& curve;
    CurveBounds bounds;
    long& evaluations;
    double a = 0.0;
    double b = 0.0;
    bool closed = false;
    std::vector<Cusp> cusps;
    std::vector<RemarkablePoint> found;
    bool complete = true;
    // Where the formulas are not smooth down to the narrowest stretch: a pole, a slope without
    // bound. Not a point of any kind; the notes name them.
    std::vector<double> breaks;

    double length() const { return b - a; }

    RemarkablePoint pointAt(PointKind kind, const Interval& box, bool proven)
    {
        RemarkablePoint p;
        p.kind = kind;
        p.t = middle(box);
        p.t2 = std::numeric_limits<double>::quiet_NaN();
        p.tLo = box.lo;
        p.tHi = box.hi;
        p.t2Lo = p.t2Hi = p.t2;
        p.proven = proven && box.width() <= kProvenWidth;
        bounds.point(p.t, p.x, p.y);
        return p;
    }

    // The cusps whose boxes lie within `reach` of the stretch, at either end of a closed curve's
    // range.
    template <typename Fn> bool anyCuspBeside(const Interval& t, double reach, Fn settles)
    {
        const int shifts = closed ? 3 : 1;
        const double by[3] = {0.0, length(), -length()};
        for (const Cusp& c : cusps) {
            for (int i = 0; i < shifts; ++i) {
                const Interval box = i == 0 ? c.box : shifted(c.box, by[i]);
                if (box.hi < t.lo - reach || box.lo > t.hi + reach)
                    continue;
                if (settles(box, hull(t, box)))
                    return true;
            }
        }
        return false;
    }

    // Whether a zero of `kind`'s function in the stretch t is ruled out by a cusp beside it (see
    // remarkable_points.h): the factor left after (t - c) is taken out keeps its sign.
    bool settledByCusp(PointKind kind, const Interval& t)
    {
        if (cusps.empty())
            return false;
        return anyCuspBeside(t, t.width(), [&](const Interval& cusp, const Interval& h) {
            const Bounds over = bounds.over(h);
            if (!over.bounded(3))
                return false;
            const Interval& qx = over.x[2];
            const Interval& qy = over.y[2];
            const Interval rx = over.x[3] * Interval(0.5);
            const Interval ry = over.y[3] * Interval(0.5);
            switch (kind) {
            case PointKind::Inflection:
                return excludesZero(cross(qx, qy, rx, ry));
            case PointKind::Vertex: {
                const Interval factor = cross(qx, qy, over.x[3], over.y[3]) * dot(qx, qy, qx, qy) -
                                        Interval(3.0) * cross(qx, qy, rx, ry) * dot(qx, qy, qx, qy);
                return excludesZero(factor);
            }
            case PointKind::Horizontal:
            case PointKind::Vertical: {
                // The other coordinate's x' = (t - c) Q_x keeps clear of 0 but at c; this one's
                // y' = (t - c) Q_y with Q_y in the bounds of y''(H): clear of 0, or, where the
                // cusp's own tangent is level (y''(c) holds 0) and Q_y is monotone (y''' keeps its
                // sign), the one zero is the cusp's tangent.
                const bool level = kind == PointKind::Horizontal;
                const Interval& other2 = level ? over.x[2] : over.y[2];
                const Interval& own2 = level ? over.y[2] : over.x[2];
                const Interval& own3 = level ? over.y[3] : over.x[3];
                if (!excludesZero(other2))
                    return false;
                if (excludesZero(own2))
                    return true;
                const Bounds atCusp = bounds.over(cusp);
                return excludesZero(own3) && holdsZero(level ? atCusp.y[2] : atCusp.x[2]);
            }
            default:
                return false;
            }
        });
    }

    Value valueOf(PointKind kind, const Bounds& b, double ux, double uy) const
    {
        switch (kind) {
        case PointKind::Cusp:
            return {Interval(ux) * b.x[1] + Interval(uy) * b.y[1],
                    Interval(ux) * b.x[2] + Interval(uy) * b.y[2]};
        case PointKind::Inflection:
            return inflectionValue(b);
        case PointKind::Vertex:
            return vertexValue(b);
        case PointKind::Horizontal:
            return {b.y[1], b.y[2]};
        case PointKind::Vertical:
            return {b.x[1], b.x[2]};
        case PointKind::Node:
            break;
        }
        return {};
    }

    int highestDerivative(PointKind kind) const
    {
        switch (kind) {
        case PointKind::Vertex:
            return 4;
        case PointKind::Inflection:
            return 3;
        default:
            return 2;
        }
    }

    // Classifies the one zero in `box` of kind's function; settles the stretch either way unless
    // it returns false (the zero could not be told).
    void classify(PointKind kind, Interval box, double ux, double uy)
    {
        const auto value = [&](const Bounds& b) { return valueOf(kind, b, ux, uy); };
        box = narrowed(bounds, box, value);
        const Bounds over = bounds.over(box);
        const bool moving = excludesZero(over.x[1]) || excludesZero(over.y[1]);
        switch (kind) {
        case PointKind::Cusp: {
            // Across the direction of P'': n.P' must hold 0 and be tiny at the zero.
            const Interval across = Interval(-uy) * over.x[1] + Interval(ux) * over.y[1];
            if (excludesZero(across))
                return;
            const Bounds at = bounds.at(middle(box));
            const double n = std::fabs(-uy * middle(at.x[1]) + ux * middle(at.y[1]));
            const double second = std::hypot(middle(at.x[2]), middle(at.y[2]));
            const bool proven = n <= kCuspTolerance * second;
            if (proven)
                cusps.push_back({box});
            found.push_back(pointAt(kind, box, proven));
            return;
        }
        case PointKind::Horizontal:
        case PointKind::Vertical: {
            const Interval& other = kind == PointKind::Horizontal ? over.x[1] : over.y[1];
            if (excludesZero(other)) {
                found.push_back(pointAt(kind, box, true));
                return;
            }
            // A zero of x' (y') at a cusp is the cusp: the hull of the two boxes holds one zero.
            const double reach = 1e-6 * (1.0 + std::fabs(middle(box)));
            for (const Cusp& c : cusps) {
                if (c.box.hi < box.lo - reach || c.box.lo > box.hi + reach)
                    continue;
                const Interval both = hull(box, c.box);
                const double pad = std::max(both.width(), 1e-15 * (1.0 + std::fabs(both.lo)));
                const Interval wide(both.lo - pad, both.hi + pad, false);
                if (krawczykStep(bounds, wide, value).verdict == Verdict::Unique)
                    return;
            }
            found.push_back(pointAt(kind, box, false));
            return;
        }
        case PointKind::Inflection:
        case PointKind::Vertex:
            found.push_back(pointAt(kind, box, moving));
            return;
        case PointKind::Node:
            return;
        }
    }

    // Seeks the zeros of one kind over the range with `budget` evaluations.
    void seek(PointKind kind, long budget)
    {
        const long stop = evaluations + budget;
        const double step = length() / kFirstStretches;
        // Widest first, so that the budget settles the whole range before it is spent on a few
        // stretches the bounds cannot settle (beside a pole, say).
        std::deque<Interval> stretches;
        for (int i = 0; i < kFirstStretches; ++i)
            stretches.emplace_back(i == 0 ? a : a + step * (i - 0.3819660113),
                                   i == kFirstStretches - 1 ? b : a + step * (i + 0.6180339887),
                                   false);
        std::vector<Interval> unsettled;
        const double narrowest = kNarrowestStretch * std::max(1.0, length());
        while (!stretches.empty()) {
            const Interval t = stretches.front();
            stretches.pop_front();
            if (evaluations >= stop) {
                unsettled.push_back(t);
                continue;
            }
            ++evaluations;
            const Bounds over = bounds.over(t);
            if (over.none())
                continue;
            const Value v = valueOf(kind, over, 1.0, 0.0);
            if (kind == PointKind::Cusp) {
                if (excludesZero(over.x[1]) || excludesZero(over.y[1]))
                    continue;
            } else if (excludesZero(v.f)) {
                continue;
            }
            if (kind != PointKind::Cusp && settledByCusp(kind, t))
                continue;
            if (over.bounded(highestDerivative(kind))) {
                double ux = 1.0;
                double uy = 0.0;
                if (kind == PointKind::Cusp) {
                    const Bounds mid = bounds.at(middle(t));
                    const double px = middle(mid.x[2]);
                    const double py = middle(mid.y[2]);
                    const double size = std::hypot(px, py);
                    if (size > 0.0 && std::isfinite(size)) {
                        ux = px / size;
                        uy = py / size;
                    }
                }
                const double pad = t.width() / 8.0;
                const Interval wide(t.lo - pad, t.hi + pad, false);
                const Krawczyk k = krawczykStep(
                    bounds, wide, [&](const Bounds& b) { return valueOf(kind, b, ux, uy); });
                if (k.verdict == Verdict::None)
                    continue;
                if (k.verdict == Verdict::Unique) {
                    classify(kind, k.box, ux, uy);
                    continue;
                }
            }
            if (t.width() <= narrowest) {
                if (over.bounded(highestDerivative(kind)))
                    unsettled.push_back(t);
                else
                    breaks.push_back(middle(t));
                continue;
            }
            const double cut = t.lo + t.width() * kCut;
            stretches.emplace_back(t.lo, cut, false);
            stretches.emplace_back(cut, t.hi, false);
        }
        reportUnsettled(kind, unsettled);
    }

    void reportUnsettled(PointKind kind, std::vector<Interval> unsettled)
    {
        if (unsettled.empty())
            return;
        complete = false;
        std::sort(unsettled.begin(), unsettled.end(),
                  [](const Interval& p, const Interval& q) { return p.lo < q.lo; });
        // Stretches a ten-thousandth of the range apart are one place on the curve.
        const double apart = 1e-4 * std::max(1.0, length());
        Interval run = unsettled.front();
        for (std::size_t i = 1; i <= unsettled.size(); ++i) {
            if (i < unsettled.size() && unsettled[i].lo <= run.hi + apart) {
                run = hull(run, unsettled[i]);
                continue;
            }
            found.push_back(pointAt(kind, run, false));
            if (i < unsettled.size())
                run = unsettled[i];
        }
    }

    // ---- Nodes.

    struct Pair {
        Interval t1;
        Interval t2;
    };

    // Bounds of P over a stretch: the mean value form about its middle, met with the plain bounds.
    void enclosure(const Interval& t, Interval& x, Interval& y)
    {
        const Bounds over = bounds.over(t);
        const double m = middle(t);
        const Bounds at = bounds.at(m);
        const Interval offset = t - Interval(m);
        const Interval mx = at.x[0] + over.x[1] * offset;
        const Interval my = at.y[0] + over.y[1] * offset;
        x = over.x[0];
        y = over.y[0];
        if (mx.bounded() && x.bounded())
            x = Interval(std::max(x.lo, mx.lo), std::min(x.hi, mx.hi), false);
        if (my.bounded() && y.bounded())
            y = Interval(std::max(y.lo, my.lo), std::min(y.hi, my.hi), false);
    }

    // No node with both parameters in h but at a cusp: see the top of this file. Beside a cusp
    // the stretch is grown to hold the cusp's box, so that the segment from the cusp stays in it.
    bool settledBesideDiagonal(const Interval& h)
    {
        const Bounds over = bounds.over(h);
        if (over.none())
            return true;
        if (excludesZero(over.x[1]) || excludesZero(over.y[1]))
            return true;
        return anyCuspBeside(h, h.width(), [&](const Interval&, const Interval& grown) {
            const Bounds g = bounds.over(grown);
            if (!g.bounded(3))
                return false;
            return excludesZero(g.x[2] * g.y[3] - g.y[2] * g.x[3]);
        });
    }

    // One Krawczyk step for F(t1, t2) = P(t1) - P(t2) over the pair.
    Verdict nodeStep(Pair& p)
    {
        const Bounds over1 = bounds.over(p.t1);
        const Bounds over2 = bounds.over(p.t2);
        if (!over1.bounded(1) || !over2.bounded(1))
            return Verdict::Unknown;
        const double m1 = middle(p.t1);
        const double m2 = middle(p.t2);
        const Bounds at1 = bounds.at(m1);
        const Bounds at2 = bounds.at(m2);
        const Interval f[2] = {at1.x[0] - at2.x[0], at1.y[0] - at2.y[0]};
        const Interval j[2][2] = {{over1.x[1], -over2.x[1]}, {over1.y[1], -over2.y[1]}};
        const double c00 = middle(j[0][0]), c01 = middle(j[0][1]);
        const double c10 = middle(j[1][0]), c11 = middle(j[1][1]);
        const double det = c00 * c11 - c01 * c10;
        if (!std::isfinite(det) || std::fabs(det) <= 1e-300 ||
            std::fabs(det) <= 1e-14 * (std::fabs(c00 * c11) + std::fabs(c01 * c10)))
            return Verdict::Unknown;
        const double y[2][2] = {{c11 / det, -c01 / det}, {-c10 / det, c00 / det}};
        const Interval box[2] = {p.t1, p.t2};
        const double m[2] = {m1, m2};
        Interval k[2];
        for (int i = 0; i < 2; ++i) {
            Interval sum = Interval(m[i]) - (Interval(y[i][0]) * f[0] + Interval(y[i][1]) * f[1]);
            for (int col = 0; col < 2; ++col) {
                const Interval yj = Interval(y[i][0]) * j[0][col] + Interval(y[i][1]) * j[1][col];
                const Interval entry = Interval(i == col ? 1.0 : 0.0) - yj;
                sum = sum + entry * (box[col] - Interval(m[col]));
            }
            if (sum.none() || !sum.bounded())
                return Verdict::Unknown;
            k[i] = sum;
        }
        for (int i = 0; i < 2; ++i)
            if (k[i].hi < box[i].lo || k[i].lo > box[i].hi)
                return Verdict::None;
        const bool within = k[0].lo > box[0].lo && k[0].hi < box[0].hi && k[1].lo > box[1].lo &&
                            k[1].hi < box[1].hi;
        p.t1 = Interval(std::max(k[0].lo, box[0].lo), std::min(k[0].hi, box[0].hi), false);
        p.t2 = Interval(std::max(k[1].lo, box[1].lo), std::min(k[1].hi, box[1].hi), false);
        return within ? Verdict::Unique : Verdict::Unknown;
    }

    void recordNode(Pair p, bool proven)
    {
        if (proven) {
            for (int step = 0; step < 64; ++step) {
                Pair next = p;
                const Verdict v = nodeStep(next);
                if (v == Verdict::None ||
                    next.t1.width() + next.t2.width() >= p.t1.width() + p.t2.width())
                    break;
                p = next;
            }
        }
        RemarkablePoint n = pointAt(PointKind::Node, p.t1, proven);
        n.t2 = middle(p.t2);
        n.t2Lo = p.t2.lo;
        n.t2Hi = p.t2.hi;
        n.proven = proven && p.t1.width() <= kProvenWidth && p.t2.width() <= kProvenWidth;
        found.push_back(n);
    }

    void seekNodes(long budget)
    {
        const long stop = evaluations + budget;
        constexpr int kFirst = 16;
        const double step = length() / kFirst;
        std::vector<Interval> first;
        for (int i = 0; i < kFirst; ++i)
            first.emplace_back(i == 0 ? a : a + step * (i - 0.3819660113),
                               i == kFirst - 1 ? b : a + step * (i + 0.6180339887), false);
        std::deque<Pair> pairs;
        for (int i = 0; i < kFirst; ++i)
            for (int j = i; j < kFirst; ++j)
                pairs.push_back({first[i], first[j]});
        std::vector<Pair> unsettled;
        const double narrowest = kNarrowestStretch * std::max(1.0, length());
        while (!pairs.empty()) {
            Pair p = pairs.front();
            pairs.pop_front();
            if (evaluations >= stop) {
                unsettled.push_back(p);
                continue;
            }
            // A pair costs a step of its own: most of its bounds are remembered, and a search
            // that only split pairs would otherwise never reach the budget.
            ++evaluations;
            const bool beside = p.t2.lo <= p.t1.hi;
            if (beside) {
                if (settledBesideDiagonal(hull(p.t1, p.t2)))
                    continue;
            } else {
                Interval x1, y1, x2, y2;
                enclosure(p.t1, x1, y1);
                enclosure(p.t2, x2, y2);
                if (x1.none() || y1.none() || x2.none() || y2.none())
                    continue;
                if (!overlap(x1, x2) || !overlap(y1, y2))
                    continue;
            }
            // Across the seam of a closed curve the end runs on into the start.
            if (closed && p.t1.lo == a && p.t2.hi == b &&
                settledBesideDiagonal(
                    Interval(intervalArithmetic::down(p.t2.lo - length()), p.t1.hi, false)))
                continue;
            if (!beside) {
                Pair k = p;
                const Verdict v = nodeStep(k);
                if (v == Verdict::None)
                    continue;
                if (v == Verdict::Unique) {
                    recordNode(k, true);
                    continue;
                }
            }
            if (p.t1.width() <= narrowest && p.t2.width() <= narrowest) {
                for (const Interval& t : {p.t1, p.t2})
                    if (!bounds.over(t).bounded(1))
                        breaks.push_back(middle(t));
                if (bounds.over(p.t1).bounded(1) && bounds.over(p.t2).bounded(1))
                    unsettled.push_back(p);
                continue;
            }
            const auto halves = [](const Interval& t, Interval& lo, Interval& hi) {
                const double cut = t.lo + t.width() * kCut;
                lo = Interval(t.lo, cut, false);
                hi = Interval(cut, t.hi, false);
            };
            Interval parts1[2];
            Interval parts2[2];
            halves(p.t1, parts1[0], parts1[1]);
            halves(p.t2, parts2[0], parts2[1]);
            for (const Interval& u : parts1)
                for (const Interval& w : parts2)
                    if (u.lo < w.hi)
                        pairs.push_back({u, w});
        }
        reportUnsettledNodes(unsettled);
    }

    void reportUnsettledNodes(const std::vector<Pair>& unsettled)
    {
        if (unsettled.empty())
            return;
        complete = false;
        const double apart = 1e-4 * std::max(1.0, length());
        const auto near = [apart](const Interval& u, const Interval& w) {
            return u.lo <= w.hi + apart && w.lo <= u.hi + apart;
        };
        std::vector<Pair> groups;
        for (const Pair& p : unsettled) {
            bool merged = false;
            for (Pair& g : groups) {
                if (near(g.t1, p.t1) && near(g.t2, p.t2)) {
                    g.t1 = hull(g.t1, p.t1);
                    g.t2 = hull(g.t2, p.t2);
                    merged = true;
                    break;
                }
            }
            if (!merged)
                groups.push_back(p);
        }
        for (const Pair& g : groups)
            recordNode(g, false);
    }
};

bool closedCurve(CurveBounds& bounds, double a, double b)
{
    const Bounds start = bounds.at(a);
    const Bounds end = bounds.at(b);
    for (int k = 0; k <= 3; ++k) {
        for (const auto& pair :
             {std::make_pair(start.x[k], end.x[k]), std::make_pair(start.y[k], end.y[k])}) {
            const double p = middle(pair.first);
            const double q = middle(pair.second);
            if (!std::isfinite(p) || !std::isfinite(q))
                return false;
            const double size = std::max({1.0, std::fabs(p), std::fabs(q)});
            if (std::fabs(p - q) > 1e-8 * size)
                return false;
        }
    }
    return true;
}

// How many times the curve is traced over [a, b]: the largest k up to 8 for which P and P' at
// every one of a few samples s of the first k-th repeat at s + j (b - a) / k, to 1e-8 of their
// size.
int turnsOver(CurveBounds& bounds, double a, double b)
{
    constexpr int kSamples = 13;
    for (int k = 8; k >= 2; --k) {
        const double period = (b - a) / k;
        bool repeats = true;
        for (int i = 0; i < kSamples && repeats; ++i) {
            const double s = a + period * (i + 0.5) / kSamples;
            const Bounds first = bounds.at(s);
            for (int j = 1; j < k && repeats; ++j) {
                const Bounds again = bounds.at(s + period * j);
                for (int d = 0; d <= 1; ++d) {
                    for (const auto& pair : {std::make_pair(first.x[d], again.x[d]),
                                             std::make_pair(first.y[d], again.y[d])}) {
                        const double p = middle(pair.first);
                        const double q = middle(pair.second);
                        const double size = std::max({1.0, std::fabs(p), std::fabs(q)});
                        if (!std::isfinite(p) || !std::isfinite(q) ||
                            std::fabs(p - q) > 1e-8 * size)
                            repeats = false;
                    }
                }
            }
        }
        if (repeats)
            return k;
    }
    return 1;
}

// Whether the function vanishes to rounding at every one of `count` samples of the range.
template <typename Fn> bool vanishesEverywhere(CurveBounds& bounds, double a, double b, Fn sized)
{
    constexpr int kCount = 97;
    int defined = 0;
    for (int i = 0; i <= kCount; ++i) {
        const Sized s = sized(bounds.at(a + (b - a) * i / kCount));
        if (!std::isfinite(s.value) || !std::isfinite(s.size))
            continue;
        ++defined;
        if (std::fabs(s.value) > 1e-9 * s.size)
            return false;
    }
    return defined > 0;
}

bool pointBefore(const RemarkablePoint& p, const RemarkablePoint& q)
{
    if (p.kind != q.kind)
        return p.kind < q.kind;
    if (p.t != q.t)
        return p.t < q.t;
    return p.t2 < q.t2;
}

// A zero found twice, from two stretches that share it, or at both ends of a closed curve.
void dropRepeats(std::vector<RemarkablePoint>& points, bool closed, double a, double b)
{
    std::sort(points.begin(), points.end(), pointBefore);
    std::vector<RemarkablePoint> kept;
    const double end = 1e-7 * std::max(1.0, b - a);
    for (const RemarkablePoint& p : points) {
        const Interval t(p.tLo, p.tHi, false);
        bool repeat = false;
        for (const RemarkablePoint& q : kept) {
            if (q.kind != p.kind || q.proven != p.proven)
                continue;
            const Interval u(q.tLo, q.tHi, false);
            const bool sameSecond =
                p.kind != PointKind::Node ||
                overlap(Interval(p.t2Lo, p.t2Hi, false), Interval(q.t2Lo, q.t2Hi, false));
            if (overlap(t, u) && sameSecond)
                repeat = true;
            if (closed && p.kind != PointKind::Node && q.t - a <= end && b - p.t <= end &&
                std::hypot(p.x - q.x, p.y - q.y) <= 1e-7 * (1.0 + std::hypot(p.x, p.y)))
                repeat = true;
            // (t1, t2) with t2 at the end is (t2 - L, t1) with t2 - L at the start.
            if (closed && p.kind == PointKind::Node && b - p.t2 <= end &&
                std::fabs(q.t - (p.t2 - (b - a))) <= end && std::fabs(q.t2 - p.t) <= end)
                repeat = true;
        }
        if (!repeat)
            kept.push_back(p);
    }
    points = std::move(kept);
}

}  // namespace

const char* pointKindName(PointKind kind)
{
    switch (kind) {
    case PointKind::Cusp:
        return "cusp";
    case PointKind::Inflection:
        return "inflection";
    case PointKind::Vertex:
        return "vertex";
    case PointKind::Node:
        return "node";
    case PointKind::Horizontal:
        return "horizontal";
    case PointKind::Vertical:
        return "vertical";
    }
    return "";
}

RemarkablePoints findRemarkablePoints(const qv_curve_typed& curve, const PointSearchLimits& limits)
{
    RemarkablePoints result;
    Search search(curve, result.evaluations);
    search.a = curve.tMin;
    search.b = curve.rangeEnd();
    if (!(search.b > search.a) || !std::isfinite(search.a) || !std::isfinite(search.b)) {
        result.notes.push_back("the range is empty: no point is sought");
        return result;
    }
    char text[200];
    const int turns = turnsOver(search.bounds, search.a, search.b);
    if (turns > 1) {
        search.b = search.a + (search.b - search.a) / turns;
        std::snprintf(text, sizeof text,
                      "the curve is traced %d times over its range: its points are those of the "
                      "first time round, t from %.9g to %.9g",
                      turns, search.a, search.b);
        result.notes.push_back(text);
    }
    search.closed = turns > 1 || closedCurve(search.bounds, search.a, search.b);
    result.closed = search.closed;
    const long share = std::max(1L, limits.budget / kPointKindCount);

    const bool straight = vanishesEverywhere(search.bounds, search.a, search.b, inflectionSized);
    const bool roundEverywhere =
        !straight && vanishesEverywhere(search.bounds, search.a, search.b, vertexSized);
    search.seek(PointKind::Cusp, share);
    if (straight) {
        result.notes.push_back("inflection: the curve is straight, its curvature 0 everywhere, so "
                               "it bends neither way and has no inflection");
        result.notes.push_back("vertex: the curve is straight, its curvature 0 everywhere, so no "
                               "point is a vertex");
    } else {
        search.seek(PointKind::Inflection, share);
        if (roundEverywhere)
            result.notes.push_back("vertex: the curvature is constant (a circle or an arc of "
                                   "one), so no point is a vertex");
        else
            search.seek(PointKind::Vertex, share);
    }
    search.seekNodes(share);
    const auto slopeOf = [](int coordinate) {
        return [coordinate](const Bounds& b) {
            return Sized{middle(coordinate == 0 ? b.x[1] : b.y[1]),
                         std::fabs(middle(b.x[1])) + std::fabs(middle(b.y[1]))};
        };
    };
    if (straight && vanishesEverywhere(search.bounds, search.a, search.b, slopeOf(1)))
        result.notes.push_back("horizontal: the curve is a level line, level everywhere, so no "
                               "one point is");
    else
        search.seek(PointKind::Horizontal, share);
    if (straight && vanishesEverywhere(search.bounds, search.a, search.b, slopeOf(0)))
        result.notes.push_back("vertical: the curve is an upright line, upright everywhere, so no "
                               "one point is");
    else
        search.seek(PointKind::Vertical, share);

    std::sort(search.breaks.begin(), search.breaks.end());
    double last = -std::numeric_limits<double>::infinity();
    for (const double t : search.breaks) {
        if (t - last > 1e-6 * std::max(1.0, search.length())) {
            std::snprintf(text, sizeof text,
                          "near t = %.9g the formulas are not smooth (a pole, or a slope without "
                          "bound): no point is sought there",
                          t);
            result.notes.push_back(text);
        }
        last = t;
    }

    // A stretch beside a break that the bounds could not settle belongs to the break: doubles
    // cannot resolve the curve that close to a pole.
    const double nearBreak = 1e-6 * std::max(1.0, search.length());
    const auto besideBreak = [&](double lo, double hi) {
        for (const double t : search.breaks)
            if (lo >= t - nearBreak && hi <= t + nearBreak)
                return true;
        return false;
    };
    std::vector<RemarkablePoint> points;
    const double edge = 1e-9 * std::max(1.0, search.length());
    for (const RemarkablePoint& p : search.found) {
        if (p.t < search.a - edge || p.t > search.b + edge ||
            (p.kind == PointKind::Node && p.t2 > search.b + edge))
            continue;
        if (!p.proven && (besideBreak(p.tLo, p.tHi) ||
                          (p.kind == PointKind::Node && besideBreak(p.t2Lo, p.t2Hi))))
            continue;
        points.push_back(p);
    }
    dropRepeats(points, search.closed, search.a, search.b);
    result.points = std::move(points);
    result.complete = search.complete;
    return result;
}

RemarkablePoints findRemarkablePoints(const qv_curve& curve, const PointSearchLimits& limits)
{
    if (const auto* typed = dynamic_cast<const qv_curve_typed*>(&curve))
        return findRemarkablePoints(*typed, limits);
    if (curve.typedTwin != nullptr) {
        const ParsedDefinition twin = parseCurveDefinition(curve.typedTwin);
        if (twin.curve)
            return findRemarkablePoints(*twin.curve, limits);
    }
    RemarkablePoints none;
    none.complete = false;
    none.notes.push_back("this curve has no formulas to bound, so no point is sought");
    return none;
}

void writeRemarkablePointsCsv(std::ostream& out, const RemarkablePoints& points)
{
    out << "kind,x,y,t,t2,proven\n";
    char number[32];
    const auto write = [&](double v) {
        std::snprintf(number, sizeof number, "%.17g", v);
        out << number;
    };
    for (const RemarkablePoint& p : points.points) {
        out << pointKindName(p.kind) << ',';
        write(p.x);
        out << ',';
        write(p.y);
        out << ',';
        write(p.t);
        out << ',';
        if (p.kind == PointKind::Node)
            write(p.t2);
        out << ',' << (p.proven ? "yes" : "no") << '\n';
    }
}

std::string remarkablePointsCsv(const RemarkablePoints& points)
{
    std::ostringstream out;
    writeRemarkablePointsCsv(out, points);
    return out.str();
}
