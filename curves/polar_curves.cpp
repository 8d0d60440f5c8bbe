/*
 * Defines curves by radius and angle: each constructor sets the range, window, texts and typed
 * definition, while point and tangent work out r and theta, and for the tangent their derivatives
 * by t, and leave the conversion to x and y to polarPoint and polarTangent. A curve's radius is
 * written out separately in point, tangent and typedTwin, so a change to one has to be made in all
 * three.
 */
#include "polar_curves.h"

#include <cmath>

#include "curve_shapes.h"

namespace {

// Fractions of the nominal range, not steps in t: the circle's range of 4 pi times 1/300 gives a
// step of about 0.042.
constexpr double kStep300 = 1.0 / 300.0;
constexpr double kStep500 = 1.0 / 500.0;

constexpr Point3 fixedMin(double x, double y)
{
    return {x, y, -1.0};
}

constexpr Point3 fixedMax(double x, double y)
{
    return {x, y, 1.0};
}

constexpr double kCloverN = 5.0;
constexpr double kCloverM = 1.4;
constexpr double kCloverAmplitude = 0.4;
constexpr double kNephroidA = 1.0;
constexpr double kSpiralA = 1.0;
constexpr double kFermatA = 1.0;
constexpr double kHyperbolicA = 1.0;
constexpr double kCardiodA = 1.0;

}  // namespace

qv_curve_circle::qv_curve_circle()
{
    setRange(-2.0 * kCurvePi, 2.0 * kCurvePi, kStep300);
    setBox(fixedMin(-3.0, -3.0), fixedMax(3.0, 3.0));
    setTexts("Circle", "r = 1\ntheta = t", "A Circle");
    typedTwin = "r(t) = 1; t = -2*3.14159265359 .. 2*3.14159265359";
}

void qv_curve_circle::point(double t, Point3& out) const
{
    polarPoint(1.0, t, out);
}

void qv_curve_circle::tangent(double t, Point3& out) const
{
    polarTangent(1.0, 0.0, t, 1.0, out);
}

qv_curve_clover::qv_curve_clover()
{
    setRange(-kCurvePi, kCurvePi, kStep500);
    setBox(fixedMin(-4.0, -4.0), fixedMax(4.0, 4.0));
    setTexts("Clover", "r = sin(n * t) + m\ntheta = t", "Nice");
    typedTwin = "r(t) = 0.4*sin(5*t) + 1.4; t = -3.14159265359 .. 3.14159265359";
}

void qv_curve_clover::point(double t, Point3& out) const
{
    polarPoint(kCloverAmplitude * std::sin(kCloverN * t) + kCloverM, t, out);
}

void qv_curve_clover::tangent(double t, Point3& out) const
{
    const double r = kCloverAmplitude * std::sin(kCloverN * t) + kCloverM;
    // r swings between 1.0 and 1.8 and so never reaches zero; at t = 0 it is 1.4 and dr is 0.4 * 5
    // = 2.
    const double dr = (kCloverAmplitude * kCloverN) * std::cos(kCloverN * t);
    polarTangent(r, dr, t, 1.0, out);
}

qv_curve_freethsnephroid::qv_curve_freethsnephroid()
{
    // sin(t/2) repeats only after 4 pi, so the closed figure needs both turns.
    setRange(-2.0 * kCurvePi, 2.0 * kCurvePi, kStep300);
    setBox(fixedMin(-5.0, -4.0), fixedMax(3.0, 4.0));
    setTexts("Freeth's Nephroid", "r = a * (1 + 2 * sin (t/2))", "Nice, hah?");
    typedTwin = "r(t) = (2*sin(0.5*t) + 1) * 1; t = -2*3.14159265359 .. 2*3.14159265359";
}

void qv_curve_freethsnephroid::point(double t, Point3& out) const
{
    // r is negative where sin(t/2) < -0.5, which draws the inner loop: at t = -pi, r = -1 lands on
    // (1, 0).
    polarPoint((2.0 * std::sin(0.5 * t) + 1.0) * kNephroidA, t, out);
}

void qv_curve_freethsnephroid::tangent(double t, Point3& out) const
{
    const double r = (2.0 * std::sin(0.5 * t) + 1.0) * kNephroidA;
    // The 2 and the inner 0.5 cancel, so the cosine has no factor but a.
    polarTangent(r, kNephroidA * std::cos(0.5 * t), t, 1.0, out);
}

qv_curve_spiral1::qv_curve_spiral1()
{
    setRange(0.0, 6.0 * kCurvePi, kStep300);
    setBox(fixedMin(-20.0, -20.0), fixedMax(20.0, 20.0));
    setTexts("Spiral 1", "r = t\ntheta = t", "I'm not sure of the formal name for this spiral.");
    typedTwin = "r(t) = t; t = 0 .. 6*3.14159265359";
}

void qv_curve_spiral1::point(double t, Point3& out) const
{
    polarPoint(kSpiralA * t, t, out);
}

void qv_curve_spiral1::tangent(double t, Point3& out) const
{
    polarTangent(kSpiralA * t, kSpiralA, t, 1.0, out);
}

qv_curve_SpiralFermat::qv_curve_SpiralFermat()
{
    setRange(0.0, 1.5 * kCurvePi, kStep300);
    setBox(fixedMin(-15.0, -15.0), fixedMax(15.0, 15.0));
    setTexts("Fermat's Spiral", "r^2 = a^2 * theta\ntheta = t",
             "Fermat's Spiral.\n(Implemented as theta = r^2/a^2)");
    // The r(t) form takes t as the angle, but here t is the radius, so x and y are spelled out.
    typedTwin = "x(t) = t*cos((t*t)/(1*1)); y(t) = t*sin((t*t)/(1*1)); t = 0 .. 1.5*3.14159265359";
}

void qv_curve_SpiralFermat::point(double t, Point3& out) const
{
    polarPoint(t, (t * t) / (kFermatA * kFermatA), out);
}

void qv_curve_SpiralFermat::tangent(double t, Point3& out) const
{
    const double theta = (t * t) / (kFermatA * kFermatA);
    // theta grows with t squared, so its rate is 2t rather than 1; at t = 0 it is 0, and dr = 1
    // alone gives the tangent (1, 0).
    const double dTheta = (2.0 * t) / (kFermatA * kFermatA);
    polarTangent(t, 1.0, theta, dTheta, out);
}

qv_curve_SpiralFermat_2::qv_curve_SpiralFermat_2()
{
    // Starts just above 0, where the tangent's 1 / (2 sqrt(t)) would divide by zero.
    setRange(0.001, 7.0 * kCurvePi, kStep300);
    setBox(fixedMin(-15.0, -15.0), fixedMax(15.0, 15.0));
    setTexts("Fermat's Spiral (2)", "r^2 = a^2 * theta\ntheta = t",
             "Fermat's Spiral.\n(Implemented as r = a*sqrt(theta) )");
    typedTwin = "r(t) = sqrt(t); t = 0.001 .. 7*3.14159265359";
}

void qv_curve_SpiralFermat_2::point(double t, Point3& out) const
{
    polarPoint(kFermatA * std::sqrt(t), t, out);
}

void qv_curve_SpiralFermat_2::tangent(double t, Point3& out) const
{
    const double root = std::sqrt(t);
    polarTangent(kFermatA * root, kFermatA / (2.0 * root), t, 1.0, out);
}

qv_curve_SpiralHyperbolic::qv_curve_SpiralHyperbolic()
{
    // a / t has no value at 0; starting at 0.3 caps the radius at about 3.33.
    setRange(0.3, 10.0 * kCurvePi, kStep300);
    setBox(fixedMin(-3.0, -3.0), fixedMax(3.0, 3.0));
    setTexts("Hyperbolic Spiral", "r = a / theta\ntheta = t", "Hyperbolic Spiral");
    typedTwin = "r(t) = 1/t; t = 0.3 .. 10*3.14159265359";
}

void qv_curve_SpiralHyperbolic::point(double t, Point3& out) const
{
    polarPoint(kHyperbolicA / t, t, out);
}

void qv_curve_SpiralHyperbolic::tangent(double t, Point3& out) const
{
    // Negative, as the radius shrinks while t grows: at t = 0.5, r = 2 and dr = -4.
    polarTangent(kHyperbolicA / t, -kHyperbolicA / (t * t), t, 1.0, out);
}

qv_curve_Cardiod::qv_curve_Cardiod()
{
    // One turn: r is 4 at t = 0 and falls to 0 towards both ends, where the cusp lies.
    setRange(-kCurvePi, kCurvePi, kStep300);
    setBox(fixedMin(-4.3, -4.3), fixedMax(4.3, 4.3));
    setTexts("Cardiod", "r = 2 * (1 + cos(a*theta))\ntheta = t", "oop oop a doop");
    typedTwin = "r(t) = (cos(t) + 1) * 2; t = -3.14159265359 .. 3.14159265359";
}

void qv_curve_Cardiod::point(double t, Point3& out) const
{
    polarPoint((std::cos(kCardiodA * t) + 1.0) * 2.0, t, out);
}

void qv_curve_Cardiod::tangent(double t, Point3& out) const
{
    const double r = (std::cos(kCardiodA * t) + 1.0) * 2.0;
    // At t = pi/2, r = 2 and dr = -2.
    polarTangent(r, std::sin(kCardiodA * t) * (-2.0 * kCardiodA), t, 1.0, out);
}
