#include "render/layers/curve.h"

#include "curves/implicit_curve.h"
#include "render/construction.h"
#include "render/implicit_layer.h"
#include "render/layer_kind.h"
#include "render/layers/sweep.h"
#include "render/pass.h"
#include "render/refinement.h"

namespace faithful {

struct CurveFormula : LayerFormula {
    template <typename S, typename J>
    Vec<S> operator()(const Source&, const J& jets, const S& t) const
    {
        return jets.point(t);
    }
};

}  // namespace faithful

template FaithfulDrawing traceLayer<faithful::CurveFormula>(CurveBounds&, const Scene&,
                                                            const ScreenMapping&, int, PassControl*,
                                                            std::int32_t);

void drawCurve(PlotPass& pass, const LayerKind&)
{
    if (const auto* implicit = dynamic_cast<const qv_curve_implicit*>(pass.scene.curve.get())) {
        drawImplicitCurve(pass.canvas, implicit->sharedEquation(), pass.screen, pass.unitsPerPixel,
                          pass.control, pass.implicitCache);
        return;
    }
    const PlotPass& w = pass;
    Point3& p = pass.work.sample;
    BrokenPolyline polyline(pass.canvas, pass.breakThreshold);

    pass.curve.point(w.tMin, p);
    polyline.start(pass.screen.toPixel(p));
    // The first visit repeats tMin and lands on the pixel just moved to. Every sample goes to the
    // break rule, a far one at the origin's pixel; an undefined point of a typed curve is left out,
    // and the next defined one moved to.
    bool broken = false;
    for (double t = w.tMin; t <= w.tMax; t = t + w.tStep) {
        pass.curve.point(t, p);
        if (w.typed && isUndefined(p)) {
            broken = true;
            continue;
        }
        if (broken)
            polyline.start(pass.screen.toPixel(p));
        else
            polyline.add(pass.screen.toPixel(p));
        broken = false;
    }
}

Construction constructCurve(const Scene&, const CursorPoint& at)
{
    Construction c;
    c.arrowBase = at.point;
    c.arrowDirection = at.tangent;
    c.addPoint(at.point);
    return c;
}
