#pragma once

#include <cstdint>

#include "app/window_state.h"
#include "curves/point3.h"

// World points this far from the origin or farther (world units) are "far": the projection puts
// them at the pixel of the world origin, and the envelope and foot layers skip them.
constexpr double farPointLimit = 1e8;
// The square of farPointLimit, which isFar compares with.
constexpr double kFarSquaredLength = farPointLimit * farPointLimit;

struct Pixel {
    std::int32_t x = 0;
    std::int32_t y = 0;

    friend bool operator==(Pixel a, Pixel b) { return a.x == b.x && a.y == b.y; }
};

// Whether p lies at farPointLimit or beyond: its length over all three components. An infinite
// coordinate is far; a not-a-number length is not (the projection then maps it to pixel 0).
bool isFar(const Point3& p);

// A world point to a pixel, with the view and screen mapping of the window's last pass:
// px = trunc((x - viewMin.x) * scale.x) + screenMin.x, and the same for y. A far point is drawn
// where the world origin is.
//
// Truncation is toward zero, then the screen origin is added as an integer. A truncated value
// beyond the signed 32-bit range (zoomed far in) is clamped into it, a not-a-number coordinate
// becomes 0, and adding the screen origin saturates: the result is always a valid pixel.
Pixel projectPoint(const Point3& p, const WindowState& window);

// projectPoint of a point that the caller has found not to be far.
Pixel projectNearPoint(const Point3& p, const WindowState& window);

// Adds two pixel coordinates, saturating at the ends of the signed 32-bit range.
std::int32_t saturatingAdd(std::int32_t a, std::int32_t b);
