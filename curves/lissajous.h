#pragma once

#include "qv_curve.h"

// The Lissajous figure x = cos(a t), y = sin(b t) with a = 1, b = 2.
class qv_curve_lissajous : public qv_curve {
public:
    qv_curve_lissajous();
    void point(double t, Point3& out) const override;
    void tangent(double t, Point3& out) const override;
};
