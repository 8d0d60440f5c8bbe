#include "render/construction.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "render/arc_length.h"
#include "render/derived_run.h"
#include "render/osculating_circle.h"
#include "render/pass.h"

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The markers of the constructed points: filled circles this many pixels from the centre pixel
// to the edge, seven across; Q's own marker is ten across and hollow, so the two tell apart.
constexpr std::int32_t kPointMarkerRadius = 3;
// The arrow of the curve's direction: its shaft and the strokes of its head, in pixels.
constexpr double kArrowPixels = 28.0;
constexpr double kArrowHeadPixels = 8.0;
// How far beyond the drawing area strokes are still drawn, in pixels, so they run off the edge.
constexpr double kStrokeMarginPixels = 2.0;

// The view widened by kStrokeMarginPixels, world units.
struct StrokeBox {
    double low[2];
    double high[2];
};

StrokeBox strokeBoxOf(const ScreenMapping& screen)
{
    const ViewWindow& view = screen.view();
    const double sx = std::fabs(screen.scale().x);
    const double sy = std::fabs(screen.scale().y);
    const double mx = sx > 0.0 ? kStrokeMarginPixels / sx : kInfinity;
    const double my = sy > 0.0 ? kStrokeMarginPixels / sy : kInfinity;
    return {{std::fmin(view.min.x, view.max.x) - mx, std::fmin(view.min.y, view.max.y) - my},
            {std::fmax(view.min.x, view.max.x) + mx, std::fmax(view.min.y, view.max.y) + my}};
}

bool isFinitePlanar(const Point3& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// Cuts the part of from + λ (to - from), λ in [low, high], that lies inside the box
// (Liang-Barsky); false when none does.
bool clipToBox(const StrokeBox& box, const Point3& from, const Point3& to, double low, double high,
               Point3& a, Point3& b)
{
    const double d[2] = {to.x - from.x, to.y - from.y};
    const double o[2] = {from.x, from.y};
    if (d[0] == 0.0 && d[1] == 0.0)
        return false;
    for (int axis = 0; axis < 2; ++axis) {
        if (d[axis] == 0.0) {
            if (o[axis] < box.low[axis] || o[axis] > box.high[axis])
                return false;
            continue;
        }
        double enter = (box.low[axis] - o[axis]) / d[axis];
        double leave = (box.high[axis] - o[axis]) / d[axis];
        if (enter > leave)
            std::swap(enter, leave);
        low = std::fmax(low, enter);
        high = std::fmin(high, leave);
        if (!(low <= high))
            return false;
    }
    if (!std::isfinite(low) || !std::isfinite(high))
        return false;
    a = {o[0] + low * d[0], o[1] + low * d[1], 0.0};
    b = {o[0] + high * d[0], o[1] + high * d[1], 0.0};
    return true;
}

void drawStroke(PlotPass& pass, const StrokeBox& box, const Construction::Stroke& stroke)
{
    if (!isUsable(stroke.from) || !isFinitePlanar(stroke.to))
        return;
    double low = 0.0;
    double high = 1.0;
    if (stroke.kind == Construction::Kind::Line)
        low = -kInfinity;
    if (stroke.kind != Construction::Kind::Segment)
        high = kInfinity;
    Point3 a;
    Point3 b;
    if (!clipToBox(box, stroke.from, stroke.to, low, high, a, b))
        return;
    const Pixel pa = pass.screen.toNearPixel(a);
    const Pixel pb = pass.screen.toNearPixel(b);
    pass.canvas.MoveTo(pa.x, pa.y);
    pass.canvas.LineTo(pb.x, pb.y);
}

// The arrow along `direction` from `base`: the shaft, then the two strokes of the head, each a
// turn of 150 degrees from the shaft, in pixels of the drawing area (y downward).
void drawArrow(PlotPass& pass, const Point3& base, const Point3& direction)
{
    if (!isUsable(base))
        return;
    const double dx = direction.x * pass.screen.scale().x;
    const double dy = direction.y * pass.screen.scale().y;
    const double length = std::hypot(dx, dy);
    if (!(length > 0.0) || !std::isfinite(length))
        return;
    const double ux = dx / length;
    const double uy = dy / length;
    const double unit = pass.unitsPerPixel;
    const Pixel from = pass.screen.toNearPixel(base);
    const auto at = [&](double x, double y) {
        return Pixel{saturatingAdd(from.x, static_cast<std::int32_t>(std::lround(x * unit))),
                     saturatingAdd(from.y, static_cast<std::int32_t>(std::lround(y * unit)))};
    };
    const Pixel tip = at(kArrowPixels * ux, kArrowPixels * uy);
    pass.canvas.MoveTo(from.x, from.y);
    pass.canvas.LineTo(tip.x, tip.y);
    // cos and sin of 150 degrees.
    constexpr double kCos = -0.8660254037844386;
    constexpr double kSin = 0.5;
    for (const double side : {kSin, -kSin}) {
        const double hx = kCos * ux - side * uy;
        const double hy = side * ux + kCos * uy;
        const Pixel end = at(kArrowPixels * ux + kArrowHeadPixels * hx,
                             kArrowPixels * uy + kArrowHeadPixels * hy);
        pass.canvas.MoveTo(tip.x, tip.y);
        pass.canvas.LineTo(end.x, end.y);
    }
}

void drawPointMarker(PlotPass& pass, const Point3& p)
{
    if (!isUsable(p))
        return;
    const Pixel c = pass.screen.toNearPixel(p);
    const std::int32_t radius = kPointMarkerRadius * pass.unitsPerPixel;
    pass.canvas.Ellipse(saturatingAdd(c.x, -radius), saturatingAdd(c.y, -radius),
                        saturatingAdd(c.x, radius + pass.unitsPerPixel),
                        saturatingAdd(c.y, radius + pass.unitsPerPixel));
}

// A figure for the readouts: six significant digits, or "none".
std::string figure(double value)
{
    if (!std::isfinite(value))
        return "none";
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

}  // namespace

void Construction::add(Kind kind, const Point3& from, const Point3& to)
{
    if (strokeCount < kMaxStrokes)
        strokes[strokeCount++] = {kind, from, to};
}

void Construction::addPoint(const Point3& p)
{
    if (pointCount < kMaxPoints)
        points[pointCount++] = p;
}

CursorPoint cursorPointOf(const Scene& scene)
{
    const qv_curve& curve = *scene.curve;
    CursorPoint at;
    at.t = scene.t;
    curve.point(scene.t, at.point);
    curve.tangent(scene.t, at.tangent);
    curve.normal(scene.t, at.normal);
    at.defined = isUsable(at.point) && isFinitePlanar(at.tangent) &&
                 (at.tangent.x != 0.0 || at.tangent.y != 0.0);
    at.curvature = signedCurvatureAt(curve, scene.t, curve.tMin, curve.tMax, curve.tStep);
    at.arcLength = arcLengthAlongSweep(curve, curve.tMin, curve.tStep, scene.t);
    return at;
}

std::string cursorReadout(const CursorPoint& at)
{
    const double radius = std::isfinite(at.curvature) && at.curvature != 0.0
                              ? 1.0 / std::fabs(at.curvature)
                              : kInfinity;
    return "t = " + figure(at.t) + "  P = (" + figure(at.point.x) + ", " + figure(at.point.y) +
           ")  \u03ba = " + figure(at.curvature) + "  1/\u03ba = " + figure(radius) +
           "  s = " + figure(at.arcLength);
}

void drawConstruction(PlotPass& pass, const Construction& construction, Rgb color)
{
    pass.canvas.setPenColor(color);
    const StrokeBox box = strokeBoxOf(pass.screen);
    for (int i = 0; i < construction.strokeCount; ++i)
        drawStroke(pass, box, construction.strokes[i]);
    if (construction.circleRadius > 0.0 && isUsable(construction.circleCentre)) {
        const Point3 from = {construction.circleCentre.x + construction.circleRadius,
                             construction.circleCentre.y, 0.0};
        drawCircleThrough(pass, construction.circleCentre, from);
    }
    drawArrow(pass, construction.arrowBase, construction.arrowDirection);
    pass.canvas.setBrushColor(color);
    for (int i = 0; i < construction.pointCount; ++i)
        drawPointMarker(pass, construction.points[i]);
    pass.canvas.setBrushColor(kBackgroundGray);
}
