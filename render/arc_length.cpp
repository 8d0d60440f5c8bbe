#include "render/arc_length.h"

#include <cmath>
#include <limits>

#include "render/derived_run.h"

namespace {

// Between usable points (closer than 1e8 to the origin) the squares cannot overflow.
double chord(const Point3& a, const Point3& b)
{
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    return std::sqrt(dx * dx + dy * dy);
}

}  // namespace

double stepArcLength(const qv_curve& curve, double t0, const Point3& p0, double t1,
                     const Point3& p1, Point3 (&inner)[3])
{
    const double h = t1 - t0;
    curve.point(t0 + 0.25 * h, inner[0]);
    curve.point(t0 + 0.5 * h, inner[1]);
    curve.point(t0 + 0.75 * h, inner[2]);
    if (!isUsable(inner[0]) || !isUsable(inner[1]) || !isUsable(inner[2]))
        return std::numeric_limits<double>::infinity();

    const double l1 = chord(p0, p1);
    const double l2 = chord(p0, inner[1]) + chord(inner[1], p1);
    const double l4 = chord(p0, inner[0]) + chord(inner[0], inner[1]) + chord(inner[1], inner[2]) +
                      chord(inner[2], p1);
    // (16 (4 L4 - L2) / 3 - (4 L2 - L1) / 3) / 15, written out.
    const double extrapolated = (64.0 * l4 - 20.0 * l2 + l1) / 45.0;
    return std::fmax(extrapolated, l4);
}

double arcLengthAlongSweep(const qv_curve& curve, double tMin, double tStep, double t)
{
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    if (!(t >= tMin) || !(tStep > 0.0))
        return kNaN;
    Point3 inner[3];
    Point3 previous;
    Point3 p;
    double previousT = tMin;
    double s = 0.0;
    bool unwinding = false;
    // The samples up to t by repeated addition, as every sweep takes them; then t itself when it
    // lies between two of them.
    const auto visit = [&](double at) {
        curve.point(at, p);
        if (!isUsable(p)) {
            unwinding = false;
            return;
        }
        if (unwinding) {
            s = s + stepArcLength(curve, previousT, previous, at, p, inner);
            unwinding = std::isfinite(s);
        }
        if (!unwinding) {
            s = 0.0;
            unwinding = true;
        }
        previous = p;
        previousT = at;
    };
    double last = tMin;
    for (double sample = tMin; sample <= t; sample = sample + tStep) {
        visit(sample);
        last = sample;
    }
    if (last != t)
        visit(t);
    curve.point(t, p);
    return isUsable(p) ? s : kNaN;
}
