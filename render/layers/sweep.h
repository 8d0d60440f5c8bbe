#pragma once

#include <cmath>
#include <limits>

#include "curves/point3.h"
#include "curves/qv_curve.h"
#include "render/break_rule.h"
#include "render/derived_run.h"
#include "render/envelope.h"
#include "render/pass.h"

// What the layers drawn in equal steps share: runs of points swept along t from tMin while
// t <= tMax, by repeated addition of tStep, and the envelopes of families of lines.

// Where a derived point lies when it lies nowhere: far, so a run leaves it out.
constexpr Point3 kNowhere = {std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::infinity(), 0.0};

// Whether a point of a typed curve's layer has no value: a coordinate not finite. Such a point is
// never drawn, and the next drawn one starts afresh.
inline bool isUndefined(const Point3& p)
{
    return !std::isfinite(p.x) || !std::isfinite(p.y);
}

// The foot of the perpendicular from q on the line through p along the unit vector d:
// p + ((q - p) . d) d. Writes x and y of `foot` only.
inline void footOfPerpendicular(const Point3& p, const Point3& d, const Point3& q, Point3& foot)
{
    const Point3 f = p + dotPlanar(q - p, d) * d;
    foot.x = f.x;
    foot.y = f.y;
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
inline void drawDirectionEnvelope(PlotPass& pass,
                                  void (qv_curve::*direction)(double, Point3&) const)
{
    Point3& p = pass.work.sample;
    Point3& d = pass.work.direction;
    drawEnvelope(pass, [&](double t) {
        pass.curve.point(t, p);
        (pass.curve.*direction)(t, d);
        return FamilyLine{p, d};
    });
}

// A run of derived points (render/derived_run.h) in the pass's canvas.
inline DerivedRun derivedRun(PlotPass& pass)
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
