#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>
#include <string_view>

#include "canvas/canvas.h"
#include "render/grid.h"
#include "render/layer_kind.h"
#include "render/layers/caustic.h"
#include "render/layers/curve.h"
#include "render/layers/evolutes.h"
#include "render/layers/inverse.h"
#include "render/layers/involute.h"
#include "render/layers/lines.h"
#include "render/layers/orthotomic.h"
#include "render/layers/osculating.h"
#include "render/layers/parallels.h"
#include "render/layers/pedals.h"
#include "render/layers/points.h"
#include "render/legend.h"
#include "render/theme.h"
#include "render/typed_layers.h"
#include "view/scene.h"

// The layers in the order a pass draws them, later ones over earlier ones. Row i is bit i of a
// LayerSet: everything that lists, switches, names, styles or caches layers is made from this
// table. The light theme's pens are each at least 3:1 in contrast with white by the WCAG formula
// (a relative luminance of at most 0.3), keeping their dark pen's hue where they can.
//   name, caption, dark and light colour and their names, equal steps, to the pixel, reads Q,
//   derivatives of the curve, built from the curve, construction at t, follows t, the second pen
//   of a family of lines (dark, light), two pens, one of "all".
inline constexpr LayerKind kLayers[] = {
    {"grid",
     "Axes and Grid",
     kAxisColor,
     kAxisColor,
     "dark grey",
     "dark grey",
     [](PlotPass& pass, const LayerKind&) { drawGrid(pass); },
     {},
     false,
     0,
     false},
    {"normals",
     "Normals",
     {240, 0, 0},
     {200, 0, 0},
     "red",
     "red",
     drawNormalLines,
     {},
     false,
     1,
     true,
     constructNormalLines,
     false,
     {208, 0, 0},
     {140, 0, 0},
     true},
    {"tangents",
     "Tangents",
     {0, 255, 255},
     {0, 125, 140},
     "cyan and green",
     "teal and green",
     drawTangentLines,
     {},
     false,
     1,
     true,
     constructTangentLines,
     false,
     {0, 255, 128},
     {0, 128, 60},
     true},
    {"curve",
     "Curve",
     {255, 255, 255},
     {0, 0, 0},
     "white",
     "black",
     drawCurve,
     {&traceLayer<faithful::CurveFormula>},
     false,
     0,
     true,
     constructCurve},
    {"pedal",
     "Pedal",
     {255, 255, 0},
     {160, 120, 0},
     "yellow",
     "ochre",
     drawPedal,
     {&traceLayer<faithful::PedalFormula>},
     true,
     1,
     true,
     constructPedal},
    {"inverse-pedal",
     "Inverse Pedal",
     {255, 204, 0},
     {200, 100, 0},
     "orange",
     "dark orange",
     drawInversePedal,
     {&traceLayer<faithful::InversePedalFormula>},
     true,
     1,
     true,
     constructInversePedal},
    {"evolute",
     "Evolute",
     {221, 255, 0},
     {90, 140, 0},
     "yellow-green",
     "olive green",
     drawEvolute,
     {&traceLayer<faithful::EvoluteFormula>},
     false,
     2,
     true,
     constructEvolute},
    // The envelope of the tangent lines is the curve itself: drawn to the pixel, its formula is
    // the curve's.
    {"tangent-evolute",
     "Tangent Evolute",
     {255, 0, 255},
     {190, 0, 190},
     "magenta",
     "magenta",
     drawTangentEvolute,
     {&traceLayer<faithful::CurveFormula>},
     false,
     1,
     true,
     constructTangentEvolute},
    {"doddle",
     "Doddle",
     {0, 255, 255},
     {0, 125, 140},
     "cyan",
     "teal",
     drawDoddle,
     {&traceLayer<faithful::DoddleFormula>},
     true,
     1,
     true,
     constructDoddle},
    {"orthotomic",
     "Orthotomic",
     {255, 128, 192},
     {210, 40, 120},
     "pink",
     "raspberry",
     drawOrthotomic,
     {&traceLayer<faithful::OrthotomicFormula>},
     true,
     1,
     true,
     constructOrthotomic},
    {"caustic",
     "Caustic",
     {255, 96, 0},
     {220, 70, 0},
     "deep orange",
     "deep orange",
     drawCaustic,
     {&traceLayer<faithful::CausticFormula>},
     true,
     2,
     true,
     constructCaustic},
    {"inverse",
     "Inverse",
     {128, 160, 255},
     {40, 80, 220},
     "light blue",
     "blue",
     drawInverse,
     {&traceLayer<faithful::InverseFormula>},
     true,
     0,
     true,
     constructInverse},
    {"involute",
     "Involute",
     {192, 128, 255},
     {120, 60, 200},
     "lavender",
     "violet",
     drawInvolute,
     {&traceLayer<faithful::InvoluteFormula>},
     false,
     1,
     true,
     constructInvolute},
    {"parallel",
     "Parallels",
     {0, 64, 192},
     {0, 50, 140},
     "blue",
     "navy",
     drawParallels,
     {&traceLayer<faithful::ParallelAheadFormula>, &traceLayer<faithful::ParallelBehindFormula>},
     false,
     1,
     true,
     constructParallels},
    {"osculating",
     "Osculating Circle",
     {0, 0, 0},
     {100, 100, 100},
     "black",
     "grey",
     drawOsculatingCircle,
     {},
     true,
     2,
     true,
     constructOsculatingCircle,
     true},
    // The marks of the curve's remarkable points: searched once per curve, not one of "all", so
    // that a picture of every construction stays as it was.
    {"points",
     "Points",
     {64, 255, 64},
     {0, 120, 0},
     "bright green",
     "dark green",
     drawPoints,
     {},
     false,
     0,
     true,
     constructPoints,
     false,
     {},
     {},
     false,
     false},
    {"legend",
     "Legend",
     kAxisColor,
     kAxisColor,
     "dark grey",
     "dark grey",
     [](PlotPass& pass, const LayerKind&) { drawLegend(pass, kLayers, kLayerCount); },
     {},
     false,
     0,
     false},
};
static_assert(std::size(kLayers) == kLayerCount, "a LayerSet has one bit per row of kLayers");

// The rows in the order the lists of layer names give them (--help, --list-layers, a refusal): the
// layers built from the curve in the table's order, then the others.
constexpr std::array<std::size_t, kLayerCount> layerListingOrder()
{
    std::array<std::size_t, kLayerCount> order{};
    std::size_t next = 0;
    for (const bool fromCurve : {true, false}) {
        for (std::size_t i = 0; i < kLayerCount; ++i) {
            if (kLayers[i].builtFromCurve == fromCurve)
                order[next++] = i;
        }
    }
    return order;
}
inline constexpr std::array<std::size_t, kLayerCount> kLayerListingOrder = layerListingOrder();

// The row of the layer of that name, or kLayerCount when no layer has it.
constexpr std::size_t layerIndex(std::string_view name)
{
    for (std::size_t i = 0; i < kLayerCount; ++i) {
        if (name == kLayers[i].name)
            return i;
    }
    return kLayerCount;
}

// Exactly the named layers on; a name no layer has switches nothing.
inline LayerSet layersNamed(std::initializer_list<std::string_view> names)
{
    LayerSet layers;
    for (const std::string_view name : names) {
        if (const std::size_t i = layerIndex(name); i < kLayerCount)
            layers.set(i);
    }
    return layers;
}

// The layers a view shows when none are named: the curve alone.
inline LayerSet defaultLayers()
{
    return layersNamed({"curve"});
}

// Every layer built from the curve on but those left out of "all" (the points): what "all" means
// in a list of layers.
inline LayerSet allLayers()
{
    LayerSet layers;
    for (std::size_t i = 0; i < kLayerCount; ++i)
        layers.set(i, kLayers[i].builtFromCurve && kLayers[i].inAll);
    return layers;
}

// The steps of a pass in the order it draws them, each as `step(i)`: the rows of the table in
// order, with the typed constructions (render/typed_layers.h), numbered kLayerCount + j, before
// the legend, which lists them too.
template <typename Step> void forEachPassStep(std::size_t constructionCount, Step&& step)
{
    constexpr std::size_t kLegend = layerIndex("legend");
    for (std::size_t i = 0; i < kLayerCount; ++i) {
        if (i == kLegend) {
            for (std::size_t j = 0; j < constructionCount; ++j)
                step(kLayerCount + j);
        }
        step(i);
    }
}

// The colour that `dark`, a colour of the dark theme from outside a layer (a typed construction's,
// a swatch's), is drawn in under `theme`: the theme's own colours as themeOwnColor gives them, a
// layer's pen as the same pen of the first row that has it; in the light theme any other as
// readableOnWhite makes it.
inline Rgb themedColor(Rgb dark, Theme theme)
{
    if (theme == Theme::Dark)
        return dark;
    if (const Rgb own = themeOwnColor(dark, theme); !(own == dark))
        return own;
    for (const LayerKind& layer : kLayers) {
        if (!layer.builtFromCurve)
            continue;
        if (layer.color == dark)
            return layer.lightColor;
        if (layer.twoPens && layer.behindColor == dark)
            return layer.lightBehindColor;
    }
    return readableOnWhite(dark);
}

// The pass's typed constructions in the colours of the scene's theme (themedColor).
inline void themeConstructions(std::vector<PassConstruction>& constructions, Theme theme)
{
    for (PassConstruction& c : constructions)
        c.color = themedColor(c.color, theme);
}

// The osculating circle a picture of `scene` shows: none while its layer is off or the scene has
// no curve; at P(t) with the t-cursor on; else at the curve point nearest Q.
inline OsculatingCircle osculatingCircleOf(const Scene& scene)
{
    if (!scene.layers.test(layerIndex("osculating")) || scene.curve == nullptr)
        return {};
    const qv_curve& curve = *scene.curve;
    return scene.tCursor ? osculatingCircleAt(curve, scene.t, curve.tMin, curve.tMax, curve.tStep)
                         : osculatingCircleNearest(curve, curve.tMin, curve.tMax, curve.tStep,
                                                   scene.pedalPoint);
}
