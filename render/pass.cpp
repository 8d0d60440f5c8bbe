#include "render/pass.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "render/derived_run.h"

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kHalfTurn = 3.14159265358979323846;
constexpr double kFullTurn = 2.0 * kHalfTurn;
// The osculating circle has at least this many segments in a full turn, so a small one still
// looks round...
constexpr int kMinCircleSegments = 16;
// ... and at most this many over all it shows, whatever the zoom.
constexpr int kMaxCircleSegments = 4096;
// The farthest a segment of the circle may stray from the arc it stands for, in pixels.
constexpr double kSagittaPixels = 0.25;
// How far beyond the drawing area the circle is still drawn, in pixels, so it runs off the edge
// instead of stopping short of it.
constexpr double kClipMarginPixels = 2.0;

// The part of the world that a pass shows, widened by kClipMarginPixels on every side. A zero or
// not-a-number scale (an area without pixels) shows everything.
struct ClipBox {
    double xLow, xHigh, yLow, yHigh;

    explicit ClipBox(const ScreenMapping& screen)
    {
        const ViewWindow& view = screen.view();
        const double sx = std::fabs(screen.scale().x);
        const double sy = std::fabs(screen.scale().y);
        const double mx = sx > 0.0 ? kClipMarginPixels / sx : kInfinity;
        const double my = sy > 0.0 ? kClipMarginPixels / sy : kInfinity;
        xLow = std::fmin(view.min.x, view.max.x) - mx;
        xHigh = std::fmax(view.min.x, view.max.x) + mx;
        yLow = std::fmin(view.min.y, view.max.y) - my;
        yHigh = std::fmax(view.min.y, view.max.y) + my;
    }
    bool contains(const Point3& p) const
    {
        return p.x >= xLow && p.x <= xHigh && p.y >= yLow && p.y <= yHigh;
    }
};

// The point of the circle about `centre` through `from`, turned by phi (radians, counter-clockwise)
// about the centre: from + (R(phi) - I) v with v = from - centre. Points near `from` keep its
// precision however large the circle; cos(phi) - 1 is taken as -2 sin^2(phi / 2), without
// cancellation.
Point3 turnedPoint(const Point3& from, const Point3& v, double phi)
{
    const double s = std::sin(phi);
    const double half = std::sin(0.5 * phi);
    const double c = -2.0 * half * half;
    return {from.x + (c * v.x - s * v.y), from.y + (s * v.x + c * v.y), from.z};
}

// The turns phi in [-pi, pi] at which the circle crosses the sides of the box, measured from
// `from` about the centre, with -pi and pi themselves, in increasing order.
struct CircleCuts {
    double phi[10];
    int count = 0;

    void add(double value)
    {
        int i = count++;
        while (i > 0 && phi[i - 1] > value) {
            phi[i] = phi[i - 1];
            --i;
        }
        phi[i] = value;
    }
};

// The spacing of the hatching of an undecided stretch, in pixels along each axis.
constexpr int kHatchSpacing = 4;

}  // namespace

void drawHatch(Canvas& canvas, const PixelBox& box, int width, int height, int unitsPerPixel)
{
    const int spacing = kHatchSpacing * std::max(unitsPerPixel, 1);
    const double left = std::fmax(std::floor(box.left), 0.0);
    const double top = std::fmax(std::floor(box.top), 0.0);
    const double right = std::fmin(std::ceil(box.right), static_cast<double>(width - 1));
    const double bottom = std::fmin(std::ceil(box.bottom), static_cast<double>(height - 1));
    if (!(left <= right) || !(top <= bottom))
        return;
    const int l = static_cast<int>(left);
    const int t = static_cast<int>(top);
    const int r = static_cast<int>(right);
    const int b = static_cast<int>(bottom);
    canvas.MoveTo(l, t);
    canvas.LineTo(r, t);
    canvas.LineTo(r, b);
    canvas.LineTo(l, b);
    canvas.LineTo(l, t);
    for (int c = l + t + spacing; c < r + b; c += spacing) {
        const int x0 = std::max(l, c - b);
        const int x1 = std::min(r, c - t);
        canvas.MoveTo(x0, c - x0);
        canvas.LineTo(x1, c - x1);
    }
}

void drawMarker(PlotPass& pass)
{
    // Half the side of the marker's box, in pixels: a circle ten pixels across.
    constexpr std::int32_t kMarkerRadius = 5;
    const std::int32_t radius = kMarkerRadius * pass.unitsPerPixel;
    const Pixel q = pass.screen.toPixel(pass.scene.pedalPoint);
    pass.canvas.Ellipse(saturatingAdd(q.x, -radius), saturatingAdd(q.y, -radius),
                        saturatingAdd(q.x, radius), saturatingAdd(q.y, radius));
}

// The circle about `centre` through `from`, drawn only where it crosses the drawing area: its arcs
// inside the widened area, each split into segments no longer than a quarter pixel's sagitta
// allows, at least 16 to a full turn, short enough for the break rule to join them, and at most
// kMaxCircleSegments in all.
void drawCircleThrough(PlotPass& pass, const Point3& centre, const Point3& from)
{
    const PlotPass& w = pass;
    const Point3 v = {from.x - centre.x, from.y - centre.y, 0.0};
    const double radius = std::hypot(v.x, v.y);
    if (!(radius > 0.0) || !std::isfinite(radius))
        return;

    const ClipBox box(pass.screen);
    const double alpha = std::atan2(v.y, v.x);
    CircleCuts cuts;
    cuts.add(-kHalfTurn);
    cuts.add(kHalfTurn);
    const auto addTurn = [&](double theta) { cuts.add(std::remainder(theta - alpha, kFullTurn)); };
    for (const double side : {box.xLow, box.xHigh}) {
        const double u = (side - centre.x) / radius;
        if (std::fabs(u) < 1.0) {
            addTurn(std::acos(u));
            addTurn(-std::acos(u));
        }
    }
    for (const double side : {box.yLow, box.yHigh}) {
        const double u = (side - centre.y) / radius;
        if (std::fabs(u) < 1.0) {
            addTurn(std::asin(u));
            addTurn(kHalfTurn - std::asin(u));
        }
    }

    // The arcs inside the box: those whose middle point is.
    bool inside[9] = {};
    double shown = 0.0;
    for (int i = 0; i + 1 < cuts.count; ++i) {
        const double low = cuts.phi[i];
        const double high = cuts.phi[i + 1];
        inside[i] = high > low && box.contains(turnedPoint(from, v, 0.5 * (low + high)));
        if (inside[i])
            shown += high - low;
    }

    double step = kFullTurn / kMinCircleSegments;
    const double radiusPixels =
        radius * std::fmax(std::fabs(w.screen.scale().x), std::fabs(w.screen.scale().y));
    if (radiusPixels > 0.0) {
        // A chord over the turn `step` strays radius (1 - cos(step / 2)), about
        // radius step^2 / 8, from its arc, and is about radius step long.
        step = std::fmin(step, 2.0 * std::sqrt(2.0 * kSagittaPixels / radiusPixels));
        step = std::fmin(step, 0.5 * pass.breakThreshold / radiusPixels);
    }
    step = std::fmax(step, shown / kMaxCircleSegments);

    DerivedRun run(pass.screen, pass.canvas, pass.breakThreshold);
    for (int i = 0; i + 1 < cuts.count; ++i) {
        if (!inside[i])
            continue;
        const double start = cuts.phi[i];
        const double turn = cuts.phi[i + 1] - start;
        const double wanted = step > 0.0 ? std::ceil(turn / step) : kMaxCircleSegments;
        const int segments =
            wanted < 1.0 ? 1 : static_cast<int>(std::fmin(wanted, kMaxCircleSegments));
        run.restart();
        for (int j = 0; j <= segments; ++j)
            run.add(turnedPoint(from, v, start + turn * j / segments));
    }
}
