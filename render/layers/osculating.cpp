#include "render/layers/osculating.h"

#include "render/construction.h"
#include "render/derived_run.h"
#include "render/pass.h"

namespace {

// The arms of the cross at the centre of the osculating circle, in pixels.
constexpr std::int32_t kCentreArm = 3;

// A small cross at a usable point: two strokes of kCentreArm pixels each way.
void drawCross(PlotPass& pass, const Point3& at)
{
    if (!isUsable(at))
        return;
    const Pixel c = pass.screen.toNearPixel(at);
    const std::int32_t arm = kCentreArm * pass.unitsPerPixel;
    pass.canvas.MoveTo(saturatingAdd(c.x, -arm), c.y);
    pass.canvas.LineTo(saturatingAdd(c.x, arm + pass.unitsPerPixel), c.y);
    pass.canvas.MoveTo(c.x, saturatingAdd(c.y, -arm));
    pass.canvas.LineTo(c.x, saturatingAdd(c.y, arm + pass.unitsPerPixel));
}

}  // namespace

void drawOsculatingCircle(PlotPass& pass, const LayerKind&)
{
    const PlotPass& w = pass;

    // With the t-cursor on, the circle stands at P(t) instead of at the point nearest Q.
    const OsculatingCircle circle =
        w.scene.tCursor
            ? osculatingCircleAt(pass.curve, w.scene.t, w.tMin, w.tMax, w.tStep)
            : osculatingCircleNearest(pass.curve, w.tMin, w.tMax, w.tStep, w.scene.pedalPoint);
    if (!circle.found)
        return;
    drawCircleThrough(pass, circle.centre, circle.point);
    drawCross(pass, circle.centre);
}

Construction constructOsculatingCircle(const Scene&, const CursorPoint& at)
{
    // The layer itself draws the circle at P(t) while the cursor is on; here its centre.
    Construction c;
    c.addPoint(at.point + (1.0 / at.curvature) * leftNormal(at.tangent));
    return c;
}
