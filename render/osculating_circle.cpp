#include "render/osculating_circle.h"

#include <cmath>
#include <limits>

#include "render/derived_run.h"
#include "render/sample_cache.h"

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The most bisection steps toward the nearest point: the loop stops once the bracket cannot
// shrink, which a bracket of a sweep step reaches in about 50.
constexpr int kBisectionSteps = 64;

// The half-width h of the curvature stencil: a quarter of a sweep step, and at most 1/1024 of the
// range for curves swept in a few coarse steps. With h there and h / 2, one Richardson stage
// leaves an error of order h^4: 6e-11 relative on the built-in circle, at most 4e-10 along an
// ellipse with axes 2 and 1 swept in 300 steps, while the rounding of the tangents, about 1e-16
// over a turn of 2 h times the curvature, stays near 1e-13.
constexpr double kStencilPerStep = 0.25;
constexpr double kStencilPerRange = 1.0 / 1024.0;

// The distance from q to the curve point at t (world units), infinity where that point cannot be
// drawn. hypot, as Q may lie anywhere a double reaches.
template <typename Curve>
double distanceAt(const Curve& curve, double t, const Point3& q, Point3& p)
{
    curve.point(t, p);
    if (!isUsable(p))
        return kInfinity;
    return std::hypot(p.x - q.x, p.y - q.y);
}

// (P(t) - Q) . T(t), world units: negative while the curve approaches Q, positive once it
// recedes; not a number where the point or tangent is.
template <typename Curve> double facingAt(const Curve& curve, double t, const Point3& q, Point3& p)
{
    Point3 tangent;
    curve.point(t, p);
    curve.tangent(t, tangent);
    return (p.x - q.x) * tangent.x + (p.y - q.y) * tangent.y;
}

// The tangent's turn from t - h to t + h over the chord between the points there (radians per
// world unit). Both are odd in h, so the ratio is the curvature at t plus a series in h^2.
template <typename Curve> double turnPerChord(const Curve& curve, double t, double h)
{
    Point3 before;
    Point3 after;
    Point3 from;
    Point3 to;
    curve.tangent(t - h, before);
    curve.tangent(t + h, after);
    curve.point(t - h, from);
    curve.point(t + h, to);
    const double turn = std::atan2(before.x * after.y - before.y * after.x,
                                   before.x * after.x + before.y * after.y);
    return turn / std::hypot(to.x - from.x, to.y - from.y);
}

// The signed curvature at t (radians per world unit, positive where the curve turns left), from
// the stencils t +- h and t +- h / 2 and one Richardson stage.
template <typename Curve> double curvatureAt(const Curve& curve, double t, double h)
{
    const double coarse = turnPerChord(curve, t, h);
    const double fine = turnPerChord(curve, t, 0.5 * h);
    return (4.0 * fine - coarse) / 3.0;
}

// The signed curvature at t for a curve swept over [tMin, tMax] in steps of tStep (radians per
// world unit), with the stencil that range asks for; not a number where it has none.
template <typename Curve>
double curvatureInRange(const Curve& curve, double t, double tMin, double tMax, double tStep)
{
    const double h = std::fmin(kStencilPerStep * tStep, kStencilPerRange * (tMax - tMin));
    if (!(h > 0.0) || !std::isfinite(h))
        return std::numeric_limits<double>::quiet_NaN();
    double curvature = curvatureAt(curve, t, h);
    if (!std::isfinite(curvature)) {
        // A curve that is not defined just beyond an end of its range (a square root of t, say):
        // the stencil moves inside the range, and the curvature is taken up to h from t.
        const double inside = std::fmax(tMin + h, std::fmin(t, tMax - h));
        if (inside != t)
            curvature = curvatureAt(curve, inside, h);
    }
    return curvature;
}

// The osculating circle at the curve point at t.
template <typename Curve>
OsculatingCircle circleAt(const Curve& curve, double t, double tMin, double tMax, double tStep)
{
    OsculatingCircle circle;
    Point3 p;
    Point3 tangent;
    curve.point(t, p);
    curve.tangent(t, tangent);
    const double length = std::hypot(tangent.x, tangent.y);
    if (!(length > 0.0) || !std::isfinite(length))
        return circle;

    const double curvature = curvatureInRange(curve, t, tMin, tMax, tStep);
    if (!std::isfinite(curvature) || curvature == 0.0)
        return circle;

    // The centre lies 1 / curvature along the left normal (-T.y, T.x).
    const double signedRadius = 1.0 / curvature;
    const double tx = tangent.x / length;
    const double ty = tangent.y / length;
    const Point3 centre = {p.x - signedRadius * ty, p.y + signedRadius * tx, p.z};
    const double radius = std::fabs(signedRadius);
    if (!std::isfinite(radius) || !std::isfinite(centre.x) || !std::isfinite(centre.y))
        return circle;
    circle.found = true;
    circle.t = t;
    circle.point = p;
    circle.centre = centre;
    circle.radius = radius;
    return circle;
}

// The parameter of the curve point nearest q (nearestParameter), for the curve as its own type;
// false when no sample of the sweep has a usable point.
template <typename Curve>
bool nearestParameterOf(const Curve& curve, double tMin, double tMax, double tStep, const Point3& q,
                        double& nearestParameter)
{
    Point3 p;

    // The nearest sample and its neighbours in the sweep, which bracket the nearest point.
    double nearest = kInfinity;
    double nearestT = tMin;
    double low = tMin;
    double high = tMin;
    double previousT = tMin;
    bool takeNext = false;
    for (double t = tMin; t <= tMax; t = t + tStep) {
        const double d = distanceAt(curve, t, q, p);
        if (takeNext)
            high = t;
        takeNext = false;
        if (d < nearest) {
            nearest = d;
            nearestT = t;
            low = previousT;
            high = t;
            takeNext = true;
        }
        previousT = t;
    }
    if (!(nearest < kInfinity))
        return false;

    // The nearest point is where P(t) - Q stands square to the tangent: (P - Q) . T changes sign
    // there, from the sample on one side or the other. Bisection pins t to its last bits, so the
    // circle passes through the curve point itself at any zoom; kept only when it comes nearer
    // than the sample (a cusp or an end of the range can hold the minimum instead).
    double t = nearestT;
    const double facing = facingAt(curve, nearestT, q, p);
    double a = facing < 0.0 ? nearestT : low;
    double b = facing < 0.0 ? high : nearestT;
    if (facingAt(curve, a, q, p) < 0.0 && facingAt(curve, b, q, p) > 0.0) {
        for (int i = 0; i < kBisectionSteps; ++i) {
            const double middle = a + 0.5 * (b - a);
            if (middle == a || middle == b)
                break;
            if (facingAt(curve, middle, q, p) < 0.0)
                a = middle;
            else
                b = middle;
        }
        if (distanceAt(curve, a, q, p) < nearest)
            t = a;
    }
    nearestParameter = t;
    return true;
}

// osculatingCircleNearest for the curve as its own type.
template <typename Curve>
OsculatingCircle nearestCircle(const Curve& curve, double tMin, double tMax, double tStep,
                               const Point3& q)
{
    double t = tMin;
    if (!nearestParameterOf(curve, tMin, tMax, tStep, q, t))
        return OsculatingCircle{};
    return circleAt(curve, t, tMin, tMax, tStep);
}

}  // namespace

OsculatingCircle osculatingCircleNearest(const qv_curve& curve, double tMin, double tMax,
                                         double tStep, const Point3& q)
{
    OsculatingCircle circle;
    withCurveType(curve,
                  [&](const auto& asked) { circle = nearestCircle(asked, tMin, tMax, tStep, q); });
    return circle;
}

OsculatingCircle osculatingCircleAt(const qv_curve& curve, double t, double tMin, double tMax,
                                    double tStep)
{
    OsculatingCircle circle;
    withCurveType(curve,
                  [&](const auto& asked) { circle = circleAt(asked, t, tMin, tMax, tStep); });
    return circle;
}

double signedCurvatureAt(const qv_curve& curve, double t, double tMin, double tMax, double tStep)
{
    double curvature = 0.0;
    withCurveType(curve, [&](const auto& asked) {
        curvature = curvatureInRange(asked, t, tMin, tMax, tStep);
    });
    return curvature;
}

bool nearestParameter(const qv_curve& curve, double tMin, double tMax, double tStep,
                      const Point3& q, double& t)
{
    bool found = false;
    withCurveType(curve, [&](const auto& asked) {
        found = nearestParameterOf(asked, tMin, tMax, tStep, q, t);
    });
    return found;
}
