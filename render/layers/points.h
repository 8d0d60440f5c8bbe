#pragma once

#include <memory>

#include "curves/qv_curve.h"
#include "curves/remarkable_points.h"
#include "render/construction.h"
#include "view/scene.h"

struct PlotPass;
struct LayerKind;

// The remarkable points of `curve` (curves/remarkable_points.h), searched once per curve and kept
// while the curve lives: a curve is never changed once shared, so a drag of Q, a zoom or another
// layer finds them kept. Safe from several threads at once; a built-in's search runs one at a
// time. Empty points, never null, for a null curve.
std::shared_ptr<const RemarkablePoints>
remarkablePointsOf(const std::shared_ptr<const qv_curve>& curve);

// The points kept for `curve`, or null when they have not been searched yet: never searches.
std::shared_ptr<const RemarkablePoints>
keptRemarkablePoints(const std::shared_ptr<const qv_curve>& curve);

// The half-width of a mark, in pixels.
constexpr int kPointMarkRadius = 4;

// The points layer: a mark at each remarkable point of the curve that is in view, its shape by
// kind, all of them in the layer's pen:
//   cusp        a triangle standing on its base
//   inflection  a diamond
//   vertex      a square
//   node        a diagonal cross
//   horizontal  a level bar with upright ticks at its ends
//   vertical    an upright bar with level ticks at its ends
// A point left unsettled is marked as well as a proven one: the list says which is which.
void drawPoints(PlotPass& pass, const LayerKind& kind);

// The points do not move with t: at the t-cursor the layer shows P(t) among its marks.
Construction constructPoints(const Scene& scene, const CursorPoint& at);
