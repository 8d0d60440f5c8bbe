/*
 * Computes points and unit tangents of polar curves and function graphs from values the caller has
 * already evaluated.
 */
#include "curves/curve_shapes.h"

#include <cmath>

#include "curves/qv_curve.h"

void polarPoint(double r, double theta, Point3& out)
{
    out.x = r * std::cos(theta);
    out.y = r * std::sin(theta);
}

void polarTangent(double r, double dr, double theta, double dTheta, Point3& out)
{
    const double c = std::cos(theta);
    const double s = std::sin(theta);
    // With r = 2, r' = 0, θ = 0 and θ' = 1 this is 2, giving (0, 2) before scaling.
    const double rdTheta = r * dTheta;
    out.x = dr * c - rdTheta * s;
    out.y = dr * s + rdTheta * c;
    normalisePlanar(out);
}

void graphPoint(double t, double y, Point3& out)
{
    out.x = t;
    out.y = y;
}

void graphTangent(double slope, Point3& out)
{
    out.x = 1.0;
    out.y = slope;
    normalisePlanar(out);
}
