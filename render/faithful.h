#pragma once

#include <cstddef>
#include <vector>

#include "curves/typed_curve.h"
#include "render/layers.h"
#include "view/scene.h"
#include "view/screen_mapping.h"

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
//   bounds of L'' may show it instead: (t1 - t0)^2 / 8 |largest L''| <= kTolerancePixels;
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
// higher derivatives of P over the stretch and s (see NearZeroJets in faithful.cpp).
//
// Each pass splits every open stretch; when the stretches still open would take more than what
// is left of kBoundBudget bounds, refinement stops and they are undecided: each run of them is
// marked by a hatched rectangle in the layer's colour over the bounds of L there (the whole
// pixels they touch), clipped to the area, and nothing else is drawn for them. Nothing is joined
// across a stretch that is not drawn.
//
// Whether a pass draws this way: with Fine Drawing on, a typed curve without `samples` and a
// built-in (see faithfulCurveOf in layers.h).

// The largest distance, in pixels, between a drawn segment and the layer, before the segment's
// ends are rounded to whole pixels.
constexpr double kTolerancePixels = 0.25;
// Equal stretches of the range to start from.
constexpr int kStartCells = 64;
// Bounds of a stretch computed per layer, at most: each costs about as much as a few points of the
// layer. Points drawn per layer stay below kStartCells + kBoundBudget.
constexpr int kBoundBudget = 20000;
// A stretch narrower than this part of the range is one point.
constexpr double kPointWidth = 0x1p-32;
// How far outside the area a layer still counts as on it, in pixels.
constexpr double kMarginPixels = 2.0;

// The point layers, each a curve of t.
enum class FaithfulLayer {
    Curve,
    Pedal,
    InversePedal,
    Evolute,
    TangentEvolute,
    Doddle,
    Orthotomic,
    Caustic,
    Inverse,
    ParallelAhead,
    ParallelBehind,
};

// A rectangle of pixels, bounds included, in the area's pixel coordinates.
struct PixelBox {
    double left = 0.0;
    double top = 0.0;
    double right = 0.0;
    double bottom = 0.0;
};

// What one layer draws: pieces of connected pixels (each piece one MoveTo, then LineTos), and the
// marked boxes of undecided stretches. `bounds` counts the bounds computed.
struct FaithfulDrawing {
    std::vector<std::vector<Pixel>> pieces;
    std::vector<PixelBox> undecided;
    int bounds = 0;
};

// The layer of `curve` for Q, k and d of `scene`, refined for `screen`, over t in
// [curve.tMin, curve.rangeEnd()]. `budget` is kBoundBudget but in tests. Each bound is reported
// to `control`, when given, which may stop the refinement there (render/pass_control.h).
FaithfulDrawing traceFaithfully(const qv_curve_typed& curve, FaithfulLayer layer,
                                const Scene& scene, const ScreenMapping& screen,
                                int budget = kBoundBudget, PassControl* control = nullptr);

// Draws the layer of the pass's faithful curve in the current pen colour: its pieces, then the
// marks of its undecided stretches.
void drawFaithfully(PlotPass& pass, FaithfulLayer layer);
