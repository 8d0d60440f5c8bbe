#pragma once

#include "view/scene.h"

struct PlotPass;
struct LayerKind;
struct Construction;
struct CursorPoint;

// The normal and tangent lines: at every fourth sample of the curve, a line through the curve
// point along the normal or the tangent, its half ahead of the point in one pen and the half
// behind in the other.
void drawNormalLines(PlotPass& pass, const LayerKind& kind);
void drawTangentLines(PlotPass& pass, const LayerKind& kind);

// The line at P(t), and P.
Construction constructNormalLines(const Scene& scene, const CursorPoint& at);
Construction constructTangentLines(const Scene& scene, const CursorPoint& at);
