#pragma once

#include <cstddef>
#include <initializer_list>
#include <string_view>

#include "canvas/canvas.h"
#include "render/layers.h"
#include "view/scene.h"

// One kind of layer: the name the render tool, scene files and the layer lists use; the caption of
// its switch; the colour of its swatch and that colour's name for a tooltip; how it draws; and
// whether what it draws depends on the point Q (a layer that does not draws the same pixels
// wherever Q is).
struct LayerKind {
    const char* name;
    const char* caption;
    Rgb color;
    const char* colorName;
    void (*draw)(PlotPass&);
    bool dependsOnQ;
};

// The layers in the order a pass draws them, later ones over earlier ones. Row i is bit i of a
// LayerSet: everything that lists, switches, names or caches layers is made from this table.
inline constexpr LayerKind kLayers[] = {
    {"normals", "Normals", kNormalAheadColor, "red", drawNormalLines, false},
    {"tangents", "Tangents", kTangentAheadColor, "cyan and green", drawTangentLines, false},
    {"curve", "Curve", kCurveColor, "white", drawCurve, false},
    {"pedal", "Pedal", kPedalColor, "yellow", drawPedal, true},
    {"inverse-pedal", "Inverse Pedal", kInversePedalColor, "orange", drawInversePedal, true},
    {"evolute", "Evolute", kEvoluteColor, "yellow-green", drawEvolute, false},
    {"tangent-evolute", "Tangent Evolute", kTangentEvoluteColor, "magenta", drawTangentEvolute,
     false},
    {"doddle", "Doddle", kDoddleColor, "cyan", drawDoddle, true},
    {"orthotomic", "Orthotomic", kOrthotomicColor, "pink", drawOrthotomic, true},
    {"caustic", "Caustic", kCausticColor, "deep orange", drawCaustic, true},
    {"inverse", "Inverse", kInverseColor, "light blue", drawInverse, true},
    {"involute", "Involute", kInvoluteColor, "lavender", drawInvolute, false},
    {"parallel", "Parallels", kParallelColor, "blue", drawParallels, false},
    {"osculating", "Osculating Circle", kOsculatingColor, "black", drawOsculatingCircle, true},
};
static_assert(std::size(kLayers) == kLayerCount, "a LayerSet has one bit per row of kLayers");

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

// Every layer on.
inline LayerSet allLayers()
{
    return LayerSet().set();
}
