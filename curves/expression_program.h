#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "curves/function_table.h"

// Formulas of typed curves compiled for fast evaluation: a straight list of instructions over
// numbered slots of doubles, each instruction one IEEE operation or one call of the C library.
// Slot 0 holds the variable, the constants follow it, then one slot per instruction. Evaluating
// writes every slot once, in order; an instruction reads only slots written before it.
//
// Every operation is the one C++ does with doubles, so a formula compiled from a tree in the
// user's order gives the figures the same formula written in C++ gives, bit for bit (with
// -ffp-contract=off, as the project builds).

// The single definition of each operation, used both to fold constants while compiling and to
// evaluate, so a folded constant is exactly what evaluation would have computed. The functions
// are the function table's (function_table.h); a function of one argument ignores b.
double applyOp(ExprOp op, double a, double b);

// The operation's name in listings: "add", "sin".
const char* opName(ExprOp op);

class ExpressionProgram {
public:
    // At most this many results: x and y, or r and r', or one.
    static constexpr int kMaxOutputs = 2;

    // Evaluates every output with the variable set to `variable` into results[0 .. outputCount()).
    // Never throws: a formula undefined at `variable` gives NaN or an infinity.
    void evaluate(double variable, double* results) const;

    // The same over another kind of number S (Interval, Dual<S>; curves/interval.h, curves/dual.h)
    // that has the operations and functions as doubles have them, found by argument-dependent
    // lookup. `scratch` holds the slots, grown as needed, so a caller that evaluates often
    // allocates once. With S = double the figures are those of evaluate().
    template <typename S>
    void evaluateAs(const S& variable, S* results, std::vector<S>& scratch) const;

    int outputCount() const { return static_cast<int>(outputs_.size()); }
    std::size_t instructionCount() const { return code_.size(); }

    // The program as text, one instruction a line ("s5 = mul s0 s3"), its constants as
    // hexadecimal doubles: two programs with the same listing compute the same figures.
    std::string listing() const;

private:
    friend class ProgramBuilder;

    struct Instruction {
        ExprOp op;
        // Slots read; a unary operation reads `a` twice. SinCos and CosSin write their second
        // result to slot `b`.
        std::uint32_t a;
        std::uint32_t b;
    };

    std::size_t extraSlots_ = 0;
    std::vector<double> constants_;
    std::vector<Instruction> code_;
    std::vector<std::uint32_t> outputs_;
};

// Builds an ExpressionProgram. Identical instructions are made once (the same operation on the
// same slots gives the same double), and an operation on constants is folded into a constant.
// Both keep the figures exact: nothing is reordered and no identity that changes a rounding, a
// signed zero or an infinity is applied.
class ProgramBuilder {
public:
    // A value under construction: the variable, a constant or an instruction's result.
    using Value = std::uint32_t;

    Value variable() const { return kVariable; }
    Value constant(double value);
    Value unary(ExprOp op, Value a);
    Value binary(ExprOp op, Value a, Value b);
    // a ^ b, a constant exponent 2 compiled as a * a (see ExprOp::Pow).
    Value power(Value a, Value b);

    bool isConstant(Value v) const { return (v & kConstantBit) != 0; }
    double constantValue(Value v) const { return constants_[v & ~kConstantBit]; }
    std::size_t instructionCount() const { return code_.size(); }

    // Appends a result; evaluate() returns the results in the order they were added.
    void output(Value v);
    ExpressionProgram finish() const;

private:
    static constexpr Value kVariable = 0;
    static constexpr Value kConstantBit = 0x80000000u;

    struct Key {
        ExprOp op;
        Value a;
        Value b;
        bool operator==(const Key& other) const
        {
            return op == other.op && a == other.a && b == other.b;
        }
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const;
    };
    struct Instruction {
        ExprOp op;
        Value a;
        Value b;
    };

    Value append(ExprOp op, Value a, Value b);
    bool isNegation(Value v) const;

    std::vector<double> constants_;
    std::unordered_map<std::uint64_t, Value> constantIndex_;
    std::vector<Instruction> code_;
    std::unordered_map<Key, Value, KeyHash> made_;
    std::vector<Value> outputs_;
};

// a ^ b as ExprOp::Pow has it for doubles; other kinds of numbers bound or differentiate the
// square through their own pow.
inline double exprPower(double a, double b)
{
    return b == 2.0 ? a * a : std::pow(a, b);
}
template <typename S> S exprPower(const S& a, const S& b)
{
    return pow(a, b);
}

template <typename S>
void ExpressionProgram::evaluateAs(const S& variable, S* results, std::vector<S>& scratch) const
{
    using std::cos;
    using std::sin;
    scratch.resize(1 + constants_.size() + code_.size() + extraSlots_);
    scratch[0] = variable;
    for (std::size_t i = 0; i < constants_.size(); ++i)
        scratch[1 + i] = S(constants_[i]);
    std::size_t next = 1 + constants_.size();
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
        case ExprOp::SinCos:
        case ExprOp::CosSin: {
            // The partner goes to the extra slot `b`, read later by a Copy. Together, as the
            // kinds of number that carry derivatives or bounds share the work of the two.
            S sine;
            S cosine;
            sinCos(a, sine, cosine);
            const bool sineFirst = in.op == ExprOp::SinCos;
            scratch[in.b] = sineFirst ? cosine : sine;
            r = sineFirst ? sine : cosine;
            break;
        }
        case ExprOp::Copy:
            r = a;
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
