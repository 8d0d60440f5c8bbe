/*
 * Lets an equation of x and y stand where a curve object is expected, and gives typed curves and
 * equations one way in. Parsing picks the kind from the text and hands back a curve or an error.
 * The look-up functions find the kind again by dynamic_cast and return pointers into the curve's
 * own data, which the caller must not keep beyond the curve's life. Changing a constant leaves the
 * given curve as it is: the number is spliced into the definition's text, and the whole text is
 * parsed into a new curve.
 */
#include "curves/implicit_curve.h"

#include <charconv>
#include <limits>
#include <string>
#include <utility>

#include "curves/copy_text.h"
#include "curves/quoted_text.h"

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
    // Only x and y are written here and in tangent; out.z keeps whatever the caller had in it.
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

const std::string* definitionOf(const qv_curve& curve)
{
    if (const auto* typed = dynamic_cast<const qv_curve_typed*>(&curve))
        return &typed->definition;
    if (const auto* equation = dynamic_cast<const qv_curve_implicit*>(&curve))
        return &equation->equation().definition;
    return nullptr;
}

const std::vector<qv_curve_typed::Constant>* constantsOf(const qv_curve& curve)
{
    if (const auto* typed = dynamic_cast<const qv_curve_typed*>(&curve))
        return &typed->constants;
    if (const auto* equation = dynamic_cast<const qv_curve_implicit*>(&curve))
        return &equation->equation().constants;
    return nullptr;
}

ParsedCurve curveWithConstantOf(const qv_curve& curve, std::string_view name, double value)
{
    // Despite its name this is the result on every path: it carries the new curve on success and
    // the error otherwise.
    ParsedCurve none;
    const std::string* definition = definitionOf(curve);
    const std::vector<qv_curve_typed::Constant>* constants = constantsOf(curve);
    if (definition == nullptr || constants == nullptr) {
        none.error.message = "no constant " + quoted(name);
        return none;
    }
    for (const qv_curve_typed::Constant& constant : *constants) {
        if (constant.name != name)
            continue;
        char text[32];
        // to_chars writes no terminating zero, so the number is the range from text to end. The
        // shortest form of a double takes at most 24 characters, so 32 are enough.
        const auto [end, error] = std::to_chars(text, text + sizeof text, value);
        if (error != std::errc()) {
            none.error.message = "cannot write the value of " + quoted(name);
            return none;
        }
        // The offsets count from the start of the definition. In "a = 2; x^2 + y^2 = a" they are 4
        // and 5 for a, so the value 0.5 gives "a = 0.5; x^2 + y^2 = a".
        const std::string changed = definition->substr(0, constant.valueBegin) +
                                    std::string(text, end) + definition->substr(constant.valueEnd);
        // Of the same kind as before: an equation's constant never makes it a typed curve.
        if (dynamic_cast<const qv_curve_implicit*>(&curve) != nullptr) {
            ParsedEquation equation = parseEquation(changed);
            if (equation.equation)
                none.curve = std::make_shared<qv_curve_implicit>(std::move(equation.equation));
            else
                none.error = std::move(equation.error);
            return none;
        }
        ParsedDefinition typed = parseCurveDefinition(changed);
        if (typed.curve)
            none.curve = std::move(typed.curve);
        else
            none.error = std::move(typed.error);
        return none;
    }
    none.error.message = "no constant " + quoted(name);
    return none;
}
