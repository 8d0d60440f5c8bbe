#pragma once

#include <cstdint>

#include "render/faithful.h"
#include "view/scene.h"

struct PlotPass;
struct LayerKind;
struct Construction;
struct CursorPoint;

// The involute: the curve unwound from the start of its range, P - s T with s the arc length.
void drawInvolute(PlotPass& pass, const LayerKind& kind);
Construction constructInvolute(const Scene& scene, const CursorPoint& at);

namespace faithful {
struct InvoluteFormula;
}
extern template FaithfulDrawing traceLayer<faithful::InvoluteFormula>(CurveBounds&, const Scene&,
                                                                      const ScreenMapping&, int,
                                                                      PassControl*, std::int32_t);
