#pragma once

#include <string>
#include <string_view>

#include "curves/dual.h"
#include "curves/expression_op.h"
#include "curves/interval.h"

// The functions of the formula language, one row each: what the parser reads, what the evaluator
// computes on doubles, the bound the faithful sampler takes over a stretch (curves/interval.h),
// and the derivative. The help text and the README's list are made from the names.
//
// The derivative is written in the formula language, by the first argument u and the second v:
// the symbolic derivative of a typed curve (expression_derivative.cpp) and the forward one of
// the faithful sampler (Dual, below) both compute it, and the tests check both against it.
struct FunctionRow {
    std::string_view name;
    // The arguments as the help writes them, "(y, x)", or empty for one argument.
    std::string_view arguments;
    int arity;  // 1 or 2
    ExprOp op;
    // The value on doubles; a function of one argument ignores the second.
    double (*value)(double u, double v);
    // Bounds of the value over stretches of the arguments.
    Interval (*bound)(const Interval& u, const Interval& v);
    // d/du, and for two arguments d/dv.
    std::string_view derivative[2];
    // Whether the name is kept from parameters. The functions added to the language later yield
    // to a parameter of their name, so that a definition that used the name keeps its meaning.
    bool reserved;
};

// Every row, in the order the help lists them.
const FunctionRow* functionRows();
int functionRowCount();

// The row of a name, or nullptr.
const FunctionRow* findFunction(std::string_view name);
// The row of a function's operation, or nullptr for +, -, *, /, ^ and the evaluator's own.
const FunctionRow* functionOf(ExprOp op);

// "sin, cos, ..., min and max", with the arguments of those that take two: "atan2(y, x)".
std::string functionList();

// The function `op` over doubles, intervals and values with derivatives: the one place the
// evaluator (expression_program.h) turns an operation into its computation, whatever the numbers.
double applyFunction(ExprOp op, double u, double v);
Interval applyFunction(ExprOp op, const Interval& u, const Interval& v);
template <typename S> Dual<S> applyFunction(ExprOp op, const Dual<S>& u, const Dual<S>& v)
{
    switch (op) {
    case ExprOp::Sqrt:
        return sqrt(u);
    case ExprOp::Abs:
        return abs(u);
    case ExprOp::Sin:
        return sin(u);
    case ExprOp::Cos:
        return cos(u);
    case ExprOp::Tan:
        return tan(u);
    case ExprOp::Asin:
        return asin(u);
    case ExprOp::Acos:
        return acos(u);
    case ExprOp::Atan:
        return atan(u);
    case ExprOp::Sinh:
        return sinh(u);
    case ExprOp::Cosh:
        return cosh(u);
    case ExprOp::Tanh:
        return tanh(u);
    case ExprOp::Exp:
        return exp(u);
    case ExprOp::Log:
        return log(u);
    case ExprOp::Sec:
        return sec(u);
    case ExprOp::Csc:
        return csc(u);
    case ExprOp::Cot:
        return cot(u);
    case ExprOp::Log10:
        return log10(u);
    case ExprOp::Atan2:
        return atan2(u, v);
    case ExprOp::Hypot:
        return hypot(u, v);
    case ExprOp::Min:
        return min(u, v);
    case ExprOp::Max:
        return max(u, v);
    default:
        break;
    }
    return u;
}
