#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "canvas/canvas.h"
#include "curves/typed_construction.h"
#include "render/construction.h"
#include "render/faithful.h"
#include "view/scene.h"

struct PlotPass;

// The layers of the constructions a user typed (curves/typed_construction.h), as a pass draws
// them: after every built-in layer but the legend, each to the pixel (render/faithful.h) in its
// colour, whether Fine Drawing is on or not; the legend lists them after the built-in layers, and
// the t-cursor shows each one's point at t (an envelope's line at t with its point of contact).

// One construction a pass draws: bound to the pass's curve for its Q, k and d, in its colour.
struct PassConstruction {
    std::shared_ptr<const ConstructionEvaluator> evaluator;
    Rgb color;
};

// The typed form of the scene's curve that constructions are built on: the typed curve itself,
// or a built-in's typed twin (qv_curve::typedTwin, parsed anew: a few milliseconds); null when
// the scene has no curve or its curve has no twin.
std::shared_ptr<const qv_curve_typed> constructionCurveOf(const Scene& scene);
// The same for a curve given itself.
std::shared_ptr<const qv_curve_typed> typedFormOf(const std::shared_ptr<const qv_curve>& curve);

// The colour of the scene's construction at `index` of Scene::constructions: its own, or the
// palette's.
Rgb constructionColor(const TypedConstruction& construction, std::size_t index);

// The scene's constructions that are on and that `curve` can have, bound for the scene's Q, k and
// d, in the scene's order. A line that does not read, or reads a name the curve has no constant
// of, draws nothing.
std::vector<PassConstruction>
passConstructionsOf(const Scene& scene, const std::shared_ptr<const qv_curve_typed>& curve);

// Those that depend on Q bound again for the scene's Q; the others are kept as they are.
void moveQ(std::vector<PassConstruction>& constructions, const Scene& scene);

// Draws the pass's construction `index` (PlotPass::constructions), with the marker of Q when it
// reads Q.
void drawTypedConstruction(PlotPass& pass, std::size_t index);

// A construction's make at P(t): its point at the scene's t, and for an envelope its line there.
Construction constructTyped(const PassConstruction& construction, double t);

// The layer of a typed construction (curves/typed_construction.h), refined for `screen` as the
// point layers are, over t in [tMin, rangeEnd()] of the curve it is bound to. Its formulas are
// not known to read only the direction of P', so the zeros of the speed are not sought: next to
// a cusp it may be marked undecided where a built-in layer is drawn.
FaithfulDrawing traceConstruction(const ConstructionEvaluator& construction,
                                  const ScreenMapping& screen, int budget = kBoundBudget,
                                  PassControl* control = nullptr, std::int32_t unitsPerPixel = 1);

// Draws that layer in the current pen colour: its pieces, then the marks of its undecided
// stretches.
void drawConstructionLayer(PlotPass& pass, const ConstructionEvaluator& construction);
