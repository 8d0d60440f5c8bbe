#pragma once

#include <cstdint>

#include "render/faithful.h"
#include "view/scene.h"

struct PlotPass;
struct LayerKind;
struct Construction;
struct CursorPoint;

// The pedal family, each built from the curve and the point Q: the pedal, the feet of the
// perpendiculars from Q on the tangent lines; the inverse pedal, the envelope of the lines
// through P perpendicular to PQ; the doddle, the feet of the perpendiculars from Q on the
// normal lines.
void drawPedal(PlotPass& pass, const LayerKind& kind);
void drawInversePedal(PlotPass& pass, const LayerKind& kind);
void drawDoddle(PlotPass& pass, const LayerKind& kind);

Construction constructPedal(const Scene& scene, const CursorPoint& at);
Construction constructInversePedal(const Scene& scene, const CursorPoint& at);
Construction constructDoddle(const Scene& scene, const CursorPoint& at);

namespace faithful {
struct PedalFormula;
struct InversePedalFormula;
struct DoddleFormula;
}  // namespace faithful
extern template FaithfulDrawing traceLayer<faithful::PedalFormula>(CurveBounds&, const Scene&,
                                                                   const ScreenMapping&, int,
                                                                   PassControl*, std::int32_t);
extern template FaithfulDrawing
traceLayer<faithful::InversePedalFormula>(CurveBounds&, const Scene&, const ScreenMapping&, int,
                                          PassControl*, std::int32_t);
extern template FaithfulDrawing traceLayer<faithful::DoddleFormula>(CurveBounds&, const Scene&,
                                                                    const ScreenMapping&, int,
                                                                    PassControl*, std::int32_t);
