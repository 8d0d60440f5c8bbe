#pragma once

#include <cstdint>

#include "render/faithful.h"
#include "view/scene.h"

struct PlotPass;
struct LayerKind;
struct Construction;
struct CursorPoint;

// The inverse: the curve inverted in the circle of radius k about Q.
void drawInverse(PlotPass& pass, const LayerKind& kind);
Construction constructInverse(const Scene& scene, const CursorPoint& at);

namespace faithful {
struct InverseFormula;
}
extern template FaithfulDrawing traceLayer<faithful::InverseFormula>(CurveBounds&, const Scene&,
                                                                     const ScreenMapping&, int,
                                                                     PassControl*, std::int32_t);
