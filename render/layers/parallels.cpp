#include "render/layers/parallels.h"

#include "render/construction.h"
#include "render/layer_kind.h"
#include "render/layers/sweep.h"
#include "render/pass.h"
#include "render/refinement.h"
#include "render/sample_cache.h"

namespace faithful {

// P + d N at distance d to one side, N the unit normal to the right of P': the ahead parallel for
// d = the scene's, the one behind for its negative. Over jets that carry g with P' = lambda g the
// side turns with the sign of lambda.
template <int kSide> struct ParallelFormula : LayerFormula {
    static constexpr int kDerivatives = 1;
    template <typename S, typename J>
    Vec<S> operator()(const Source& c, const J& jets, const S& t) const
    {
        using std::sqrt;
        const Jet1<S> j = jets.first(t);
        const double d = (kSide > 0 ? c.offset : -c.offset) * sideOf(jets);
        return j.p + (S(d) / sqrt(dot(j.d1, j.d1))) * rightTurn(j.d1);
    }
};
struct ParallelAheadFormula : ParallelFormula<1> {};
struct ParallelBehindFormula : ParallelFormula<-1> {};

}  // namespace faithful

template FaithfulDrawing traceLayer<faithful::ParallelAheadFormula>(CurveBounds&, const Scene&,
                                                                    const ScreenMapping&, int,
                                                                    PassControl*, std::int32_t);
template FaithfulDrawing traceLayer<faithful::ParallelBehindFormula>(CurveBounds&, const Scene&,
                                                                     const ScreenMapping&, int,
                                                                     PassControl*, std::int32_t);

void drawParallels(PlotPass& pass, const LayerKind&)
{
    const double d = pass.scene.offsetDistance;
    Point3& p = pass.work.sample;
    Point3& normal = pass.work.direction;

    // P + d N, then P - d N, each its own sweep and run.
    for (const double offset : {d, -d}) {
        drawSweep(pass, [&](double t) {
            pass.curve.point(t, p);
            pass.curve.normal(t, normal);
            return p + offset * normal;
        });
    }
}

Construction constructParallels(const Scene& scene, const CursorPoint& at)
{
    const double d = scene.offsetDistance;
    const Point3 ahead = at.point + d * at.normal;
    const Point3 behind = at.point + -d * at.normal;
    Construction c;
    c.add(Construction::Kind::Segment, behind, ahead);
    c.addPoint(ahead);
    c.addPoint(behind);
    return c;
}
