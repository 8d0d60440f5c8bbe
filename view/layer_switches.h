#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

// The switches of the layers, one 32-bit flag (0 or 1) each. The window's record holds one set,
// which every pass first takes from the window's check boxes (or the render tool's --layers).
// The starting values are the record's: curve, normals and tangents on.
struct LayerSwitches {
    std::int32_t showCurve = 1;           // "Curve"
    std::int32_t showNormals = 1;         // "Normals"
    std::int32_t showTangents = 1;        // "Tangents"
    std::int32_t showPedal = 0;           // "Pedal"
    std::int32_t showInversePedal = 0;    // "Inverse Pedal"
    std::int32_t showDoddle = 0;          // "Doddle"
    std::int32_t showEvolute = 0;         // "Evolute"
    std::int32_t showTangentEvolute = 0;  // "Tangent Evolute"
    // The associated curves beyond the first eight, all off until switched on.
    std::int32_t showOrthotomic = 0;  // "Orthotomic"
    std::int32_t showCaustic = 0;     // "Caustic"
    std::int32_t showInverse = 0;     // "Inverse"
    std::int32_t showInvolute = 0;    // "Involute"
    std::int32_t showParallel = 0;    // "Parallels"
    std::int32_t showOsculating = 0;  // "Osculating Circle"
};

// The name of each layer switch, as the render tool and the benchmarks spell it.
struct LayerName {
    const char* name;
    std::int32_t LayerSwitches::*field;
};

// In the order a pass draws the layers.
constexpr LayerName kLayerNames[] = {
    {"normals", &LayerSwitches::showNormals},
    {"tangents", &LayerSwitches::showTangents},
    {"curve", &LayerSwitches::showCurve},
    {"pedal", &LayerSwitches::showPedal},
    {"inverse-pedal", &LayerSwitches::showInversePedal},
    {"evolute", &LayerSwitches::showEvolute},
    {"tangent-evolute", &LayerSwitches::showTangentEvolute},
    {"doddle", &LayerSwitches::showDoddle},
    {"orthotomic", &LayerSwitches::showOrthotomic},
    {"caustic", &LayerSwitches::showCaustic},
    {"inverse", &LayerSwitches::showInverse},
    {"involute", &LayerSwitches::showInvolute},
    {"parallel", &LayerSwitches::showParallel},
    {"osculating", &LayerSwitches::showOsculating},
};

// The switch of that name, or null when no layer has it.
constexpr std::int32_t LayerSwitches::*layerSwitch(std::string_view name)
{
    for (const LayerName& layer : kLayerNames) {
        if (name == layer.name)
            return layer.field;
    }
    return nullptr;
}

// Every switch off.
constexpr LayerSwitches noLayers()
{
    LayerSwitches none;
    for (const LayerName& layer : kLayerNames)
        none.*layer.field = 0;
    return none;
}

// Every switch on.
constexpr LayerSwitches allLayers()
{
    LayerSwitches all;
    for (const LayerName& layer : kLayerNames)
        all.*layer.field = 1;
    return all;
}

// Exactly the named layers on; a name no layer has switches nothing.
constexpr LayerSwitches layersNamed(std::initializer_list<std::string_view> names)
{
    LayerSwitches switches = noLayers();
    for (const std::string_view name : names) {
        if (auto field = layerSwitch(name))
            switches.*field = 1;
    }
    return switches;
}
