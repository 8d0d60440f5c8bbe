#pragma once

// pi to the full precision of a double. The built-in curves' ranges and windows use the shorter
// kCurvePi of the curve model (qv_curve.h) instead.
constexpr double kPi = 3.141592653589793;

// A world point or a vector: three doubles. The built-in curves lie in the plane z = 0.
//
// The operators work per component and round each result to a double, so a formula written with
// them gives the same figures as the same formula written out per axis.
struct Point3 {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    friend Point3 operator+(const Point3& a, const Point3& b)
    {
        return {a.x + b.x, a.y + b.y, a.z + b.z};
    }
    friend Point3 operator-(const Point3& a, const Point3& b)
    {
        return {a.x - b.x, a.y - b.y, a.z - b.z};
    }
    // The scalar stands on the left, k * v, as the figures are computed k * x per component.
    friend Point3 operator*(double k, const Point3& v) { return {k * v.x, k * v.y, k * v.z}; }
    // v / k per component (a division, not a multiplication by 1 / k).
    friend Point3 operator/(const Point3& v, double k) { return {v.x / k, v.y / k, v.z / k}; }
};

// The dot product over x and y only: the plane the curves lie in.
inline double dotPlanar(const Point3& a, const Point3& b)
{
    return a.x * b.x + a.y * b.y;
}
