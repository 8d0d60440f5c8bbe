#include "curves/implicit_curve.h"

#include <limits>
#include <string>
#include <utility>

#include "curves/copy_text.h"

qv_curve_implicit::qv_curve_implicit(std::shared_ptr<const ImplicitEquation> equation)
    : equation_(std::move(equation))
{
    setParamCount(0);
    setRange(0.0, 1.0, 1.0);
    setBox({equation_->xMin, equation_->yMin, -1.0}, {equation_->xMax, equation_->yMax, 1.0});
    setTexts(equation_->name.c_str(), equation_->definition.c_str(),
             equation_->description.c_str());
}

void qv_curve_implicit::point(double, Point3& out) const
{
    out.x = std::numeric_limits<double>::quiet_NaN();
    out.y = std::numeric_limits<double>::quiet_NaN();
}

void qv_curve_implicit::tangent(double, Point3& out) const
{
    out.x = std::numeric_limits<double>::quiet_NaN();
    out.y = std::numeric_limits<double>::quiet_NaN();
}

ParsedCurve parseCurveOrEquation(std::string_view text)
{
    ParsedCurve parsed;
    if (isEquationDefinition(text)) {
        ParsedEquation equation = parseEquation(text);
        if (equation.equation)
            parsed.curve = std::make_shared<qv_curve_implicit>(std::move(equation.equation));
        else
            parsed.error = std::move(equation.error);
        return parsed;
    }
    ParsedDefinition typed = parseCurveDefinition(text);
    if (typed.curve)
        parsed.curve = std::move(typed.curve);
    else
        parsed.error = std::move(typed.error);
    return parsed;
}
