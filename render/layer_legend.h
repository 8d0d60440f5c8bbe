#pragma once

#include "canvas/canvas.h"
#include "render/layers.h"

// How the window names and shows each layer: the render tool's name, the caption of its switch,
// the pen colour of its swatch and the colour's name for a tooltip. In the order a pass draws.
struct LayerLegend {
    const char* name;
    const char* caption;
    Rgb color;
    const char* colorName;
};

constexpr LayerLegend kLayerLegend[] = {
    {"normals", "Normals", kNormalAheadColor, "red"},
    {"tangents", "Tangents", kTangentAheadColor, "cyan and green"},
    {"curve", "Curve", kCurveColor, "white"},
    {"pedal", "Pedal", kPedalColor, "yellow"},
    {"inverse-pedal", "Inverse Pedal", kInversePedalColor, "orange"},
    {"evolute", "Evolute", kEvoluteColor, "yellow-green"},
    {"tangent-evolute", "Tangent Evolute", kTangentEvoluteColor, "magenta"},
    {"doddle", "Doddle", kDoddleColor, "cyan"},
    {"orthotomic", "Orthotomic", kOrthotomicColor, "pink"},
    {"caustic", "Caustic", kCausticColor, "deep orange"},
    {"inverse", "Inverse", kInverseColor, "light blue"},
    {"involute", "Involute", kInvoluteColor, "lavender"},
    {"parallel", "Parallels", kParallelColor, "blue"},
    {"osculating", "Osculating Circle", kOsculatingColor, "black"},
};
