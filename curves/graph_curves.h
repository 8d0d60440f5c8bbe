#pragma once

#include "qv_curve.h"

// Graphs of a function, x = t: point (t, y(t)), tangent (1, y'(t)) scaled to unit length.

class qv_curve_line : public qv_curve {
public:
    qv_curve_line();
    void point(double t, Point3& out) const override;
    void tangent(double t, Point3& out) const override;
};

class qv_curve_sine : public qv_curve {
public:
    qv_curve_sine();
    void point(double t, Point3& out) const override;
    void tangent(double t, Point3& out) const override;
};

class qv_curve_tangent : public qv_curve {
public:
    qv_curve_tangent();
    void point(double t, Point3& out) const override;
    void tangent(double t, Point3& out) const override;
};

// y = a + b t + c t^2 + d t^3 + e t^4 + f t^5 with (a, ..., f) = (0, 0, 0.5, 0, 0, 0).
class qv_curve_polynomial5 : public qv_curve {
public:
    qv_curve_polynomial5();
    void point(double t, Point3& out) const override;
    void tangent(double t, Point3& out) const override;
};

// y = 1/t, with y = 0 and slope 0 at exactly t = 0.
class qv_curve_hyperbola : public qv_curve {
public:
    qv_curve_hyperbola();
    void point(double t, Point3& out) const override;
    void tangent(double t, Point3& out) const override;
};

class qv_curve_exponent : public qv_curve {
public:
    qv_curve_exponent();
    void point(double t, Point3& out) const override;
    void tangent(double t, Point3& out) const override;
};

// y = 1 / (t^2 + a), a = 0.3: a witch of Agnesi.
class qv_curve_wacky1 : public qv_curve {
public:
    qv_curve_wacky1();
    void point(double t, Point3& out) const override;
    void tangent(double t, Point3& out) const override;
};
