#include "render/layers.h"

#include <cmath>
#include <limits>

#include "curves/implicit_curve.h"
#include "render/break_rule.h"
#include "render/envelope.h"
#include "render/faithful.h"
#include "render/implicit_layer.h"
#include "render/sample_cache.h"
#include "view/screen_mapping.h"

namespace {

// The normal and tangent lines stand at every fourth sample of the curve.
constexpr double kLineStrideFactor = 4.0;
// The length factors of the line families: the normal line reaches 0.5 x kNormalLength x 100
// world units to each side of the curve point, the tangent line 0.5 x kTangentLength.
constexpr double kNormalLength = 0.5;
constexpr double kNormalLengthScale = 100.0;
constexpr double kTangentLength = 1.0;
// The foot of the perpendicular from q on the line through p along the unit vector d:
// p + ((q - p) . d) d. Writes x and y of `foot` only.
void footOfPerpendicular(const Point3& p, const Point3& d, const Point3& q, Point3& foot)
{
    const Point3 f = p + dotPlanar(q - p, d) * d;
    foot.x = f.x;
    foot.y = f.y;
}

// At every fourth sample, a line through the curve point P along the unit direction D that
// `direction` gives, drawn as two halves meeting at P: from A = P + hD to P in `aheadColor`, then
// on to B = P - hD in `behindColor`. Each line starts with a move to its own end A, so no line is
// joined to the one before, and each half is drawn whatever its length in pixels.
void drawLineFamily(PlotPass& pass, void (qv_curve::*direction)(double, Point3&) const, double h,
                    Rgb aheadColor, Rgb behindColor)
{
    const PlotPass& w = pass;
    const double stride = kLineStrideFactor * w.tStep;
    Point3& p = pass.work.sample;
    Point3& d = pass.work.direction;
    for (double t = w.tMin; t <= w.tMax; t = t + stride) {
        pass.curve.point(t, p);
        const Pixel pp = pass.screen.toPixel(p);
        (pass.curve.*direction)(t, d);
        const Pixel a = pass.screen.toPixel(p + h * d);
        const Pixel b = pass.screen.toPixel(p + -h * d);
        pass.canvas.MoveTo(a.x, a.y);
        pass.canvas.setPenColor(aheadColor);
        pass.canvas.LineTo(pp.x, pp.y);
        pass.canvas.setPenColor(behindColor);
        pass.canvas.LineTo(b.x, b.y);
    }
}

// Whether a point of a typed curve's layer has no value: a coordinate not finite. Such a point is
// never drawn, and the next drawn one starts afresh.
bool isUndefined(const Point3& p)
{
    return !std::isfinite(p.x) || !std::isfinite(p.y);
}

// A run of points swept from `start`, `pointAt` giving the point at t: the first is placed
// without a test against tMax, even when far (then at the origin's pixel); each later one is
// skipped when far and otherwise joined by the break rule. On a typed curve an undefined point
// is skipped and the next one moved to.
template <typename PointAt> void drawPointRun(PlotPass& pass, double start, PointAt pointAt)
{
    const PlotPass& w = pass;
    BrokenPolyline polyline(pass.canvas, pass.breakThreshold);
    polyline.start(pass.screen.toPixel(pointAt(start)));
    bool broken = false;
    for (double t = start + w.tStep; t <= w.tMax; t = t + w.tStep) {
        const Point3 x = pointAt(t);
        if (w.typed && isUndefined(x)) {
            broken = true;
        } else if (!isFar(x)) {
            if (broken)
                polyline.start(pass.screen.toNearPixel(x));
            else
                polyline.add(pass.screen.toNearPixel(x));
            broken = false;
        }
    }
}

// The points of an envelope: the intersections of adjacent lines of a family, `lineAt` giving the
// line at t. The first point is that of the lines at tMin and tMin + tStep.
template <typename LineAt> void drawEnvelope(PlotPass& pass, LineAt lineAt)
{
    const PlotPass& w = pass;
    FamilyLine previous = lineAt(w.tMin);
    drawPointRun(pass, w.tMin + w.tStep, [&](double t) {
        const FamilyLine line = lineAt(t);
        const Point3 x =
            envelopePoint(previous.base, previous.direction, line.base, line.direction);
        previous = line;
        return x;
    });
}

// The envelope of the lines through each curve point along the direction `direction` gives: per
// sample the point, then the direction.
void drawDirectionEnvelope(PlotPass& pass, void (qv_curve::*direction)(double, Point3&) const)
{
    Point3& p = pass.work.sample;
    Point3& d = pass.work.direction;
    drawEnvelope(pass, [&](double t) {
        pass.curve.point(t, p);
        (pass.curve.*direction)(t, d);
        return FamilyLine{p, d};
    });
}

}  // namespace

void drawMarker(PlotPass& pass)
{
    // Half the side of the marker's box, in pixels: a circle ten pixels across.
    constexpr std::int32_t kMarkerRadius = 5;
    const std::int32_t radius = kMarkerRadius * pass.unitsPerPixel;
    const Pixel q = pass.screen.toPixel(pass.scene.pedalPoint);
    pass.canvas.Ellipse(saturatingAdd(q.x, -radius), saturatingAdd(q.y, -radius),
                        saturatingAdd(q.x, radius), saturatingAdd(q.y, radius));
}

void drawNormalLines(PlotPass& pass)
{
    const double h = 0.5 * kNormalLength * kNormalLengthScale;
    drawLineFamily(pass, &qv_curve::normal, h, kNormalAheadColor, kNormalBehindColor);
}

void drawTangentLines(PlotPass& pass)
{
    const double h = 0.5 * kTangentLength;
    drawLineFamily(pass, &qv_curve::tangent, h, kTangentAheadColor, kTangentBehindColor);
}

void drawCurve(PlotPass& pass)
{
    const PlotPass& w = pass;
    Point3& p = pass.work.sample;
    BrokenPolyline polyline(pass.canvas, pass.breakThreshold);

    pass.canvas.setPenColor(kCurveColor);
    if (const auto* implicit = dynamic_cast<const qv_curve_implicit*>(pass.scene.curve.get())) {
        drawImplicitCurve(pass.canvas, implicit->sharedEquation(), pass.screen, pass.unitsPerPixel,
                          pass.control);
        return;
    }
    if (w.faithful != nullptr) {
        drawFaithfully(pass, FaithfulLayer::Curve);
        return;
    }
    pass.curve.point(w.tMin, p);
    polyline.start(pass.screen.toPixel(p));
    // The first visit repeats tMin and lands on the pixel just moved to. Every sample goes to the
    // break rule, a far one at the origin's pixel; an undefined point of a typed curve is left out,
    // and the next defined one moved to.
    bool broken = false;
    for (double t = w.tMin; t <= w.tMax; t = t + w.tStep) {
        pass.curve.point(t, p);
        if (w.typed && isUndefined(p)) {
            broken = true;
            continue;
        }
        if (broken)
            polyline.start(pass.screen.toPixel(p));
        else
            polyline.add(pass.screen.toPixel(p));
        broken = false;
    }
}

void drawPedal(PlotPass& pass)
{
    const PlotPass& w = pass;
    const Point3& q = w.scene.pedalPoint;
    Point3& p = pass.work.sample;
    Point3& tangent = pass.work.pedalTangent;
    Point3& foot = pass.work.pedalFoot;

    pass.canvas.setPenColor(kPedalColor);
    drawMarker(pass);
    if (w.faithful != nullptr) {
        drawFaithfully(pass, FaithfulLayer::Pedal);
        return;
    }

    withCurveType(pass.curve, [&](const auto& curve) {
        curve.point(w.tMin, p);
        curve.tangent(w.tMin, tangent);
        footOfPerpendicular(p, tangent, q, foot);
        const Pixel first = pass.screen.toPixel(foot);
        pass.canvas.MoveTo(first.x, first.y);

        // No break rule: every near foot is joined to the pen, however far; far feet are skipped.
        bool broken = false;
        for (double t = w.tMin; t <= w.tMax; t = t + w.tStep) {
            curve.point(t, p);
            curve.tangent(t, tangent);
            footOfPerpendicular(p, tangent, q, foot);
            if (w.typed && isUndefined(foot)) {
                broken = true;
                continue;
            }
            if (isFar(foot))
                continue;
            const Pixel f = pass.screen.toNearPixel(foot);
            if (broken)
                pass.canvas.MoveTo(f.x, f.y);
            else
                pass.canvas.LineTo(f.x, f.y);
            broken = false;
        }
    });
}

void drawInversePedal(PlotPass& pass)
{
    const Point3& q = pass.scene.pedalPoint;
    Point3& p = pass.work.sample;

    pass.canvas.setPenColor(kInversePedalColor);
    drawMarker(pass);
    if (pass.faithful != nullptr) {
        drawFaithfully(pass, FaithfulLayer::InversePedal);
        return;
    }
    // The line through P perpendicular to PQ: direction Q->P turned a quarter turn
    // counter-clockwise, not normalised (zero when P is Q).
    withCurveType(pass.curve, [&](const auto& curve) {
        drawEnvelope(pass, [&](double t) {
            curve.point(t, p);
            return FamilyLine{p, {q.y - p.y, p.x - q.x, 0.0}};
        });
    });
}

void drawEvolute(PlotPass& pass)
{
    pass.canvas.setPenColor(kEvoluteColor);
    if (pass.faithful != nullptr) {
        drawFaithfully(pass, FaithfulLayer::Evolute);
        return;
    }
    drawDirectionEnvelope(pass, &qv_curve::normal);
}

void drawTangentEvolute(PlotPass& pass)
{
    pass.canvas.setPenColor(kTangentEvoluteColor);
    if (pass.faithful != nullptr) {
        drawFaithfully(pass, FaithfulLayer::TangentEvolute);
        return;
    }
    // The envelope of the tangents rebuilds the curve from the intersections of adjacent tangents.
    drawDirectionEnvelope(pass, &qv_curve::tangent);
}

void drawDoddle(PlotPass& pass)
{
    const PlotPass& w = pass;
    const Point3& q = w.scene.pedalPoint;
    Point3& p = pass.work.sample;
    Point3& n = pass.work.direction;
    Point3& foot = pass.work.pedalFoot;

    pass.canvas.setPenColor(kDoddleColor);
    drawMarker(pass);
    if (w.faithful != nullptr) {
        drawFaithfully(pass, FaithfulLayer::Doddle);
        return;
    }
    // The feet of the perpendiculars from Q on the normals: per sample point, then normal.
    withCurveType(pass.curve, [&](const auto& curve) {
        drawPointRun(pass, w.tMin, [&](double t) {
            curve.point(t, p);
            curve.normal(t, n);
            footOfPerpendicular(p, n, q, foot);
            return foot;
        });
    });
}

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

}  // namespace

Construction constructNormalLines(const Scene&, const CursorPoint& at)
{
    // The line the layer stands at P: its own length each way.
    const double h = 0.5 * kNormalLength * kNormalLengthScale;
    Construction c;
    c.add(Construction::Kind::Segment, at.point + h * at.normal, at.point + -h * at.normal);
    c.addPoint(at.point);
    return c;
}

Construction constructTangentLines(const Scene&, const CursorPoint& at)
{
    const double h = 0.5 * kTangentLength;
    Construction c;
    c.add(Construction::Kind::Segment, at.point + h * at.tangent, at.point + -h * at.tangent);
    c.addPoint(at.point);
    return c;
}

Construction constructCurve(const Scene&, const CursorPoint& at)
{
    Construction c;
    c.arrowBase = at.point;
    c.arrowDirection = at.tangent;
    c.addPoint(at.point);
    return c;
}

Construction constructPedal(const Scene& scene, const CursorPoint& at)
{
    const Point3& q = scene.pedalPoint;
    Point3 foot;
    footOfPerpendicular(at.point, at.tangent, q, foot);
    Construction c;
    c.add(Construction::Kind::Line, at.point, at.point + at.tangent);
    c.add(Construction::Kind::Segment, q, foot);
    c.addPoint(foot);
    return c;
}

Construction constructInversePedal(const Scene& scene, const CursorPoint& at)
{
    // The lines (X - P) . u = 0, u = P - Q, touch their envelope where also d/ds of that is 0:
    // (X - P) . T = u . T. Along the line X = P + λ D, D = u turned a quarter turn, that is
    // λ = (u . T) / (D . T); a line that runs along the tangent touches nowhere.
    const Point3 u = at.point - scene.pedalPoint;
    const Point3 d = {-u.y, u.x, 0.0};
    const double along = dotPlanar(d, at.tangent);
    const double lambda = along != 0.0 ? dotPlanar(u, at.tangent) / along : kInfinity;
    Construction c;
    c.add(Construction::Kind::Line, at.point, at.point + d);
    c.addPoint(at.point + lambda * d);
    return c;
}

Construction constructEvolute(const Scene&, const CursorPoint& at)
{
    const Point3 centre = at.point + (1.0 / at.curvature) * leftNormal(at.tangent);
    Construction c;
    c.add(Construction::Kind::Segment, at.point, centre);
    c.addPoint(centre);
    return c;
}

Construction constructTangentEvolute(const Scene&, const CursorPoint& at)
{
    // The tangents' envelope is the curve: each tangent touches it at its own P.
    Construction c;
    c.add(Construction::Kind::Line, at.point, at.point + at.tangent);
    c.addPoint(at.point);
    return c;
}

Construction constructDoddle(const Scene& scene, const CursorPoint& at)
{
    const Point3& q = scene.pedalPoint;
    Point3 foot;
    footOfPerpendicular(at.point, at.normal, q, foot);
    Construction c;
    c.add(Construction::Kind::Line, at.point, at.point + at.normal);
    c.add(Construction::Kind::Segment, q, foot);
    c.addPoint(foot);
    return c;
}
