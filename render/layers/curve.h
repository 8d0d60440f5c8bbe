#pragma once

#include <cstdint>

#include "render/faithful.h"
#include "view/scene.h"

struct PlotPass;
struct LayerKind;
struct Construction;
struct CursorPoint;

// The curve itself.
void drawCurve(PlotPass& pass, const LayerKind& kind);
// P(t), with an arrow along the way t grows.
Construction constructCurve(const Scene& scene, const CursorPoint& at);

// The curve's point, as a formula of its jets: the curve drawn to the pixel, and the tangent
// evolute, the envelope of the tangent lines, which is the curve itself.
namespace faithful {
struct CurveFormula;
}
extern template FaithfulDrawing traceLayer<faithful::CurveFormula>(CurveBounds&, const Scene&,
                                                                   const ScreenMapping&, int,
                                                                   PassControl*, std::int32_t);
