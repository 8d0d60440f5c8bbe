#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "canvas/canvas.h"
#include "curves/point3.h"
#include "curves/qv_curve.h"
#include "render/break_rule.h"
#include "view/scene.h"
#include "view/screen_mapping.h"

// The pass underneath every layer: what a layer reads while it draws (PlotPass), the points it
// works in, and the marks layers share (the marker of Q, a circle through a point, the hatching
// of what could not be decided).

class qv_curve_typed;
class CurveBounds;
class ImplicitLayerCache;
struct PassConstruction;
class PassControl;

// The grey of the drawing area's background, in the dark theme.
constexpr Rgb kBackgroundGray = {128, 128, 128};

// The curve a pass draws to the pixel (render/faithful.h), or null when it draws in the equal
// steps of its range: a typed curve without `samples`, and with Fine Drawing on a built-in's
// typed twin (qv_curve::typedTwin), parsed anew at each call (a few milliseconds): the frame
// cache keeps it for the drag.
std::shared_ptr<const qv_curve_typed> faithfulCurveOf(const Scene& scene);
// The store of bounds the layers of `curve` are refined from (render/faithful.h), empty; null for
// a null curve. And the curve it bounds, or null.
std::shared_ptr<CurveBounds> faithfulBoundsOf(std::shared_ptr<const qv_curve_typed> curve);
std::shared_ptr<const qv_curve_typed> faithfulCurveIn(const std::shared_ptr<CurveBounds>& bounds);
// Whether the scene's curve is a typed one.
bool isTypedCurve(const Scene& scene);

// The work points of one pass: set to zero at its start and reused by every layer for every call
// and result of their kind, so the curve operations' untouched z stays 0 throughout.
struct WorkPoints {
    Point3 sample;        // point(t)
    Point3 direction;     // normal(t) or tangent(t) of a line family
    Point3 pedalTangent;  // tangent(t) of the pedal
    Point3 pedalFoot;     // the foot of a perpendicular from Q (pedal and doddle)
    Point3 stepInner[3];  // point(t) inside a sweep step, for the involute's arc length
};

// What every layer of a pass reads: the scene (Q, k, d), the curve it asks (the scene's own, or
// one standing in for it), the sweep of t, the screen mapping of this drawing area, the canvas,
// the pass's break threshold and the work points.
struct PlotPass {
    PlotPass(const Scene& scene, const qv_curve& curve, const ScreenMapping& screen, Canvas& canvas,
             WorkPoints& work, std::int32_t unitsPerPixel = 1)
        : PlotPass(scene, curve, screen, canvas, work, faithfulBoundsOf(faithfulCurveOf(scene)),
                   unitsPerPixel)
    {}
    // With the bounds of the scene's faithful curve (faithfulCurveOf, faithfulBoundsOf) already
    // made, or null: a frame cache keeps them from pass to pass.
    PlotPass(const Scene& scene, const qv_curve& curve, const ScreenMapping& screen, Canvas& canvas,
             WorkPoints& work, std::shared_ptr<CurveBounds> faithfulBounds,
             std::int32_t unitsPerPixel = 1)
        : scene(scene)
        , curve(curve)
        , screen(screen)
        , canvas(canvas)
        , breakThreshold(::breakThreshold(screen.width(), screen.height()))
        , work(work)
        , tMin(scene.curve->tMin)
        , tMax(scene.curve->tMax)
        , tStep(scene.curve->tStep)
        , unitsPerPixel(unitsPerPixel)
        , faithfulBounds(std::move(faithfulBounds))
        , faithful(faithfulCurveIn(this->faithfulBounds))
        , typed(isTypedCurve(scene))
    {}

    const Scene& scene;
    const qv_curve& curve;
    const ScreenMapping screen;
    Canvas& canvas;
    const std::int32_t breakThreshold;
    WorkPoints& work;
    // Every sweep runs t from tMin while t <= tMax, by repeated addition of tStep: the scene
    // curve's range.
    const double tMin;
    const double tMax;
    const double tStep;
    // Canvas units to a pixel of the picture: more than 1 for a vector picture drawn finer than
    // its pixels, where marks of a fixed size in pixels (Q's circle, the centre's cross) grow to
    // keep their size.
    const std::int32_t unitsPerPixel;
    // The bounds over stretches of the curve whose point layers are drawn to the pixel, shared by
    // those layers, or null; and that curve, or null.
    const std::shared_ptr<CurveBounds> faithfulBounds;
    const std::shared_ptr<const qv_curve_typed> faithful;
    // The scene's curve is typed: where its formulas have no value, the layers built on it have
    // no point, even in equal steps, and nothing is joined across.
    const bool typed;
    // The typed constructions the pass draws (render/typed_layers.h), or null for none.
    const std::vector<PassConstruction>* constructions = nullptr;
    // Where the pass reports its work and may be stopped (render/pass_control.h), or null: the
    // curve asked reports its evaluations itself (SampleCache::setControl); the layers drawn to
    // the pixel report their bounds here.
    PassControl* control = nullptr;
    // Where the drawing of a curve given by an equation is kept from pass to pass
    // (render/implicit_layer.h), or null to draw it afresh.
    ImplicitLayerCache* implicitCache = nullptr;
};

// A rectangle of pixels, bounds included, in the area's pixel coordinates.
struct PixelBox {
    double left = 0.0;
    double top = 0.0;
    double right = 0.0;
    double bottom = 0.0;
};

// The marker of Q: a circle ten pixels across around Q's pixel (the world origin's, when Q is
// far), outlined in the current pen and filled with the grey brush of the background.
void drawMarker(PlotPass& pass);

// The circle about `centre` through `from`, drawn only where it crosses the drawing area, in
// segments whose distance from the arc stays under a quarter pixel.
void drawCircleThrough(PlotPass& pass, const Point3& centre, const Point3& from);

// A hatched rectangle: its outline, and lines x + y = c every four pixels inside it. The box is
// first clipped to the area of `width` by `height` pixels; one wholly outside draws nothing.
void drawHatch(Canvas& canvas, const PixelBox& box, int width, int height, int unitsPerPixel);
