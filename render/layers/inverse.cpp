/*
 * Maps curve points to their images in the circle of radius k about Q, in three places that share
 * one expression. InverseFormula states it over generic number types for traceLayer, drawInverse
 * evaluates it in doubles at each t of a sweep, and constructInverse works it out for the cursor's
 * single point.
 */
#include "render/layers/inverse.h"

#include "render/construction.h"
#include "render/layer_kind.h"
#include "render/layers/sweep.h"
#include "render/pass.h"
#include "render/refinement.h"
#include "render/sample_cache.h"

namespace faithful {

// Q + k^2 (P - Q) / |P - Q|^2.
struct InverseFormula : LayerFormula {
    static constexpr bool kReadsQ = true;
    template <typename S, typename J>
    Vec<S> operator()(const Source& c, const J& jets, const S& t) const
    {
        const Vec<S> u = jets.point(t) - qOf<S>(c);
        const S k2 = S(c.inverseRadius * c.inverseRadius);
        return qOf<S>(c) + (k2 / dot(u, u)) * u;
    }
};

}  // namespace faithful

// The header declares this instantiation extern, so the definition here supplies it, where
// InverseFormula is complete.
template FaithfulDrawing traceLayer<faithful::InverseFormula>(CurveBounds&, const Scene&,
                                                              const ScreenMapping&, int,
                                                              PassControl*, std::int32_t);

void drawInverse(PlotPass& pass, const LayerKind&)
{
    const PlotPass& w = pass;
    const Point3& q = w.scene.pedalPoint;
    Point3& p = pass.work.sample;
    const double k2 = w.scene.inverseRadius * w.scene.inverseRadius;

    // Q + k^2 (P - Q) / |P - Q|^2; P at Q goes to infinity, and so does a quotient that overflows.
    withCurveType(pass.curve, [&](const auto& curve) {
        drawSweep(pass, [&](double t) {
            curve.point(t, p);
            const Point3 u = p - q;
            const double squared = dotPlanar(u, u);
            // Negated so that a NaN distance also ends at kNowhere; `squared <= 0.0` would let it
            // through.
            if (!(squared > 0.0))
                return kNowhere;
            // With k = 2 and P 4 units from Q, the factor is 4 / 16 = 0.25, so the image lies 1
            // unit away.
            return q + (k2 / squared) * u;
        });
    });
}

Construction constructInverse(const Scene& scene, const CursorPoint& at)
{
    const Point3& q = scene.pedalPoint;
    const double k = scene.inverseRadius;
    const Point3 u = at.point - q;
    const double squared = dotPlanar(u, u);
    const Point3 image = squared > 0.0 ? q + (k * k / squared) * u : kNowhere;
    Construction c;
    // The factor is never negative, so the image falls on this ray, beyond P when P is inside the
    // circle.
    c.add(Construction::Kind::Ray, q, at.point);
    c.circleCentre = q;
    c.circleRadius = k;
    c.addPoint(image);
    return c;
}
