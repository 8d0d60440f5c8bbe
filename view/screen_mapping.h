#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

#include "curves/point3.h"

// World points this far from the origin or farther (world units) are "far": the projection puts
// them at the pixel of the world origin, and the envelope and foot layers skip them.
constexpr double farPointLimit = 1e8;
// The square of farPointLimit, which isFar compares with.
constexpr double kFarSquaredLength = farPointLimit * farPointLimit;

// Three signed 32-bit pixel coordinates.
struct PixelPoint3 {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t z = 0;
};

// A pixel of the drawing area: origin top left, y downward.
struct Pixel {
    std::int32_t x = 0;
    std::int32_t y = 0;

    friend bool operator==(Pixel a, Pixel b) { return a.x == b.x && a.y == b.y; }
};

// Whether p lies at farPointLimit or beyond: its length over all three components. An infinite
// coordinate is far; a not-a-number length is not (the projection then maps it to pixel 0).
//
// Inline, with the pixel arithmetic below: the layers call them for every sample.
inline bool isFar(const Point3& p)
{
    // sqrt(s) >= 1e8 exactly when s >= 1e16: sqrt is correctly rounded and monotone, sqrt(1e16)
    // is 1e8, and the double below 1e16 has a root that rounds below 1e8. Comparing the square
    // saves a square root per point and decides every point, not-a-number included, the same way.
    return p.x * p.x + p.y * p.y + p.z * p.z >= kFarSquaredLength;
}

// The ends of the signed 32-bit range of a pixel coordinate, in 64 bits.
constexpr std::int64_t kPixelCoordinateMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kPixelCoordinateMax = std::numeric_limits<std::int32_t>::max();

// Adds two pixel coordinates, saturating at the ends of the signed 32-bit range.
inline std::int32_t saturatingAdd(std::int32_t a, std::int32_t b)
{
    const std::int64_t sum = static_cast<std::int64_t>(a) + b;
    if (sum < kPixelCoordinateMin)
        return static_cast<std::int32_t>(kPixelCoordinateMin);
    if (sum > kPixelCoordinateMax)
        return static_cast<std::int32_t>(kPixelCoordinateMax);
    return static_cast<std::int32_t>(sum);
}

// The size of a drawing area in pixels.
struct AreaSize {
    int width = 0;
    int height = 0;
};

// The part of the world a view shows: [min, max] per axis, size = max - min as stored.
struct ViewWindow {
    Point3 min;
    Point3 max;
    Point3 size;
};

// `window` widened along one axis so that, over a drawing area of `area` pixels, a world unit is
// the same number of pixels across as down: the axis with more pixels per unit grows to the other
// axis's scale, about the window's centre, and the other axis is kept as it is. So all of the
// window stays in view, centred. A window of an empty area, or of an empty or not finite size, is
// returned as it is.
ViewWindow equalScaled(const ViewWindow& window, const AreaSize& area);

// The mapping between the world and the pixels of one drawing area: the view window stretched
// over the area, world y upward. One value converts both ways.
class ScreenMapping {
public:
    // The view window over a width x height drawing area (pixels): the window's lower corner at
    // pixel (0, height), its upper corner at (width, 0), and scale = pixels per world unit on each
    // axis (negative on y, 0 on z). Each integer is made a double before the division.
    ScreenMapping(const ViewWindow& view, int width, int height)
        : view_(view)
        , screenMin_{0, height, 0}
        , screenSize_{width, -height, 0}
        , scale_{static_cast<double>(width) / view.size.x,
                 static_cast<double>(-height) / view.size.y, 0.0}
    {}

    // A world point to a pixel: px = trunc((x - viewMin.x) * scale.x) + screenMin.x, and the same
    // for y. A far point is drawn where the world origin is.
    //
    // Truncation is toward zero, then the screen origin is added as an integer. A truncated value
    // beyond the signed 32-bit range (zoomed far in) is clamped into it, a not-a-number coordinate
    // becomes 0, and adding the screen origin saturates: the result is always a valid pixel.
    Pixel toPixel(const Point3& p) const
    {
        return isFar(p) ? toNearPixel({0.0, 0.0, 0.0}) : toNearPixel(p);
    }
    // toPixel of a point that the caller has found not to be far.
    Pixel toNearPixel(const Point3& p) const
    {
        const std::int32_t px = truncatedPixel((p.x - view_.min.x) * scale_.x);
        const std::int32_t py = truncatedPixel((p.y - view_.min.y) * scale_.y);
        return {saturatingAdd(px, screenMin_.x), saturatingAdd(py, screenMin_.y)};
    }
    // The world x and y of pixel (X, Y), z 0, with no rounding to whole pixels: the inverse of
    // toPixel up to its truncation. An axis of zero pixels (a collapsed drawing area) maps every
    // pixel to the window's low end on that axis instead of dividing by zero.
    Point3 toWorld(int X, int Y) const;

    const ViewWindow& view() const { return view_; }
    // Pixels per world unit on each axis: negative on y, 0 on z.
    const Point3& scale() const { return scale_; }
    int width() const { return screenSize_.x; }
    int height() const { return -screenSize_.y; }

private:
    // trunc(v) as a 32-bit pixel coordinate, clamped; not-a-number gives 0.
    static std::int32_t truncatedPixel(double v)
    {
        if (std::isnan(v))
            return 0;
        // 2^31 and -2^31 - 1 are exact doubles: every v strictly between them truncates into
        // range.
        if (v >= 2147483648.0)
            return static_cast<std::int32_t>(kPixelCoordinateMax);
        if (v <= -2147483649.0)
            return static_cast<std::int32_t>(kPixelCoordinateMin);
        return static_cast<std::int32_t>(v);
    }

    ViewWindow view_;
    PixelPoint3 screenMin_;
    PixelPoint3 screenSize_;
    Point3 scale_;
};
