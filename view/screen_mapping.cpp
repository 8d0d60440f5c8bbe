#include "view/screen_mapping.h"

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

// The world coordinate of pixel offset `offset` on an axis of `pixels` pixels spanning `size` world
// units from `low`. The offset is taken in 64 bits: a pointer far outside the drawing area must
// not overflow it.
double worldCoordinate(std::int64_t offset, std::int32_t pixels, double size, double low)
{
    return pixels == 0 ? low : static_cast<double>(offset) / pixels * size + low;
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

Pixel ScreenMapping::toPixel(const Point3& p) const
{
    return isFar(p) ? toNearPixel({0.0, 0.0, 0.0}) : toNearPixel(p);
}

Pixel ScreenMapping::toNearPixel(const Point3& p) const
{
    const std::int32_t px = truncatedPixel((p.x - viewMin_.x) * scale_.x);
    const std::int32_t py = truncatedPixel((p.y - viewMin_.y) * scale_.y);
    return {saturatingAdd(px, screenMin_.x), saturatingAdd(py, screenMin_.y)};
}

Point3 ScreenMapping::toWorld(int X, int Y) const
{
    return {worldCoordinate(static_cast<std::int64_t>(X) - screenMin_.x, screenSize_.x, viewSize_.x,
                            viewMin_.x),
            worldCoordinate(static_cast<std::int64_t>(Y) - screenMin_.y, screenSize_.y, viewSize_.y,
                            viewMin_.y),
            0.0};
}
