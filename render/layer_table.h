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
// wherever Q is); and how it is made at the t-cursor's point.
struct LayerKind {
    const char* name;
    const char* caption;
    Rgb color;
    const char* colorName;
    void (*draw)(PlotPass&);
    bool dependsOnQ;
    Construction (*construct)(const Scene&, const CursorPoint&);
};

// The layers in the order a pass draws them, later ones over earlier ones. Row i is bit i of a
// LayerSet: everything that lists, switches, names or caches layers is made from this table.
inline constexpr LayerKind kLayers[] = {
    {"normals", "Normals", kNormalAheadColor, "red", drawNormalLines, false, constructNormalLines},
    {"tangents", "Tangents", kTangentAheadColor, "cyan and green", drawTangentLines, false,
     constructTangentLines},
    {"curve", "Curve", kCurveColor, "white", drawCurve, false, constructCurve},
    {"pedal", "Pedal", kPedalColor, "yellow", drawPedal, true, constructPedal},
    {"inverse-pedal", "Inverse Pedal", kInversePedalColor, "orange", drawInversePedal, true,
     constructInversePedal},
    {"evolute", "Evolute", kEvoluteColor, "yellow-green", drawEvolute, false, constructEvolute},
    {"tangent-evolute", "Tangent Evolute", kTangentEvoluteColor, "magenta", drawTangentEvolute,
     false, constructTangentEvolute},
    {"doddle", "Doddle", kDoddleColor, "cyan", drawDoddle, true, constructDoddle},
    {"orthotomic", "Orthotomic", kOrthotomicColor, "pink", drawOrthotomic, true,
     constructOrthotomic},
    {"caustic", "Caustic", kCausticColor, "deep orange", drawCaustic, true, constructCaustic},
    {"inverse", "Inverse", kInverseColor, "light blue", drawInverse, true, constructInverse},
    {"involute", "Involute", kInvoluteColor, "lavender", drawInvolute, false, constructInvolute},
    {"parallel", "Parallels", kParallelColor, "blue", drawParallels, false, constructParallels},
    {"osculating", "Osculating Circle", kOsculatingColor, "black", drawOsculatingCircle, true,
     constructOsculatingCircle},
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
