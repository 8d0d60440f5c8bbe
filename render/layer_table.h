#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>
#include <string_view>

#include "canvas/canvas.h"
#include "render/grid.h"
#include "render/layers.h"
#include "render/legend.h"
#include "view/scene.h"

// One kind of layer: the name the render tool, scene files and the layer lists use; the caption of
// its switch; the colour of its swatch (in the dark theme; render/theme.h gives the light one) and
// that colour's name for a tooltip in each theme; how it draws; and
// whether what it draws depends on the point Q (a layer that does not draws the same pixels
// wherever Q is); and whether it is built from the curve, as every layer is but the axes and grid
// under the picture and the legend over it: "all" in a list of layers means those built from the
// curve, and the legend lists them; and how it is made at the t-cursor's point (none for those
// not built from the curve); and whether it moves with t while the t-cursor is on (a layer that
// does not draws the same pixels wherever t is).
struct LayerKind {
    const char* name;
    const char* caption;
    Rgb color;
    const char* colorName;
    const char* lightColorName;  // in the light theme
    void (*draw)(PlotPass&);
    bool dependsOnQ;
    bool builtFromCurve = true;
    Construction (*construct)(const Scene&, const CursorPoint&) = nullptr;
    bool followsT = false;
};

// The layers in the order a pass draws them, later ones over earlier ones. Row i is bit i of a
// LayerSet: everything that lists, switches, names or caches layers is made from this table.
inline constexpr LayerKind kLayers[] = {
    {"grid", "Axes and Grid", kAxisColor, "dark grey", "dark grey", drawGrid, false, false},
    {"normals", "Normals", kNormalAheadColor, "red", "red", drawNormalLines, false, true,
     constructNormalLines},
    {"tangents", "Tangents", kTangentAheadColor, "cyan and green", "teal and green",
     drawTangentLines, false, true, constructTangentLines},
    {"curve", "Curve", kCurveColor, "white", "black", drawCurve, false, true, constructCurve},
    {"pedal", "Pedal", kPedalColor, "yellow", "ochre", drawPedal, true, true, constructPedal},
    {"inverse-pedal", "Inverse Pedal", kInversePedalColor, "orange", "dark orange",
     drawInversePedal, true, true, constructInversePedal},
    {"evolute", "Evolute", kEvoluteColor, "yellow-green", "olive green", drawEvolute, false, true,
     constructEvolute},
    {"tangent-evolute", "Tangent Evolute", kTangentEvoluteColor, "magenta", "magenta",
     drawTangentEvolute, false, true, constructTangentEvolute},
    {"doddle", "Doddle", kDoddleColor, "cyan", "teal", drawDoddle, true, true, constructDoddle},
    {"orthotomic", "Orthotomic", kOrthotomicColor, "pink", "raspberry", drawOrthotomic, true, true,
     constructOrthotomic},
    {"caustic", "Caustic", kCausticColor, "deep orange", "deep orange", drawCaustic, true, true,
     constructCaustic},
    {"inverse", "Inverse", kInverseColor, "light blue", "blue", drawInverse, true, true,
     constructInverse},
    {"involute", "Involute", kInvoluteColor, "lavender", "violet", drawInvolute, false, true,
     constructInvolute},
    {"parallel", "Parallels", kParallelColor, "blue", "navy", drawParallels, false, true,
     constructParallels},
    {"osculating", "Osculating Circle", kOsculatingColor, "black", "grey", drawOsculatingCircle,
     true, true, constructOsculatingCircle, true},
    {"legend", "Legend", kAxisColor, "dark grey", "dark grey", drawLegend, false, false},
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

// Every layer built from the curve on: what "all" means in a list of layers.
inline LayerSet allLayers()
{
    LayerSet layers;
    for (std::size_t i = 0; i < kLayerCount; ++i)
        layers.set(i, kLayers[i].builtFromCurve);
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
