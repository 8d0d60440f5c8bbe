#pragma once

#include <cstdint>
#include <vector>

#include "curves/implicit_equation.h"
#include "render/pass_control.h"
#include "view/screen_mapping.h"

// Drawing a curve F(x, y) = 0 over a view, certified: every drawn point lies within
// kImplicitTolerancePixels of the zero set, every point of the zero set in view is drawn or lies
// in a marked box, and nothing is drawn where F has no zero.
//
// The view is cut into square cells of kImplicitRootCellPixels, each split in four while it is
// larger than kImplicitSettlePixels, and then while it cannot be settled. A cell is left out when
// the bound of F over it (curves/interval.h) holds no 0. A cell of kImplicitSettlePixels or less is
// settled when F, F_x and F_y are bounded and defined throughout it and the bound of F_y (or F_x)
// holds no 0: F is then continuous and strictly monotone along y (x), so the zero set in the cell
// is the graph of a function of x (y), whose slope lies in the bound of -F_x / F_y. Its ends are
// the crossings of the cell's edges: on an edge across the graph, where F has opposite signs at the
// corners (a sign is taken only where the bound of F at the corner shows it); on an edge along it,
// the zeros of F along the edge, isolated by halving until F holds no 0 or its derivative along the
// edge holds none. Consecutive crossings in the graph's order bound one piece of it, drawn as a
// polyline through points of the graph equally spaced so that the slope bound keeps each chord
// within the tolerance ((chord length) x (width of the slope bound) / 4). Each point is found by
// halving F's sign change and polished onto the curve by Newton's steps inside the bracket.
//
// A cell that cannot be settled is split again, through the pixel and down to
// kImplicitMinCellPixels. What is left
// there is gathered into connected clusters. A cluster a few pixels across in which the interval
// Newton (Krawczyk) step on F_x = F_y = 0 proves exactly one critical point of F, with F's bound
// holding 0, is a singular box: a node, a cusp or an isolated point, the branches drawn up to it.
// Every other cell left is undecided, for the caller to hatch; so is every cell still open when
// the frame's budget of interval evaluations is spent, in blocks of 16 pixels or more, so that a
// view of rings finer than the pixels is marked in bounded memory.
//
// The cells are offset from the pixel grid by kImplicitGridOffset pixels, so that the lines
// through round world coordinates, where the tangents and singular points of a textbook's curves
// lie, are not cell edges.
//
// Pure computation, no Qt: safe on any thread, each call keeping its own scratch.

constexpr double kImplicitTolerancePixels = 0.25;
constexpr double kImplicitRootCellPixels = 64.0;
constexpr double kImplicitMinCellPixels = 1.0 / 16.0;
// Cells of this many pixels or fewer are settled where the bounds allow; larger ones are split.
constexpr double kImplicitSettlePixels = 8.0;
// An odd fraction of a pixel: 1/π.
constexpr double kImplicitGridOffset = 0.3183098861837907;
// Interval evaluations of F and its derivatives per frame, at most (each costs about as much as a
// point of a typed curve's bound, a few hundred nanoseconds for a cubic).
constexpr std::int64_t kImplicitBudget = 1'000'000;
// A cluster of unsettled cells at most this many pixels across is tried as a singular point.
constexpr double kSingularClusterPixels = 4.0;

// A rectangle of the world, in world units.
struct WorldBox {
    double xMin = 0.0;
    double xMax = 0.0;
    double yMin = 0.0;
    double yMax = 0.0;
};

struct WorldPoint {
    double x = 0.0;
    double y = 0.0;
};

struct ImplicitDrawing {
    // Polylines in world coordinates, each point on the curve.
    std::vector<std::vector<WorldPoint>> lines;
    std::vector<WorldBox> undecided;
    std::vector<WorldBox> singular;
    // Interval evaluations spent, and whether the budget ran out before every cell was settled.
    std::int64_t evaluations = 0;
    bool budgetSpent = false;

    // Nothing in view: F has no zero there (x^2 + y^2 = -1), as the bounds showed.
    bool nothing() const { return lines.empty() && undecided.empty() && singular.empty(); }
};

// Draws the curve over `mapping`'s view. Reports work to `control` (one unit per instruction run
// over intervals), which may stop the drawing by throwing PassStopped.
ImplicitDrawing drawImplicit(const ImplicitEquation& equation, const ScreenMapping& mapping,
                             PassControl* control = nullptr, std::int64_t budget = kImplicitBudget);

// The lines as pieces of connected pixels (each a MoveTo, then LineTos), as FaithfulDrawing has
// them; repeated pixels dropped.
std::vector<std::vector<Pixel>> implicitPieces(const ImplicitDrawing& drawing,
                                               const ScreenMapping& mapping);
