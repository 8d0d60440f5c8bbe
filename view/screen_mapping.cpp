#include "view/screen_mapping.h"

#include <cmath>

namespace {

// The world coordinate of pixel offset `offset` on an axis of `pixels` pixels spanning `size` world
// units from `low`. The offset is taken in 64 bits: a pointer far outside the drawing area must
// not overflow it.
double worldCoordinate(std::int64_t offset, std::int32_t pixels, double size, double low)
{
    return pixels == 0 ? low : static_cast<double>(offset) / pixels * size + low;
}

}  // namespace

Point3 ScreenMapping::toWorld(int X, int Y) const
{
    return {worldCoordinate(static_cast<std::int64_t>(X) - screenMin_.x, screenSize_.x,
                            view_.size.x, view_.min.x),
            worldCoordinate(static_cast<std::int64_t>(Y) - screenMin_.y, screenSize_.y,
                            view_.size.y, view_.min.y),
            0.0};
}

ViewWindow equalScaled(const ViewWindow& window, const AreaSize& area)
{
    const double across = area.width;
    const double down = area.height;
    const Point3& size = window.size;
    if (!(across > 0.0 && down > 0.0 && size.x > 0.0 && size.y > 0.0 && std::isfinite(size.x) &&
          std::isfinite(size.y)))
        return window;
    // Pixels per world unit on each axis; the axis with more of them is widened to the other's.
    const double scaleX = across / size.x;
    const double scaleY = down / size.y;
    if (scaleX == scaleY)
        return window;
    ViewWindow wide = window;
    const double centreX = 0.5 * (window.min.x + window.max.x);
    const double centreY = 0.5 * (window.min.y + window.max.y);
    if (scaleX > scaleY) {
        const double half = 0.5 * across / scaleY;
        wide.min.x = centreX - half;
        wide.max.x = centreX + half;
    } else {
        const double half = 0.5 * down / scaleX;
        wide.min.y = centreY - half;
        wide.max.y = centreY + half;
    }
    wide.size = wide.max - wide.min;
    return wide;
}
