#include "render/layers/orthotomic.h"

#include "render/construction.h"
#include "render/layer_kind.h"
#include "render/layers/sweep.h"
#include "render/pass.h"
#include "render/refinement.h"
#include "render/sample_cache.h"

namespace faithful {

// Q reflected in the tangent line at t: 2F - Q, F the foot of the perpendicular from Q on it.
struct OrthotomicFormula : LayerFormula {
    static constexpr int kDerivatives = 1;
    static constexpr bool kReadsQ = true;
    template <typename S, typename J>
    Vec<S> operator()(const Source& c, const J& jets, const S& t) const
    {
        return S(2.0) * pedalFoot(c, jets.first(t)) - qOf<S>(c);
    }
};

}  // namespace faithful

template FaithfulDrawing traceLayer<faithful::OrthotomicFormula>(CurveBounds&, const Scene&,
                                                                 const ScreenMapping&, int,
                                                                 PassControl*, std::int32_t);

void drawOrthotomic(PlotPass& pass, const LayerKind&)
{
    const Point3& q = pass.scene.pedalPoint;
    Point3& p = pass.work.sample;
    Point3& tangent = pass.work.direction;

    // Q reflected in the tangent line: 2F - Q, F the foot of the perpendicular from Q on it.
    withCurveType(pass.curve, [&](const auto& curve) {
        drawSweep(pass, [&](double t) {
            curve.point(t, p);
            curve.tangent(t, tangent);
            const Point3 foot = p + dotPlanar(q - p, tangent) * tangent;
            return 2.0 * foot - q;
        });
    });
}

Construction constructOrthotomic(const Scene& scene, const CursorPoint& at)
{
    // The tangent is the mirror: Q's image is 2F - Q, F the foot of the perpendicular on it.
    const Point3& q = scene.pedalPoint;
    const Point3 foot = at.point + dotPlanar(q - at.point, at.tangent) * at.tangent;
    const Point3 image = 2.0 * foot - q;
    Construction c;
    c.add(Construction::Kind::Line, at.point, at.point + at.tangent);
    c.add(Construction::Kind::Segment, q, image);
    c.addPoint(image);
    return c;
}
