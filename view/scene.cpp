/*
 * Compares scenes and works out which part of the plane a scene shows. Equality is built in
 * layers: everything but t and the pedal point, then t, then the pedal point, so a caller can tell
 * how much differs. The view runs from the curve's box through zoom and pan, then optional equal
 * scaling for the drawing area, into the screen mapping.
 */
#include "view/scene.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "curves/typed_curve.h"

namespace {

bool sameBits(double a, double b)
{
    // Comparing bits makes a NaN equal to itself, so a scene holding one still equals its copy;
    // 0.0 and -0.0 count as different.
    std::uint64_t x;
    std::uint64_t y;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    return x == y;
}

bool sameBits(const Point3& a, const Point3& b)
{
    return sameBits(a.x, b.x) && sameBits(a.y, b.y) && sameBits(a.z, b.z);
}

bool isFinite(const Point3& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

}  // namespace

bool sameButQAndT(const Scene& a, const Scene& b)
{
    // A field added to Scene must join this chain, or a change to it goes unnoticed by all the
    // comparisons built on it.
    return a.curve == b.curve && sameBits(a.zoom, b.zoom) && sameBits(a.panOffset, b.panOffset) &&
           sameBits(a.inverseRadius, b.inverseRadius) &&
           sameBits(a.offsetDistance, b.offsetDistance) && a.layers == b.layers &&
           a.fine == b.fine && a.tCursor == b.tCursor && a.equalScales == b.equalScales &&
           a.theme == b.theme && a.lineWidth == b.lineWidth &&
           a.animation.playing == b.animation.playing &&
           sameBits(a.animation.runSeconds, b.animation.runSeconds) &&
           a.animation.qFollowsT == b.animation.qFollowsT && a.constructions == b.constructions;
}

double runOn(double value, double low, double high, double fraction)
{
    const double span = high - low;
    double moved = value + fraction * span;
    // Exactly high stays put; beyond it wraps: 9 in 0..10 with fraction 0.25 reaches 11.5 and
    // becomes 1.5. An empty range divides by 1, since fmod by zero gives NaN.
    if (moved > high || !(span > 0.0))
        moved = low + std::fmod(moved - low, span > 0.0 ? span : 1.0);
    return moved;
}

bool sameButQ(const Scene& a, const Scene& b)
{
    return sameButQAndT(a, b) && sameBits(a.t, b.t);
}

bool operator==(const Scene& a, const Scene& b)
{
    return sameButQ(a, b) && sameBits(a.pedalPoint, b.pedalPoint);
}

bool operator!=(const Scene& a, const Scene& b)
{
    return !(a == b);
}

ViewWindow viewWindowOf(const qv_curve& curve, double zoom, const Point3& pan)
{
    // The order of these steps fixes the rounding of every figure: keep it.
    Point3 low = curve.boxMin;
    Point3 high = curve.boxMax;
    Point3 size = high - low;
    Point3 centre = 0.5 * (high + low);
    // Box 0..4 with zoom 2 and pan 1: centre 3, half 1, window 2..4.
    const double divisor = zoom * 2.0;
    const Point3 half = size / divisor;
    centre = pan + centre;
    low = centre - half;
    high = half + centre;
    size = high - low;
    return {low, high, size};
}

ViewWindow viewWindowOf(const Scene& scene)
{
    return scene.curve ? viewWindowOf(*scene.curve, scene.zoom, scene.panOffset) : ViewWindow{};
}

bool isFinite(const ViewWindow& window)
{
    return isFinite(window.min) && isFinite(window.max) && isFinite(window.size);
}

TRange tRangeOf(const qv_curve& curve)
{
    if (const auto* typed = dynamic_cast<const qv_curve_typed*>(&curve))
        return {curve.tMin, typed->rangeEnd()};
    // The range stops one step short of tMax: 0 to 10 by 0.5 ends at 9.5.
    return {curve.tMin, curve.tMax - curve.tStep};
}

ViewWindow viewWindowOf(const Scene& scene, const AreaSize& area)
{
    const ViewWindow window = viewWindowOf(scene);
    return scene.equalScales ? equalScaled(window, area) : window;
}

ScreenMapping screenMappingOf(const Scene& scene, int width, int height)
{
    return ScreenMapping(viewWindowOf(scene, AreaSize{width, height}), width, height);
}
