/*
 * Sets up a fixed Lissajous figure and computes its point and unit tangent; typedTwin spells out
 * kA, kB and the range again, so they must change together.
 */
#include "lissajous.h"

#include <cmath>

namespace {
constexpr double kA = 1.0;
constexpr double kB = 2.0;
}  // namespace

qv_curve_lissajous::qv_curve_lissajous()
{
    setRange(-kCurvePi, kCurvePi, 1.0 / 300.0);
    setBox({-2.0, -2.0, -1.0}, {2.0, 2.0, 1.0});
    setTexts("lissajous", "x = cos(a*t)\ny = sin(b*t)", "La La");
    typedTwin =
        "a = 1; b = 2; x(t) = cos(a*t); y(t) = sin(b*t); t = -3.14159265359 .. 3.14159265359";
}

void qv_curve_lissajous::point(double t, Point3& out) const
{
    out.x = std::cos(kA * t);
    out.y = std::sin(kB * t);
}

void qv_curve_lissajous::tangent(double t, Point3& out) const
{
    // Chain rule: t = 0 gives (0, 2), scaled to (0, 1).
    out.x = -kA * std::sin(kA * t);
    out.y = kB * std::cos(kB * t);
    normalisePlanar(out);
}
