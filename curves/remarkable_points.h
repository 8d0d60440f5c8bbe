#pragma once

#include <cstddef>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "curves/typed_curve.h"

// The remarkable points of a parametric curve over its whole range [tMin, rangeEnd()], each
// isolated in a box of t by interval Newton (the Krawczyk operator) on its defining equation, with
// bounds of the curve's derivatives over a stretch from its compiled formulas
// (curves/taylor_jet.h).
//
//   cusp        P'(t) = 0
//   inflection  x'y'' - y'x'' = 0, changing sign, P' != 0
//   vertex      kappa' = 0 with kappa finite and not constant, found as the zero of the
//               numerator of kappa' = d/dt (x'y'' - y'x'') / |P'|^3:
//               (x'y''' - y'x''') |P'|^2 - 3 (x'y'' - y'x'') (x'x'' + y'y'')
//   node        P(t1) = P(t2), t1 < t2 (a 2-D Krawczyk in (t1, t2))
//   horizontal  y' = 0, x' != 0
//   vertical    x' = 0, y' != 0
//
// Proven means: the box holds exactly one zero of the defining equation, every side condition
// holds over the whole box, and the box is at most 2e-9 wide, so t (the box's middle) is within
// 1e-9 of the point.
//
// A cusp is two equations in one unknown, and no bound can show that two numbers are equal. A cusp
// is proven when u.P' (u the direction of P'' there) has exactly one zero in the box and n.P' (n
// across u) holds 0 over the box and is below kCuspTolerance times |P''| at its middle. Near such
// a cusp (P' = (t - c) Q with Q the mean of P'' over [c, t]) the other kinds are settled through
// the factor: x'y'' - y'x'' = (t - c)^2 Q x R and the vertex numerator (t - c)^3 times a factor
// that holds (P'' x P''') |P''|^2 / -2 at c, so neither has another zero beside an ordinary cusp
// (P'' x P''' != 0); a node beside it is excluded through the divided difference of P (see
// remarkable_points.cpp). A level (upright) tangent that the bounds cannot tell from the cusp's
// own tangent is the cusp's, and is not reported again.
//
// A closed curve, whose end meets its start with the same point and derivatives to 1e-8 of their
// size, is a loop: the pairs (t1, t2) across the seam are judged on the curve continued past its
// start by its own formulas, and a point found at both ends is reported once, at the start. A
// curve whose range runs k times round the same loop (k up to 8; the built-in circle runs twice)
// is searched over the first time round only, and a note says so: every pair (t, t + (end -
// start) / k) would otherwise be a coincidence, not a crossing.
//
// The work is bounded: each kind has its share of the budget of steps, one for each evaluation of
// the curve's bounds (its first four derivatives over a stretch, or at a point) and one for each
// stretch or pair of stretches examined; the widest stretches are settled first. What the budget or
// the narrowest stretch (kNarrowestStretch of the range) leaves unsettled is reported as a point
// that is not proven, at the middle of the stretch (or pair of stretches) that holds it, stretches
// within 1e-4 of the range of each other merged: never a guess that it is one.
//
// Where the bounds stay unbounded down to the narrowest stretch (a pole, a slope without bound as
// that of sqrt at 0) the curve breaks; a note gives the t of each break, and what is left unsettled
// within 1e-6 of the range of a break is not reported. Where a kind's defining function vanishes
// at every sample of the range (a straight line has no curvature, a circle a constant one), that
// kind is not sought and a note says why.

enum class PointKind { Cusp, Inflection, Vertex, Node, Horizontal, Vertical };

constexpr int kPointKindCount = 6;

// "cusp", "inflection", "vertex", "node", "horizontal", "vertical".
const char* pointKindName(PointKind kind);

struct RemarkablePoint {
    PointKind kind = PointKind::Cusp;
    double t = 0.0;
    // The second parameter of a node, t < t2; NaN for the other kinds.
    double t2 = std::numeric_limits<double>::quiet_NaN();
    // The curve point at t.
    double x = 0.0;
    double y = 0.0;
    bool proven = false;
    // The box of t (and of t2 for a node; NaN for the other kinds) that holds the point, or the
    // stretch left unsettled.
    double tLo = 0.0;
    double tHi = 0.0;
    double t2Lo = std::numeric_limits<double>::quiet_NaN();
    double t2Hi = std::numeric_limits<double>::quiet_NaN();
};

struct PointSearchLimits {
    // Steps for the whole search (see above), shared evenly among the kinds. One step costs about
    // instructionCount() of the curve's compiled formulas times a few dozen interval operations.
    long budget = 120000;
};

struct RemarkablePoints {
    // By kind in the order of PointKind, then by t (then t2).
    std::vector<RemarkablePoint> points;
    // Why a kind has no points where that is not for want of zeros: "vertex: the curvature is
    // constant (a circle or an arc of one), so no point is a vertex".
    std::vector<std::string> notes;
    // Whether every stretch of every kind was settled.
    bool complete = true;
    bool closed = false;
    // The steps taken.
    long evaluations = 0;
};

constexpr double kCuspTolerance = 1e-9;
constexpr double kNarrowestStretch = 1e-12;

// The points of the curve over [tMin, rangeEnd()]. Safe from several threads at once.
RemarkablePoints findRemarkablePoints(const qv_curve_typed& curve,
                                      const PointSearchLimits& limits = {});

// The points of any curve: a typed curve's own, a built-in's through its typed twin. Empty, with a
// note, for a curve that has neither. Reads a twin with GiNaC (parseCurveDefinition): call from
// one thread at a time for a built-in.
RemarkablePoints findRemarkablePoints(const qv_curve& curve, const PointSearchLimits& limits = {});

// CSV: the header "kind,x,y,t,t2,proven", then one row per point in the order of `points`; the
// numbers as %.17g, which reads back to the same double; t2 empty but for a node; proven "yes" or
// "no". Lines end in "\n".
std::string remarkablePointsCsv(const RemarkablePoints& points);
void writeRemarkablePointsCsv(std::ostream& out, const RemarkablePoints& points);
