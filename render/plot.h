#pragma once

#include "canvas/canvas.h"
#include "view/window_state.h"

// The grey of the drawing area's background.
constexpr Rgb kBackgroundGray = {128, 128, 128};

// Every redraw: fill the drawing area with grey, then run one plot pass. Draws nothing while the
// area has no canvas or the window has no current curve.
void renderPlot(WindowState& window, const DrawingArea& area, const LayerSwitches& boxes);

// One plot pass over an area just filled with grey: store this area's screen mapping and the
// switches `boxes` in the record, then draw every switched-on layer in order: normal lines,
// tangent lines, curve, pedal, inverse pedal, evolute, tangent evolute, doddle. Allocates nothing.
void drawPlot(WindowState& window, const DrawingArea& area, const LayerSwitches& boxes);
