#include "render/plot.h"

#include "render/break_rule.h"
#include "render/layers.h"

namespace {

// The layers in the order a pass draws them, later ones over earlier ones; the doddle stays last.
struct LayerDrawing {
    std::int32_t LayerSwitches::*on;
    void (*draw)(PlotPass&);
};
constexpr LayerDrawing kLayerDrawings[] = {
    {&LayerSwitches::showNormals, drawNormalLines},
    {&LayerSwitches::showTangents, drawTangentLines},
    {&LayerSwitches::showCurve, drawCurve},
    {&LayerSwitches::showPedal, drawPedal},
    {&LayerSwitches::showInversePedal, drawInversePedal},
    {&LayerSwitches::showEvolute, drawEvolute},
    {&LayerSwitches::showTangentEvolute, drawTangentEvolute},
    {&LayerSwitches::showDoddle, drawDoddle},
    {&LayerSwitches::showOrthotomic, drawOrthotomic},
    {&LayerSwitches::showCaustic, drawCaustic},
    {&LayerSwitches::showInverse, drawInverse},
    {&LayerSwitches::showInvolute, drawInvolute},
    {&LayerSwitches::showParallel, drawParallels},
    {&LayerSwitches::showOsculating, drawOsculatingCircle},
};

}  // namespace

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
