#include "render/layer_kind.h"

void drawLayer(PlotPass& pass, const LayerKind& kind)
{
    // The axes and grid, the legend and the families of lines set their own pens.
    if (kind.builtFromCurve && !kind.twoPens)
        pass.canvas.setPenColor(kind.colorIn(pass.scene.theme));
    if (kind.readsQ)
        drawMarker(pass);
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
