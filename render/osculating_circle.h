#pragma once

#include "curves/point3.h"
#include "curves/qv_curve.h"
#include "view/scene.h"

// The osculating circle at the curve point nearest to a point Q: the point, its parameter, the
// centre of curvature and the radius (world units). `found` is false when no sample of the sweep
// has a finite point, or the curvature there is zero (then the circle is a line).
struct OsculatingCircle {
    bool found = false;
    double t = 0.0;
    Point3 point;
    Point3 centre;
    double radius = 0.0;
};

// Samples the sweep tMin, tMin + tStep, ... while t <= tMax for the point nearest to q, then
// refines t between its neighbours; the radius is accurate to 1e-6 relative.
OsculatingCircle osculatingCircleNearest(const qv_curve& curve, double tMin, double tMax,
                                         double tStep, const Point3& q);

// The osculating circle at the curve point at t, the curvature taken with the stencil the sweep
// tMin, tMin + tStep, ... while t <= tMax asks for.
OsculatingCircle osculatingCircleAt(const qv_curve& curve, double t, double tMin, double tMax,
                                    double tStep);

// The signed curvature at t (radians per world unit, positive where the curve turns left), as
// the osculating circles take it; not a number where the curve has none.
double signedCurvatureAt(const qv_curve& curve, double t, double tMin, double tMax, double tStep);

// The parameter t of the curve point nearest q, found as osculatingCircleNearest finds it; false,
// leaving t alone, when no sample of the sweep has a usable point.
bool nearestParameter(const qv_curve& curve, double tMin, double tMax, double tStep,
                      const Point3& q, double& t);
