#pragma once

#include <cmath>

#include "canvas/canvas.h"
#include "curves/point3.h"
#include "render/break_rule.h"
#include "view/screen_mapping.h"

// Whether a derived point can be drawn: every coordinate finite and the point not far. Inline: the
// layers ask it for every point they derive.
inline bool isUsable(const Point3& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) && !isFar(p);
}

// The polyline of a curve built from the curve (orthotomic, caustic, inverse, involute,
// parallels, osculating circle): unusable points are left out, the first usable one of a piece
// is moved to, and each later one is joined or moved to by the break rule. A far or not-finite
// point is never drawn, not even at the origin's pixel, so a point at infinity (the inverse of Q
// itself) leaves a gap and no stray line.
class DerivedRun {
public:
    DerivedRun(const ScreenMapping& screen, Canvas& canvas, std::int32_t threshold)
        : screen_(screen)
        , polyline_(canvas, threshold)
    {}

    void add(const Point3& p)
    {
        if (!isUsable(p))
            return;
        const Pixel pixel = screen_.toNearPixel(p);
        if (started_)
            polyline_.add(pixel);
        else
            polyline_.start(pixel);
        started_ = true;
    }
    // The next usable point starts a new piece with a move.
    void restart() { started_ = false; }

private:
    const ScreenMapping& screen_;
    BrokenPolyline polyline_;
    bool started_ = false;
};
