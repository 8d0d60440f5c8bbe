/*
 * Defines seven plane graphs with x = t. Each constructor sets the parameter range and step,
 * derives the window from that range, and supplies the texts and the same curve as a definition in
 * the formula language (typedTwin). After that, point() hands t and y(t) to graphPoint, and
 * tangent() hands the slope y'(t) to graphTangent; only the line writes its constant tangent
 * itself. In every constructor setRange has to come before graphBox, which is given the tMin and
 * tMax just set. A changed formula must be changed in point(), tangent() and typedTwin together.
 */
#include "graph_curves.h"

#include <cmath>

#include "curve_shapes.h"

namespace {

constexpr double kStep300 = 1.0 / 300.0;
constexpr double kStep800 = 1.0 / 800.0;

struct Box {
    Point3 min;
    Point3 max;
};

// The window of a graph: x and y both run from `factor` times tMin to `factor` times tMax, y
// shifted up by `yShift`; z from -1 to 1. Carried in extended precision and rounded once (see
// `extended`).
Box graphBox(double tMin, double tMax, double factor, double yShift)
{
    // The cast comes before the multiplication so that the product, and the shift added to it
    // below, are carried in `extended`. For the exponent, -7 .. 4 with factor 1.8 and shift 8
    // gives x from -12.6 to 7.2 and y from -4.6 to 15.2.
    const extended low = static_cast<extended>(factor) * tMin;
    const extended high = static_cast<extended>(factor) * tMax;
    return {{static_cast<double>(low), static_cast<double>(low + yShift), -1.0},
            {static_cast<double>(high), static_cast<double>(high + yShift), 1.0}};
}

// kPolynomial[i] is the coefficient of t^i. The loops in point() and tangent() run over indices 0
// to 5, so the size and those limits must change together.
constexpr double kPolynomial[6] = {0.0, 0.0, 0.5, 0.0, 0.0, 0.0};
constexpr double kWackyA = 0.3;

}  // namespace

qv_curve_line::qv_curve_line()
{
    setRange(-1.0, 1.0, kStep300);
    const Box box = graphBox(tMin, tMax, 1.1, 0.0);
    setBox(box.min, box.max);
    setTexts("Line", "x = t\ny = 0", "A line.");
    typedTwin = "y(x) = 0; x = -1 .. 1";
}

void qv_curve_line::point(double t, Point3& out) const
{
    graphPoint(t, 0.0, out);
}

void qv_curve_line::tangent(double, Point3& out) const
{
    // Already of unit length: stored without normalisation.
    out.x = 1.0;
    // Only x and y are written; out.z keeps whatever the caller had in it.
    out.y = 0.0;
}

qv_curve_sine::qv_curve_sine()
{
    setRange(-2.0 * kCurvePi, 2.0 * kCurvePi, kStep300);
    const Box box = graphBox(tMin, tMax, 1.1, 0.0);
    setBox(box.min, box.max);
    setTexts("Sine", "x = t\ny= sin(t)", "A Sine Wave");
    typedTwin = "y(x) = sin(x); x = -2*3.14159265359 .. 2*3.14159265359";
}

void qv_curve_sine::point(double t, Point3& out) const
{
    graphPoint(t, std::sin(t), out);
}

void qv_curve_sine::tangent(double t, Point3& out) const
{
    graphTangent(std::cos(t), out);
}

qv_curve_tangent::qv_curve_tangent()
{
    // The range takes in the poles of tan at -pi/2 and pi/2 but stops short of those at -3pi/2 and
    // 3pi/2.
    setRange(-1.2 * kCurvePi, 1.2 * kCurvePi, kStep300);
    const Box box = graphBox(tMin, tMax, 1.1, 0.0);
    setBox(box.min, box.max);
    setTexts("Tangent", "x = t\ny = tan(t)", "AKA sin/cos");
    typedTwin = "y(x) = tan(x); x = -1.2*3.14159265359 .. 1.2*3.14159265359";
}

void qv_curve_tangent::point(double t, Point3& out) const
{
    graphPoint(t, std::tan(t), out);
}

void qv_curve_tangent::tangent(double t, Point3& out) const
{
    const double c = std::cos(t);
    graphTangent(1.0 / (c * c), out);
}

qv_curve_polynomial5::qv_curve_polynomial5()
{
    setRange(-8.0, 8.0, kStep300);
    const Box box = graphBox(tMin, tMax, 1.1, 0.0);
    setBox(box.min, box.max);
    setTexts("Polynomial (5th degree)", "x = t\ny = a + b*t + c*t^2 + d*t^3 + e*t^4 + f*t^5",
             "La La");
    // Only the t^2 coefficient is not zero, so the typed form needs just that term. It does not
    // follow kPolynomial by itself.
    typedTwin = "y(x) = 0.5*x*x; x = -8 .. 8";
}

void qv_curve_polynomial5::point(double t, Point3& out) const
{
    // Terms summed in coefficient order, each power built by repeated multiplication.
    double y = 0.0;
    for (int i = 0; i <= 5; ++i) {
        double p = 1.0;
        for (int k = 0; k < i; ++k)
            p = p * t;
        y = kPolynomial[i] * p + y;
    }
    graphPoint(t, y, out);
}

void qv_curve_polynomial5::tangent(double t, Point3& out) const
{
    double slope = 0.0;
    for (int i = 0; i <= 5; ++i) {
        double p = 1.0;
        for (int k = 0; k < i - 1; ++k)
            p = p * t;
        // The derivative of c*t^i is i*c*t^(i-1), hence one multiplication fewer than in point().
        // For i = 0 the power loop does not run and leaves p = 1, but the factor i makes the term
        // zero. At t = 3 only i = 2 counts: 2 * 0.5 * 3 = 3.
        slope = (i * kPolynomial[i]) * p + slope;
    }
    graphTangent(slope, out);
}

qv_curve_hyperbola::qv_curve_hyperbola()
{
    setRange(-3.0, 3.0, kStep300);
    const Box box = graphBox(tMin, tMax, 1.1, 0.0);
    setBox(box.min, box.max);
    setTexts("Hyperbola", "x = t\ny = 1/t", "La La");
    typedTwin = "y(x) = 1/x; x = -3 .. 3";
}

void qv_curve_hyperbola::point(double t, Point3& out) const
{
    // The test is for exactly zero, to avoid the division there; a t merely close to zero still
    // gives its large value, such as 1000 at t = 0.001. tangent() makes the same exception, so the
    // two agree at that point.
    graphPoint(t, t == 0.0 ? 0.0 : 1.0 / t, out);
}

void qv_curve_hyperbola::tangent(double t, Point3& out) const
{
    graphTangent(t == 0.0 ? 0.0 : -1.0 / (t * t), out);
}

qv_curve_exponent::qv_curve_exponent()
{
    setRange(-7.0, 4.0, kStep300);
    // The shift of 8 moves the window upwards because e^t is never negative and reaches about 54.6
    // at t = 4, well above the window's top.
    const Box box = graphBox(tMin, tMax, 1.8, 8.0);
    setBox(box.min, box.max);
    setTexts("Exponent", "x = t\ny = e^t", "La La");
    typedTwin = "y(x) = exp(x); x = -7 .. 4";
}

void qv_curve_exponent::point(double t, Point3& out) const
{
    graphPoint(t, std::exp(t), out);
}

void qv_curve_exponent::tangent(double t, Point3& out) const
{
    graphTangent(std::exp(t), out);
}

qv_curve_wacky1::qv_curve_wacky1()
{
    setRange(-3.0, 3.0, kStep800);
    const Box box = graphBox(tMin, tMax, 1.1, 2.0);
    setBox(box.min, box.max);
    setTexts(
        "Wacky 1", "x = t\ny = 1 / (a + t^2)",
        "I think this might be the witch of agnesi.\nI find this curve interesting because the "
        "doddle and the pedal seem to line up more than usual.");
    typedTwin = "a = 0.3; y(x) = 1 / (x*x + a); x = -3 .. 3";
}

void qv_curve_wacky1::point(double t, Point3& out) const
{
    graphPoint(t, 1.0 / (t * t + kWackyA), out);
}

void qv_curve_wacky1::tangent(double t, Point3& out) const
{
    const double d = t * t + kWackyA;
    // The quotient rule for 1/d with d = t^2 + a gives -2t/d^2. At t = 1, d = 1.3 and the slope is
    // -2/1.69, about -1.18; at t = 0 it is zero, at the peak 1/0.3. Since a is positive, d never
    // reaches zero and no exception is needed.
    graphTangent((-2.0 * t) / (d * d), out);
}
