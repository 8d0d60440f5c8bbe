#pragma once

#include "curves/point3.h"
#include "curves/qv_curve.h"

// The arc length of `curve` between t0 and t1 (world units), given p0 = point(t0) and
// p1 = point(t1), both usable.
//
// Curves give points and unit tangents but not their speed, so the length comes from chords: the
// sums L1, L2, L4 over 1, 2 and 4 equal parameter steps. For a smooth curve the sum over n chords
// differs from the arc length by a series in 1/n^2, so two Richardson stages, (4 L2 - L1) / 3 and
// (4 L4 - L2) / 3, then 16:1 between those, leave an error of order (t1 - t0)^7 per step: about
// 1e-17 per step of the built-in circle (4 pi / 300), far below the rounding of the chords. The
// chord sums are lower bounds of the arc length, so the result is never below L4.
//
// Asks the curve for point(t) at t0 + (t1 - t0) k / 4, k = 1, 2, 3, in that order, writing them
// into inner[0..2]. Returns infinity when any of those points is far or not finite: no length
// can be had across it.
double stepArcLength(const qv_curve& curve, double t0, const Point3& p0, double t1,
                     const Point3& p1, Point3 (&inner)[3]);

// The arc length s from the start of the range to t (world units), as the involute unwinds it:
// the sum of stepArcLength over the samples tMin, tMin + tStep, ... up to t, then over the part
// step from the last of them to t. Where the curve has a far or not-finite point, or a step
// across which no length can be had, s starts again from 0 at the next usable sample. Not a
// number when the point at t itself is not usable, or t lies before tMin.
double arcLengthAlongSweep(const qv_curve& curve, double tMin, double tStep, double t);
