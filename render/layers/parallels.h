#pragma once

#include <cstdint>

#include "render/faithful.h"
#include "view/scene.h"

struct PlotPass;
struct LayerKind;
struct Construction;
struct CursorPoint;

// The parallels: the two curves at distance d on either side, P + d N and P - d N.
void drawParallels(PlotPass& pass, const LayerKind& kind);
Construction constructParallels(const Scene& scene, const CursorPoint& at);

namespace faithful {
struct ParallelAheadFormula;
struct ParallelBehindFormula;
}  // namespace faithful
extern template FaithfulDrawing
traceLayer<faithful::ParallelAheadFormula>(CurveBounds&, const Scene&, const ScreenMapping&, int,
                                           PassControl*, std::int32_t);
extern template FaithfulDrawing
traceLayer<faithful::ParallelBehindFormula>(CurveBounds&, const Scene&, const ScreenMapping&, int,
                                            PassControl*, std::int32_t);
