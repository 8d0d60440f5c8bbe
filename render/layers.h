#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "canvas/canvas.h"
#include "curves/qv_curve.h"
#include "render/break_rule.h"
#include "render/construction.h"
#include "view/scene.h"
#include "view/screen_mapping.h"

class qv_curve_typed;
class CurveBounds;
struct PassConstruction;
class PassControl;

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
};

// Pen colours of the layers.
constexpr Rgb kNormalAheadColor = {240, 0, 0};
constexpr Rgb kNormalBehindColor = {208, 0, 0};
constexpr Rgb kTangentAheadColor = {0, 255, 255};
constexpr Rgb kTangentBehindColor = {0, 255, 128};
constexpr Rgb kCurveColor = {255, 255, 255};
constexpr Rgb kPedalColor = {255, 255, 0};
constexpr Rgb kInversePedalColor = {255, 204, 0};
constexpr Rgb kEvoluteColor = {221, 255, 0};
constexpr Rgb kTangentEvoluteColor = {255, 0, 255};
constexpr Rgb kDoddleColor = {0, 255, 255};
constexpr Rgb kOrthotomicColor = {255, 128, 192};
constexpr Rgb kCausticColor = {255, 96, 0};
constexpr Rgb kInverseColor = {128, 160, 255};
constexpr Rgb kInvoluteColor = {192, 128, 255};
constexpr Rgb kParallelColor = {0, 64, 192};
constexpr Rgb kOsculatingColor = {0, 0, 0};

// The marker of Q: a circle ten pixels across around Q's pixel (the world origin's, when Q is
// far), outlined in the current pen and filled with the grey brush of the background.
void drawMarker(PlotPass& pass);

// The layers, in the order a pass draws them. Each sets its own pen colour and starts its own
// sweep at tMin.
void drawNormalLines(PlotPass& pass);
void drawTangentLines(PlotPass& pass);
void drawCurve(PlotPass& pass);
void drawPedal(PlotPass& pass);
void drawInversePedal(PlotPass& pass);
void drawEvolute(PlotPass& pass);
void drawTangentEvolute(PlotPass& pass);
void drawDoddle(PlotPass& pass);
void drawOrthotomic(PlotPass& pass);
void drawCaustic(PlotPass& pass);
void drawInverse(PlotPass& pass);
void drawInvolute(PlotPass& pass);
void drawParallels(PlotPass& pass);
void drawOsculatingCircle(PlotPass& pass);

// Each layer's construction at the cursor point `at` of the scene (render/construction.h): what a
// student draws to find the layer's point at t, that point first.
Construction constructNormalLines(const Scene& scene, const CursorPoint& at);
Construction constructTangentLines(const Scene& scene, const CursorPoint& at);
Construction constructCurve(const Scene& scene, const CursorPoint& at);
Construction constructPedal(const Scene& scene, const CursorPoint& at);
Construction constructInversePedal(const Scene& scene, const CursorPoint& at);
Construction constructEvolute(const Scene& scene, const CursorPoint& at);
Construction constructTangentEvolute(const Scene& scene, const CursorPoint& at);
Construction constructDoddle(const Scene& scene, const CursorPoint& at);
Construction constructOrthotomic(const Scene& scene, const CursorPoint& at);
Construction constructCaustic(const Scene& scene, const CursorPoint& at);
Construction constructInverse(const Scene& scene, const CursorPoint& at);
Construction constructInvolute(const Scene& scene, const CursorPoint& at);
Construction constructParallels(const Scene& scene, const CursorPoint& at);
Construction constructOsculatingCircle(const Scene& scene, const CursorPoint& at);

// The circle about `centre` through `from`, drawn only where it crosses the drawing area, in
// segments whose distance from the arc stays under a quarter pixel.
void drawCircleThrough(PlotPass& pass, const Point3& centre, const Point3& from);
