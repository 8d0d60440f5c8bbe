#include "view/screen_mapping.h"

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
