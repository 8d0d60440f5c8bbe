#include "render/layers/pedals.h"

#include <limits>

#include "render/construction.h"
#include "render/layer_kind.h"
#include "render/layers/sweep.h"
#include "render/pass.h"
#include "render/refinement.h"
#include "render/sample_cache.h"

namespace faithful {

// The foot of the perpendicular from Q on the tangent line at t (pedalFoot).
struct PedalFormula : LayerFormula {
    static constexpr int kDerivatives = 1;
    static constexpr bool kReadsQ = true;
    template <typename S, typename J>
    Vec<S> operator()(const Source& c, const J& jets, const S& t) const
    {
        return pedalFoot(c, jets.first(t));
    }
};

// Lines through P along r, u = P - Q turned a quarter turn: (X - P) . u = 0, whose derivative by
// t (u' = P') gives mu (r . P') = P' . u.
struct InversePedalFormula : LayerFormula {
    static constexpr int kDerivatives = 1;
    static constexpr bool kReadsQ = true;
    template <typename S, typename J>
    Vec<S> operator()(const Source& c, const J& jets, const S& t) const
    {
        const Jet1<S> j = jets.first(t);
        const Vec<S> u = j.p - qOf<S>(c);
        const Vec<S> r = leftTurn(u);
        return j.p + (dot(j.d1, u) / dot(r, j.d1)) * r;
    }
};

// The foot of the perpendicular from Q on the normal line at t.
struct DoddleFormula : LayerFormula {
    static constexpr int kDerivatives = 1;
    static constexpr bool kReadsQ = true;
    template <typename S, typename J>
    Vec<S> operator()(const Source& c, const J& jets, const S& t) const
    {
        const Jet1<S> j = jets.first(t);
        const Vec<S> n = rightTurn(j.d1);
        return j.p + (dot(qOf<S>(c) - j.p, n) / dot(j.d1, j.d1)) * n;
    }
};

}  // namespace faithful

template FaithfulDrawing traceLayer<faithful::PedalFormula>(CurveBounds&, const Scene&,
                                                            const ScreenMapping&, int, PassControl*,
                                                            std::int32_t);
template FaithfulDrawing traceLayer<faithful::InversePedalFormula>(CurveBounds&, const Scene&,
                                                                   const ScreenMapping&, int,
                                                                   PassControl*, std::int32_t);
template FaithfulDrawing traceLayer<faithful::DoddleFormula>(CurveBounds&, const Scene&,
                                                             const ScreenMapping&, int,
                                                             PassControl*, std::int32_t);

void drawPedal(PlotPass& pass, const LayerKind&)
{
    const PlotPass& w = pass;
    const Point3& q = w.scene.pedalPoint;
    Point3& p = pass.work.sample;
    Point3& tangent = pass.work.pedalTangent;
    Point3& foot = pass.work.pedalFoot;

    withCurveType(pass.curve, [&](const auto& curve) {
        curve.point(w.tMin, p);
        curve.tangent(w.tMin, tangent);
        footOfPerpendicular(p, tangent, q, foot);
        const Pixel first = pass.screen.toPixel(foot);
        pass.canvas.MoveTo(first.x, first.y);

        // No break rule: every near foot is joined to the pen, however far; far feet are skipped.
        bool broken = false;
        for (double t = w.tMin; t <= w.tMax; t = t + w.tStep) {
            curve.point(t, p);
            curve.tangent(t, tangent);
            footOfPerpendicular(p, tangent, q, foot);
            if (w.typed && isUndefined(foot)) {
                broken = true;
                continue;
            }
            if (isFar(foot))
                continue;
            const Pixel f = pass.screen.toNearPixel(foot);
            if (broken)
                pass.canvas.MoveTo(f.x, f.y);
            else
                pass.canvas.LineTo(f.x, f.y);
            broken = false;
        }
    });
}

void drawInversePedal(PlotPass& pass, const LayerKind&)
{
    const Point3& q = pass.scene.pedalPoint;
    Point3& p = pass.work.sample;

    // The line through P perpendicular to PQ: direction Q->P turned a quarter turn
    // counter-clockwise, not normalised (zero when P is Q).
    withCurveType(pass.curve, [&](const auto& curve) {
        drawEnvelope(pass, [&](double t) {
            curve.point(t, p);
            return FamilyLine{p, {q.y - p.y, p.x - q.x, 0.0}};
        });
    });
}

void drawDoddle(PlotPass& pass, const LayerKind&)
{
    const PlotPass& w = pass;
    const Point3& q = w.scene.pedalPoint;
    Point3& p = pass.work.sample;
    Point3& n = pass.work.direction;
    Point3& foot = pass.work.pedalFoot;

    // The feet of the perpendiculars from Q on the normals: per sample point, then normal.
    withCurveType(pass.curve, [&](const auto& curve) {
        drawPointRun(pass, w.tMin, [&](double t) {
            curve.point(t, p);
            curve.normal(t, n);
            footOfPerpendicular(p, n, q, foot);
            return foot;
        });
    });
}

Construction constructPedal(const Scene& scene, const CursorPoint& at)
{
    const Point3& q = scene.pedalPoint;
    Point3 foot;
    footOfPerpendicular(at.point, at.tangent, q, foot);
    Construction c;
    c.add(Construction::Kind::Line, at.point, at.point + at.tangent);
    c.add(Construction::Kind::Segment, q, foot);
    c.addPoint(foot);
    return c;
}

Construction constructInversePedal(const Scene& scene, const CursorPoint& at)
{
    // The lines (X - P) . u = 0, u = P - Q, touch their envelope where also d/ds of that is 0:
    // (X - P) . T = u . T. Along the line X = P + λ D, D = u turned a quarter turn, that is
    // λ = (u . T) / (D . T); a line that runs along the tangent touches nowhere.
    const Point3 u = at.point - scene.pedalPoint;
    const Point3 d = {-u.y, u.x, 0.0};
    const double along = dotPlanar(d, at.tangent);
    const double lambda =
        along != 0.0 ? dotPlanar(u, at.tangent) / along : std::numeric_limits<double>::infinity();
    Construction c;
    c.add(Construction::Kind::Line, at.point, at.point + d);
    c.addPoint(at.point + lambda * d);
    return c;
}

Construction constructDoddle(const Scene& scene, const CursorPoint& at)
{
    const Point3& q = scene.pedalPoint;
    Point3 foot;
    footOfPerpendicular(at.point, at.normal, q, foot);
    Construction c;
    c.add(Construction::Kind::Line, at.point, at.point + at.normal);
    c.add(Construction::Kind::Segment, q, foot);
    c.addPoint(foot);
    return c;
}
