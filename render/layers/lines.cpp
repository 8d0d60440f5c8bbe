#include "render/layers/lines.h"

#include "render/construction.h"
#include "render/layer_kind.h"
#include "render/pass.h"

namespace {

// The normal and tangent lines stand at every fourth sample of the curve.
constexpr double kLineStrideFactor = 4.0;
// The length factors of the line families: the normal line reaches 0.5 x kNormalLength x 100
// world units to each side of the curve point, the tangent line 0.5 x kTangentLength.
constexpr double kNormalLength = 0.5;
constexpr double kNormalLengthScale = 100.0;
constexpr double kTangentLength = 1.0;
// Half the length of each line, world units.
constexpr double kNormalReach = 0.5 * kNormalLength * kNormalLengthScale;
constexpr double kTangentReach = 0.5 * kTangentLength;

// At every fourth sample, a line through the curve point P along the unit direction D that
// `direction` gives, drawn as two halves meeting at P: from A = P + hD to P in the row's pen,
// then on to B = P - hD in its second pen. Each line starts with a move to its own end A, so no
// line is joined to the one before, and each half is drawn whatever its length in pixels.
void drawLineFamily(PlotPass& pass, const LayerKind& kind,
                    void (qv_curve::*direction)(double, Point3&) const, double h)
{
    const PlotPass& w = pass;
    const Rgb aheadColor = kind.colorIn(w.scene.theme);
    const Rgb behindColor = kind.behindColorIn(w.scene.theme);
    const double stride = kLineStrideFactor * w.tStep;
    Point3& p = pass.work.sample;
    Point3& d = pass.work.direction;
    for (double t = w.tMin; t <= w.tMax; t = t + stride) {
        pass.curve.point(t, p);
        const Pixel pp = pass.screen.toPixel(p);
        (pass.curve.*direction)(t, d);
        const Pixel a = pass.screen.toPixel(p + h * d);
        const Pixel b = pass.screen.toPixel(p + -h * d);
        pass.canvas.MoveTo(a.x, a.y);
        pass.canvas.setPenColor(aheadColor);
        pass.canvas.LineTo(pp.x, pp.y);
        pass.canvas.setPenColor(behindColor);
        pass.canvas.LineTo(b.x, b.y);
    }
}

// The line a family stands at P: its own length each way, and P.
Construction lineAt(const CursorPoint& at, const Point3& direction, double h)
{
    Construction c;
    c.add(Construction::Kind::Segment, at.point + h * direction, at.point + -h * direction);
    c.addPoint(at.point);
    return c;
}

}  // namespace

void drawNormalLines(PlotPass& pass, const LayerKind& kind)
{
    drawLineFamily(pass, kind, &qv_curve::normal, kNormalReach);
}

void drawTangentLines(PlotPass& pass, const LayerKind& kind)
{
    drawLineFamily(pass, kind, &qv_curve::tangent, kTangentReach);
}

Construction constructNormalLines(const Scene&, const CursorPoint& at)
{
    return lineAt(at, at.normal, kNormalReach);
}

Construction constructTangentLines(const Scene&, const CursorPoint& at)
{
    return lineAt(at, at.tangent, kTangentReach);
}
