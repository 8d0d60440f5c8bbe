#pragma once

#include <cstdint>
#include <memory>

#include "canvas/canvas.h"
#include "curves/implicit_equation.h"
#include "render/implicit_drawing.h"
#include "render/pass_control.h"
#include "view/screen_mapping.h"

// Puts a curve given by an equation on a canvas: its lines as pieces of pixels, like every other
// curve's (so the vector pictures and the trace get lines), each undecided box hatched, and each
// singular box outlined, in the pen colour set.
//
// `screen` maps the world to the canvas's units, unitsPerPixel of them to a pixel of the picture:
// the drawing is certified in the picture's pixels, then drawn through `screen`.

// The spacing of the hatching of an undecided box, in pixels along each axis.
constexpr int kImplicitHatchSpacing = 4;

// The drawing of one view, kept while the view and the equation stay: a drag of Q redraws the
// picture without drawing the curve again.
class ImplicitLayerCache {
public:
    // The drawing of `equation` over `pixels` (the view in pixels of the picture), made at the
    // first asking for this pair.
    const ImplicitDrawing& drawing(const std::shared_ptr<const ImplicitEquation>& equation,
                                   const ScreenMapping& pixels, PassControl* control);
    // Whether the last drawing made showed the curve has no real point in its view.
    bool nothingInView() const { return made_ && drawing_.nothing(); }

private:
    std::shared_ptr<const ImplicitEquation> equation_;
    ViewWindow view_{};
    int width_ = 0;
    int height_ = 0;
    bool made_ = false;
    ImplicitDrawing drawing_;
};

void drawImplicitDrawing(Canvas& canvas, const ImplicitDrawing& drawing,
                         const ScreenMapping& screen);

// Draws the equation's curve over `screen`, through `cache` when given.
void drawImplicitCurve(Canvas& canvas, const std::shared_ptr<const ImplicitEquation>& equation,
                       const ScreenMapping& screen, std::int32_t unitsPerPixel,
                       PassControl* control, ImplicitLayerCache* cache = nullptr);
