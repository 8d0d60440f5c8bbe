#include "layers.h"

#include "break_rule.h"
#include "envelope.h"
#include "projection.h"

namespace {

// The normal and tangent lines stand at every fourth sample of the curve.
constexpr double kLineStrideFactor = 4.0;
// The normal line reaches 0.5 x normalLength x 100 world units to each side of the curve point.
constexpr double kNormalLengthScale = 100.0;
// Half the side of the box of the marker of Q, in pixels: a circle ten pixels across.
constexpr std::int32_t kMarkerRadius = 5;

Pixel project(const PlotPass& pass, const Point3& p)
{
    return projectPoint(p, pass.window);
}

// The circle around Q's pixel (the world origin's, when Q is far), outlined in the current pen and
// filled with the grey brush of the background.
void drawMarker(PlotPass& pass)
{
    const Pixel q = project(pass, pass.window.pedalPoint);
    pass.canvas.Ellipse(saturatingAdd(q.x, -kMarkerRadius), saturatingAdd(q.y, -kMarkerRadius),
                        saturatingAdd(q.x, kMarkerRadius), saturatingAdd(q.y, kMarkerRadius));
}

// The foot of the perpendicular from q on the line through p along the unit vector d:
// p + ((q - p) . d) d. Writes x and y of `foot` only.
void footOfPerpendicular(const Point3& p, const Point3& d, const Point3& q, Point3& foot)
{
    const double k = (q.x - p.x) * d.x + (q.y - p.y) * d.y;
    foot.x = p.x + k * d.x;
    foot.y = p.y + k * d.y;
}

Point3 offsetPoint(const Point3& p, double h, const Point3& d)
{
    return {p.x + h * d.x, p.y + h * d.y, p.z + h * d.z};
}

// At every fourth sample, a line through the curve point P along the unit direction D that
// `direction` gives, drawn as two halves meeting at P: from A = P + hD to P in `aheadColor`, then
// on to B = P - hD in `behindColor`. Each line starts with a move to its own end A, so no line is
// joined to the one before, and each half is drawn whatever its length in pixels.
void drawLineFamily(PlotPass& pass, void (qv_curve::*direction)(double, Point3&) const, double h,
                    Rgb aheadColor, Rgb behindColor)
{
    const WindowState& w = pass.window;
    const double stride = kLineStrideFactor * w.tStep;
    Point3& p = pass.work.sample;
    Point3& d = pass.work.direction;
    for (double t = w.tMin; t <= w.tMax; t = t + stride) {
        pass.curve.point(t, p);
        const Pixel pp = project(pass, p);
        (pass.curve.*direction)(t, d);
        const Pixel a = project(pass, offsetPoint(p, h, d));
        const Pixel b = project(pass, offsetPoint(p, -h, d));
        pass.canvas.MoveTo(a.x, a.y);
        pass.canvas.setPenColor(aheadColor);
        pass.canvas.LineTo(pp.x, pp.y);
        pass.canvas.setPenColor(behindColor);
        pass.canvas.LineTo(b.x, b.y);
    }
}

// The points of an envelope: the intersections of adjacent lines of a family, `lineAt` giving the
// line at t. Far points inside the run are skipped; the others are joined by the break rule.
template <typename LineAt> void drawEnvelope(PlotPass& pass, LineAt lineAt)
{
    const WindowState& w = pass.window;
    BrokenPolyline polyline(pass.canvas, pass.breakThreshold);

    double t = w.tMin;
    FamilyLine previous = lineAt(t);

    // The first envelope point is placed without a test against tMax, even when far.
    t = t + w.tStep;
    FamilyLine line = lineAt(t);
    Point3 x = envelopePoint(previous.base, previous.direction, line.base, line.direction);
    polyline.start(project(pass, x));
    previous = line;

    t = t + w.tStep;
    while (t <= w.tMax) {
        line = lineAt(t);
        x = envelopePoint(previous.base, previous.direction, line.base, line.direction);
        if (!isFar(x))
            polyline.add(projectNearPoint(x, pass.window));
        previous = line;
        t = t + w.tStep;
    }
}

}  // namespace

void drawNormalLines(PlotPass& pass)
{
    const double h = 0.5 * pass.window.normalLength * kNormalLengthScale;
    drawLineFamily(pass, &qv_curve::normal, h, kNormalAheadColor, kNormalBehindColor);
}

void drawTangentLines(PlotPass& pass)
{
    const double h = 0.5 * pass.window.tangentLength;
    drawLineFamily(pass, &qv_curve::tangent, h, kTangentAheadColor, kTangentBehindColor);
}

void drawCurve(PlotPass& pass)
{
    const WindowState& w = pass.window;
    Point3& p = pass.work.sample;
    BrokenPolyline polyline(pass.canvas, pass.breakThreshold);

    pass.canvas.setPenColor(kCurveColor);
    pass.curve.point(w.tMin, p);
    polyline.start(project(pass, p));
    // The first visit repeats tMin and lands on the pixel just moved to. Every sample goes to the
    // break rule, a far one at the origin's pixel.
    for (double t = w.tMin; t <= w.tMax; t = t + w.tStep) {
        pass.curve.point(t, p);
        polyline.add(project(pass, p));
    }
}

void drawPedal(PlotPass& pass)
{
    const WindowState& w = pass.window;
    const Point3& q = w.pedalPoint;
    Point3& p = pass.work.sample;
    Point3& tangent = pass.work.pedalTangent;
    Point3& foot = pass.work.pedalFoot;

    pass.canvas.setPenColor(kPedalColor);
    drawMarker(pass);

    pass.curve.point(w.tMin, p);
    pass.curve.tangent(w.tMin, tangent);
    footOfPerpendicular(p, tangent, q, foot);
    const Pixel first = project(pass, foot);
    pass.canvas.MoveTo(first.x, first.y);

    // No break rule: every near foot is joined to the pen, however far; far feet are skipped.
    for (double t = w.tMin; t <= w.tMax; t = t + w.tStep) {
        pass.curve.point(t, p);
        pass.curve.tangent(t, tangent);
        footOfPerpendicular(p, tangent, q, foot);
        if (isFar(foot))
            continue;
        const Pixel f = projectNearPoint(foot, pass.window);
        pass.canvas.LineTo(f.x, f.y);
    }
}

void drawInversePedal(PlotPass& pass)
{
    const Point3& q = pass.window.pedalPoint;
    Point3& p = pass.work.sample;

    pass.canvas.setPenColor(kInversePedalColor);
    drawMarker(pass);
    // The line through P perpendicular to PQ: direction Q->P turned a quarter turn
    // counter-clockwise, not normalised (zero when P is Q).
    drawEnvelope(pass, [&](double t) {
        pass.curve.point(t, p);
        return FamilyLine{p, {q.y - p.y, p.x - q.x, 0.0}};
    });
}

void drawEvolute(PlotPass& pass)
{
    Point3& p = pass.work.sample;
    Point3& d = pass.work.direction;

    pass.canvas.setPenColor(kEvoluteColor);
    // The envelope of the normals: per sample point, then normal.
    drawEnvelope(pass, [&](double t) {
        pass.curve.point(t, p);
        pass.curve.normal(t, d);
        return FamilyLine{p, d};
    });
}

void drawTangentEvolute(PlotPass& pass)
{
    Point3& p = pass.work.sample;
    Point3& d = pass.work.direction;

    pass.canvas.setPenColor(kTangentEvoluteColor);
    // The envelope of the tangents, which rebuilds the curve from the intersections of adjacent
    // tangents: per sample point, then tangent.
    drawEnvelope(pass, [&](double t) {
        pass.curve.point(t, p);
        pass.curve.tangent(t, d);
        return FamilyLine{p, d};
    });
}

void drawDoddle(PlotPass& pass)
{
    const WindowState& w = pass.window;
    const Point3& q = w.pedalPoint;
    Point3& p = pass.work.sample;
    Point3& n = pass.work.direction;
    Point3& foot = pass.work.pedalFoot;
    BrokenPolyline polyline(pass.canvas, pass.breakThreshold);

    pass.canvas.setPenColor(kDoddleColor);
    drawMarker(pass);

    double t = w.tMin;
    pass.curve.point(t, p);
    pass.curve.normal(t, n);
    footOfPerpendicular(p, n, q, foot);
    polyline.start(project(pass, foot));

    t = t + w.tStep;
    while (t <= w.tMax) {
        pass.curve.point(t, p);
        pass.curve.normal(t, n);
        footOfPerpendicular(p, n, q, foot);
        if (!isFar(foot))
            polyline.add(projectNearPoint(foot, pass.window));
        t = t + w.tStep;
    }
}
