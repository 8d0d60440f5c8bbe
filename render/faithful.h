#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "canvas/canvas.h"
#include "curves/typed_curve.h"
#include "render/pass.h"
#include "view/scene.h"
#include "view/screen_mapping.h"

struct PlotPass;
class PassControl;
class CurveBounds;

// Drawing a layer to the pixel: the layer as its own curve of t, refined where the bounds of its
// formula over a stretch of t cannot show that a straight segment stays within kTolerancePixels
// of it, in pixels of the pass's view.
//
// The refinement starts from kStartCells equal stretches of the curve's range. Each stretch is
// bounded as a whole with interval arithmetic on the curve's compiled formulas and their
// derivatives (curves/interval.h, curves/dual.h): the layer point L(t) and its derivative L'(t),
// both in pixels. A stretch is then
// - drawn as the segment from L(t0) to L(t1) when L and L' are bounded and defined throughout
//   and (t1 - t0) / 4 |width of L'| <= kTolerancePixels: the layer then stays within that of the
//   segment, and the segment within that of the layer, both ways at once. Where that fails, the
//   bounds of L'' may show it instead: (t1 - t0)^2 / 8 |largest L''| <= kTolerancePixels (asked
//   only where the first test misses by at most 64 times: past that the stretch is split);
// - drawn as k equal segments through k - 1 more points of the layer, k at most 32, where the
//   same bound shows that each k-th of the stretch would be drawn: the bound of L' over the
//   whole holds over each part, so the first test gives a k-th of its figure there, and the
//   second a k^2-th. The layer's Taylor models (curves/taylor_model.h) do the same with the bend
//   of their figure, which shrinks as the square of the part, where the rest is small;
// - left out when the bounds of L lie wholly outside the drawing area (kMarginPixels beyond its
//   edge), or L has no value anywhere in it;
// - otherwise split: in as many parts as the bound asks for when it is finite (it shrinks with the
//   square of the stretch), at most 16, else in two. A stretch narrower than kPointWidth of the
//   range is a single point as doubles see it (a pole, the end of a domain): the layer breaks
//   there.
// The speed |P'| of the curve vanishes at a cusp, and every layer that reads the direction of P'
// is a quotient of small numbers near it, whose bounds as written blow up. So the zeros of the
// speed are found first (stretches where the bounds of P' hold 0, halved down to a few ulps, then
// Newton's steps), the start stretches are cut there, and a stretch near a zero s that the plain
// bounds cannot settle is bounded again through P' = (t - s) g, with g bounded from P'(s) and the
// higher derivatives of P over the stretch and s (see NearZeroJets in render/refinement.h).
//
// Each pass splits every open stretch; when the stretches still open would take more than what
// is left of kBoundBudget bounds, refinement stops and they are undecided: each run of them is
// marked by a hatched rectangle in the layer's colour over the bounds of L there (the whole
// pixels they touch), clipped to the area, and nothing else is drawn for them. Nothing is joined
// across a stretch that is not drawn.
//
// The bounds of the curve and its derivatives over a stretch do not depend on the layer, Q or the
// view: every layer of a pass takes them from one CurveBounds, which a frame cache keeps through a
// drag, and each layer's bounds are its formula over them.
//
// A layer that reads Q (the pedal, inverse pedal, doddle, orthotomic, caustic and inverse) is
// refined in two steps, so that a drag of Q need not refine it again at every step. The view is
// cut into squares of 16 pixels (8 for the caustic, whose point moves far with Q). The layer is
// first refined for every Q of the square Q lies in, Q entering its bounds as the square's
// bounds, with half the budget, down to a quarter of a start stretch; below that a stretch is
// split further only where Q at the square's centre could not settle it either (near a cusp),
// and left to each Q where only the spread of Q keeps it open. What this settles holds for each
// Q of the square, and CurveBounds keeps it. The stretches it leaves open (about a pole that
// moves with Q, where no drawing serves the whole square, or past its budget) are then refined
// for Q alone, and the drawn stretches' ends are the layer's points at Q. A step of a drag within
// the square costs those points and the stretches left open, not a refinement; a pass at Q draws
// the same whether a drag led there or not.
//
// The involute P - s T reads the arc length s from the start of the range, which no bound of the
// curve over one stretch gives: it is bounded along the whole range first (ArcLengthBounds,
// render/arc_bounds.h), restarting where the equal steps restart it, and its derivative is
// -s T'. Where s is not known to within kArcPrecisionPixels (next to a pole, where it runs to
// infinity), a stretch is marked undecided rather than split.
//
// Whether a pass draws this way: a typed curve without `samples` always, a built-in with Fine
// Drawing on (see faithfulCurveOf in render/pass.h).

// The largest distance, in pixels, between a drawn segment and the layer, before the segment's
// ends are rounded to whole pixels.
constexpr double kTolerancePixels = 0.25;
// Bounds of a stretch computed per layer, at most: each costs about as much as a few points of the
// layer. Points drawn per layer stay below 32 (kStartCells + kBoundBudget).
constexpr int kBoundBudget = 20000;
// How far outside the area a layer still counts as on it, in pixels.
constexpr double kMarginPixels = 2.0;
// The involute's arc length s is known to within this, in pixels of the view, where its segments
// are drawn (render/arc_bounds.h): each drawn end lies within half of it of the one s gives.
constexpr double kArcPrecisionPixels = 0.04;
// The bounds of s take at most this part of a layer's budget (1 / kArcBudgetShare).
constexpr int kArcBudgetShare = 4;

// What one layer draws: pieces of connected pixels (each piece one MoveTo, then LineTos), and the
// marked boxes of undecided stretches. `bounds` counts the bounds computed.
struct FaithfulDrawing {
    std::vector<std::vector<Pixel>> pieces;
    std::vector<PixelBox> undecided;
    int bounds = 0;
};

// How a layer is drawn to the pixel: its formula (render/layer_formula.h) refined from the curve's
// bounds for Q, k and d of `scene` and for `screen`, over t in [tMin, rangeEnd()] of the curve.
// `budget` is kBoundBudget but in tests. Each bound is reported to `control`, when given, which
// may stop the refinement there (render/pass_control.h). `unitsPerPixel` canvas units of `screen`
// make a pixel of the picture (see renderPlot): the tolerance and the marks are in its pixels.
// traceLayer<Formula> (render/refinement.h), instantiated in the layer's own file, is one.
using LayerTrace = FaithfulDrawing (*)(CurveBounds& bounds, const Scene& scene,
                                       const ScreenMapping& screen, int budget,
                                       PassControl* control, std::int32_t unitsPerPixel);
template <typename Formula>
FaithfulDrawing traceLayer(CurveBounds& bounds, const Scene& scene, const ScreenMapping& screen,
                           int budget, PassControl* control, std::int32_t unitsPerPixel);

// The layer `trace` draws, of `curve`, from bounds made for it alone.
FaithfulDrawing traceFaithfully(const qv_curve_typed& curve, LayerTrace trace, const Scene& scene,
                                const ScreenMapping& screen, int budget = kBoundBudget,
                                PassControl* control = nullptr, std::int32_t unitsPerPixel = 1);
// The same from the curve's kept bounds, adding to them: it draws the same.
FaithfulDrawing traceFaithfully(CurveBounds& bounds, LayerTrace trace, const Scene& scene,
                                const ScreenMapping& screen, int budget = kBoundBudget,
                                PassControl* control = nullptr, std::int32_t unitsPerPixel = 1);

// Draws what a layer's trace drew in the current pen colour: its pieces, then the marks of its
// undecided stretches (hatched boxes clipped to the area).
void drawTrace(PlotPass& pass, const FaithfulDrawing& drawing);
