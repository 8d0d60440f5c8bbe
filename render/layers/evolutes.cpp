#include "render/layers/evolutes.h"

#include "render/construction.h"
#include "render/layer_kind.h"
#include "render/layers/sweep.h"
#include "render/pass.h"
#include "render/refinement.h"

namespace faithful {

// The centre of curvature: P + |P'|^2 / (P' x P'') P' turned counter-clockwise, the envelope of
// the normal lines X = P + mu r(t), where (X - P) x r = 0 and its derivative by t,
// P' x r = mu (r x r').
struct EvoluteFormula : LayerFormula {
    static constexpr int kDerivatives = 2;
    template <typename S, typename J>
    Vec<S> operator()(const Source&, const J& jets, const S& t) const
    {
        const Jet2<S> j = jets.second(t);
        return j.p + alongP(jets, (dot(j.d1, j.d1) / cross(j.d1, j.d2)) * leftTurn(j.d1));
    }
};

}  // namespace faithful

template FaithfulDrawing traceLayer<faithful::EvoluteFormula>(CurveBounds&, const Scene&,
                                                              const ScreenMapping&, int,
                                                              PassControl*, std::int32_t);

void drawEvolute(PlotPass& pass, const LayerKind&)
{
    drawDirectionEnvelope(pass, &qv_curve::normal);
}

void drawTangentEvolute(PlotPass& pass, const LayerKind&)
{
    // The envelope of the tangents rebuilds the curve from the intersections of adjacent tangents.
    drawDirectionEnvelope(pass, &qv_curve::tangent);
}

Construction constructEvolute(const Scene&, const CursorPoint& at)
{
    const Point3 centre = at.point + (1.0 / at.curvature) * leftNormal(at.tangent);
    Construction c;
    c.add(Construction::Kind::Segment, at.point, centre);
    c.addPoint(centre);
    return c;
}

Construction constructTangentEvolute(const Scene&, const CursorPoint& at)
{
    // The tangents' envelope is the curve: each tangent touches it at its own P.
    Construction c;
    c.add(Construction::Kind::Line, at.point, at.point + at.tangent);
    c.addPoint(at.point);
    return c;
}
