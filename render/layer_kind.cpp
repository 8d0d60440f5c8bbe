/*
 * Decides whether a layer applies to the scene's curve, then draws it by setting pen, marker and
 * lines in that order, by trace or in equal steps.
 */
#include "render/layer_kind.h"

#include <string_view>

#include "curves/implicit_curve.h"

bool layerDrawnFor(const Scene& scene, const LayerKind& kind)
{
    // A scene with a null curve also passes here, since dynamic_cast of a null pointer gives null.
    if (!kind.builtFromCurve ||
        dynamic_cast<const qv_curve_implicit*>(scene.curve.get()) == nullptr)
        return true;
    // The string_view makes this compare characters; two const char pointers would compare
    // addresses.
    return std::string_view(kind.name) == "curve";
}

void drawLayer(PlotPass& pass, const LayerKind& kind)
{
    if (!layerDrawnFor(pass.scene, kind))
        return;
    // The axes and grid, the legend and the families of lines set their own pens.
    if (kind.builtFromCurve && !kind.twoPens)
        pass.canvas.setPenColor(kind.colorIn(pass.scene.theme));
    // Comes after the pen is set, so the marker takes the layer's colour.
    if (kind.readsQ)
        drawMarker(pass);
    // A layer without a first trace falls through to its equal steps even when the pass draws to
    // the pixel.
    if (pass.faithful != nullptr && kind.traces.first != nullptr) {
        for (const LayerTrace trace : {kind.traces.first, kind.traces.second}) {
            if (trace != nullptr)
                drawTrace(pass, trace(*pass.faithfulBounds, pass.scene, pass.screen, kBoundBudget,
                                      pass.control, pass.unitsPerPixel));
        }
        return;
    }
    kind.draw(pass, kind);
}
