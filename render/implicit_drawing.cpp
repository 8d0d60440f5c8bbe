#include "render/implicit_drawing.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "curves/interval.h"

namespace {

// Cells in whole units of kImplicitMinCellPixels, so that an edge shared by two cells of any sizes
// is the same double in both: its world coordinate is a function of one integer.
constexpr std::int64_t kUnitsPerPixel = 16;
static_assert(kImplicitMinCellPixels * kUnitsPerPixel == 1.0, "the unit is the smallest cell");
constexpr std::int64_t kSettleUnits =
    static_cast<std::int64_t>(kImplicitSettlePixels) * kUnitsPerPixel;
constexpr std::int64_t kRootUnits =
    static_cast<std::int64_t>(kImplicitRootCellPixels) * kUnitsPerPixel;
// The undecided boxes of cells the budget left open are whole blocks of this many pixels.
constexpr std::int64_t kSpentBlockPixels = 16;
// The most corners' signs kept at once (about 40 bytes each): past it they are let go, and a
// corner asked again is bounded again.
constexpr std::size_t kKeptCorners = std::size_t(1) << 18;
// The most points a settled piece is drawn through before the cell is split instead.
constexpr int kMostParts = 8;
// The deepest halving of an edge while isolating F's zeros along it.
constexpr int kEdgeDepth = 20;
// Crossings closer than this, in pixels, are the same point (found from the two cells that share
// the edge).
constexpr double kJoinPixels = 1.0 / 1024.0;
// How closely a crossing is located before Newton's last step, in pixels.
constexpr double kRootPixels = 1e-7;

// 32 bits hold the units of a view 100000 pixels across, and keep the open cells of a pass small.
struct Cell {
    std::int32_t i = 0;  // lower left corner, in units
    std::int32_t j = 0;
    std::int32_t size = 0;  // in units
};

Cell cellAt(std::int64_t i, std::int64_t j, std::int64_t size)
{
    return {static_cast<std::int32_t>(i), static_cast<std::int32_t>(j),
            static_cast<std::int32_t>(size)};
}

bool excludesZero(const Interval& a)
{
    return a.lo > 0.0 || a.hi < 0.0;
}

// The sign F's bound at a point shows, or 0 where it holds 0.
int boundSign(const Interval& a)
{
    return a.lo > 0.0 ? 1 : (a.hi < 0.0 ? -1 : 0);
}

Interval span(double a, double b)
{
    return Interval(std::min(a, b), std::max(a, b), false);
}

class Drawer {
public:
    Drawer(const ImplicitEquation& equation, const ScreenMapping& mapping, PassControl* control,
           std::int64_t budget)
        : equation_(equation)
        , control_(control)
        , budget_(budget)
        , width_(mapping.width())
        , height_(mapping.height())
        , xMin_(mapping.view().min.x)
        , yMin_(mapping.view().min.y)
        , hx_(mapping.view().size.x / mapping.width())
        , hy_(mapping.view().size.y / mapping.height())
    {}

    ImplicitDrawing run()
    {
        if (!(width_ > 0 && height_ > 0) || !std::isfinite(hx_) || !std::isfinite(hy_) ||
            !(hx_ > 0.0) || !(hy_ > 0.0))
            return std::move(drawing_);
        std::vector<Cell> open;
        const std::int64_t across = (unitsOf(width_) + kRootUnits) / kRootUnits;
        const std::int64_t down = (unitsOf(height_) + kRootUnits) / kRootUnits;
        for (std::int64_t b = 0; b < down; ++b)
            for (std::int64_t a = 0; a < across; ++a)
                open.push_back(cellAt(a * kRootUnits, b * kRootUnits, kRootUnits));
        std::vector<Cell> next;
        while (!open.empty()) {
            // The cells of a pass share their corners; those of the passes before are let go.
            corners_.clear();
            // A pass that would run past the budget is not begun: its cells are undecided.
            if (evaluations_ + static_cast<std::int64_t>(open.size()) > budget_) {
                spent_.insert(spent_.end(), open.begin(), open.end());
                break;
            }
            next.clear();
            for (const Cell& cell : open)
                refine(cell, next);
            open.swap(next);
        }
        markSpent();
        gatherUnsettled();
        chain();
        drawing_.evaluations = evaluations_;
        return std::move(drawing_);
    }

private:
    static std::int64_t unitsOf(int pixels) { return std::int64_t(pixels) * kUnitsPerPixel; }
    double X(std::int64_t i) const
    {
        return xMin_ + (static_cast<double>(i) / kUnitsPerPixel - kImplicitGridOffset) * hx_;
    }
    double Y(std::int64_t j) const
    {
        return yMin_ + (static_cast<double>(j) / kUnitsPerPixel - kImplicitGridOffset) * hy_;
    }
    WorldBox boxOf(std::int64_t i0, std::int64_t j0, std::int64_t i1, std::int64_t j1) const
    {
        return {X(i0), X(i1), Y(j0), Y(j1)};
    }

    void spend(const ImplicitProgram& program)
    {
        ++evaluations_;
        if (control_ != nullptr)
            control_->step(static_cast<std::int64_t>(program.instructionCount()) + 1);
    }

    Interval boundF(const Interval& x, const Interval& y)
    {
        spend(equation_.value);
        Interval r;
        equation_.value.evaluate(x, y, &r, intervalScratch_);
        return r;
    }
    void boundGradient(const Interval& x, const Interval& y, Interval* out)
    {
        spend(equation_.gradient);
        equation_.gradient.evaluate(x, y, out, intervalScratch_);
    }
    void boundHessian(const Interval& x, const Interval& y, Interval* out)
    {
        spend(equation_.hessian);
        equation_.hessian.evaluate(x, y, out, intervalScratch_);
    }
    int signAt(double x, double y) { return boundSign(boundF(Interval(x), Interval(y))); }
    // The sign at corner (i, j) of the cells, kept: four cells share it.
    int cornerSign(std::int64_t i, std::int64_t j)
    {
        const std::uint64_t key =
            static_cast<std::uint64_t>(i) << 32 ^ static_cast<std::uint64_t>(j);
        const auto found = corners_.find(key);
        if (found != corners_.end())
            return found->second;
        const int sign = signAt(X(i), Y(j));
        if (corners_.size() >= kKeptCorners)
            corners_.clear();
        corners_.emplace(key, static_cast<std::int8_t>(sign));
        return sign;
    }
    void gradientAt(double x, double y, double* out)
    {
        equation_.gradient.evaluate(x, y, out, doubleScratch_);
    }

    void refine(const Cell& cell, std::vector<Cell>& next)
    {
        if (evaluations_ >= budget_) {
            spent_.push_back(cell);
            return;
        }
        const double x0 = X(cell.i);
        const double x1 = X(cell.i + cell.size);
        const double y0 = Y(cell.j);
        const double y1 = Y(cell.j + cell.size);
        const Interval x(x0, x1, false);
        const Interval y(y0, y1, false);
        // A cell small enough to settle takes F's bound from the gradient's evaluation, which
        // has it too.
        const bool small = cell.size <= kSettleUnits;
        Interval g[3];
        if (small)
            boundGradient(x, y, g);
        else
            g[0] = boundF(x, y);
        if (g[0].none() || excludesZero(g[0]))
            return;
        if (!small || !settle(cell, g)) {
            if (cell.size == 1) {
                unsettled_.push_back(cell);
                return;
            }
            // The cells of the next pass need a bound each: past what the budget has left, the
            // cell is undecided rather than split, which bounds the memory of a pass too.
            if (static_cast<std::int64_t>(next.size()) + 4 > budget_ - evaluations_) {
                spent_.push_back(cell);
                return;
            }
            const std::int64_t half = cell.size / 2;
            for (int k = 0; k < 4; ++k) {
                const Cell child = cellAt(cell.i + (k & 1) * half, cell.j + (k >> 1) * half, half);
                if (child.i < unitsOf(width_) + kUnitsPerPixel &&
                    child.j < unitsOf(height_) + kUnitsPerPixel)
                    next.push_back(child);
            }
        }
    }

    // A crossing of the zero set with an edge, in (along, across) coordinates of the graph.
    struct Crossing {
        double a;
        double c;
    };

    // The zero of F on the segment from (lo, fixed) to (hi, fixed) (x varying) or from
    // (fixed, lo) to (fixed, hi) (y varying), where F has the sign signLo at lo and the other at
    // hi: halving and Newton's steps inside the bracket.
    double rootOnLine(bool varyX, double fixed, double lo, double hi, int signLo)
    {
        const double tolerance = kRootPixels * (varyX ? hx_ : hy_);
        if (lo > hi) {
            std::swap(lo, hi);
            signLo = -signLo;
        }
        double t = 0.5 * (lo + hi);
        for (int step = 0; step < 200; ++step) {
            double g[3];
            if (varyX)
                gradientAt(t, fixed, g);
            else
                gradientAt(fixed, t, g);
            const double f = g[0];
            const double d = varyX ? g[1] : g[2];
            if (f == 0.0 || !std::isfinite(f))
                return t;
            if ((f > 0.0 ? 1 : -1) == signLo)
                lo = t;
            else
                hi = t;
            const double newton = t - f / d;
            if (newton > lo && newton < hi) {
                const bool close = std::fabs(newton - t) <= tolerance;
                t = newton;
                if (close)
                    return t;
            } else {
                t = 0.5 * (lo + hi);
            }
            if (hi - lo <= tolerance)
                return t;
        }
        return t;
    }

    // The zeros of F along the edge across = c from a0 to a1 (along x when graphOfX), where F
    // has signs s0 and s1 at the ends: appended to `out`. False where they cannot be isolated.
    bool edgeZeros(bool graphOfX, double c, double a0, double a1, int s0, int s1, int depth,
                   std::vector<Crossing>& out)
    {
        const Interval along = span(a0, a1);
        Interval g[3];
        if (graphOfX)
            boundGradient(along, Interval(c), g);
        else
            boundGradient(Interval(c), along, g);
        if (excludesZero(g[0]))
            return true;
        if (!g[0].bounded())
            return false;
        const Interval& slope = graphOfX ? g[1] : g[2];
        if (slope.bounded() && excludesZero(slope)) {
            if (s0 != s1)
                out.push_back({rootOnLine(graphOfX, c, a0, a1, s0), c});
            return true;
        }
        if (depth >= kEdgeDepth)
            return false;
        const double middle = 0.5 * (a0 + a1);
        const int sm = graphOfX ? signAt(middle, c) : signAt(c, middle);
        if (sm == 0)
            return false;
        return edgeZeros(graphOfX, c, a0, middle, s0, sm, depth + 1, out) &&
               edgeZeros(graphOfX, c, middle, a1, sm, s1, depth + 1, out);
    }

    // Draws the zero set in a small cell where the bounds show it is a graph.
    bool settle(const Cell& cell, const Interval* g)
    {
        const double x0 = X(cell.i);
        const double x1 = X(cell.i + cell.size);
        const double y0 = Y(cell.j);
        const double y1 = Y(cell.j + cell.size);
        if (!g[0].bounded() || !g[1].bounded() || !g[2].bounded())
            return false;
        const double infinity = std::numeric_limits<double>::infinity();
        // The chord's distance from the graph, in pixels, for one part spanning the cell.
        double deviationY = infinity;
        double deviationX = infinity;
        if (excludesZero(g[2]))
            deviationY = (x1 - x0) * (-g[1] / g[2]).width() / 4.0 / hy_;
        if (excludesZero(g[1]))
            deviationX = (y1 - y0) * (-g[2] / g[1]).width() / 4.0 / hx_;
        const bool graphOfX = deviationY <= deviationX;
        const double deviation = std::min(deviationX, deviationY);
        if (!(deviation < kMostParts * kImplicitTolerancePixels))
            return false;
        const int parts =
            std::max(1, static_cast<int>(std::ceil(deviation / kImplicitTolerancePixels)));

        const double a0 = graphOfX ? x0 : y0;
        const double a1 = graphOfX ? x1 : y1;
        const double c0 = graphOfX ? y0 : x0;
        const double c1 = graphOfX ? y1 : x1;
        const std::int64_t i1 = cell.i + cell.size;
        const std::int64_t j1 = cell.j + cell.size;
        const int s00 = cornerSign(cell.i, cell.j);
        const int s10 = graphOfX ? cornerSign(i1, cell.j) : cornerSign(cell.i, j1);
        const int s01 = graphOfX ? cornerSign(cell.i, j1) : cornerSign(i1, cell.j);
        const int s11 = cornerSign(i1, j1);
        if (s00 == 0 || s10 == 0 || s01 == 0 || s11 == 0)
            return false;
        std::vector<Crossing>& crossings = crossings_;
        crossings.clear();
        if (s00 != s01)
            crossings.push_back({a0, rootOnLine(!graphOfX, a0, c0, c1, s00)});
        std::vector<Crossing>& along = along_;
        along.clear();
        if (excludesZero(graphOfX ? g[1] : g[2])) {
            // F is monotone along the edges too: the corners' signs tell.
            if (s00 != s10)
                along.push_back({rootOnLine(graphOfX, c0, a0, a1, s00), c0});
            if (s01 != s11)
                along.push_back({rootOnLine(graphOfX, c1, a0, a1, s01), c1});
        } else if (!edgeZeros(graphOfX, c0, a0, a1, s00, s10, 0, along) ||
                   !edgeZeros(graphOfX, c1, a0, a1, s01, s11, 0, along)) {
            return false;
        }
        std::sort(along.begin(), along.end(),
                  [](const Crossing& p, const Crossing& q) { return p.a < q.a; });
        crossings.insert(crossings.end(), along.begin(), along.end());
        if (s10 != s11)
            crossings.push_back({a1, rootOnLine(!graphOfX, a1, c0, c1, s10)});
        if (crossings.size() % 2 != 0)
            return false;

        std::vector<std::vector<WorldPoint>> pieces;
        for (std::size_t k = 0; k < crossings.size(); k += 2) {
            const Crossing& p = crossings[k];
            const Crossing& q = crossings[k + 1];
            std::vector<WorldPoint> piece;
            const auto add = [&](double a, double c) {
                piece.push_back(graphOfX ? WorldPoint{a, c} : WorldPoint{c, a});
            };
            add(p.a, p.c);
            for (int m = 1; m < parts; ++m) {
                const double a = p.a + (q.a - p.a) * m / parts;
                double f0[3];
                double f1[3];
                if (graphOfX) {
                    gradientAt(a, c0, f0);
                    gradientAt(a, c1, f1);
                } else {
                    gradientAt(c0, a, f0);
                    gradientAt(c1, a, f1);
                }
                if (!(f0[0] * f1[0] < 0.0))
                    return false;
                add(a, rootOnLine(!graphOfX, a, c0, c1, f0[0] > 0.0 ? 1 : -1));
            }
            add(q.a, q.c);
            pieces.push_back(std::move(piece));
        }
        for (auto& piece : pieces)
            pieces_.push_back(std::move(piece));
        return true;
    }

    // The cells the budget left open, as undecided boxes of kSpentBlockPixels or more: a bounded
    // number of them however many cells were open.
    void markSpent()
    {
        if (spent_.empty())
            return;
        drawing_.budgetSpent = true;
        const std::int64_t block = kSpentBlockPixels * kUnitsPerPixel;
        std::unordered_set<std::uint64_t> marked;
        for (const Cell& cell : spent_) {
            const std::int64_t side = std::max<std::int64_t>(block, cell.size);
            const std::int64_t i = cell.i / side * side;
            const std::int64_t j = cell.j / side * side;
            const std::uint64_t key =
                static_cast<std::uint64_t>(i) << 32 ^ static_cast<std::uint64_t>(j);
            if (marked.insert(key).second)
                drawing_.undecided.push_back(boxOf(i, j, i + side, j + side));
        }
        spent_.clear();
        spent_.shrink_to_fit();
    }

    // Whether one Krawczyk step proves exactly one zero of (F_x, F_y) in the box.
    bool singleCriticalPoint(const WorldBox& box)
    {
        const Interval x(box.xMin, box.xMax, false);
        const Interval y(box.yMin, box.yMax, false);
        const double mx = 0.5 * (box.xMin + box.xMax);
        const double my = 0.5 * (box.yMin + box.yMax);
        Interval atMiddle[3];
        boundGradient(Interval(mx), Interval(my), atMiddle);
        Interval h[3];
        boundHessian(x, y, h);
        Interval hm[3];
        boundHessian(Interval(mx), Interval(my), hm);
        for (int k = 0; k < 3; ++k)
            if (!h[k].bounded() || !hm[k].bounded() || !atMiddle[k].bounded())
                return false;
        const double a = 0.5 * (hm[0].lo + hm[0].hi);
        const double b = 0.5 * (hm[1].lo + hm[1].hi);
        const double d = 0.5 * (hm[2].lo + hm[2].hi);
        const double det = a * d - b * b;
        if (!(std::fabs(det) > 0.0) || !std::isfinite(det))
            return false;
        // Y, an approximate inverse of the Hessian at the middle.
        const double y00 = d / det;
        const double y01 = -b / det;
        const double y11 = a / det;
        const Interval& gx = atMiddle[1];
        const Interval& gy = atMiddle[2];
        const Interval dx = x - Interval(mx);
        const Interval dy = y - Interval(my);
        const Interval m00 = Interval(1.0) - (y00 * h[0] + y01 * h[1]);
        const Interval m01 = -(y00 * h[1] + y01 * h[2]);
        const Interval m10 = -(y01 * h[0] + y11 * h[1]);
        const Interval m11 = Interval(1.0) - (y01 * h[1] + y11 * h[2]);
        const Interval kx = Interval(mx) - (y00 * gx + y01 * gy) + m00 * dx + m01 * dy;
        const Interval ky = Interval(my) - (y01 * gx + y11 * gy) + m10 * dx + m11 * dy;
        return kx.bounded() && ky.bounded() && kx.lo > x.lo && kx.hi < x.hi && ky.lo > y.lo &&
               ky.hi < y.hi;
    }

    // The cells left at the smallest size, in connected clusters: singular boxes where proven,
    // the rest undecided.
    void gatherUnsettled()
    {
        const auto key = [](std::int64_t i, std::int64_t j) {
            return static_cast<std::uint64_t>(i) << 32 ^ static_cast<std::uint64_t>(j);
        };
        std::unordered_set<std::uint64_t> left;
        for (const Cell& cell : unsettled_)
            left.insert(key(cell.i, cell.j));
        const std::int64_t most =
            static_cast<std::int64_t>(kSingularClusterPixels) * kUnitsPerPixel;
        std::vector<Cell> cluster;
        for (const Cell& start : unsettled_) {
            if (left.erase(key(start.i, start.j)) == 0)
                continue;
            cluster.assign(1, start);
            for (std::size_t k = 0; k < cluster.size(); ++k) {
                const Cell c = cluster[k];
                for (int di = -1; di <= 1; ++di)
                    for (int dj = -1; dj <= 1; ++dj)
                        if (left.erase(key(c.i + di, c.j + dj)) != 0)
                            cluster.push_back(cellAt(c.i + di, c.j + dj, 1));
            }
            std::int64_t i0 = cluster[0].i;
            std::int64_t i1 = i0 + 1;
            std::int64_t j0 = cluster[0].j;
            std::int64_t j1 = j0 + 1;
            for (const Cell& c : cluster) {
                i0 = std::min<std::int64_t>(i0, c.i);
                i1 = std::max<std::int64_t>(i1, c.i + 1);
                j0 = std::min<std::int64_t>(j0, c.j);
                j1 = std::max<std::int64_t>(j1, c.j + 1);
            }
            if (i1 - i0 <= most && j1 - j0 <= most) {
                const WorldBox box = boxOf(i0, j0, i1, j1);
                if (evaluations_ < budget_ &&
                    singleCriticalPoint(boxOf(i0 - 1, j0 - 1, i1 + 1, j1 + 1)))
                    drawing_.singular.push_back(box);
                else
                    drawing_.undecided.push_back(box);
                continue;
            }
            // A long cluster (a curve the bounds cannot settle anywhere along it): its rows'
            // runs of cells.
            std::sort(cluster.begin(), cluster.end(), [](const Cell& p, const Cell& q) {
                return p.j != q.j ? p.j < q.j : p.i < q.i;
            });
            for (std::size_t k = 0; k < cluster.size();) {
                std::size_t end = k + 1;
                while (end < cluster.size() && cluster[end].j == cluster[k].j &&
                       cluster[end].i == cluster[end - 1].i + 1)
                    ++end;
                drawing_.undecided.push_back(
                    boxOf(cluster[k].i, cluster[k].j, cluster[end - 1].i + 1, cluster[k].j + 1));
                k = end;
            }
        }
    }

    // Joins the pieces at their common ends into polylines.
    void chain()
    {
        const std::size_t n = pieces_.size();
        // End 2p is the start of piece p, 2p + 1 its end.
        std::vector<std::int64_t> partner(2 * n, -1);
        const auto pointOf = [&](std::size_t end) -> const WorldPoint& {
            const auto& piece = pieces_[end / 2];
            return end % 2 == 0 ? piece.front() : piece.back();
        };
        const double scale = 1.0 / kJoinPixels;
        const auto cellOf = [&](const WorldPoint& p) {
            return std::make_pair(
                static_cast<std::int64_t>(std::floor((p.x - xMin_) / hx_ * scale)),
                static_cast<std::int64_t>(std::floor((p.y - yMin_) / hy_ * scale)));
        };
        const auto keyOf = [](std::int64_t a, std::int64_t b) {
            return static_cast<std::uint64_t>(a) * 0x9E3779B97F4A7C15ull ^
                   static_cast<std::uint64_t>(b);
        };
        std::unordered_multimap<std::uint64_t, std::size_t> ends;
        ends.reserve(2 * n);
        for (std::size_t e = 0; e < 2 * n; ++e) {
            const auto [a, b] = cellOf(pointOf(e));
            ends.emplace(keyOf(a, b), e);
        }
        for (std::size_t e = 0; e < 2 * n; ++e) {
            if (partner[e] >= 0)
                continue;
            const WorldPoint& p = pointOf(e);
            const auto [a, b] = cellOf(p);
            for (std::int64_t da = -1; da <= 1 && partner[e] < 0; ++da) {
                for (std::int64_t db = -1; db <= 1 && partner[e] < 0; ++db) {
                    const auto range = ends.equal_range(keyOf(a + da, b + db));
                    for (auto it = range.first; it != range.second; ++it) {
                        const std::size_t f = it->second;
                        if (f / 2 == e / 2 || partner[f] >= 0)
                            continue;
                        const WorldPoint& q = pointOf(f);
                        if (std::fabs(q.x - p.x) / hx_ <= kJoinPixels &&
                            std::fabs(q.y - p.y) / hy_ <= kJoinPixels) {
                            partner[e] = static_cast<std::int64_t>(f);
                            partner[f] = static_cast<std::int64_t>(e);
                            break;
                        }
                    }
                }
            }
        }
        std::vector<bool> used(n, false);
        const auto walk = [&](std::size_t first, bool forward) {
            std::vector<WorldPoint> line;
            std::size_t piece = first;
            bool ahead = forward;
            while (!used[piece]) {
                used[piece] = true;
                const auto& points = pieces_[piece];
                const std::size_t skip = line.empty() ? 0 : 1;
                if (ahead)
                    line.insert(line.end(), points.begin() + skip, points.end());
                else
                    line.insert(line.end(), points.rbegin() + skip, points.rend());
                const std::int64_t exit = partner[2 * piece + (ahead ? 1 : 0)];
                if (exit < 0)
                    break;
                if (used[exit / 2]) {
                    // Closed: back at the first piece.
                    line.push_back(pointOf(static_cast<std::size_t>(exit)));
                    break;
                }
                piece = static_cast<std::size_t>(exit) / 2;
                ahead = exit % 2 == 0;
            }
            drawing_.lines.push_back(std::move(line));
        };
        for (std::size_t p = 0; p < n; ++p) {
            if (used[p])
                continue;
            if (partner[2 * p] < 0)
                walk(p, true);
            else if (partner[2 * p + 1] < 0)
                walk(p, false);
        }
        for (std::size_t p = 0; p < n; ++p)
            if (!used[p])
                walk(p, true);
    }

    const ImplicitEquation& equation_;
    PassControl* control_;
    std::int64_t budget_;
    int width_;
    int height_;
    double xMin_;
    double yMin_;
    double hx_;
    double hy_;
    std::int64_t evaluations_ = 0;
    std::vector<Interval> intervalScratch_;
    std::vector<double> doubleScratch_;
    std::vector<std::vector<WorldPoint>> pieces_;
    std::vector<Cell> unsettled_;
    std::vector<Cell> spent_;
    std::unordered_map<std::uint64_t, std::int8_t> corners_;
    std::vector<Crossing> crossings_;
    std::vector<Crossing> along_;
    ImplicitDrawing drawing_;
};

}  // namespace

ImplicitDrawing drawImplicit(const ImplicitEquation& equation, const ScreenMapping& mapping,
                             PassControl* control, std::int64_t budget)
{
    return Drawer(equation, mapping, control, budget).run();
}

std::vector<std::vector<Pixel>> implicitPieces(const ImplicitDrawing& drawing,
                                               const ScreenMapping& mapping)
{
    std::vector<std::vector<Pixel>> pieces;
    for (const auto& line : drawing.lines) {
        std::vector<Pixel> piece;
        for (const WorldPoint& p : line) {
            const Pixel pixel = mapping.toPixel({p.x, p.y, 0.0});
            if (piece.empty() || !(piece.back() == pixel))
                piece.push_back(pixel);
        }
        pieces.push_back(std::move(piece));
    }
    return pieces;
}
