/*
 * Turns the text of an equation in x and y into three flat instruction programs: its value, its
 * gradient and its second derivatives. EquationReader splits the text at ";", reads the constants
 * first because the window and the formulas use them, and parses both sides into trees.
 * formPrograms then holds the GiNaC lock while it builds f = left - right, drops repeated factors
 * of a polynomial, differentiates, and has Compiler emit instructions through
 * ImplicitProgramBuilder. Errors in the text travel as exceptions carrying an offset, which read()
 * turns into a column. isEquationDefinition decides beforehand, mostly from what stands left of
 * each "=", whether a text belongs here at all.
 */
#include "curves/implicit_equation.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>

#include <ginac/ginac.h>

#include "curves/expression_derivative.h"
#include "curves/expression_tree.h"
#include "curves/formula_scanner.h"
#include "curves/quoted_text.h"

// Builds an ImplicitProgram: identical instructions made once, operations on constants folded.
class ImplicitProgramBuilder {
public:
    using Value = std::uint32_t;
    // The two inputs are Values 0 and 1 with no tag bit, and they keep these numbers as slots in
    // the finished program.
    static constexpr Value kX = 0;
    static constexpr Value kY = 1;

    Value constant(double v)
    {
        // Constants are matched by their bits, not by ==. So 0.0 and -0.0 stay two constants,
        // which matters when one is divided by, and a NaN, which equals nothing, is still found
        // again.
        std::uint64_t bits = 0;
        static_assert(sizeof bits == sizeof v);
        std::memcpy(&bits, &v, sizeof v);
        const auto found = constantIndex_.find(bits);
        if (found != constantIndex_.end())
            return found->second;
        const Value value = kConstantBit | static_cast<Value>(constants_.size());
        constants_.push_back(v);
        constantIndex_.emplace(bits, value);
        return value;
    }
    // The operand is stored twice, so one-operand operations share the folding, the look-up and
    // the instruction layout of binary.
    Value unary(ExprOp op, Value a) { return binary(op, a, a); }
    Value binary(ExprOp op, Value a, Value b)
    {
        // Two constant operands are worked out now: Mul of 2 and 3 becomes the constant 6 and
        // leaves no instruction.
        if (isConstant(a) && isConstant(b))
            return constant(applyOp(op, constantValue(a), constantValue(b)));
        // A match needs the same operands in the same order: Add(a, b) and Add(b, a) are two
        // instructions.
        const Key key{op, a, b};
        const auto found = made_.find(key);
        if (found != made_.end())
            return found->second;
        // The Value is the instruction's place in code_. Its operands had to exist before this
        // call, so each instruction comes after those it reads, and one pass from front to back
        // can run the program.
        const Value value = static_cast<Value>(code_.size()) | kCodeBit;
        code_.push_back({op, a, b});
        made_.emplace(key, value);
        return value;
    }
    void output(Value v) { outputs_.push_back(v); }

    // Replaces the tagged Values by plain slots: x, y, then the constants, then one slot for each
    // instruction's result. With 3 constants, the second constant is slot 2 + 1 = 3 and the first
    // instruction is slot 2 + 3 + 0 = 5. Instruction slots depend on the final number of
    // constants, so this can be done only after everything has been compiled.
    ImplicitProgram finish() const
    {
        ImplicitProgram program;
        program.constants_ = constants_;
        const auto slot = [&](Value v) -> std::uint32_t {
            if (v == kX || v == kY)
                return v;
            if (isConstant(v))
                return 2 + (v & ~kConstantBit);
            return static_cast<std::uint32_t>(2 + constants_.size() + (v & ~kCodeBit));
        };
        for (const Instruction& in : code_)
            program.code_.push_back({in.op, slot(in.a), slot(in.b)});
        for (Value v : outputs_)
            program.outputs_.push_back(slot(v));
        return program;
    }

private:
    // The two top bits say what a Value is, and the bits below them are an index into constants_
    // or code_. Indexes must therefore stay below 2^30, or they would run into the tags.
    static constexpr Value kConstantBit = 0x80000000u;
    static constexpr Value kCodeBit = 0x40000000u;
    bool isConstant(Value v) const { return (v & kConstantBit) != 0; }
    double constantValue(Value v) const { return constants_[v & ~kConstantBit]; }

    struct Key {
        ExprOp op;
        Value a;
        Value b;
        bool operator==(const Key& o) const { return op == o.op && a == o.a && b == o.b; }
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const
        {
            return (static_cast<std::size_t>(k.a) * 0x9E3779B97F4A7C15ull) ^
                   (static_cast<std::size_t>(k.b) << 7) ^ static_cast<std::size_t>(k.op);
        }
    };
    struct Instruction {
        ExprOp op;
        Value a;
        Value b;
    };
    std::vector<double> constants_;
    std::unordered_map<std::uint64_t, Value> constantIndex_;
    std::vector<Instruction> code_;
    std::unordered_map<Key, Value, KeyHash> made_;
    std::vector<Value> outputs_;
};

namespace {

using GiNaC::ex;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr char kConstantHint[] = "x, y, pi, e or a constant (such as a = 2)";

// The symbols of x and y, one pair for every equation, so that GiNaC arranges the terms of the
// same equation alike from one reading to the next.
const GiNaC::realsymbol& symbolX()
{
    // GiNaC tells symbols apart by identity, not by name. A second symbol called "x" would be
    // another variable, and neither diff nor the Compiler's is_equal tests would take it for this
    // one.
    static const GiNaC::realsymbol symbol("x");
    return symbol;
}
const GiNaC::realsymbol& symbolY()
{
    static const GiNaC::realsymbol symbol("y");
    return symbol;
}

// The formula undefined as a whole (0^u with u reading x or y).
struct Undefined {};
// The equation's derivatives would take more than kMaxDerivativeWork.
struct TooLarge {};

// This is 2^53; beyond it not every whole number is a double.
constexpr double kOpaqueExponent = 9007199254740992.0;
// A limit on powers of two: the largest double lies just below 2^1024, and 1000 leaves some room
// under that.
constexpr double kDoubleReach = 1000.0;

// The tree as GiNaC holds it, every number a floating-point number of GiNaC's, or, for a
// polynomial, every number exact (the double's own value as a fraction), which sqrfree needs.
// Numbers GiNaC cannot hold (infinities, NaN, subnormals) stand as symbols of their own.
struct SymbolicEquation {
    bool exact = false;
    // Each symbol with the double it stands for. The Compiler looks symbols up here, so an
    // expression must be compiled with the SymbolicEquation that built it.
    std::vector<std::pair<GiNaC::realsymbol, double>> opaque;

    ex number(double v)
    {
        // 0x1p-1022 is the smallest normal double. Zero is let through by its own test, since it
        // is below that bound too.
        const bool normal = std::isfinite(v) && (v == 0.0 || std::fabs(v) >= 0x1p-1022);
        if (!normal) {
            opaque.emplace_back(GiNaC::realsymbol(), v);
            return opaque.back().first;
        }
        if (!exact)
            return GiNaC::numeric(v);
        // frexp gives v as mantissa times 2^exponent, and 53 bits hold the whole mantissa, so
        // scaling by 2^53 loses nothing. For 0.75 the mantissa is 0.75 and the exponent 0: whole
        // is 3 * 2^51, and times 2^-53 that is exactly 3/4.
        int exponent = 0;
        const double mantissa = std::frexp(v, &exponent);
        const long whole = static_cast<long>(std::ldexp(mantissa, 53));
        return GiNaC::numeric(whole) * GiNaC::pow(GiNaC::numeric(2), exponent - 53);
    }

    // The expression must already be known to be a numeric, because ex_to does not check. A
    // complex number gives NaN.
    static double approximate(const ex& e)
    {
        const GiNaC::numeric& n = GiNaC::ex_to<GiNaC::numeric>(e);
        return n.is_real() ? n.to_double() : kNaN;
    }

    // GiNaC raises the number in a product on its own: (2 x)^1000 makes it work out 2^1000. The
    // test estimates the size of c^a as log2|c| * a, here 1 * 1000, which reaches the limit; (2
    // x)^500 gives 500 and passes as an ordinary power.
    static bool raisesAFactorBeyondDoubles(const ex& base, double a)
    {
        if (!GiNaC::is_a<GiNaC::mul>(base))
            return false;
        for (std::size_t i = 0; i < base.nops(); ++i) {
            if (!GiNaC::is_a<GiNaC::numeric>(base.op(i)))
                continue;
            const double c = approximate(base.op(i));
            if (std::fabs(std::log2(std::fabs(c)) * a) >= kDoubleReach)
                return true;
        }
        return false;
    }

    // Simplifying can leave one of GiNaC's exact numbers in a floating-point form, as x - x leaves
    // an exact 0. Such a number is made floating-point again, so that no exact arithmetic spreads
    // into the nodes above. buildNode reaches its operands through build, so this is done for each
    // subtree.
    ex settled(const ex& e)
    {
        if (!exact && GiNaC::is_a<GiNaC::numeric>(e) &&
            GiNaC::ex_to<GiNaC::numeric>(e).is_rational())
            return number(approximate(e));
        return e;
    }

    ex build(const ExprNode& n) { return settled(buildNode(n)); }

    ex buildNode(const ExprNode& n)
    {
        switch (n.kind) {
        case ExprKind::Constant:
            return number(n.value);
        case ExprKind::Variable:
            return n.input == 0 ? ex(symbolX()) : ex(symbolY());
        case ExprKind::Negate:
            return -build(n.operands[0]);
        case ExprKind::Power: {
            const ex base = build(n.operands[0]);
            if (exact) {
                // A whole exponent, checked by isPolynomialTree.
                const auto k = static_cast<long>(n.operands[1].value);
                return GiNaC::pow(base, GiNaC::numeric(k));
            }
            const ex exponent = build(n.operands[1]);
            // Two numbers are raised with applyOp, the same operation the builder folds with,
            // instead of by GiNaC, which could answer with a complex number, as for (-8)^0.5.
            const bool numericBase = GiNaC::is_a<GiNaC::numeric>(base);
            if (numericBase && GiNaC::is_a<GiNaC::numeric>(exponent))
                return number(applyOp(ExprOp::Pow, approximate(base), approximate(exponent)));
            // Two plain numbers have returned above, so the exponent is not a number here.
            // formPrograms catches the exception and reports Formed::Undefined.
            if (numericBase && base.is_zero())
                throw Undefined();
            // As in expression_derivative.cpp: exponents that would have GiNaC work out a
            // number beyond the doubles go to it as symbols.
            if (GiNaC::is_a<GiNaC::numeric>(exponent) &&
                (std::fabs(approximate(exponent)) >= kOpaqueExponent ||
                 raisesAFactorBeyondDoubles(base, approximate(exponent)))) {
                opaque.emplace_back(GiNaC::realsymbol(), approximate(exponent));
                return GiNaC::pow(base, opaque.back().first);
            }
            return GiNaC::pow(base, exponent);
        }
        case ExprKind::Call: {
            const ex u = build(n.operands[0]);
            // A call with one argument uses it for both operands, so the folding test below needs
            // no second case.
            const ex v = n.operands.size() > 1 ? build(n.operands[1]) : u;
            if (GiNaC::is_a<GiNaC::numeric>(u) && GiNaC::is_a<GiNaC::numeric>(v))
                return number(applyOp(n.function, approximate(u), approximate(v)));
            return call(n.function, u, v);
        }
        case ExprKind::Sum:
        case ExprKind::Product: {
            GiNaC::exvector parts;
            parts.reserve(n.operands.size());
            for (std::size_t i = 0; i < n.operands.size(); ++i) {
                ex part = build(n.operands[i]);
                // inverse marks a term that is subtracted or a factor that is divided by. A
                // numeric divisor is inverted as a double: 1 / 0 becomes infinity, which number()
                // holds as a symbol, where GiNaC's own power would throw. In exact form the power
                // is used, which keeps 1/3 a fraction.
                if (n.inverse[i] && n.kind == ExprKind::Sum)
                    part = -part;
                else if (n.inverse[i] && !exact && GiNaC::is_a<GiNaC::numeric>(part))
                    part = number(1.0 / approximate(part));
                else if (n.inverse[i])
                    part = GiNaC::pow(part, -1);
                parts.push_back(part);
            }
            if (n.kind == ExprKind::Sum)
                return GiNaC::add(parts);
            return GiNaC::mul(parts);
        }
        }
        return number(kNaN);
    }

    // The function as GiNaC differentiates it (see expression_derivative.cpp). Here the value is
    // compiled too, so min, max, hypot, atan2 and the rest keep their own operations where GiNaC
    // has no function of theirs: they stay opaque calls, differentiated by the table's rule.
    ex call(ExprOp function, const ex& u, const ex& v)
    {
        switch (function) {
        case ExprOp::Sin:
            return GiNaC::sin(u);
        case ExprOp::Cos:
            return GiNaC::cos(u);
        case ExprOp::Tan:
            return GiNaC::tan(u);
        case ExprOp::Asin:
            return GiNaC::asin(u);
        case ExprOp::Acos:
            return GiNaC::acos(u);
        case ExprOp::Atan:
            return GiNaC::atan(u);
        case ExprOp::Sinh:
            return GiNaC::sinh(u);
        case ExprOp::Cosh:
            return GiNaC::cosh(u);
        case ExprOp::Tanh:
            return GiNaC::tanh(u);
        case ExprOp::Exp:
            return GiNaC::exp(u);
        case ExprOp::Log:
            return GiNaC::log(u);
        case ExprOp::Sqrt:
            return GiNaC::sqrt(u);
        case ExprOp::Abs:
            return GiNaC::abs(u);
        // The Compiler has no entry for sec, csc or cot, so they are written through sin and cos,
        // and the negative powers become divisions in product() and power().
        case ExprOp::Sec:
            return GiNaC::pow(GiNaC::cos(u), -1);
        case ExprOp::Csc:
            return GiNaC::pow(GiNaC::sin(u), -1);
        case ExprOp::Cot:
            return GiNaC::cos(u) * GiNaC::pow(GiNaC::sin(u), -1);
        case ExprOp::Log10:
            // GiNaC has only the natural logarithm, so this is ln(u) / ln(10), with the factor
            // taken as a double.
            return GiNaC::log(u) * number(1.0 / std::log(10.0));
        case ExprOp::Hypot:
            return GiNaC::sqrt(GiNaC::pow(u, 2) + GiNaC::pow(v, 2));
        // Written with abs, which GiNaC can differentiate and the Compiler knows. For u = 3 and v
        // = 5, min is (8 - 2) * 0.5 = 3 and max is (8 + 2) * 0.5 = 5.
        case ExprOp::Min:
            return (u + v - GiNaC::abs(u - v)) * number(0.5);
        case ExprOp::Max:
            return (u + v + GiNaC::abs(u - v)) * number(0.5);
        // For u = 1 and v = -1 the terms are atan(-1) = -π/4 and π * 2 * 1 * 0.5 = π, together
        // 3π/4, as atan2 gives. For v > 0 the factor 1 - sign(v) is 0 and only atan(u/v) is left.
        case ExprOp::Atan2:
            // atan2(u, v) differs from atan(u/v) by a constant on each side of v = 0, where it
            // jumps by 2π only across the negative axis: as an equation's term it is drawn
            // through atan(u/v) + π (1 - sign(v)) sign(u) / 2, whose value and derivative agree
            // with atan2's wherever v is not 0.
            return GiNaC::atan(u * GiNaC::pow(v, -1)) +
                   GiNaC::Pi * (1 - v * GiNaC::pow(GiNaC::abs(v), -1)) * u *
                       GiNaC::pow(GiNaC::abs(u), -1) * number(0.5);
        default:
            break;
        }
        return u;
    }
};

// Whether the tree is a polynomial in x and y with whole powers, and its total degree (capped
// past kMaxEquationDegree).
bool isPolynomialTree(const ExprNode& n, int& degree)
{
    // On false, degree may hold a partial result, so callers use it only after true.
    switch (n.kind) {
    case ExprKind::Constant:
        degree = 0;
        return std::isfinite(n.value);
    case ExprKind::Variable:
        degree = 1;
        return true;
    case ExprKind::Negate:
        return isPolynomialTree(n.operands[0], degree);
    case ExprKind::Power: {
        const ExprNode& e = n.operands[1];
        // The exponent must be a constant node, whole and from 0 to kMaxEquationDegree. Writing
        // the test as !(value >= 0) refuses NaN as well. These bounds also let buildNode cast the
        // exponent to long.
        if (e.kind != ExprKind::Constant || !(e.value >= 0.0) || e.value > kMaxEquationDegree ||
            e.value != std::floor(e.value))
            return false;
        int base = 0;
        if (!isPolynomialTree(n.operands[0], base))
            return false;
        // Capping at one past the limit still shows that the degree is too high, and it keeps
        // nested powers from overflowing an int.
        degree = std::min(base * static_cast<int>(e.value), kMaxEquationDegree + 1);
        return true;
    }
    case ExprKind::Call:
        return false;
    case ExprKind::Sum:
    case ExprKind::Product: {
        degree = 0;
        for (std::size_t i = 0; i < n.operands.size(); ++i) {
            int d = 0;
            if (!isPolynomialTree(n.operands[i], d))
                return false;
            // Only a divisor without x or y leaves a polynomial: x / 2 passes, 2 / x does not.
            if (n.kind == ExprKind::Product && n.inverse[i]) {
                if (d != 0 || n.operands[i].value == 0.0)
                    return false;
            }
            // Terms take the largest degree and factors add theirs: x^2 * y + x has max(2 + 1, 1)
            // = 3.
            degree = n.kind == ExprKind::Sum ? std::max(degree, d)
                                             : std::min(degree + d, kMaxEquationDegree + 1);
        }
        return true;
    }
    }
    return false;
}

// Estimates how much differentiating e will cost: one for each node, and n * n more for a product
// of n factors, since the product rule makes n terms of about n factors each. For x * y * sin(x)
// that is 1 + 9, then 1 + 1 + 2 for the factors, so 14. Counting stops once the limit is passed,
// so a result above the limit means only "too much" and is not the full count.
long symbolicWork(const ex& e, long limit)
{
    long work = 1;
    const std::size_t n = e.nops();
    if (GiNaC::is_a<GiNaC::mul>(e))
        work += static_cast<long>(n) * static_cast<long>(n);
    for (std::size_t i = 0; i < n && work <= limit; ++i)
        work += symbolicWork(e.op(i), limit - work);
    return work;
}

// GiNaC's expressions to instructions, equal parts once.
class Compiler {
public:
    // Both arguments are kept by reference and must outlive the Compiler. The Values it remembers
    // belong to this one builder, so a new builder needs a new Compiler.
    Compiler(ImplicitProgramBuilder& builder, const SymbolicEquation& form)
        : builder_(builder)
        , form_(form)
    {}

    ImplicitProgramBuilder::Value compile(const ex& e)
    {
        // ex compares by structure, so a part that occurs in several outputs, such as one shared
        // by f and its derivatives, is walked once and its Value used again.
        const auto found = done_.find(e);
        if (found != done_.end())
            return found->second;
        const ImplicitProgramBuilder::Value v = compileNew(e);
        done_.emplace(e, v);
        return v;
    }

private:
    using Value = ImplicitProgramBuilder::Value;
    // All bits set: as a Value this would be the last possible constant index, which no program
    // comes near.
    static constexpr Value kNone = Value(-1);

    // Whatever has no form in real instructions, such as a complex number or a function outside
    // the table, becomes this constant. The program is still built, and results that depend on it
    // are NaN when it runs.
    Value nan() { return builder_.constant(kNaN); }
    Value number(const GiNaC::numeric& n)
    {
        if (!n.is_real())
            return nan();
        return builder_.constant(n.to_double());
    }

    Value compileNew(const ex& e)
    {
        if (GiNaC::is_a<GiNaC::numeric>(e))
            return number(GiNaC::ex_to<GiNaC::numeric>(e));
        if (GiNaC::is_a<GiNaC::symbol>(e)) {
            if (e.is_equal(symbolX()))
                return ImplicitProgramBuilder::kX;
            if (e.is_equal(symbolY()))
                return ImplicitProgramBuilder::kY;
            // The symbols for infinities, subnormals and huge exponents turn back into their
            // doubles here, after GiNaC has finished all its work on them.
            for (const auto& [symbol, value] : form_.opaque)
                if (e.is_equal(symbol))
                    return builder_.constant(value);
            return nan();
        }
        // GiNaC's named constants land here, such as the Pi that the atan2 rewriting puts in;
        // evalf gives them as numbers.
        if (GiNaC::is_a<GiNaC::constant>(e)) {
            const ex value = e.evalf();
            if (GiNaC::is_a<GiNaC::numeric>(value))
                return number(GiNaC::ex_to<GiNaC::numeric>(value));
            return nan();
        }
        if (GiNaC::is_a<GiNaC::add>(e)) {
            Value acc = compile(e.op(0));
            for (std::size_t i = 1; i < e.nops(); ++i)
                acc = builder_.binary(ExprOp::Add, acc, compile(e.op(i)));
            return acc;
        }
        if (GiNaC::is_a<GiNaC::mul>(e))
            return product(e);
        if (GiNaC::is_a<GiNaC::power>(e))
            return power(e.op(0), e.op(1));
        if (GiNaC::is_a<GiNaC::function>(e) && e.nops() == 1)
            return function(e);
        return nan();
    }

    // Sorts the factors into a number, a numerator and a denominator, so that at most one division
    // is made. 3 * x * y^-2 gives the number 3, numerator x and denominator y^2, and compiles to
    // Div(Mul(3, x), Pow(y, 2)). kNone marks a group that is still empty.
    Value product(const ex& e)
    {
        Value coefficient = kNone;
        Value numerator = kNone;
        Value denominator = kNone;
        const auto times = [this](Value acc, Value v) {
            return acc == kNone ? v : builder_.binary(ExprOp::Mul, acc, v);
        };
        for (std::size_t i = 0; i < e.nops(); ++i) {
            const ex factor = e.op(i);
            if (GiNaC::is_a<GiNaC::numeric>(factor)) {
                coefficient = times(coefficient, compile(factor));
                continue;
            }
            if (GiNaC::is_a<GiNaC::power>(factor) && GiNaC::is_a<GiNaC::numeric>(factor.op(1))) {
                const GiNaC::numeric& exponent = GiNaC::ex_to<GiNaC::numeric>(factor.op(1));
                if (exponent.is_real() && exponent.is_negative()) {
                    // The sign of the exponent is turned round, so y^-2 joins the denominator as
                    // y^2, and y^-1 as plain y.
                    denominator = times(denominator, power(factor.op(0), -exponent));
                    continue;
                }
            }
            numerator = times(numerator, compile(factor));
        }
        Value value = numerator;
        // The number is multiplied in last. 2 * x * y and 5 * x * y can then share the instruction
        // for x * y.
        if (coefficient != kNone)
            value = value == kNone ? coefficient : times(coefficient, value);
        // With nothing above the line, the numerator is 1, as for 1 / y.
        if (denominator != kNone)
            value = builder_.binary(ExprOp::Div, value == kNone ? builder_.constant(1.0) : value,
                                    denominator);
        return value == kNone ? builder_.constant(1.0) : value;
    }

    // Picks cheaper instructions where the exponent is a number: x^1 is x itself, x^(1/2) is Sqrt,
    // and x^(-1/2) becomes 1 / Sqrt(x). The recursion for a negative exponent goes one level deep,
    // as -n is positive.
    Value power(const ex& base, const ex& exponent)
    {
        if (!GiNaC::is_a<GiNaC::numeric>(exponent))
            return builder_.binary(ExprOp::Pow, compile(base), compile(exponent));
        const GiNaC::numeric& n = GiNaC::ex_to<GiNaC::numeric>(exponent);
        if (!n.is_real())
            return nan();
        if (n.is_negative())
            return builder_.binary(ExprOp::Div, builder_.constant(1.0), power(base, -n));
        if (n.is_equal(GiNaC::numeric(1)))
            return compile(base);
        if (n.is_equal(GiNaC::numeric(1, 2)))
            return builder_.unary(ExprOp::Sqrt, compile(base));
        return builder_.binary(ExprOp::Pow, compile(base), number(n));
    }

    Value function(const ex& e)
    {
        // Pairs GiNaC's test for a function with the instruction for it. Square roots are missing
        // because GiNaC holds them as powers of 1/2, which power() handles. A function that call()
        // newly passes to GiNaC needs a row here, or it compiles to NaN.
        struct Entry {
            bool (*matches)(const ex&);
            ExprOp op;
        };
        static const Entry kEntries[] = {
            {GiNaC::is_the_function<GiNaC::sin_SERIAL>, ExprOp::Sin},
            {GiNaC::is_the_function<GiNaC::cos_SERIAL>, ExprOp::Cos},
            {GiNaC::is_the_function<GiNaC::tan_SERIAL>, ExprOp::Tan},
            {GiNaC::is_the_function<GiNaC::asin_SERIAL>, ExprOp::Asin},
            {GiNaC::is_the_function<GiNaC::acos_SERIAL>, ExprOp::Acos},
            {GiNaC::is_the_function<GiNaC::atan_SERIAL>, ExprOp::Atan},
            {GiNaC::is_the_function<GiNaC::sinh_SERIAL>, ExprOp::Sinh},
            {GiNaC::is_the_function<GiNaC::cosh_SERIAL>, ExprOp::Cosh},
            {GiNaC::is_the_function<GiNaC::tanh_SERIAL>, ExprOp::Tanh},
            {GiNaC::is_the_function<GiNaC::exp_SERIAL>, ExprOp::Exp},
            {GiNaC::is_the_function<GiNaC::log_SERIAL>, ExprOp::Log},
            {GiNaC::is_the_function<GiNaC::abs_SERIAL>, ExprOp::Abs},
        };
        for (const Entry& entry : kEntries)
            if (entry.matches(e))
                return builder_.unary(entry.op, compile(e.op(0)));
        return nan();
    }

    ImplicitProgramBuilder& builder_;
    const SymbolicEquation& form_;
    std::unordered_map<ex, Value, std::hash<ex>, GiNaC::ex_is_equal> done_;
};

// The product of the distinct factors of sqrfree's result: each factor to the first power, and
// no number.
ex squareFreePart(const ex& factored)
{
    // Dropping numbers and exponents leaves the points where the product is zero as they were: 3
    // (x - y)^2 (x + y) becomes (x - y)(x + y).
    const auto strip = [](const ex& factor) -> ex {
        if (GiNaC::is_a<GiNaC::numeric>(factor))
            return 1;
        if (GiNaC::is_a<GiNaC::power>(factor) && GiNaC::is_a<GiNaC::numeric>(factor.op(1)))
            return factor.op(0);
        return factor;
    };
    if (!GiNaC::is_a<GiNaC::mul>(factored))
        return strip(factored);
    ex product = 1;
    for (std::size_t i = 0; i < factored.nops(); ++i)
        product = product * strip(factored.op(i));
    return product;
}

// The total degree of an expanded polynomial in x and y.
int totalDegree(const ex& polynomial)
{
    const GiNaC::realsymbol& x = symbolX();
    const GiNaC::realsymbol& y = symbolY();
    // In an expanded polynomial each term's degree is the sum of its powers of x and y, so x^2 y +
    // y^2 gives max(3, 2) = 3. A polynomial of a single term is no add and is measured directly.
    if (!GiNaC::is_a<GiNaC::add>(polynomial))
        return polynomial.degree(x) + polynomial.degree(y);
    int total = 0;
    for (std::size_t i = 0; i < polynomial.nops(); ++i)
        total = std::max(total, polynomial.op(i).degree(x) + polynomial.op(i).degree(y));
    return total;
}

enum class Formed { Good, Identity, Undefined, TooLarge };

// degree stays -1 unless both sides are polynomials within kMaxEquationDegree whose numbers all
// have an exact form. reduced tells that f was replaced by its square-free part, so its values are
// no longer those of left minus right.
struct Programs {
    ImplicitProgram value;
    ImplicitProgram gradient;
    ImplicitProgram hessian;
    int degree = -1;
    bool reduced = false;
};

Formed formPrograms(const ExprNode& lhs, const ExprNode& rhs, Programs& out)
{
    // Taken before the first GiNaC object is made and, being declared first, released after the
    // last local one is destroyed. GiNaC counts references without atomics, so even copying or
    // destroying an ex needs the lock. The finished programs hold no GiNaC objects and can be used
    // without it.
    const std::lock_guard<std::mutex> turn(symbolicAlgebraLock());
    const GiNaC::realsymbol& x = symbolX();
    const GiNaC::realsymbol& y = symbolY();
    try {
        SymbolicEquation written;
        ex f = written.build(lhs) - written.build(rhs);
        if (f.is_zero())
            return Formed::Identity;
        // form must name the SymbolicEquation that f came from, because the Compiler looks up f's
        // symbols in it. It changes together with f below.
        const SymbolicEquation* form = &written;
        SymbolicEquation exactForm;
        exactForm.exact = true;
        int dl = 0;
        int dr = 0;
        if (isPolynomialTree(lhs, dl) && isPolynomialTree(rhs, dr) &&
            std::max(dl, dr) <= kMaxEquationDegree) {
            // Expanding exactly finds identities that the first test cannot see, such as (x + 1)^2
            // = x^2 + 2 x + 1, without rounding leaving a small remainder. The degree limit
            // checked above bounds the size of the expansion.
            const ex exactF = (exactForm.build(lhs) - exactForm.build(rhs)).expand();
            if (exactF.is_zero())
                return Formed::Identity;
            // A symbol in the exact form stands for a subnormal number and would look to sqrfree
            // like one more variable, so such an equation keeps f as written and has no degree.
            if (exactForm.opaque.empty()) {
                const ex factored = GiNaC::sqrfree(exactF, GiNaC::lst{x, y});
                const auto repeatedFactor = [](const ex& factor) {
                    return GiNaC::is_a<GiNaC::power>(factor) &&
                           GiNaC::is_a<GiNaC::numeric>(factor.op(1)) &&
                           GiNaC::ex_to<GiNaC::numeric>(factor.op(1)) > 1;
                };
                // For (x - y)^2 = 0, f does not change sign across the line, and its gradient is
                // zero on it. The square-free part x - y does change sign and has a nonzero
                // gradient. Without a repeated factor, f stays in the form it was written in.
                bool repeated = repeatedFactor(factored);
                if (GiNaC::is_a<GiNaC::mul>(factored))
                    for (std::size_t i = 0; i < factored.nops(); ++i)
                        repeated = repeated || repeatedFactor(factored.op(i));
                if (repeated) {
                    f = squareFreePart(factored);
                    form = &exactForm;
                    out.reduced = true;
                }
                out.degree = totalDegree(repeated ? f.expand() : exactF);
            }
        }
        // The size is checked before each round of derivatives: f before the first, then fx and fy
        // together before the second, since each round can make the expressions much larger.
        if (symbolicWork(f, kMaxDerivativeWork) > kMaxDerivativeWork)
            return Formed::TooLarge;
        const ex fx = f.diff(x);
        const ex fy = f.diff(y);
        if (symbolicWork(fx, kMaxDerivativeWork) + symbolicWork(fy, kMaxDerivativeWork) >
            kMaxDerivativeWork)
            return Formed::TooLarge;
        const ex fxx = fx.diff(x);
        const ex fxy = fx.diff(y);
        // fyx is not worked out, since the mixed derivatives are equal.
        const ex fyy = fy.diff(y);
        {
            // Each program gets its own builder, so the value can be computed without paying for
            // derivatives. The order of the output calls is the order of the results: f, fx, fy in
            // the gradient program and fxx, fxy, fyy in the last.
            ImplicitProgramBuilder builder;
            Compiler compiler(builder, *form);
            builder.output(compiler.compile(f));
            out.value = builder.finish();
        }
        {
            ImplicitProgramBuilder builder;
            Compiler compiler(builder, *form);
            builder.output(compiler.compile(f));
            builder.output(compiler.compile(fx));
            builder.output(compiler.compile(fy));
            out.gradient = builder.finish();
        }
        {
            ImplicitProgramBuilder builder;
            Compiler compiler(builder, *form);
            builder.output(compiler.compile(fxx));
            builder.output(compiler.compile(fxy));
            builder.output(compiler.compile(fyy));
            out.hessian = builder.finish();
        }
    } catch (const Undefined&) {
        return Formed::Undefined;
    } catch (...) {
        // GiNaC reports a pole, such as a division by an expression that simplifies to zero, by
        // throwing; that and any other exception ends here as an undefined equation.
        return Formed::Undefined;
    }
    return Formed::Good;
}

// Moves begin and end inward as well as returning the text, because callers keep the offsets for
// error columns and for replacing a constant's value. A range of nothing but spaces ends with
// begin equal to end and gives an empty view.
std::string_view trimmed(std::string_view text, std::size_t& begin, std::size_t& end)
{
    while (begin < end && isSpace(text[begin]))
        ++begin;
    while (end > begin && isSpace(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

bool isPlainName(std::string_view s)
{
    if (s.empty() || !isNameStart(s[0]))
        return false;
    for (char c : s)
        if (!isNamePart(c))
            return false;
    return true;
}

// NAME(x, y) with spaces anywhere between the tokens.
bool isFunctionOfXY(std::string_view text, std::size_t begin, std::size_t end)
{
    FormulaScanner scanner(text, begin, end);
    // End is part of the pattern, so a head that goes on after the ")" does not match.
    const TokenKind expected[] = {TokenKind::Name,  TokenKind::LeftParen, TokenKind::Name,
                                  TokenKind::Comma, TokenKind::Name,      TokenKind::RightParen,
                                  TokenKind::End};
    Token tokens[7];
    for (int i = 0; i < 7; ++i) {
        tokens[i] = scanner.next();
        if (tokens[i].kind != expected[i])
            return false;
    }
    // The name of a known function is refused, so a left side that calls a function of x and y
    // stays a formula and is not taken for a mere label.
    return scanner.text(tokens[2]) == "x" && scanner.text(tokens[4]) == "y" &&
           findFunction(scanner.text(tokens[0])) == nullptr;
}

// Where the name `name` is first read as a name in text[begin, end), or npos.
std::size_t findName(std::string_view text, std::size_t begin, std::size_t end,
                     std::string_view name)
{
    // Whole tokens are compared, so a t inside a longer name does not count.
    FormulaScanner scanner(text, begin, end);
    for (Token token = scanner.next(); token.kind != TokenKind::End; token = scanner.next())
        if (token.kind == TokenKind::Name && scanner.text(token) == name)
            return token.begin;
    return std::string_view::npos;
}

// A range is written with ".." or with the word "to"; finding either one outside the names of
// longer tokens is enough, and the ends are not checked here.
bool hasRangeSeparator(std::string_view text, std::size_t begin, std::size_t end)
{
    FormulaScanner scanner(text, begin, end);
    for (Token token = scanner.next(); token.kind != TokenKind::End; token = scanner.next())
        if (token.kind == TokenKind::DotDot ||
            (token.kind == TokenKind::Name && scanner.text(token) == "to"))
            return true;
    return false;
}

// Names that already have a meaning in a definition. Of the functions, only those marked reserved
// are refused, so a constant may take the name of another one.
bool isReservedName(std::string_view name)
{
    static const std::string_view kNames[] = {
        "x", "y", "t", "r", "pi", "e", "theta", "window", "name", "samples", "description"};
    for (std::string_view reserved : kNames)
        if (name == reserved)
            return true;
    if (name == kThetaLetter || name == kPiLetter)
        return true;
    const FunctionRow* function = findFunction(name);
    return function != nullptr && function->reserved;
}

// One "head = value" piece. All positions are offsets into the whole text, not into the item, so
// they can go straight into an error or a constant's record. head is a view, so the split text
// must outlive the item.
struct Item {
    std::size_t begin = 0;  // of the item, spaces skipped
    std::size_t headBegin = 0;
    std::size_t headEnd = 0;
    std::size_t equals = 0;
    std::size_t valueBegin = 0;
    std::size_t valueEnd = 0;
    std::string_view head;
};

// Thrown for errors in the text, with the offset they are found at; read() turns it into a column.
struct Failure {
    std::size_t position;
    std::string message;
};

std::vector<Item> splitItems(std::string_view text)
{
    std::vector<Item> items;
    std::size_t start = 0;
    // The <= lets a text that ends in ";" run one last, empty round, and start = stop + 1 then
    // goes past the size and ends the loop. Empty pieces are skipped, so "a = 2; x^2 = a;" gives
    // two items.
    while (start <= text.size()) {
        std::size_t stop = text.find(';', start);
        if (stop == std::string_view::npos)
            stop = text.size();
        std::size_t b = start;
        std::size_t e = stop;
        if (!trimmed(text, b, e).empty()) {
            // The search runs to the end of the text, so a "=" at or after e belongs to a later
            // item and does not count for this one.
            const std::size_t equals = text.find('=', b);
            if (equals == std::string_view::npos || equals >= e)
                throw Failure{b, "expected an equation such as \"x^2 + y^2 = 1\" or an item "
                                 "such as \"name = ...\""};
            Item item;
            item.begin = b;
            item.headBegin = b;
            item.headEnd = equals;
            item.head = trimmed(text, item.headBegin, item.headEnd);
            item.equals = equals;
            item.valueBegin = equals + 1;
            item.valueEnd = e;
            trimmed(text, item.valueBegin, item.valueEnd);
            // This applies to name and description as well, so their text can hold neither "=" nor
            // ";".
            const std::size_t second = text.find('=', equals + 1);
            if (second != std::string_view::npos && second < e)
                throw Failure{second, "a second \"=\" in one item; expected one equation "
                                      "LHS = RHS, items separated by \";\""};
            items.push_back(item);
        }
        start = stop + 1;
    }
    return items;
}

// These heads carry settings, so they are neither constants nor the equation.
bool isTextHead(std::string_view head)
{
    return head == "name" || head == "description" || head == "window";
}

// A plain name on the left makes a constant, except x and y: "a = 2" is a constant, "y = 2" an
// equation. Names such as t or samples pass here too and are refused later, in readConstants.
bool isConstantItem(const Item& item)
{
    return isPlainName(item.head) && item.head != "x" && item.head != "y" && !isTextHead(item.head);
}

// The text with a "*" for the space between two factors written side by side, as a textbook
// writes 3a x y or y (x - 1): after a name that is no function, a number or ")", and before a
// name or "(". Each "*" takes the place of a space, so every column stays where it was.
std::string withProductsWritten(std::string_view text)
{
    std::string out(text);
    FormulaScanner scanner(text, 0, text.size());
    Token previous;
    bool first = true;
    for (Token token = scanner.next(); token.kind != TokenKind::End; token = scanner.next()) {
        // previous.end may be read only when a gap follows it, which the first two tests ensure.
        // The gap must be spaces or tabs alone.
        const bool spaced = !first && token.begin > previous.end && isSpace(text[previous.end]) &&
                            text.find_first_not_of(" \t", previous.end) == token.begin;
        const bool leftFactor =
            previous.kind == TokenKind::Number || previous.kind == TokenKind::RightParen ||
            (previous.kind == TokenKind::Name && findFunction(scanner.text(previous)) == nullptr &&
             scanner.text(previous) != "to");
        // The word "to" is a range separator and no factor on either side, so "0 to a" stays as it
        // is, while "3a x y" becomes "3a*x*y".
        const bool rightFactor = (token.kind == TokenKind::Name && scanner.text(token) != "to") ||
                                 token.kind == TokenKind::LeftParen;
        if (spaced && leftFactor && rightFactor)
            out[previous.end] = '*';
        previous = token;
        first = false;
    }
    return out;
}

// Reads one definition. It keeps two texts of equal length: original_ as given, and written_ with
// the products marked, which text_ views and the parsers read. Offsets found in one therefore hold
// in the other. written_ must be declared before text_, since members are initialised in that
// order, and the caller's text must outlive the reader.
class EquationReader {
public:
    explicit EquationReader(std::string_view text)
        : original_(text)
        , written_(withProductsWritten(text))
        , text_(written_)
    {}

    ParsedEquation read()
    {
        ParsedEquation parsed;
        // Too long a text is turned away before any splitting or symbolic work.
        if (original_.size() > static_cast<std::size_t>(kMaxDefinitionLength)) {
            parsed.error = {1, "the definition is too long: at most " +
                                   std::to_string(kMaxDefinitionLength) + " characters"};
            return parsed;
        }
        try {
            parsed.equation = readEquation();
        } catch (const Failure& failure) {
            // Offsets come from the marked text but are counted in the original, which works
            // because a "*" replaces a space one for one.
            parsed.error = {columnOf(original_, failure.position), failure.message};
        } catch (const SyntaxError& error) {
            parsed.error = {columnOf(original_, error.position), error.message};
        }
        return parsed;
    }

private:
    using Constants = std::map<std::string, double, std::less<>>;

    std::shared_ptr<const ImplicitEquation> readEquation()
    {
        auto equation = std::make_shared<ImplicitEquation>();
        equation->definition = std::string(original_);
        const std::vector<Item> items = splitItems(text_);
        const Item* the = nullptr;
        for (const Item& item : items) {
            if (item.head.empty())
                throw Failure{item.begin, "expected a formula before \"=\""};
            // Only earlier items are compared, so the error points at the repetition and not at
            // the first use.
            for (const Item& earlier : items) {
                if (&earlier == &item)
                    break;
                if ((isConstantItem(item) || isTextHead(item.head)) && earlier.head == item.head)
                    throw Failure{item.begin, quoted(item.head) + " is given twice"};
            }
            // What is neither a constant nor a setting must be the equation, and exactly one is
            // allowed.
            if (isConstantItem(item) || isTextHead(item.head))
                continue;
            if (the != nullptr)
                throw Failure{item.begin, "a second equation; a definition holds one curve, "
                                          "written as one equation"};
            the = &item;
        }
        if (the == nullptr)
            throw Failure{text_.size(), "no equation: expected one such as \"x^2 + y^2 = 1\""};
        // This must come before the window and the formulas, because both look names up in
        // constants_.
        readConstants(items, *equation);
        for (const Item& item : items) {
            if (item.head == "name")
                equation->name = readText(item, "name", kMaxCurveNameBytes);
            else if (item.head == "description")
                equation->description = readText(item, "description", kMaxDescriptionBytes);
            else if (item.head == "window")
                readWindow(item, *equation);
        }

        // F(x, y) = EXPR: EXPR = 0.
        ExprNode lhs;
        ExprNode rhs;
        const bool function = isFunctionOfXY(text_, the->headBegin, the->headEnd);
        if (function) {
            lhs = readFormula(the->valueBegin, the->valueEnd);
        } else {
            lhs = readFormula(the->headBegin, the->headEnd);
            rhs = readFormula(the->valueBegin, the->valueEnd);
        }

        Programs programs;
        switch (formPrograms(lhs, rhs, programs)) {
        case Formed::Good:
            break;
        case Formed::Identity:
            throw Failure{the->equals, "the two sides are the same for every x and y: an "
                                       "identity, not the equation of a curve"};
        case Formed::Undefined:
            throw Failure{the->equals,
                          "the equation is undefined everywhere (such as 0^x): expected a "
                          "formula with a value"};
        case Formed::TooLarge:
            throw Failure{the->begin, "the equation is too large to differentiate"};
        }
        equation->value = std::move(programs.value);
        equation->gradient = std::move(programs.gradient);
        equation->hessian = std::move(programs.hessian);
        equation->degree = programs.degree;
        equation->squareFreeReduced = programs.reduced;
        return equation;
    }

    void readConstants(const std::vector<Item>& items, ImplicitEquation& equation)
    {
        // Holds the names of constants still to come; each is taken out as its turn comes. In "a =
        // 2; b = 3 a", reading b finds a in constants_ and later empty. The parser gets both maps
        // and the name being defined, so it can tell these cases apart.
        Constants later;
        for (const Item& item : items)
            if (isConstantItem(item))
                later.emplace(item.head, 0.0);
        for (const Item& item : items) {
            if (!isConstantItem(item))
                continue;
            // Tested before the general refusal of t, so that someone who wrote a range of t is
            // pointed to the window instead.
            if (item.head == "t" && hasRangeSeparator(text_, item.valueBegin, item.valueEnd))
                throw Failure{item.begin, "an equation of x and y has no range of t; expected a "
                                          "window = X0 .. X1, Y0 .. Y1"};
            if (isReservedName(item.head))
                throw Failure{item.begin, quoted(item.head) + " cannot name a constant"};
            later.erase(std::string(item.head));
            ExprNames names;
            names.parameters = &constants_;
            names.laterParameters = &later;
            names.defining = item.head;
            ExpressionParser parser(text_, item.valueBegin, item.valueEnd, names);
            if (parser.atEnd())
                throw Failure{item.valueBegin, "expected a value for " + quoted(item.head)};
            const ExprNode node = parser.parse();
            parser.expect("", "");
            const double value = constantValue(node);
            if (!std::isfinite(value))
                throw Failure{item.valueBegin, "constant " + quoted(item.head) + " is not finite"};
            constants_[std::string(item.head)] = value;
            // The offsets let curveWithConstantOf replace just the value in the definition's text.
            // The constants are kept in the order written.
            equation.constants.push_back(
                {std::string(item.head), value, item.valueBegin, item.valueEnd});
        }
    }

    ExprNode readFormula(std::size_t begin, std::size_t end)
    {
        // t cannot name a constant, so here it can only be meant as a curve's variable.
        const std::size_t t = findName(text_, begin, end, "t");
        if (t != std::string_view::npos)
            throw Failure{t, "the equation uses t: an equation is in x and y; a curve of t is "
                             "written x(t) = ...; y(t) = ..."};
        // buildNode takes input 0 as x and any other as y, so x must stay first.
        static const std::vector<std::string_view> kVariables = {"x", "y"};
        ExprNames names;
        names.inputs = &kVariables;
        names.parameters = &constants_;
        names.expectedNames = kConstantHint;
        ExpressionParser parser(text_, begin, end, names);
        if (parser.atEnd())
            throw Failure{begin, "expected a formula"};
        ExprNode node = parser.parse();
        parser.expect("", "");
        // isPolynomialTree accepts a power only if its exponent is a single constant node, so an
        // exponent such as 1 + 1 has to be folded beforehand.
        foldConstants(node);
        return node;
    }

    double readNumber(ExpressionParser& parser)
    {
        // Taken before parsing moves on, so the error points at the start of the number.
        const std::size_t at = parser.position();
        const double value = constantValue(parser.parse());
        if (!std::isfinite(value))
            throw Failure{at, "the window's ends must be finite numbers"};
        return value;
    }

    // Reads four ends, which may use constants: with a = 3, "-a .. a, 0 .. 2" gives v = {-3, 3, 0,
    // 2}. The equation is changed only after all four have passed.
    void readWindow(const Item& item, ImplicitEquation& equation)
    {
        ExprNames names;
        names.parameters = &constants_;
        names.range = true;
        ExpressionParser parser(text_, item.valueBegin, item.valueEnd, names);
        double v[4];
        v[0] = readNumber(parser);
        if (!parser.acceptRangeSeparator())
            parser.expect("..", "\"..\" between the ends of x");
        v[1] = readNumber(parser);
        parser.expect(",", "\",\" between the ranges of x and y");
        v[2] = readNumber(parser);
        if (!parser.acceptRangeSeparator())
            parser.expect("..", "\"..\" between the ends of y");
        v[3] = readNumber(parser);
        parser.expect("", "");
        // Equal ends are refused as well, so both sides of the window have a positive length.
        if (!(v[0] < v[1]) || !(v[2] < v[3]))
            throw Failure{item.valueBegin, "the window's ranges must run from low to high"};
        equation.xMin = v[0];
        equation.xMax = v[1];
        equation.yMin = v[2];
        equation.yMax = v[3];
        equation.windowGiven = true;
    }

    std::string readText(const Item& item, const char* what, int maxBytes) const
    {
        // Taken from the original text, since marking products changes prose too: "Leaf (left)"
        // would come out as "Leaf*(left)". The length limit counts bytes, not characters.
        const std::string_view value =
            original_.substr(item.valueBegin, item.valueEnd - item.valueBegin);
        if (value.empty())
            throw Failure{item.valueBegin, std::string("the ") + what + " is empty"};
        if (value.size() > static_cast<std::size_t>(maxBytes))
            throw Failure{item.valueBegin, std::string("the ") + what +
                                               " is too long: " + std::to_string(value.size()) +
                                               " bytes, at most " + std::to_string(maxBytes)};
        return std::string(value);
    }

    std::string_view original_;
    std::string written_;
    std::string_view text_;
    Constants constants_;
};

}  // namespace

ParsedEquation parseEquation(std::string_view text)
{
    return EquationReader(text).read();
}

bool isEquationDefinition(std::string_view text)
{
    std::vector<Item> items;
    // A text that cannot be split counts as no equation, so parseCurveOrEquation passes it to the
    // typed-curve parser, whose error is then the one reported.
    try {
        items = splitItems(text);
    } catch (const Failure&) {
        return false;
    }
    int formulas = 0;
    const Item* single = nullptr;
    for (const Item& item : items) {
        if (isTextHead(item.head) || item.head == "samples")
            continue;
        // Constants say nothing about the kind of curve, but a value for t or theta belongs to a
        // typed curve.
        if (isConstantItem(item)) {
            if (item.head == "t" || item.head == "theta" || item.head == kThetaLetter)
                return false;
            continue;
        }
        // Constants and settings are dealt with above, so the head here is x or y. One such
        // formula can be either kind and is settled after the loop.
        if (isPlainName(item.head)) {
            ++formulas;
            single = &item;
            continue;
        }
        if (isFunctionOfXY(text, item.headBegin, item.headEnd))
            return true;
        // x(t), y(x), r(θ): a typed curve's formula head.
        FormulaScanner scanner(text, item.headBegin, item.headEnd);
        const Token a = scanner.next();
        const Token b = scanner.next();
        const Token c = scanner.next();
        const Token d = scanner.next();
        const Token end = scanner.next();
        if (a.kind == TokenKind::Name && b.kind == TokenKind::LeftParen &&
            c.kind == TokenKind::Name && d.kind == TokenKind::RightParen &&
            end.kind == TokenKind::End)
            return false;
        return true;
    }
    // Both x = ... and y = ... together make a typed curve, and with no formula at all there is no
    // equation.
    if (formulas != 1 || single == nullptr)
        return false;
    // A range or a t on the right side marks a curve with a parameter, such as y = t^2.
    if (hasRangeSeparator(text, single->valueBegin, single->valueEnd) ||
        findName(text, single->valueBegin, single->valueEnd, "t") != std::string_view::npos)
        return false;
    // x = EXPR alone is no typed curve; y = EXPR is a graph when it reads x, else the equation
    // of a horizontal line or of a curve in y alone.
    if (single->head == "x")
        return true;
    // So "y = 2" is an equation, while "y = x^2" is left to the typed curves as a graph.
    return findName(text, single->valueBegin, single->valueEnd, "x") == std::string_view::npos;
}
