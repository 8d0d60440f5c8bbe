#pragma once

#include <cstdint>

#include "canvas/canvas.h"
#include "view/scene.h"
#include "view/screen_mapping.h"

// One repaint of a scene: fill the drawing area that `screen` maps to with grey (white in the light
// theme), then draw every layer of the scene that is on, in the order of the layer table, through
// `screen`, and with the t-cursor on each one's construction at P(t) over them all
// (render/construction.h). Reads the scene and writes nothing back; draws nothing when the scene
// has no curve. Allocates nothing when every layer is drawn in equal steps; a layer drawn to the
// pixel (render/faithful.h) keeps its stretches of t while it refines them.
void renderPlot(const Scene& scene, const ScreenMapping& screen, Canvas& canvas);
// The same, drawn `unitsPerPixel` canvas units to each pixel of the picture (a vector picture
// finer than its pixels): `screen` maps to that many more units, and the marks of a fixed size in
// pixels grow with it.
void renderPlot(const Scene& scene, const ScreenMapping& screen, Canvas& canvas,
                std::int32_t unitsPerPixel);

// The same over a drawing area: its canvas, through the scene's view over the area's size.
// Draws nothing while the area has no canvas.
void renderPlot(const Scene& scene, const DrawingArea& area);
// The same drawn `scale` (>= 1) times as large, for print: `area` has the scaled size, and the
// lines, the marks and the numbers are `scale` times as wide. A scale of 1 is renderPlot's
// picture.
void renderScaledPlot(const Scene& scene, const DrawingArea& area, std::int32_t scale);
