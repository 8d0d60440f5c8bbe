#pragma once

#include <cstdint>

#include "render/faithful.h"
#include "view/scene.h"

struct PlotPass;
struct LayerKind;
struct Construction;
struct CursorPoint;

// The caustic: the envelope of the rays from Q reflected by the curve.
void drawCaustic(PlotPass& pass, const LayerKind& kind);
Construction constructCaustic(const Scene& scene, const CursorPoint& at);

namespace faithful {
struct CausticFormula;
}
extern template FaithfulDrawing traceLayer<faithful::CausticFormula>(CurveBounds&, const Scene&,
                                                                     const ScreenMapping&, int,
                                                                     PassControl*, std::int32_t);
