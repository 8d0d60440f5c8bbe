#include "render/plot.h"

#include "render/break_rule.h"
#include "render/layers.h"

void renderPlot(WindowState& window, const DrawingArea& area, const LayerSwitches& boxes)
{
    if (area.canvas == nullptr || window.currentCurve == nullptr)
        return;
    // The brush stays grey for the pass: it fills the markers of Q.
    area.canvas->setBrushColor(kBackgroundGray);
    area.canvas->FillRect(0, 0, area.width, area.height);
    drawPlot(window, area, boxes);
}

void drawPlot(WindowState& window, const DrawingArea& area, const LayerSwitches& boxes)
{
    // Without a canvas or a curve no field of the record changes.
    if (area.canvas == nullptr || window.currentCurve == nullptr)
        return;
    window.startPass(area.width, area.height, boxes);

    // From here on the pass only reads the record.
    const WindowState& w = window;
    WorkPoints work;
    PlotPass pass{w,
                  *w.currentCurve,
                  w.screenMapping(),
                  *area.canvas,
                  breakThreshold(area.width, area.height),
                  work};

    for (const LayerDrawing& layer : kLayerDrawings) {
        if (w.*layer.on)
            layer.draw(pass);
    }
}
