#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "curves/expression_program.h"
#include "curves/qv_curve.h"

// Curves the user types. A definition is one line of items separated by ";":
//
//   x(t) = EXPR; y(t) = EXPR     a parametric curve
//   r(t) = EXPR                  a polar curve, θ = t: (r cos t, r sin t)
//   y(x) = EXPR                  a graph, x = t: (t, y)
//   t = A .. B  (x = A .. B for a graph)
//                                the range; default 0 .. 2*pi, a graph -5 .. 5
//   samples = N                  steps across the range, 1 to kMaxSamples; default kDefaultSamples
//   window = X0 .. X1, Y0 .. Y1  the default window; otherwise fitted to the curve
//   name = TEXT                  default kDefaultTypedCurveName; at most 31 bytes
//   description = TEXT           optional; at most 255 bytes
//   NAME = EXPR                  a constant parameter, usable in every formula, range and window,
//                                and in the parameters written after it (not before: no cycles)
//
// Items come in any order, each at most once; empty items are ignored; name and description run
// to the next ";" and cannot hold one. Formulas are in expression_tree.h's grammar with pi or π
// (the full double π, not the built-ins' twelve-digit kCurvePi), e, the variable (t; x for a
// graph; also θ and theta for a polar curve), the parameters and the functions of
// function_table.h. Names are case-sensitive; x, y, r, t, pi, e and the first functions cannot
// name a parameter.
//
// Textbook forms: x = EXPR, y = EXPR and r = EXPR are x(t), y(t) and r(t) (but x = A .. B is a
// range); r(θ) and r(theta) are r(t); θ = A .. B and theta = A .. B are the range of a polar
// curve; a range may be written A to B.
//
// A definition none of whose points is defined over the sweep (every one undefined or infinite)
// is refused.
//
// The range is formed as the built-ins form theirs: setRange(A, B, factor) with factor the double
// nearest 1/N, so tStep = (B - A) * factor rounded once from extended precision and
// tMax = B + tStep. A typed copy of a built-in with the same range, samples and window has the
// same tMin, tStep, tMax and box.
//
// Without a window, the box is fitted to the finite points of the sweep (of a formula so long that
// evaluating them all would take over a tenth of a second, to an evenly spaced part of them) and
// grown by 10% of its size on each side. On an axis where a few runaway points near a pole (tan
// near π/2) make the full extent more than ten times the extent of the 2nd to 98th percentile, the
// percentiles are fitted instead. An axis of no extent (a point, a horizontal line) becomes its
// centre ± 1.

// Far beyond what anyone types, and bounded all the same; the nesting (kMaxNesting) and the work of
// a derivative (kMaxDerivativeWork) have bounds of their own.
constexpr int kMaxDefinitionLength = 1000000;  // characters
constexpr int kMaxSamples = 100000;
constexpr int kDefaultSamples = 400;
constexpr int kMaxCurveNameBytes = 31;
constexpr int kMaxDescriptionBytes = 255;
constexpr char kDefaultTypedCurveName[] = "Typed curve";

enum class TypedCurveKind { Parametric, Polar, Graph };

// A curve made from a definition. Points are evaluated from the formulas as written, in the
// written order, with the operations C++ does (see ExprOp), and put together exactly as the
// built-ins put theirs (curve_shapes.h): a typed copy of a built-in formula gives the built-in's
// point bit for bit. Tangents use the symbolic derivatives (expression_derivative.h):
//   parametric (x'(t), y'(t)), graph (1, y'(x)), each scaled by normalisePlanar;
//   polar polarTangent(r, r'(t), t, 1).
// Where a formula is undefined, the figures are NaN or infinite; evaluation never throws and is
// safe from several threads at once. Writes x and y of `out` only.
class qv_curve_typed : public qv_curve {
public:
    void point(double t, Point3& out) const override;
    void tangent(double t, Point3& out) const override;

    TypedCurveKind kind() const { return kind_; }

    // Whether the definition gives `samples = N`: then the curve is drawn in N equal steps, as
    // the built-ins are; without it, to the pixel (render/faithful.h).
    bool equalSteps() const { return equalSteps_; }
    // The nominal end of the range, B of `t = A .. B` (tMax lies a step beyond it).
    double rangeEnd() const { return rangeEnd_; }
    // The instructions of the longer of its compiled formulas (the point's, the tangent's): about
    // what one evaluation costs.
    std::size_t instructionCount() const
    {
        return std::max(pointProgram_.instructionCount(), tangentProgram_.instructionCount());
    }

    // The point at t over another kind of number S (curves/interval.h, curves/dual.h), from the
    // same formulas as point(): the polar (r cos t, r sin t) and the graph (t, y) put together in
    // S. `scratch` is the evaluator's scratch space.
    template <typename S> void pointAs(const S& t, S& x, S& y, std::vector<S>& scratch) const
    {
        using std::cos;
        using std::sin;
        S v[ExpressionProgram::kMaxOutputs];
        pointProgram_.evaluateAs(t, v, scratch);
        switch (kind_) {
        case TypedCurveKind::Parametric:
            x = v[0];
            y = v[1];
            return;
        case TypedCurveKind::Polar: {
            S sine;
            S cosine;
            sinCos(t, sine, cosine);
            x = v[0] * cosine;
            y = v[0] * sine;
            return;
        }
        case TypedCurveKind::Graph:
            x = t;
            y = v[0];
            return;
        }
    }

    // The definition the curve was made from, exactly as given: to save and to edit.
    std::string definition;

    // One constant of the definition (`a = 3`): its name, its value, and where the text of its
    // value lies in the definition, [valueBegin, valueEnd) in bytes.
    struct Constant {
        std::string name;
        double value = 0.0;
        std::size_t valueBegin = 0;
        std::size_t valueEnd = 0;
    };
    // The constants in the order the definition gives them.
    std::vector<Constant> constants;

private:
    friend struct CurveAssembly;
    qv_curve_typed() = default;

    TypedCurveKind kind_ = TypedCurveKind::Parametric;
    bool equalSteps_ = false;
    double rangeEnd_ = 0.0;
    // Parametric: x, y. Polar: r. Graph: y.
    ExpressionProgram pointProgram_;
    // Parametric: x', y'. Polar: r, r'. Graph: y'.
    ExpressionProgram tangentProgram_;
};

struct DefinitionError {
    int column = 0;  // 1-based, counting characters (UTF-8 code points)
    std::string message;

    // "column 14: unknown function "son"".
    std::string text() const;
};

struct ParsedDefinition {
    std::unique_ptr<qv_curve_typed> curve;  // set when the definition is good
    DefinitionError error;                  // set when it is not
};

// Makes the curve a definition describes, or says what is wrong with the definition (the first
// fault from the left, mostly). Never throws. Uses GiNaC: call from one thread at a time.
ParsedDefinition parseCurveDefinition(std::string_view text);

// The definition with the value of its constant `name` written as `value` (in the shortest form
// that reads back to it): the curve it makes is the one whose definition says `name = value`.
// Empty when the curve has no constant of that name.
std::string definitionWithConstant(const qv_curve_typed& curve, std::string_view name,
                                   double value);

// The curve whose definition is `curve`'s with `name = value` (definitionWithConstant); an error
// (column 0) when the curve has no constant of that name or the new definition fails.
ParsedDefinition curveWithConstant(const qv_curve_typed& curve, std::string_view name,
                                   double value);
// Everything a definition makes, as text, or "refused: " and its error: the kind, the range and
// the window as hexadecimal doubles, the texts, the program of the points and the tree of each
// formula as it goes to the symbolic derivative. Two definitions with the same listing make the
// same curve. The program of the tangents is left out: GiNaC orders the terms of a sum by hashes
// that follow the addresses its types load at, so that program varies from run to run.
std::string definitionListing(std::string_view text);

// `wanted` if no name in `taken` equals it, else the first of "wanted (2)", "wanted (3)", ...
// that is free, shortened to fit kMaxCurveNameBytes without splitting a UTF-8 character.
std::string uniqueCurveName(std::string_view wanted, const std::vector<std::string>& taken);
