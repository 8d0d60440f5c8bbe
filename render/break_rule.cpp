#include "break_rule.h"

BrokenPolyline::BrokenPolyline(Canvas& canvas, std::int32_t threshold)
    : canvas_(canvas)
    , threshold_(threshold)
{}

void BrokenPolyline::start(Pixel first)
{
    canvas_.MoveTo(first.x, first.y);
    previous_ = first;
}

void BrokenPolyline::add(Pixel next)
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

std::int32_t breakThreshold(int width, int height)
{
    return static_cast<std::int32_t>((static_cast<std::int64_t>(width) + height) / 2);
}
