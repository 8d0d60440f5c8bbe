#pragma once

#include <cstdint>

#include "canvas/canvas.h"
#include "view/screen_mapping.h"

// A polyline under the break rule: each new pixel is joined to the previous one by a line when
// they are less than `threshold` pixels apart along both axes, and otherwise only moved to,
// leaving a gap. The rule looks at pixel differences alone (taken in 64 bits, so pixels at the
// ends of the 32-bit range cannot overflow them).
class BrokenPolyline {
public:
    BrokenPolyline(Canvas& canvas, std::int32_t threshold);

    // Moves the pen to the first pixel and makes it the previous one.
    void start(Pixel first);
    // Joins or moves to `next` by the rule; `next` becomes the previous pixel either way.
    void add(Pixel next);

private:
    Canvas& canvas_;
    std::int32_t threshold_;
    Pixel previous_;
};

// (width + height) / 2 in integer division: the largest pixel step, exclusive, that a polyline
// joins.
std::int32_t breakThreshold(int width, int height);
