#include "render/layers/caustic.h"

#include <limits>

#include "render/construction.h"
#include "render/layer_kind.h"
#include "render/layers/sweep.h"
#include "render/pass.h"
#include "render/refinement.h"
#include "render/sample_cache.h"

namespace faithful {

// The envelope of the rays from Q reflected at P, in closed form: with u = P - Q and
// P' = lambda g (alongP), c = g x u, G = u . g and H = g x g',
//   C = P - lambda c (G g - c g_left) / (2 H |u|^2 + lambda c |g|^2),
// where G g - c g_left is the reflected ray times |g|^2 (g_left is g turned counter-clockwise).
// It is the mirror formula 1/|u| + 1/l = 2 / (R cos i) solved for the distance l along the ray,
// written without the unit tangent's square root.
struct CausticFormula : LayerFormula {
    static constexpr int kDerivatives = 2;
    static constexpr bool kReadsQ = true;
    // Smaller squares of Q: where reflected rays meet at a glancing angle the caustic's point
    // moves far with Q, so its bounds over a larger square are too wide to settle much, and leave
    // more to each Q.
    static constexpr double kNeighbourhoodPixels = 8.0;
    template <typename S, typename J>
    Vec<S> operator()(const Source& c, const J& jets, const S& t) const
    {
        const Jet2<S> j = jets.second(t);
        const Vec<S> u = j.p - qOf<S>(c);
        const S across = timesLambda(jets, cross(j.d1, u));
        const Vec<S> ray = dot(u, j.d1) * j.d1 - cross(j.d1, u) * leftTurn(j.d1);
        const S bend = S(2.0) * cross(j.d1, j.d2) * dot(u, u) + across * dot(j.d1, j.d1);
        return j.p - (across / bend) * ray;
    }
};

}  // namespace faithful

template FaithfulDrawing traceLayer<faithful::CausticFormula>(CurveBounds&, const Scene&,
                                                              const ScreenMapping&, int,
                                                              PassControl*, std::int32_t);

namespace {

// The ray from Q reflected at the curve point at t, `curve` being the pass's curve as its own type:
// base P, direction u reflected in the tangent line, 2 (u . T) T - u with u = P - Q. Per sample
// the point, then the tangent.
template <typename Curve> FamilyLine reflectedRay(PlotPass& pass, const Curve& curve, double t)
{
    Point3& p = pass.work.sample;
    Point3& tangent = pass.work.direction;
    curve.point(t, p);
    curve.tangent(t, tangent);
    const Point3 u = p - pass.scene.pedalPoint;
    return {p, 2.0 * dotPlanar(u, tangent) * tangent - u};
}

}  // namespace

void drawCaustic(PlotPass& pass, const LayerKind&)
{
    const PlotPass& w = pass;

    // The envelope of the reflected rays, as the evolute is of the normals: the intersections of
    // adjacent rays, the first that of the rays at tMin and tMin + tStep.
    withCurveType(pass.curve, [&](const auto& curve) {
        FamilyLine previous = reflectedRay(pass, curve, w.tMin);
        DerivedRun run = derivedRun(pass);
        for (double t = w.tMin + w.tStep; t <= w.tMax; t = t + w.tStep) {
            const FamilyLine ray = reflectedRay(pass, curve, t);
            run.add(envelopePoint(previous.base, previous.direction, ray.base, ray.direction));
            previous = ray;
        }
    });
}

Construction constructCaustic(const Scene& scene, const CursorPoint& at)
{
    // The ray from Q reflected at P runs along r = 2 (u . T) T - u, u = P - Q. Per unit of arc
    // length u turns by T and T by κ L (L the left normal), so
    //     r' = (1 + 2 κ (u . L)) T + 2 κ (u . T) L,
    // and the rays touch their envelope at P + λ r where crossPlanar(r, r') λ = crossPlanar(T, r).
    const Point3 u = at.point - scene.pedalPoint;
    const Point3& t = at.tangent;
    const Point3 l = leftNormal(t);
    const double k = at.curvature;
    const Point3 r = 2.0 * dotPlanar(u, t) * t - u;
    const Point3 turn = (1.0 + 2.0 * k * dotPlanar(u, l)) * t + 2.0 * k * dotPlanar(u, t) * l;
    const double den = crossPlanar(r, turn);
    const double lambda =
        den != 0.0 ? crossPlanar(t, r) / den : std::numeric_limits<double>::infinity();
    const Point3 causticPoint = at.point + lambda * r;
    Construction c;
    c.add(Construction::Kind::Segment, scene.pedalPoint, at.point);
    c.add(Construction::Kind::Ray, at.point, at.point + r);
    // A caustic point behind P, where the reflected rays meet when drawn backwards.
    if (lambda < 0.0)
        c.add(Construction::Kind::Segment, at.point, causticPoint);
    c.addPoint(causticPoint);
    return c;
}
