#include "render/layers.h"

void drawOrthotomic(PlotPass&) {}
void drawCaustic(PlotPass&) {}
void drawInverse(PlotPass&) {}
void drawInvolute(PlotPass&) {}
void drawParallels(PlotPass&) {}
void drawOsculatingCircle(PlotPass&) {}

#include "render/osculating.h"

OsculatingCircle osculatingCircleNearest(const qv_curve&, double, double, double, const Point3&)
{
    return {};
}
