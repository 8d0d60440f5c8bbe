#pragma once

#include "canvas/canvas.h"
#include "render/construction.h"
#include "render/faithful.h"
#include "render/pass.h"
#include "view/scene.h"

// How a layer is drawn to the pixel: the trace of its formula (render/faithful.h), and for a layer
// of two curves (the parallels) the second one's, drawn after the first in the same pen. Null
// where the layer is drawn in equal steps whatever the curve.
struct LayerTraces {
    LayerTrace first = nullptr;
    LayerTrace second = nullptr;
};

// One kind of layer, all that is known of it in one row: the name the render tool, scene files
// and the layer lists use; the caption of its switch; its colours in each theme (the swatch and
// its pen; for a family of lines, the pen of the half ahead of the curve point, with that of the
// half behind) and their names for a tooltip; how it draws in equal steps and to the pixel; what
// it reads: Q (a layer that does not draws the same pixels wherever Q is), and the highest
// derivative of the curve it needs; whether it is built from the curve, as every layer is but the
// axes and grid under the picture and the legend over it ("all" in a list of layers means those,
// and the legend lists them); how it is made at the t-cursor's point (none for those not built
// from the curve); and whether it moves with t while the t-cursor is on (a layer that does not
// draws the same pixels wherever t is).
struct LayerKind {
    const char* name;
    const char* caption;
    Rgb color;
    Rgb lightColor;
    const char* colorName;
    const char* lightColorName;
    // Draws the layer in equal steps, after the pass's opening (drawLayer): `kind` is its own row.
    void (*draw)(PlotPass& pass, const LayerKind& kind);
    LayerTraces traces;
    bool readsQ;
    int derivatives;
    bool builtFromCurve = true;
    Construction (*construct)(const Scene&, const CursorPoint&) = nullptr;
    bool followsT = false;
    // A family of lines sets its two pens at every line itself: the opening sets none.
    Rgb behindColor = {};
    Rgb lightBehindColor = {};
    bool twoPens = false;
    // Switched on by "all" in a list of layers. The points are not: a search for them is heavier
    // than a repaint, and a picture of every construction stays as it was without them.
    bool inAll = true;

    // The layer's pen, and the second pen of a family of lines, in `theme`.
    constexpr Rgb colorIn(Theme theme) const { return theme == Theme::Light ? lightColor : color; }
    constexpr Rgb behindColorIn(Theme theme) const
    {
        return theme == Theme::Light ? lightBehindColor : behindColor;
    }
};

// Draws one layer of a pass: the opening every layer built from the curve shares (its pen, in the
// scene's theme, and the marker of Q where it reads Q), then its trace where the pass draws to the
// pixel and the layer has one, else its equal steps.
// A layer built from the points of t draws nothing for a curve given by an equation, which has
// none: it is skipped, marker of Q and all, and only the curve itself, the axes and grid and the
// legend are drawn.
void drawLayer(PlotPass& pass, const LayerKind& kind);

// Whether `kind` is drawn for the scene's curve: every layer for a curve of t, and for a curve
// given by an equation only those not built from the curve and the curve itself.
bool layerDrawnFor(const Scene& scene, const LayerKind& kind);
