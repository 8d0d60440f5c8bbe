#pragma once

#include <cmath>
#include <cstdint>

#include "curves/interval.h"
#include "curves/point3.h"
#include "view/screen_mapping.h"

// The squares of Q: a layer that reads Q is refined first for every Q of the square of the view
// that Q lies in (render/refinement.h).
namespace faithful {

// A square of `squarePixels` on a side, from a grid fixed in the view, and the Q it holds:
// where a layer that reads Q is refined for every Q in it, it is drawn for each of them with
// points alone. A drag of Q within it then draws each step as a few hundred points rather than a
// refinement, and a pass at any Q draws the same whether a drag led there or not.
struct Neighbourhood {
    bool found = false;
    std::int64_t column = 0;
    std::int64_t row = 0;
    Interval x;
    Interval y;
    Point3 centre;
};

inline Neighbourhood neighbourhoodOf(const Point3& q, double squarePixels,
                                     const ScreenMapping& screen, std::int32_t unitsPerPixel)
{
    // Past this many squares from the view's corner Q is far off, and its square is not kept.
    constexpr double kFarthest = 1.0e12;
    const double spacing =
        squarePixels * static_cast<double>(std::max<std::int32_t>(unitsPerPixel, 1));
    const ViewWindow& view = screen.view();
    const Point3& scale = screen.scale();
    const double across = std::floor((q.x - view.min.x) * scale.x / spacing);
    const double down = std::floor((q.y - view.min.y) * scale.y / spacing);
    Neighbourhood out;
    if (!(std::fabs(across) < kFarthest) || !(std::fabs(down) < kFarthest))
        return out;
    // The side from square `index` to the next, pushed out past rounding.
    const auto side = [&](double index, double min, double perUnit) {
        const double a = min + index * spacing / perUnit;
        const double b = min + (index + 1.0) * spacing / perUnit;
        return Interval(intervalArithmetic::down(std::fmin(a, b)),
                        intervalArithmetic::up(std::fmax(a, b)), false);
    };
    out.x = side(across, view.min.x, scale.x);
    out.y = side(down, view.min.y, scale.y);
    // Rounding may leave Q just outside the square it was found in: then Q alone is refined.
    if (!(out.x.lo <= q.x && q.x <= out.x.hi && out.y.lo <= q.y && q.y <= out.y.hi) ||
        !out.x.bounded() || !out.y.bounded())
        return out;
    out.found = true;
    out.column = static_cast<std::int64_t>(across);
    out.row = static_cast<std::int64_t>(down);
    out.centre = {0.5 * out.x.lo + 0.5 * out.x.hi, 0.5 * out.y.lo + 0.5 * out.y.hi, 0.0};
    return out;
}

}  // namespace faithful
