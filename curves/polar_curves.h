#pragma once

#include "qv_curve.h"

// Polar curves: point (r cos θ, r sin θ); tangent (r' cos θ - r θ' sin θ, r' sin θ + r θ' cos θ)
// scaled to unit length, with r' and θ' the derivatives by t. θ = t except for Fermat's spiral.

class qv_curve_circle : public qv_curve {
public:
    qv_curve_circle();
    void point(double t, Point3& out) const override;
    void tangent(double t, Point3& out) const override;
};

// r = 0.4 sin(5t) + 1.4.
class qv_curve_clover : public qv_curve {
public:
    qv_curve_clover();
    void point(double t, Point3& out) const override;
    void tangent(double t, Point3& out) const override;
};

// r = (2 sin(t/2) + 1) a, a = 1.
class qv_curve_freethsnephroid : public qv_curve {
public:
    qv_curve_freethsnephroid();
    void point(double t, Point3& out) const override;
    void tangent(double t, Point3& out) const override;
};

// r = a t, a = 1: the spiral of Archimedes.
class qv_curve_spiral1 : public qv_curve {
public:
    qv_curve_spiral1();
    void point(double t, Point3& out) const override;
    void tangent(double t, Point3& out) const override;
};

// t is the radius and θ = t^2 / a^2, a = 1.
class qv_curve_SpiralFermat : public qv_curve {
public:
    qv_curve_SpiralFermat();
    void point(double t, Point3& out) const override;
    void tangent(double t, Point3& out) const override;
};

// t is the angle and r = a sqrt(t), a = 1.
class qv_curve_SpiralFermat_2 : public qv_curve {
public:
    qv_curve_SpiralFermat_2();
    void point(double t, Point3& out) const override;
    void tangent(double t, Point3& out) const override;
};

// r = a / t, a = 1.
class qv_curve_SpiralHyperbolic : public qv_curve {
public:
    qv_curve_SpiralHyperbolic();
    void point(double t, Point3& out) const override;
    void tangent(double t, Point3& out) const override;
};

// r = 2 (1 + cos(a t)), a = 1.
class qv_curve_Cardiod : public qv_curve {
public:
    qv_curve_Cardiod();
    void point(double t, Point3& out) const override;
    void tangent(double t, Point3& out) const override;
};
