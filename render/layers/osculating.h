#pragma once

#include "render/osculating_circle.h"
#include "view/scene.h"

struct PlotPass;
struct LayerKind;
struct Construction;
struct CursorPoint;

// The osculating circle layer: the circle of curvature at the curve point nearest Q (at P(t) with
// the t-cursor on), with a cross at its centre.
void drawOsculatingCircle(PlotPass& pass, const LayerKind& kind);
// The centre of curvature at P(t).
Construction constructOsculatingCircle(const Scene& scene, const CursorPoint& at);
