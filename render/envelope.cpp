#include "envelope.h"

Point3 envelopePoint(const Point3& p0, const Point3& d0, const Point3& p1, const Point3& d1)
{
    const double den = d1.x * d0.y - d0.x * d1.y;
    if (den == 0.0)
        return {(p1.x + p0.x) * 0.5, (p1.y + p0.y) * 0.5, 0.0};
    const double s = ((p1.y - p0.y) * d0.x + (p0.x - p1.x) * d0.y) / den;
    return {p1.x + s * d1.x, p1.y + s * d1.y, 0.0};
}
