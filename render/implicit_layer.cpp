/*
 * Turns a view and an equation into strokes on a canvas in two stages. The curve is first computed
 * on a mapping measured in picture pixels, either afresh or through the cache, and the
 * world-coordinate result is then projected through the finer canvas mapping. Lines are stroked
 * first, then undecided boxes, then singular ones, so the marks lie over the curve.
 */
#include "render/implicit_layer.h"

#include <algorithm>
#include <cmath>

namespace {

// Compared exactly, with no tolerance: the slightest pan or zoom counts as a new view.
bool sameView(const ViewWindow& a, const ViewWindow& b)
{
    return a.min.x == b.min.x && a.min.y == b.min.y && a.max.x == b.max.x && a.max.y == b.max.y &&
           a.size.x == b.size.x && a.size.y == b.size.y;
}

struct PixelRect {
    int left;
    int top;
    int right;
    int bottom;
};

// The box's pixels on the canvas, clipped to it; false when it lies wholly outside.
bool rectOf(const WorldBox& box, const ScreenMapping& screen, PixelRect& rect)
{
    const Pixel a = screen.toPixel({box.xMin, box.yMax, 0.0});
    const Pixel b = screen.toPixel({box.xMax, box.yMin, 0.0});
    rect = {std::max(std::min(a.x, b.x), 0), std::max(std::min(a.y, b.y), 0),
            std::min(std::max(a.x, b.x), screen.width() - 1),
            std::min(std::max(a.y, b.y), screen.height() - 1)};
    return rect.left <= rect.right && rect.top <= rect.bottom;
}

void outline(Canvas& canvas, const PixelRect& r)
{
    canvas.MoveTo(r.left, r.top);
    canvas.LineTo(r.right, r.top);
    canvas.LineTo(r.right, r.bottom);
    canvas.LineTo(r.left, r.bottom);
    canvas.LineTo(r.left, r.top);
}

}  // namespace

// The reference points into the cache, so the next call that redraws overwrites what it shows.
// Equations are compared by pointer; holding the shared_ptr keeps that address from being reused
// by another equation.
const ImplicitDrawing&
ImplicitLayerCache::drawing(const std::shared_ptr<const ImplicitEquation>& equation,
                            const ScreenMapping& pixels, PassControl* control)
{
    if (!made_ || equation != equation_ || !sameView(view_, pixels.view()) ||
        width_ != pixels.width() || height_ != pixels.height()) {
        // Cleared first because drawImplicit may throw PassStopped: the next call then draws
        // again, and nothingInView() answers false meanwhile.
        made_ = false;
        drawing_ = drawImplicit(*equation, pixels, control);
        equation_ = equation;
        view_ = pixels.view();
        width_ = pixels.width();
        height_ = pixels.height();
        made_ = true;
    }
    return drawing_;
}

void drawImplicitDrawing(Canvas& canvas, const ImplicitDrawing& drawing,
                         const ScreenMapping& screen)
{
    for (const std::vector<Pixel>& piece : implicitPieces(drawing, screen)) {
        canvas.MoveTo(piece.front().x, piece.front().y);
        for (std::size_t i = 1; i < piece.size(); ++i)
            canvas.LineTo(piece[i].x, piece[i].y);
        // A lone pixel gets a zero-length line, since a MoveTo by itself strokes nothing.
        if (piece.size() == 1)
            canvas.LineTo(piece.front().x, piece.front().y);
    }
    // Neighbouring boxes of one row are hatched as one: the lines x + y = c run on across them.
    for (const WorldBox& box : drawing.undecided) {
        PixelRect r{};
        if (!rectOf(box, screen, r))
            continue;
        outline(canvas, r);
        // Rounded down to a multiple of the spacing counted from the canvas origin, not the box,
        // so that neighbours share lines. With left 10 and top 5, first is 12 and hatching starts
        // at c = 16.
        const int first = (r.left + r.top) / kImplicitHatchSpacing * kImplicitHatchSpacing;
        for (int c = first + kImplicitHatchSpacing; c < r.right + r.bottom;
             c += kImplicitHatchSpacing) {
            // On x + y = c, keeping y within top and bottom limits x to c - bottom through c -
            // top.
            const int x0 = std::max(r.left, c - r.bottom);
            const int x1 = std::min(r.right, c - r.top);
            if (x0 > x1)
                continue;
            canvas.MoveTo(x0, c - x0);
            canvas.LineTo(x1, c - x1);
        }
    }
    // A singular point: its box, at least five pixels across so that it shows.
    for (const WorldBox& box : drawing.singular) {
        PixelRect r{};
        if (!rectOf(box, screen, r))
            continue;
        const int cx = (r.left + r.right) / 2;
        const int cy = (r.top + r.bottom) / 2;
        const int half = std::max({2, (r.right - r.left + 1) / 2, (r.bottom - r.top + 1) / 2});
        outline(canvas, {cx - half, cy - half, cx + half, cy + half});
    }
}

void drawImplicitCurve(Canvas& canvas, const std::shared_ptr<const ImplicitEquation>& equation,
                       const ScreenMapping& screen, std::int32_t unitsPerPixel,
                       PassControl* control, ImplicitLayerCache* cache)
{
    // Clamped to keep the divisions below defined; the mapping likewise gets at least one pixel
    // each way.
    const int units = std::max(unitsPerPixel, 1);
    const ScreenMapping pixels(screen.view(), std::max(screen.width() / units, 1),
                               std::max(screen.height() / units, 1));
    if (cache != nullptr) {
        drawImplicitDrawing(canvas, cache->drawing(equation, pixels, control), screen);
        return;
    }
    drawImplicitDrawing(canvas, drawImplicit(*equation, pixels, control), screen);
}
