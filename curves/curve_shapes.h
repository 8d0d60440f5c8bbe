#pragma once

#include "curves/point3.h"

// The point and tangent of the two curve shapes that the built-in curves and the typed curves
// share, so both compute the same figures from the same r, θ or y. Each writes x and y of `out`
// only.

// Polar: (r cos θ, r sin θ).
void polarPoint(double r, double theta, Point3& out);

// Polar tangent from dr = r' and dTheta = θ' (both by t): (r' cos θ - r θ' sin θ,
// r' sin θ + r θ' cos θ), scaled to unit length by normalisePlanar.
void polarTangent(double r, double dr, double theta, double dTheta, Point3& out);

// Graph of a function, x = t: (t, y).
void graphPoint(double t, double y, Point3& out);

// Graph tangent (1, slope), scaled to unit length by normalisePlanar.
void graphTangent(double slope, Point3& out);
