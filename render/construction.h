#pragma once

#include <string>

#include "canvas/canvas.h"
#include "curves/point3.h"
#include "view/scene.h"

struct PlotPass;

// The left normal (-T.y, T.x) of a tangent T: where a curve of positive curvature turns.
inline Point3 leftNormal(const Point3& tangent)
{
    return {-tangent.y, tangent.x, 0.0};
}

// The cross product of two planar vectors, a.x b.y - a.y b.x.
inline double crossPlanar(const Point3& a, const Point3& b)
{
    return a.x * b.y - a.y * b.x;
}

// The curve point the t-cursor stands on, and what the constructions and the readouts take from
// it. Directions are of unit length, world units throughout.
struct CursorPoint {
    double t = 0.0;
    // P(t), its unit tangent the way t grows and the curve's normal (T.y, -T.x), to the right.
    Point3 point;
    Point3 tangent;
    Point3 normal;
    // The signed curvature κ (radians per world unit, positive where the curve turns left), as the
    // osculating circle takes it; not a number where the curve has none.
    double curvature = 0.0;
    // The arc length s from the start of the range to t, as the involute unwinds it; not a number
    // where it cannot be had.
    double arcLength = 0.0;
    // P and its tangent are finite and the tangent is not zero: a construction can stand on P.
    bool defined = false;
};

// The cursor point of the scene's curve at the scene's t. The scene has a curve.
CursorPoint cursorPointOf(const Scene& scene);

// The readouts of the cursor point, one line: "t = …  P = (x, y)  κ = …  1/κ = …  s = …", each
// figure with six significant digits; a figure the curve does not have reads "none".
std::string cursorReadout(const CursorPoint& at);

// How a layer is made at P(t), in world units: lines, at most one circle and an arrow, and the
// constructed points, each drawn as a small filled marker. The first point is the layer's own
// point at t, the one its curve passes through there.
struct Construction {
    // A stroke between two points; a line runs on across the view both ways, a ray from `from`
    // through `to` and on.
    enum class Kind { Segment, Line, Ray };
    struct Stroke {
        Kind kind = Kind::Segment;
        Point3 from;
        Point3 to;
    };
    static constexpr int kMaxStrokes = 3;
    static constexpr int kMaxPoints = 2;

    Stroke strokes[kMaxStrokes];
    int strokeCount = 0;
    // A circle about circleCentre of radius circleRadius; a radius of 0 draws none.
    Point3 circleCentre;
    double circleRadius = 0.0;
    // An arrow of a fixed length in pixels from arrowBase along arrowDirection; none when the
    // direction is zero.
    Point3 arrowBase;
    Point3 arrowDirection;
    Point3 points[kMaxPoints];
    int pointCount = 0;

    void add(Kind kind, const Point3& from, const Point3& to);
    void addPoint(const Point3& p);
};

// Draws one construction in `color`: strokes clipped to the view, the circle, the arrow and the
// markers of its points (filled circles seven pixels across). Pieces with a point that is far or
// not finite are left out.
void drawConstruction(PlotPass& pass, const Construction& construction, Rgb color);
