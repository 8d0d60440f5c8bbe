#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "curves/implicit_equation.h"
#include "curves/qv_curve.h"
#include "curves/typed_curve.h"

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
    std::shared_ptr<qv_curve> curve;  // set when the definition is good
    DefinitionError error;            // set when it is not
};

// A definition of either kind: an equation where isEquationDefinition says so, else a typed curve
// (typed_curve.h). Never throws. Uses GiNaC under its lock.
ParsedCurve parseCurveOrEquation(std::string_view text);

// The definition of a typed curve or an equation, exactly as given; null for any other curve.
const std::string* definitionOf(const qv_curve& curve);

// The constants of a typed curve or an equation in the order written; null for any other curve.
const std::vector<qv_curve_typed::Constant>* constantsOf(const qv_curve& curve);

// The curve whose definition is `curve`'s with the value of constant `name` written as `value`
// (the shortest text that reads back as it), of the same kind; an error when `curve` has no such
// constant or the new definition fails.
ParsedCurve curveWithConstantOf(const qv_curve& curve, std::string_view name, double value);
