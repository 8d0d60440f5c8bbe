#pragma once

#include <memory>
#include <string_view>

#include "curves/implicit_equation.h"
#include "curves/qv_curve.h"

// A curve given by an equation (implicit_equation.h) as a scene holds its curve. It has no
// parameter: point and tangent give NaN, and the range is one step from 0 to 1, so that a layer
// built from points of t draws nothing from it. The plot pass draws it through its equation
// (render/implicit_layer.h). Its box is the equation's window.
class qv_curve_implicit : public qv_curve {
public:
    explicit qv_curve_implicit(std::shared_ptr<const ImplicitEquation> equation);

    void point(double t, Point3& out) const override;
    void tangent(double t, Point3& out) const override;

    const ImplicitEquation& equation() const { return *equation_; }
    const std::shared_ptr<const ImplicitEquation>& sharedEquation() const { return equation_; }

private:
    std::shared_ptr<const ImplicitEquation> equation_;
};

struct ParsedCurve {
    std::shared_ptr<const qv_curve> curve;  // set when the definition is good
    DefinitionError error;                  // set when it is not
};

// A definition of either kind: an equation where isEquationDefinition says so, else a typed curve
// (typed_curve.h). Never throws. Uses GiNaC under its lock.
ParsedCurve parseCurveOrEquation(std::string_view text);
