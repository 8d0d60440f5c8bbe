#include "render/derived_run.h"

#include <cmath>

bool isUsable(const Point3& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) && !isFar(p);
}
