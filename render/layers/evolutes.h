#pragma once

#include <cstdint>

#include "render/faithful.h"
#include "view/scene.h"

struct PlotPass;
struct LayerKind;
struct Construction;
struct CursorPoint;

// The envelopes of the curve's own lines: the evolute, of the normal lines (the centres of
// curvature); the tangent evolute, of the tangent lines, which rebuilds the curve.
void drawEvolute(PlotPass& pass, const LayerKind& kind);
void drawTangentEvolute(PlotPass& pass, const LayerKind& kind);

Construction constructEvolute(const Scene& scene, const CursorPoint& at);
Construction constructTangentEvolute(const Scene& scene, const CursorPoint& at);

namespace faithful {
struct EvoluteFormula;
}
extern template FaithfulDrawing traceLayer<faithful::EvoluteFormula>(CurveBounds&, const Scene&,
                                                                     const ScreenMapping&, int,
                                                                     PassControl*, std::int32_t);
