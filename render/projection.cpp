#include "projection.h"

#include <cmath>
#include <limits>

namespace {

constexpr std::int64_t kPixelMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kPixelMax = std::numeric_limits<std::int32_t>::max();

// trunc(v) as a 32-bit pixel coordinate, clamped; not-a-number gives 0.
std::int32_t truncatedPixel(double v)
{
    if (std::isnan(v))
        return 0;
    // 2^31 and -2^31 - 1 are exact doubles: every v strictly between them truncates into range.
    if (v >= 2147483648.0)
        return static_cast<std::int32_t>(kPixelMax);
    if (v <= -2147483649.0)
        return static_cast<std::int32_t>(kPixelMin);
    return static_cast<std::int32_t>(v);
}

}  // namespace

bool isFar(const Point3& p)
{
    // sqrt(s) >= 1e8 exactly when s >= 1e16: sqrt is correctly rounded and monotone, sqrt(1e16)
    // is 1e8, and the double below 1e16 has a root that rounds below 1e8. Comparing the square
    // saves a square root per point and decides every point, not-a-number included, the same way.
    return p.x * p.x + p.y * p.y + p.z * p.z >= kFarSquaredLength;
}

std::int32_t saturatingAdd(std::int32_t a, std::int32_t b)
{
    const std::int64_t sum = static_cast<std::int64_t>(a) + b;
    if (sum < kPixelMin)
        return static_cast<std::int32_t>(kPixelMin);
    if (sum > kPixelMax)
        return static_cast<std::int32_t>(kPixelMax);
    return static_cast<std::int32_t>(sum);
}

Pixel projectPoint(const Point3& p, const WindowState& window)
{
    return isFar(p) ? projectNearPoint({0.0, 0.0, 0.0}, window) : projectNearPoint(p, window);
}

Pixel projectNearPoint(const Point3& p, const WindowState& window)
{
    const std::int32_t px = truncatedPixel((p.x - window.viewMin.x) * window.scale.x);
    const std::int32_t py = truncatedPixel((p.y - window.viewMin.y) * window.scale.y);
    return {saturatingAdd(px, window.screenMin.x), saturatingAdd(py, window.screenMin.y)};
}
