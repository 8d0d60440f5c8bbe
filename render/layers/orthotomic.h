/*
 * Mirrors Q in the curve's tangents: swept over t, at one cursor point, or as a formula for
 * traceLayer.
 */
#pragma once

#include <cstdint>

#include "render/faithful.h"
#include "view/scene.h"

struct PlotPass;
struct LayerKind;
struct Construction;
struct CursorPoint;

// The orthotomic: Q reflected in every tangent line.
void drawOrthotomic(PlotPass& pass, const LayerKind& kind);
// With Q = (0, 3) and the x axis as tangent, the image is (0, -3); at.tangent must have unit
// length.
Construction constructOrthotomic(const Scene& scene, const CursorPoint& at);

namespace faithful {
struct OrthotomicFormula;
}
// Instantiated in orthotomic.cpp, where the formula is complete; the forward declaration suffices
// here.
extern template FaithfulDrawing traceLayer<faithful::OrthotomicFormula>(CurveBounds&, const Scene&,
                                                                        const ScreenMapping&, int,
                                                                        PassControl*, std::int32_t);
