#pragma once

#include <cstdint>

#include "canvas/canvas.h"
#include "view/screen_mapping.h"

// A polyline under the break rule: each new pixel is joined to the previous one by a line when
// they are less than `threshold` pixels apart along both axes, and otherwise only moved to,
// leaving a gap. The rule looks at pixel differences alone (taken in 64 bits, so pixels at the
// ends of the 32-bit range cannot overflow them).
//
// Defined here, inline: the layers add a pixel for every sample.
class BrokenPolyline {
public:
    BrokenPolyline(Canvas& canvas, std::int32_t threshold)
        : canvas_(canvas)
        , threshold_(threshold)
    {}

    // Moves the pen to the first pixel and makes it the previous one.
    void start(Pixel first)
    {
        canvas_.MoveTo(first.x, first.y);
        previous_ = first;
    }
    // Joins or moves to `next` by the rule; `next` becomes the previous pixel either way.
    void add(Pixel next)
    {
        std::int64_t dx = static_cast<std::int64_t>(previous_.x) - next.x;
        std::int64_t dy = static_cast<std::int64_t>(previous_.y) - next.y;
        if (dx < 0)
            dx = -dx;
        if (dy < 0)
            dy = -dy;
        if (dx < threshold_ && dy < threshold_)
            canvas_.LineTo(next.x, next.y);
        else
            canvas_.MoveTo(next.x, next.y);
        previous_ = next;
    }

private:
    Canvas& canvas_;
    std::int32_t threshold_;
    Pixel previous_;
};

// (width + height) / 2 in integer division: the largest pixel step, exclusive, that a polyline
// joins.
std::int32_t breakThreshold(int width, int height);
