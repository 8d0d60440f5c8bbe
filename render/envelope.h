#pragma once

#include "curves/point3.h"

// A line of a family: a base point and a direction (x and y only; the direction need not be of
// unit length and may be zero).
struct FamilyLine {
    Point3 base;
    Point3 direction;
};

// The intersection of two adjacent lines of a family, the earlier first: the point of the later
// line that also lies on the earlier one. Lines whose directions' cross product is exactly zero
// (parallel, or a zero direction) give the midpoint of the two base points instead; there is no
// tolerance, so nearly parallel lines give distant (possibly infinite or not-a-number) points,
// which the layers drop or break at. z of the result is 0. Inline: the envelope layers take one per
// sample.
inline Point3 envelopePoint(const Point3& p0, const Point3& d0, const Point3& p1, const Point3& d1)
{
    const double den = d1.x * d0.y - d0.x * d1.y;
    if (den == 0.0)
        return {(p1.x + p0.x) * 0.5, (p1.y + p0.y) * 0.5, 0.0};
    const double s = ((p1.y - p0.y) * d0.x + (p0.x - p1.x) * d0.y) / den;
    return {p1.x + s * d1.x, p1.y + s * d1.y, 0.0};
}
