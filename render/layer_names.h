#pragma once

#include "plot.h"

// The name of each layer switch, as the render tool and the benchmarks spell it.
struct LayerName {
    const char* name;
    bool LayerSwitches::*field;
};

// In the order a pass draws the layers.
constexpr LayerName kLayerNames[] = {
    {"normals", &LayerSwitches::normals},
    {"tangents", &LayerSwitches::tangents},
    {"curve", &LayerSwitches::curve},
    {"pedal", &LayerSwitches::pedal},
    {"inverse-pedal", &LayerSwitches::inversePedal},
    {"evolute", &LayerSwitches::evolute},
    {"tangent-evolute", &LayerSwitches::tangentEvolute},
    {"doddle", &LayerSwitches::doddle},
};
