/*
 * Runs a layer's trace function over bounds of the curve, made for the one call or kept by the
 * caller, and replays the resulting pixel pieces and undecided boxes on a pass's canvas.
 */
#include "render/faithful.h"

#include "render/curve_bounds.h"
#include "render/pass.h"

FaithfulDrawing traceFaithfully(const qv_curve_typed& curve, LayerTrace trace, const Scene& scene,
                                const ScreenMapping& screen, int budget, PassControl* control,
                                std::int32_t unitsPerPixel)
{
    // The caller keeps the curve alive throughout: the store borrows it.
    CurveBounds bounds(std::shared_ptr<const qv_curve_typed>(std::shared_ptr<void>(), &curve));
    // The local bounds end with this call; the drawing outlives them because it holds its pixels
    // and boxes by value.
    return traceFaithfully(bounds, trace, scene, screen, budget, control, unitsPerPixel);
}

FaithfulDrawing traceFaithfully(CurveBounds& bounds, LayerTrace trace, const Scene& scene,
                                const ScreenMapping& screen, int budget, PassControl* control,
                                std::int32_t unitsPerPixel)
{
    return trace(bounds, scene, screen, budget, control, unitsPerPixel);
}

void drawTrace(PlotPass& pass, const FaithfulDrawing& drawing)
{
    // A piece must hold at least one pixel, as front() on an empty vector is undefined; a piece of
    // exactly one gives a MoveTo and no LineTo.
    for (const std::vector<Pixel>& piece : drawing.pieces) {
        pass.canvas.MoveTo(piece.front().x, piece.front().y);
        for (std::size_t i = 1; i < piece.size(); ++i)
            pass.canvas.LineTo(piece[i].x, piece[i].y);
    }
    for (const PixelBox& box : drawing.undecided)
        drawHatch(pass.canvas, box, pass.screen.width(), pass.screen.height(), pass.unitsPerPixel);
}
