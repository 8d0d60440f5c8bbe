#include "qv_curve.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "copy_text.h"

namespace {
constexpr int kNameBound = 31;
constexpr int kFormulaBound = 127;
constexpr int kDescriptionBound = 255;
constexpr int kParamNameBound = 31;
constexpr int kParamDescriptionBound = 255;
constexpr double kDefaultStepFactor = 1.0 / 300.0;
}  // namespace

curveParam::curveParam()
    : value(1.0)
{
    copyText(name, "default", kParamNameBound);
    copyText(description, "default", kParamDescriptionBound);
}

qv_curve::qv_curve()
{
    setRange(-kCurvePi, kCurvePi, kDefaultStepFactor);
    setBox({-4.0, -4.0, -1.0}, {4.0, 4.0, 1.0});
    setTexts("Unit Circle", "x = sin(t)\ny = cos(t)", "Hello World");
}

qv_curve::~qv_curve()
{
    setParamCount(0);
}

void qv_curve::setParamCount(int n)
{
    params.reset();
    paramCount = 0;
    if (n > 0) {
        params = std::make_unique<curveParam[]>(static_cast<size_t>(n));
        paramCount = n;
    }
}

void qv_curve::setRange(double start, double end, double factor)
{
    tMin = start;
    tStep = static_cast<double>((static_cast<extended>(end) - start) * factor);
    tMax = end + tStep;
}

void qv_curve::setBox(Point3 min, Point3 max)
{
    boxMin = min;
    boxMax = max;
}

void qv_curve::setTexts(const char* curveName, const char* curveFormula,
                        const char* curveDescription)
{
    copyText(name, curveName, kNameBound);
    copyText(formula, curveFormula, kFormulaBound);
    copyText(description, curveDescription, kDescriptionBound);
}

void qv_curve::point(double t, Point3& out) const
{
    out.z = 0.0;
    out.x = std::sin(t);
    out.y = std::cos(t);
}

void qv_curve::tangent(double t, Point3& out) const
{
    out.z = 0.0;
    out.x = std::cos(t);
    out.y = -std::sin(t);
    // The base curve normalises over all three components.
    const double length = std::sqrt(out.x * out.x + out.y * out.y + out.z * out.z);
    if (!(length == 0.0) && !std::isnan(length)) {
        const double k = 1.0 / length;
        out.x = out.x * k;
        out.y = out.y * k;
        out.z = out.z * k;
    }
}

void qv_curve::normal(double t, Point3& out) const
{
    tangent(t, out);
    const double x = out.x;
    const double y = out.y;
    out.x = y;
    out.y = -x;
}

void normalisePlanar(Point3& v)
{
    // A sum of squares below the least normal double has lost digits (a tangent of 1e-162 came
    // out 6% long), and one past the largest double is infinite (the tangent came out zero).
    // There the vector is first scaled by a power of two, exactly, to bring its larger component
    // near 1; in between the arithmetic is the plain one every picture was drawn with.
    const double squares = v.x * v.x + v.y * v.y;
    if ((squares < DBL_MIN || std::isinf(squares)) && std::isfinite(v.x) && std::isfinite(v.y) &&
        (v.x != 0.0 || v.y != 0.0)) {
        const int exponent = std::ilogb(std::max(std::fabs(v.x), std::fabs(v.y)));
        v.x = std::scalbn(v.x, -exponent);
        v.y = std::scalbn(v.y, -exponent);
    }
    const double length = std::sqrt(v.x * v.x + v.y * v.y);
    if (length == 0.0 || std::isnan(length))
        return;
    const double k = 1.0 / length;
    v.x = v.x * k;
    v.y = v.y * k;
}
