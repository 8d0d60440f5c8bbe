#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "curves/expression_op.h"
#include "curves/expression_program.h"
#include "curves/function_table.h"
#include "curves/typed_curve.h"

// Curves given by an equation in x and y. A definition is one line of items separated by ";":
//
//   LHS = RHS                    the curve: the points where LHS - RHS is 0
//   F(x, y) = EXPR               the same as EXPR = 0 (any name of a function of x and y)
//   window = X0 .. X1, Y0 .. Y1  the window; kDefaultEquationWindow otherwise
//   name = TEXT                  default kDefaultEquationName; at most 31 bytes
//   description = TEXT           optional; at most 255 bytes
//   NAME = EXPR                  a constant, usable in the equation and the window wherever it
//                                is written, and in the constants written after it
//
// An item whose head is a name other than x and y (and name, description, window) defines a
// constant; every other item with "=" is the equation, and there is exactly one. So `x = y^2` and
// `y = 2` are equations, as a textbook reads them; `y(x) = ...` and `x(t) = ...` stay definitions
// of typed curves, which isEquationDefinition tells apart. The formulas are those of typed curves
// (expression_tree.h) with x and y as the variables; t has no meaning in an equation.
//
// F = LHS - RHS is formed symbolically by GiNaC, with its first and second derivatives. When F is
// a polynomial (sums, products, quotients by numbers and whole powers up to kMaxEquationDegree)
// with a repeated factor, F is replaced by its square-free part: (x^2 + y^2 - 1)^2 = 0 is drawn
// as the circle, since the drawing needs F to change sign across the curve.
//
// The window when none is given, in world units, on both axes.
constexpr double kDefaultEquationWindow = 5.0;
constexpr char kDefaultEquationName[] = "Equation";
// A polynomial of higher total degree is drawn as written, without its square-free part.
constexpr int kMaxEquationDegree = 64;

// F and its derivatives compiled into a straight list of instructions over two variables, x and
// y, as ExpressionProgram is over one: slots 0 and 1 hold x and y, the constants follow, then one
// slot per instruction. The operations are those of ExprOp, evaluated through the function table,
// so doubles and Interval (curves/interval.h) take the same path.
class ImplicitProgram {
public:
    template <typename S>
    void evaluate(const S& x, const S& y, S* results, std::vector<S>& scratch) const;

    int outputCount() const { return static_cast<int>(outputs_.size()); }
    std::size_t instructionCount() const { return code_.size(); }

private:
    friend class ImplicitProgramBuilder;
    struct Instruction {
        ExprOp op;
        std::uint32_t a;
        std::uint32_t b;
    };
    std::vector<double> constants_;
    std::vector<Instruction> code_;
    std::vector<std::uint32_t> outputs_;
};

struct ImplicitEquation {
    // The definition, exactly as given.
    std::string definition;
    std::string name = kDefaultEquationName;
    std::string description;
    // The window: given or the default.
    double xMin = -kDefaultEquationWindow;
    double xMax = kDefaultEquationWindow;
    double yMin = -kDefaultEquationWindow;
    double yMax = kDefaultEquationWindow;
    bool windowGiven = false;
    // The constants in the order written (valueBegin and valueEnd as typed curves have them).
    std::vector<qv_curve_typed::Constant> constants;
    // The total degree of F (of its square-free part where that was taken) when F is a
    // polynomial, else -1.
    int degree = -1;
    // Whether F had a repeated factor, removed.
    bool squareFreeReduced = false;
    // F alone; F, F_x, F_y; F_xx, F_xy, F_yy.
    ImplicitProgram value;
    ImplicitProgram gradient;
    ImplicitProgram hessian;
};

struct ParsedEquation {
    std::shared_ptr<const ImplicitEquation> equation;  // set when the line is good
    DefinitionError error;                             // set when it is not
};

// Reads an equation's definition, or says what is wrong with it (the first fault from the left,
// with its column). Never throws. Uses GiNaC under the lock of expression_derivative.h.
ParsedEquation parseEquation(std::string_view text);

// Whether a definition is an equation rather than a typed curve: an item LHS = RHS whose head is
// neither a name (x = ..., y = ... and a constant) nor a formula head of typed curves (x(t), y(x),
// r(θ)), or an item x = EXPR or y = EXPR in a definition with no other formula item whose EXPR
// reads the other coordinate (x = y^2) and no t.
bool isEquationDefinition(std::string_view text);

template <typename S>
void ImplicitProgram::evaluate(const S& x, const S& y, S* results, std::vector<S>& scratch) const
{
    scratch.resize(2 + constants_.size() + code_.size());
    scratch[0] = x;
    scratch[1] = y;
    for (std::size_t i = 0; i < constants_.size(); ++i)
        scratch[2 + i] = S(constants_[i]);
    std::size_t next = 2 + constants_.size();
    for (const Instruction& in : code_) {
        const S& a = scratch[in.a];
        const S& b = scratch[in.b];
        S r = a;
        switch (in.op) {
        case ExprOp::Add:
            r = a + b;
            break;
        case ExprOp::Sub:
            r = a - b;
            break;
        case ExprOp::Mul:
            r = a * b;
            break;
        case ExprOp::Div:
            r = a / b;
            break;
        case ExprOp::Neg:
            r = -a;
            break;
        case ExprOp::Pow:
            r = exprPower(a, b);
            break;
        default:
            r = applyFunction(in.op, a, b);
            break;
        }
        scratch[next++] = r;
    }
    for (std::size_t i = 0; i < outputs_.size(); ++i)
        results[i] = scratch[outputs_[i]];
}
