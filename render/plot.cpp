#include "render/plot.h"

#include "render/construction.h"
#include "render/layer_table.h"
#include "render/layers.h"

void renderPlot(const Scene& scene, const ScreenMapping& screen, Canvas& canvas)
{
    renderPlot(scene, screen, canvas, 1);
}

void renderPlot(const Scene& scene, const ScreenMapping& screen, Canvas& canvas,
                std::int32_t unitsPerPixel)
{
    if (scene.curve == nullptr)
        return;
    // The brush stays grey for the pass: it fills the markers of Q.
    canvas.setBrushColor(kBackgroundGray);
    canvas.FillRect(0, 0, screen.width(), screen.height());
    WorkPoints work;
    PlotPass pass(scene, *scene.curve, screen, canvas, work, unitsPerPixel);
    for (std::size_t i = 0; i < kLayerCount; ++i) {
        if (scene.layers.test(i))
            kLayers[i].draw(pass);
    }
    if (scene.tCursor)
        drawConstructions(pass);
}

void renderPlot(const Scene& scene, const DrawingArea& area)
{
    if (area.canvas == nullptr)
        return;
    renderPlot(scene, ScreenMapping(viewWindowOf(scene), area.width, area.height), *area.canvas);
}
