#include "render/plot.h"

#include "render/construction.h"
#include "render/cursor_constructions.h"
#include "render/layer_table.h"
#include "render/pass.h"
#include "render/theme.h"
#include "render/typed_layers.h"

void renderPlot(const Scene& scene, const ScreenMapping& screen, Canvas& canvas)
{
    renderPlot(scene, screen, canvas, 1);
}

void renderPlot(const Scene& scene, const ScreenMapping& screen, Canvas& canvas,
                std::int32_t unitsPerPixel)
{
    if (scene.curve == nullptr)
        return;
    // The layers draw in the dark theme's colours; the canvas puts them in the scene's.
    ThemedCanvas themed(canvas, scene.theme);
    // The brush stays the background's for the pass: it fills the markers of Q.
    themed.setBrushColor(kBackgroundGray);
    themed.FillRect(0, 0, screen.width(), screen.height());
    // Wider lines for a wider scene line and for a picture drawn finer than its pixels.
    const std::int64_t penWidth = std::int64_t{scene.lineWidth} * unitsPerPixel;
    if (penWidth != 1)
        themed.setPenWidth(static_cast<int>(penWidth));
    WorkPoints work;
    PlotPass pass(scene, *scene.curve, screen, themed, work, unitsPerPixel);
    std::vector<PassConstruction> constructions;
    if (!scene.constructions.empty()) {
        constructions = passConstructionsOf(scene, constructionCurveOf(scene));
        themeConstructions(constructions, scene.theme);
        pass.constructions = &constructions;
    }
    forEachPassStep(constructions.size(), [&](std::size_t step) {
        if (step >= kLayerCount)
            drawTypedConstruction(pass, step - kLayerCount);
        else if (scene.layers.test(step))
            drawLayer(pass, kLayers[step]);
    });
    if (scene.tCursor)
        drawConstructions(pass);
}

void renderScaledPlot(const Scene& scene, const DrawingArea& area, std::int32_t scale)
{
    if (area.canvas == nullptr)
        return;
    renderPlot(scene, screenMappingOf(scene, area.width, area.height), *area.canvas, scale);
}

void renderPlot(const Scene& scene, const DrawingArea& area)
{
    if (area.canvas == nullptr)
        return;
    renderPlot(scene, screenMappingOf(scene, area.width, area.height), *area.canvas);
}
