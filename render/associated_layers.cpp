#include <cmath>
#include <limits>

#include "render/arc_length.h"
#include "render/derived_run.h"
#include "render/envelope.h"
#include "render/faithful.h"
#include "render/layers.h"
#include "render/osculating.h"
#include "render/sample_cache.h"

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
// Where a derived point lies when it lies nowhere: far, so the run leaves it out.
constexpr Point3 kNowhere = {kInfinity, kInfinity, 0.0};

// The arms of the cross at the centre of the osculating circle, in pixels.
constexpr std::int32_t kCentreArm = 3;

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

DerivedRun derivedRun(PlotPass& pass)
{
    return DerivedRun(pass.screen, pass.canvas, pass.breakThreshold);
}

// One derived point per sample of the sweep, `pointAt` giving the point at t, as one run.
template <typename PointAt> void drawSweep(PlotPass& pass, PointAt pointAt)
{
    const PlotPass& w = pass;
    DerivedRun run = derivedRun(pass);
    for (double t = w.tMin; t <= w.tMax; t = t + w.tStep)
        run.add(pointAt(t));
}

// The ray from Q reflected at the curve point at t, `curve` being the pass's curve as its own type:
// base P, direction u reflected in the tangent line, 2 (u . T) T - u with u = P - Q. Per sample
// the point, then the tangent.
template <typename Curve> FamilyLine reflectedRay(PlotPass& pass, const Curve& curve, double t)
{
    Point3& p = pass.work.sample;
    Point3& tangent = pass.work.direction;
    curve.point(t, p);
    curve.tangent(t, tangent);
    const Point3 u = p - pass.scene.pedalPoint;
    return {p, 2.0 * dotPlanar(u, tangent) * tangent - u};
}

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

}  // namespace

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

    DerivedRun run = derivedRun(pass);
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

namespace {

// A small cross at a usable point: two strokes of kCentreArm pixels each way.
void drawCross(PlotPass& pass, const Point3& at)
{
    if (!isUsable(at))
        return;
    const Pixel c = pass.screen.toNearPixel(at);
    const std::int32_t arm = kCentreArm * pass.unitsPerPixel;
    pass.canvas.MoveTo(saturatingAdd(c.x, -arm), c.y);
    pass.canvas.LineTo(saturatingAdd(c.x, arm + pass.unitsPerPixel), c.y);
    pass.canvas.MoveTo(c.x, saturatingAdd(c.y, -arm));
    pass.canvas.LineTo(c.x, saturatingAdd(c.y, arm + pass.unitsPerPixel));
}

}  // namespace

void drawOrthotomic(PlotPass& pass)
{
    const Point3& q = pass.scene.pedalPoint;
    Point3& p = pass.work.sample;
    Point3& tangent = pass.work.direction;

    pass.canvas.setPenColor(kOrthotomicColor);
    drawMarker(pass);
    if (pass.faithful != nullptr) {
        drawFaithfully(pass, FaithfulLayer::Orthotomic);
        return;
    }
    // Q reflected in the tangent line: 2F - Q, F the foot of the perpendicular from Q on it.
    withCurveType(pass.curve, [&](const auto& curve) {
        drawSweep(pass, [&](double t) {
            curve.point(t, p);
            curve.tangent(t, tangent);
            const Point3 foot = p + dotPlanar(q - p, tangent) * tangent;
            return 2.0 * foot - q;
        });
    });
}

void drawCaustic(PlotPass& pass)
{
    const PlotPass& w = pass;

    pass.canvas.setPenColor(kCausticColor);
    drawMarker(pass);
    if (pass.faithful != nullptr) {
        drawFaithfully(pass, FaithfulLayer::Caustic);
        return;
    }
    // The envelope of the reflected rays, as the evolute is of the normals: the intersections of
    // adjacent rays, the first that of the rays at tMin and tMin + tStep.
    withCurveType(pass.curve, [&](const auto& curve) {
        FamilyLine previous = reflectedRay(pass, curve, w.tMin);
        DerivedRun run = derivedRun(pass);
        for (double t = w.tMin + w.tStep; t <= w.tMax; t = t + w.tStep) {
            const FamilyLine ray = reflectedRay(pass, curve, t);
            run.add(envelopePoint(previous.base, previous.direction, ray.base, ray.direction));
            previous = ray;
        }
    });
}

void drawInverse(PlotPass& pass)
{
    const PlotPass& w = pass;
    const Point3& q = w.scene.pedalPoint;
    Point3& p = pass.work.sample;
    const double k2 = w.scene.inverseRadius * w.scene.inverseRadius;

    pass.canvas.setPenColor(kInverseColor);
    drawMarker(pass);
    if (pass.faithful != nullptr) {
        drawFaithfully(pass, FaithfulLayer::Inverse);
        return;
    }
    // Q + k^2 (P - Q) / |P - Q|^2; P at Q goes to infinity, and so does a quotient that overflows.
    withCurveType(pass.curve, [&](const auto& curve) {
        drawSweep(pass, [&](double t) {
            curve.point(t, p);
            const Point3 u = p - q;
            const double squared = dotPlanar(u, u);
            if (!(squared > 0.0))
                return kNowhere;
            return q + (k2 / squared) * u;
        });
    });
}

void drawInvolute(PlotPass& pass)
{
    const PlotPass& w = pass;
    Point3& p = pass.work.sample;
    Point3& tangent = pass.work.direction;

    pass.canvas.setPenColor(kInvoluteColor);
    if (pass.faithful != nullptr) {
        drawFaithfully(pass, FaithfulLayer::Involute);
        return;
    }
    // P - s T, s the arc length from the start of the range. No length can be had across a far
    // or not-finite point of the curve (nor of a step between samples), so the involute starts
    // afresh, with s = 0, at the next usable sample: each piece unwinds from its own start.
    DerivedRun run = derivedRun(pass);
    Point3 previous;
    double previousT = w.tMin;
    double s = 0.0;
    bool unwinding = false;
    for (double t = w.tMin; t <= w.tMax; t = t + w.tStep) {
        pass.curve.point(t, p);
        pass.curve.tangent(t, tangent);
        if (!isUsable(p)) {
            unwinding = false;
            continue;
        }
        if (unwinding) {
            s = s + stepArcLength(pass.curve, previousT, previous, t, p, pass.work.stepInner);
            unwinding = std::isfinite(s);
        }
        if (!unwinding) {
            s = 0.0;
            run.restart();
            unwinding = true;
        }
        run.add(p - s * tangent);
        previous = p;
        previousT = t;
    }
}

void drawParallels(PlotPass& pass)
{
    const double d = pass.scene.offsetDistance;
    Point3& p = pass.work.sample;
    Point3& normal = pass.work.direction;

    pass.canvas.setPenColor(kParallelColor);
    if (pass.faithful != nullptr) {
        drawFaithfully(pass, FaithfulLayer::ParallelAhead);
        drawFaithfully(pass, FaithfulLayer::ParallelBehind);
        return;
    }
    // P + d N, then P - d N, each its own sweep and run.
    for (const double offset : {d, -d}) {
        drawSweep(pass, [&](double t) {
            pass.curve.point(t, p);
            pass.curve.normal(t, normal);
            return p + offset * normal;
        });
    }
}

void drawOsculatingCircle(PlotPass& pass)
{
    const PlotPass& w = pass;

    pass.canvas.setPenColor(kOsculatingColor);
    drawMarker(pass);
    // With the t-cursor on, the circle stands at P(t) instead of at the point nearest Q.
    const OsculatingCircle circle =
        w.scene.tCursor
            ? osculatingCircleAt(pass.curve, w.scene.t, w.tMin, w.tMax, w.tStep)
            : osculatingCircleNearest(pass.curve, w.tMin, w.tMax, w.tStep, w.scene.pedalPoint);
    if (!circle.found)
        return;
    drawCircleThrough(pass, circle.centre, circle.point);
    drawCross(pass, circle.centre);
}

Construction constructCaustic(const Scene& scene, const CursorPoint& at)
{
    // The ray from Q reflected at P runs along r = 2 (u . T) T - u, u = P - Q. Per unit of arc
    // length u turns by T and T by κ L (L the left normal), so
    //     r' = (1 + 2 κ (u . L)) T + 2 κ (u . T) L,
    // and the rays touch their envelope at P + λ r where crossPlanar(r, r') λ = crossPlanar(T, r).
    const Point3 u = at.point - scene.pedalPoint;
    const Point3& t = at.tangent;
    const Point3 l = leftNormal(t);
    const double k = at.curvature;
    const Point3 r = 2.0 * dotPlanar(u, t) * t - u;
    const Point3 turn = (1.0 + 2.0 * k * dotPlanar(u, l)) * t + 2.0 * k * dotPlanar(u, t) * l;
    const double den = crossPlanar(r, turn);
    const double lambda = den != 0.0 ? crossPlanar(t, r) / den : kInfinity;
    const Point3 causticPoint = at.point + lambda * r;
    Construction c;
    c.add(Construction::Kind::Segment, scene.pedalPoint, at.point);
    c.add(Construction::Kind::Ray, at.point, at.point + r);
    // A caustic point behind P, where the reflected rays meet when drawn backwards.
    if (lambda < 0.0)
        c.add(Construction::Kind::Segment, at.point, causticPoint);
    c.addPoint(causticPoint);
    return c;
}

Construction constructOrthotomic(const Scene& scene, const CursorPoint& at)
{
    // The tangent is the mirror: Q's image is 2F - Q, F the foot of the perpendicular on it.
    const Point3& q = scene.pedalPoint;
    const Point3 foot = at.point + dotPlanar(q - at.point, at.tangent) * at.tangent;
    const Point3 image = 2.0 * foot - q;
    Construction c;
    c.add(Construction::Kind::Line, at.point, at.point + at.tangent);
    c.add(Construction::Kind::Segment, q, image);
    c.addPoint(image);
    return c;
}

Construction constructInverse(const Scene& scene, const CursorPoint& at)
{
    const Point3& q = scene.pedalPoint;
    const double k = scene.inverseRadius;
    const Point3 u = at.point - q;
    const double squared = dotPlanar(u, u);
    const Point3 image = squared > 0.0 ? q + (k * k / squared) * u : kNowhere;
    Construction c;
    c.add(Construction::Kind::Ray, q, at.point);
    c.circleCentre = q;
    c.circleRadius = k;
    c.addPoint(image);
    return c;
}

Construction constructInvolute(const Scene&, const CursorPoint& at)
{
    // The string, unwound from the start of the range, is taut along the tangent: s long.
    const Point3 end = at.point - at.arcLength * at.tangent;
    Construction c;
    c.add(Construction::Kind::Segment, at.point, end);
    c.addPoint(end);
    return c;
}

Construction constructParallels(const Scene& scene, const CursorPoint& at)
{
    const double d = scene.offsetDistance;
    const Point3 ahead = at.point + d * at.normal;
    const Point3 behind = at.point + -d * at.normal;
    Construction c;
    c.add(Construction::Kind::Segment, behind, ahead);
    c.addPoint(ahead);
    c.addPoint(behind);
    return c;
}

Construction constructOsculatingCircle(const Scene&, const CursorPoint& at)
{
    // The layer itself draws the circle at P(t) while the cursor is on; here its centre.
    Construction c;
    c.addPoint(at.point + (1.0 / at.curvature) * leftNormal(at.tangent));
    return c;
}
