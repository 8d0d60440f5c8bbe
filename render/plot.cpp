#include "plot.h"

#include "break_rule.h"
#include "layers.h"

void repaintPlot(WindowState& window, const DrawingArea& area, const LayerSwitches& boxes)
{
    // 1. Nothing to draw on, or nothing to draw.
    if (area.canvas == nullptr || window.currentCurve == nullptr)
        return;
    // 2, 3. Clear the whole area to grey; the brush stays grey for the pass (the markers' fill).
    area.canvas->setBrushColor(kBackgroundGray);
    area.canvas->FillRect(0, 0, area.width, area.height);
    // 4.
    drawPlot(window, area, boxes);
}

void drawPlot(WindowState& window, const DrawingArea& area, const LayerSwitches& boxes)
{
    // 1. The pass needs a canvas and a curve; without them no window field changes.
    if (area.canvas == nullptr || window.currentCurve == nullptr)
        return;

    // 2. The screen mapping of this drawing area.
    window.setScreen(area.width, area.height);

    // 3. The check boxes decide the switches, whatever the fields held before.
    window.showCurve = boxes.curve;
    window.showNormals = boxes.normals;
    window.showTangents = boxes.tangents;
    window.showPedal = boxes.pedal;
    window.showInversePedal = boxes.inversePedal;
    window.showDoddle = boxes.doddle;
    window.showEvolute = boxes.evolute;
    window.showTangentEvolute = boxes.tangentEvolute;

    // 4. Fresh work points and the break threshold of this size.
    WorkPoints work;
    PlotPass pass{window, *window.currentCurve, *area.canvas,
                  breakThreshold(area.width, area.height), work};

    // 5. The layers, later ones over earlier ones; the doddle stays last.
    if (window.showNormals)
        drawNormalLines(pass);
    if (window.showTangents)
        drawTangentLines(pass);
    if (window.showCurve)
        drawCurve(pass);
    if (window.showPedal)
        drawPedal(pass);
    if (window.showInversePedal)
        drawInversePedal(pass);
    if (window.showEvolute)
        drawEvolute(pass);
    if (window.showTangentEvolute)
        drawTangentEvolute(pass);
    if (window.showDoddle)
        drawDoddle(pass);
}
