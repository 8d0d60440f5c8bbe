#pragma once

#include <memory>

#include "point3.h"

// π of the curve model: the twelve-digit value, not the full double. Every range and window stated
// as a multiple of π is the double product k * kCurvePi.
constexpr double kCurvePi = 3.14159265359;

// One named numeric parameter of a curve. No built-in curve has any; the facility is kept whole.
struct curveParam {
    curveParam();

    char name[32];
    char description[256];
    double value;
};

// The curve contract, which every curve honours and the contract tests check for all of them:
//
// - Range: a sweep visits t = tMin, tMin + tStep, ... (by repeated addition) while t <= tMax.
//   tStep > 0, and tMax already lies one tStep beyond the curve's nominal end.
// - point(t) is the curve point at t.
// - tangent(t) is the unit tangent pointing the way t grows: the derivative of point by t, scaled
//   to length 1. A derivative of exactly zero length is returned unscaled, as the zero vector.
// - normal(t) is the tangent turned a quarter turn clockwise, (T.y, -T.x): it lies to the right of
//   the way the curve runs and has the tangent's length, so a zero tangent gives a zero normal.
// - Outputs belong to the caller: an operation writes some components of `out` and leaves the
//   others as the caller put them. The built-in curves write x and y only and never touch z.
// - boxMin < boxMax on every axis: the curve's default world window.
// - Texts are written only through copyText, so line breaks are stored as CR LF.
//
// qv_curve is itself a complete curve, the unit circle "Unit Circle" run clockwise from (0, 1).
// Derived curves replace point and tangent and overwrite every field in their constructors.
class qv_curve {
public:
    qv_curve();
    virtual ~qv_curve();

    qv_curve(const qv_curve&) = delete;
    qv_curve& operator=(const qv_curve&) = delete;

    virtual void point(double t, Point3& out) const;
    virtual void tangent(double t, Point3& out) const;
    virtual void normal(double t, Point3& out) const;

    // Releases the records held, then makes n fresh ones ("default", "default", 1.0) if n > 0.
    void setParamCount(int n);

    std::unique_ptr<curveParam[]> params;
    int paramCount = 0;
    double tMin = 0.0;
    double tMax = 0.0;
    double tStep = 0.0;
    Point3 boxMin;
    Point3 boxMax;
    char name[32];
    char formula[128];
    char description[256];
    // A built-in's formulas and range as a typed curve's definition without `samples`
    // (typed_curve.h), whose points are the built-in's bit for bit: what Fine Drawing draws the
    // built-in from. Null for a curve that has none.
    const char* typedTwin = nullptr;

protected:
    // tMin := start; tStep := (end - start) * factor; tMax := end + tStep.
    void setRange(double start, double end, double factor);
    void setBox(Point3 min, Point3 max);
    void setTexts(const char* curveName, const char* curveFormula, const char* curveDescription);
};

// The figures of the curve model were first computed with extended-precision intermediates and
// rounded to double once at the end; a few of them (Fermat's Spiral (2)'s step, the exponent's
// lower y) differ from a plain double computation. The model keeps those figures by doing the
// same: `extended` marks an intermediate carried in long double before its single rounding.
using extended = long double;

// Scales (x, y) to unit length, to a few units in the last place however small or large its finite
// components; a vector of exactly zero (or not-a-number) length is left as it is. z takes no part.
void normalisePlanar(Point3& v);
