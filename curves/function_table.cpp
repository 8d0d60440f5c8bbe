/*
 * Holds the table that gives each function of the formula language its name, arity, computation on
 * doubles, bound over intervals and derivative, and answers lookups in it by name or by operation.
 * A name found through findFunction leads to an operation, and applyFunction later goes from that
 * operation back to a row and calls its value or bound. The derivatives are only stored here, as
 * formula text in u and v. Values with derivatives (Dual) do not pass through the table but
 * through the switch in the header, so a new operation needs a case there as well as a row here.
 */
#include "curves/function_table.h"

#include <array>
#include <cmath>
#include <limits>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The least or greatest of two values; undefined where either is, as every other operation.
double least(double u, double v)
{
    // The NaN test has to come first because a comparison with NaN is false: without it least(1,
    // NaN) would fall through to u and return 1, hiding the undefined argument. When the two are
    // equal, u is returned.
    return std::isnan(u) || std::isnan(v) ? kNaN : (v < u ? v : u);
}

// Mirrors least(), with the same need for the NaN test: greatest(2, NaN) is NaN, not 2.
double greatest(double u, double v)
{
    return std::isnan(u) || std::isnan(v) ? kNaN : (v > u ? v : u);
}

// One row per function: name, arguments, arity, operation, value, bound, derivative, reserved.
const FunctionRow kRows[] = {
    {"sin",
     "",
     1,
     ExprOp::Sin,
     [](double u, double) { return std::sin(u); },
     [](const Interval& u, const Interval&) { return sin(u); },
     {"cos(u)"},
     true},
    {"cos",
     "",
     1,
     ExprOp::Cos,
     [](double u, double) { return std::cos(u); },
     [](const Interval& u, const Interval&) { return cos(u); },
     {"-sin(u)"},
     true},
    {"tan",
     "",
     1,
     ExprOp::Tan,
     [](double u, double) { return std::tan(u); },
     [](const Interval& u, const Interval&) { return tan(u); },
     {"1 + tan(u)^2"},
     true},
    {"sec",
     "",
     1,
     ExprOp::Sec,
     [](double u, double) { return 1.0 / std::cos(u); },
     [](const Interval& u, const Interval&) { return Interval(1.0) / cos(u); },
     {"sec(u)*tan(u)"},
     false},
    {"csc",
     "",
     1,
     ExprOp::Csc,
     [](double u, double) { return 1.0 / std::sin(u); },
     [](const Interval& u, const Interval&) { return Interval(1.0) / sin(u); },
     {"-csc(u)*cot(u)"},
     false},
    {"cot",
     "",
     1,
     ExprOp::Cot,
     [](double u, double) { return std::cos(u) / std::sin(u); },
     [](const Interval& u, const Interval&) { return cos(u) / sin(u); },
     {"-(1 + cot(u)^2)"},
     false},
    {"asin",
     "",
     1,
     ExprOp::Asin,
     [](double u, double) { return std::asin(u); },
     [](const Interval& u, const Interval&) { return asin(u); },
     {"1/sqrt(1 - u^2)"},
     true},
    {"acos",
     "",
     1,
     ExprOp::Acos,
     [](double u, double) { return std::acos(u); },
     [](const Interval& u, const Interval&) { return acos(u); },
     {"-1/sqrt(1 - u^2)"},
     true},
    {"atan",
     "",
     1,
     ExprOp::Atan,
     [](double u, double) { return std::atan(u); },
     [](const Interval& u, const Interval&) { return atan(u); },
     {"1/(1 + u^2)"},
     true},
    {"atan2",
     "(y, x)",
     2,
     ExprOp::Atan2,
     [](double u, double v) { return std::atan2(u, v); },
     [](const Interval& u, const Interval& v) { return atan2(u, v); },
     {"v/(u^2 + v^2)", "-u/(u^2 + v^2)"},
     false},
    {"sinh",
     "",
     1,
     ExprOp::Sinh,
     [](double u, double) { return std::sinh(u); },
     [](const Interval& u, const Interval&) { return sinh(u); },
     {"cosh(u)"},
     true},
    {"cosh",
     "",
     1,
     ExprOp::Cosh,
     [](double u, double) { return std::cosh(u); },
     [](const Interval& u, const Interval&) { return cosh(u); },
     {"sinh(u)"},
     true},
    {"tanh",
     "",
     1,
     ExprOp::Tanh,
     [](double u, double) { return std::tanh(u); },
     [](const Interval& u, const Interval&) { return tanh(u); },
     {"1 - tanh(u)^2"},
     true},
    {"exp",
     "",
     1,
     ExprOp::Exp,
     [](double u, double) { return std::exp(u); },
     [](const Interval& u, const Interval&) { return exp(u); },
     {"exp(u)"},
     true},
    // ln and log are both the natural logarithm.
    {"ln",
     "",
     1,
     ExprOp::Log,
     [](double u, double) { return std::log(u); },
     [](const Interval& u, const Interval&) { return log(u); },
     {"1/u"},
     true},
    {"log",
     "",
     1,
     ExprOp::Log,
     [](double u, double) { return std::log(u); },
     [](const Interval& u, const Interval&) { return log(u); },
     {"1/u"},
     true},
    {"log10",
     "",
     1,
     ExprOp::Log10,
     [](double u, double) { return std::log10(u); },
     [](const Interval& u, const Interval&) { return log10(u); },
     {"1/(u*ln(10))"},
     false},
    {"sqrt",
     "",
     1,
     ExprOp::Sqrt,
     [](double u, double) { return std::sqrt(u); },
     [](const Interval& u, const Interval&) { return sqrt(u); },
     {"1/(2*sqrt(u))"},
     true},
    {"abs",
     "",
     1,
     ExprOp::Abs,
     [](double u, double) { return std::fabs(u); },
     [](const Interval& u, const Interval&) { return abs(u); },
     {"u/abs(u)"},
     true},
    {"hypot",
     "(x, y)",
     2,
     ExprOp::Hypot,
     [](double u, double v) { return std::hypot(u, v); },
     [](const Interval& u, const Interval& v) { return hypot(u, v); },
     {"u/hypot(u, v)", "v/hypot(u, v)"},
     false},
    // Where u = v the derivatives are undefined (0/0): the corner of the graph.
    {"min",
     "(a, b)",
     2,
     ExprOp::Min,
     least,
     [](const Interval& u, const Interval& v) { return min(u, v); },
     {"(1 - (u - v)/abs(u - v))/2", "(1 + (u - v)/abs(u - v))/2"},
     false},
    {"max",
     "(a, b)",
     2,
     ExprOp::Max,
     greatest,
     [](const Interval& u, const Interval& v) { return max(u, v); },
     {"(1 + (u - v)/abs(u - v))/2", "(1 - (u - v)/abs(u - v))/2"},
     false},
};

// Taken from the array itself, so a row added to kRows is counted, listed and found without a
// number to keep in step.
constexpr int kRowCount = static_cast<int>(sizeof kRows / sizeof kRows[0]);

}  // namespace

const FunctionRow* functionRows()
{
    return kRows;
}

int functionRowCount()
{
    return kRowCount;
}

// Compares the whole name, case included, row by row: "sin" is found, "Sin" and "si" give nullptr.
// The pointer leads into the static table, so it stays valid and must not be freed.
const FunctionRow* findFunction(std::string_view name)
{
    for (const FunctionRow& row : kRows)
        if (row.name == name)
            return &row;
    return nullptr;
}

const FunctionRow* functionOf(ExprOp op)
{
    // Indexed by operation, as the evaluator asks for every instruction; the first row of an
    // operation (ln before log) stands for it.
    static const auto byOp = [] {
        // One slot for each operation value from 0 up to Copy, all null to begin with; an
        // operation without a row keeps its null. The size relies on Copy having the greatest
        // value in ExprOp: an operation numbered above it would need a larger table, or the lookup
        // would read past the end.
        std::array<const FunctionRow*, static_cast<std::size_t>(ExprOp::Copy) + 1> table{};
        // The slot is filled only while it is still null, so the order of kRows matters where rows
        // share an operation. Swapping ln and log would make functionOf(ExprOp::Log) answer with
        // the row named log.
        for (const FunctionRow& row : kRows)
            if (!table[static_cast<std::size_t>(row.op)])
                table[static_cast<std::size_t>(row.op)] = &row;
        return table;
    }();
    // There is no range check, so op must be a real ExprOp value no greater than Copy.
    return byOp[static_cast<std::size_t>(op)];
}

std::string functionList()
{
    std::string out;
    for (int i = 0; i < kRowCount; ++i) {
        // The separator goes before every name but the first, and the last one gets " and " in
        // place of the comma, so the list ends "hypot(x, y), min(a, b) and max(a, b)". The
        // arguments text is empty for functions of one argument, which adds nothing to their
        // names.
        if (i > 0)
            out += i + 1 == kRowCount ? " and " : ", ";
        out += kRows[i].name;
        out += kRows[i].arguments;
    }
    return out;
}

double applyFunction(ExprOp op, double u, double v)
{
    const FunctionRow* row = functionOf(op);
    // The row's function is always called with both arguments, and those of arity 1 ignore v: Sec
    // with u = 0 gives 1/cos(0) = 1 whatever v is. An operation that has no row, such as Copy,
    // gives NaN instead of a call through a null pointer.
    return row ? row->value(u, v) : kNaN;
}

Interval applyFunction(ExprOp op, const Interval& u, const Interval& v)
{
    const FunctionRow* row = functionOf(op);
    // Follows the same path as the version on doubles but calls the row's bound. Both versions
    // must describe the same function, since the bound is meant to enclose what value computes
    // over the stretch.
    return row ? row->bound(u, v) : Interval(kNaN, kNaN, false);
}
