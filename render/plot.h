#pragma once

#include <cstdint>

#include "canvas/canvas.h"
#include "render/layers.h"
#include "view/layer_switches.h"
#include "view/window_state.h"

// The grey of the drawing area's background.
constexpr Rgb kBackgroundGray = {128, 128, 128};

// A layer of the plot: its switch, how it draws, and whether what it draws depends on the point Q
// (the record's pedalPoint). A layer that does not draws the same pixels wherever Q is.
struct LayerDrawing {
    std::int32_t LayerSwitches::*on;
    void (*draw)(PlotPass&);
    bool dependsOnQ;
};

// The layers in the order a pass draws them, later ones over earlier ones.
inline constexpr LayerDrawing kLayerDrawings[] = {
    {&LayerSwitches::showNormals, drawNormalLines, false},
    {&LayerSwitches::showTangents, drawTangentLines, false},
    {&LayerSwitches::showCurve, drawCurve, false},
    {&LayerSwitches::showPedal, drawPedal, true},
    {&LayerSwitches::showInversePedal, drawInversePedal, true},
    {&LayerSwitches::showEvolute, drawEvolute, false},
    {&LayerSwitches::showTangentEvolute, drawTangentEvolute, false},
    {&LayerSwitches::showDoddle, drawDoddle, true},
    {&LayerSwitches::showOrthotomic, drawOrthotomic, true},
    {&LayerSwitches::showCaustic, drawCaustic, true},
    {&LayerSwitches::showInverse, drawInverse, true},
    {&LayerSwitches::showInvolute, drawInvolute, false},
    {&LayerSwitches::showParallel, drawParallels, false},
    {&LayerSwitches::showOsculating, drawOsculatingCircle, true},
};

// Every redraw: fill the drawing area with grey, then run one plot pass. Draws nothing while the
// area has no canvas or the window has no current curve.
void renderPlot(WindowState& window, const DrawingArea& area, const LayerSwitches& boxes);

// One plot pass over an area just filled with grey: store this area's screen mapping and the
// switches `boxes` in the record, then draw every switched-on layer of kLayerDrawings in order.
// Allocates nothing.
void drawPlot(WindowState& window, const DrawingArea& area, const LayerSwitches& boxes);
