#pragma once

#include "app/window_state.h"
#include "platform/canvas.h"

// The drawing area a pass draws on: its canvas (absent while the area has none) and its size in
// pixels.
struct DrawingArea {
    Canvas* canvas = nullptr;
    int width = 0;
    int height = 0;
};

// The checked state of the eight layer check boxes, read at the start of every pass.
struct LayerSwitches {
    bool curve = true;            // "Curve"
    bool normals = false;         // "Normals"
    bool tangents = false;        // "Tangents"
    bool pedal = false;           // "Pedal"
    bool inversePedal = false;    // "Inverse Pedal"
    bool doddle = false;          // "Doddle"
    bool evolute = false;         // "Evolute"
    bool tangentEvolute = false;  // "Tangent Evolute"
};

// The grey of the drawing area's background.
constexpr Rgb kBackgroundGray = {128, 128, 128};

// Every redraw: fill the drawing area with grey, then run one plot pass. Draws nothing while the
// area has no canvas or the window has no current curve.
void repaintPlot(WindowState& window, const DrawingArea& area, const LayerSwitches& boxes);

// One plot pass over an area just filled with grey: recompute the screen mapping, take the
// switches from `boxes`, then draw every switched-on layer in order: normal lines, tangent lines,
// curve, pedal, inverse pedal, evolute, tangent evolute, doddle. Allocates nothing.
void drawPlot(WindowState& window, const DrawingArea& area, const LayerSwitches& boxes);
