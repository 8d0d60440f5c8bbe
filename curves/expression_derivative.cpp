#include "curves/expression_derivative.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include <ginac/ginac.h>

namespace {

using GiNaC::ex;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// No value yet, in a product being gathered.
constexpr ProgramBuilder::Value kNone = ProgramBuilder::Value(-1);

// One symbol for the variable in every formula: GiNaC orders terms by hashes that depend on the
// symbol, so one symbol keeps the arrangement, and the figures, the same from one definition to
// the next. Real, so that |u|' = u u' / |u| carries no complex conjugate.
const GiNaC::realsymbol& variableSymbol()
{
    static const GiNaC::realsymbol symbol("t");
    return symbol;
}

// Thrown while forming the symbolic formula when its derivative is undefined as a whole.
struct Undefined {};

// 2^53: from here on every double is a whole number.
constexpr double kOpaqueExponent = 9007199254740992.0;
// A power of two past which a double overflows or underflows, less a margin for what GiNaC may
// multiply into it.
constexpr double kDoubleReach = 1000.0;

// The formula as GiNaC holds it. Every number is a floating-point number of GiNaC's, never an
// exact one: GiNaC raises exact numbers exactly, and (3*x)^(2^53) would have it work out 3^(2^53)
// to the last digit. A part that reads the variable may still come out as an exact number
// (x - x, x/x); it becomes a floating-point number before it goes further.
//
// GiNaC is never handed a function, a power or a quotient of numbers: such a part is a constant,
// worked out here as a double. That also keeps GiNaC from its poles (log(0), 0^-1), where it
// throws, and in GiNaC 1.8 leaks the object it was evaluating.
struct SymbolicForm {
    // Constants GiNaC cannot hold as numbers (infinities, NaN, subnormals, which CLN refuses),
    // passed as symbols independent of the variable, with the doubles they stand for.
    std::vector<std::pair<GiNaC::realsymbol, double>> opaque;

    ex number(double v)
    {
        const bool normal = std::isfinite(v) && (v == 0.0 || std::fabs(v) >= 0x1p-1022);
        if (!normal)
            return opaqueNumber(v);
        return GiNaC::numeric(v);
    }

    ex opaqueNumber(double v)
    {
        opaque.emplace_back(GiNaC::realsymbol(), v);
        return opaque.back().first;
    }

    // The double nearest a real number; NaN for a complex one.
    static double approximate(const ex& e)
    {
        const GiNaC::numeric& n = GiNaC::ex_to<GiNaC::numeric>(e);
        return n.is_real() ? n.to_double() : kNaN;
    }

    // Whether raising `base` to `a` takes a number c that GiNaC splits off it (a factor of a
    // product) to a power c^a of 2^kDoubleReach or more, or of 2^-kDoubleReach or less.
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

    ex settled(const ex& e)
    {
        if (GiNaC::is_a<GiNaC::numeric>(e) && GiNaC::ex_to<GiNaC::numeric>(e).is_rational())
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
            return variableSymbol();
        case ExprKind::Negate:
            return -build(n.operands[0]);
        case ExprKind::Power: {
            const ex base = build(n.operands[0]);
            const ex exponent = build(n.operands[1]);
            const bool numericBase = GiNaC::is_a<GiNaC::numeric>(base);
            if (numericBase && GiNaC::is_a<GiNaC::numeric>(exponent))
                return number(applyOp(ExprOp::Pow, approximate(base), approximate(exponent)));
            // 0^u is 0, 1 or infinite as u is positive, zero or negative: no derivative.
            if (numericBase && base.is_zero())
                throw Undefined();
            // GiNaC splits (c*x)^a into c^a * x^a; with an exponent of 2^64 or more, working out
            // c^a throws, and GiNaC 1.8 leaks the power it was building. An exponent from 2^53
            // on is a whole number far beyond any that keeps the power finite and nonzero away
            // from |base| = 1, so it goes to GiNaC as a symbol that stands for it: the derivative
            // a * u^(a - 1) * u' is the same, with the figures left to the doubles.
            // The same for a smaller exponent that takes c^a beyond the doubles: GiNaC works it
            // out as a double of CLN's, which throws where it overflows or underflows, and GiNaC
            // leaks the power likewise ((5*x)^900, (0.5*x)^2000).
            if (GiNaC::is_a<GiNaC::numeric>(exponent) &&
                (std::fabs(approximate(exponent)) >= kOpaqueExponent ||
                 raisesAFactorBeyondDoubles(base, approximate(exponent))))
                return GiNaC::pow(base, opaqueNumber(approximate(exponent)));
            return GiNaC::pow(base, exponent);
        }
        case ExprKind::Call: {
            const ex u = build(n.operands[0]);
            const ex v = n.operands.size() > 1 ? build(n.operands[1]) : u;
            if (GiNaC::is_a<GiNaC::numeric>(u) && GiNaC::is_a<GiNaC::numeric>(v))
                return number(applyOp(n.function, approximate(u), approximate(v)));
            return call(n.function, u, v);
        }
        case ExprKind::Sum:
        case ExprKind::Product: {
            // Gathered into one sum or product, which GiNaC forms in one step rather than once
            // per operand.
            GiNaC::exvector parts;
            parts.reserve(n.operands.size());
            for (std::size_t i = 0; i < n.operands.size(); ++i) {
                ex part = build(n.operands[i]);
                if (n.inverse[i] && n.kind == ExprKind::Sum)
                    part = -part;
                else if (n.inverse[i] && GiNaC::is_a<GiNaC::numeric>(part))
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

    // The function as GiNaC differentiates it: its own function where it has one, else an
    // expression of those with the same derivative (the table's derivative rule, function_table.h).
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
        case ExprOp::Sec:
            return GiNaC::pow(GiNaC::cos(u), -1);
        case ExprOp::Csc:
            return GiNaC::pow(GiNaC::sin(u), -1);
        case ExprOp::Cot:
            return GiNaC::cos(u) * GiNaC::pow(GiNaC::sin(u), -1);
        case ExprOp::Log10:
            return GiNaC::log(u) * number(1.0 / std::log(10.0));
        // atan(u/v) differs from atan2(u, v) by a constant on each side of v = 0, so it has the
        // derivative v/(u² + v²) by u and -u/(u² + v²) by v.
        // With v the number 0, atan2(u, 0) is pi/2 times the sign of u, level on either side of
        // u = 0, where the value itself jumps: its derivative is 0, and a constant stands for it
        // here (only the derivative of this form is compiled). atan(u/0) would have GiNaC throw
        // on the 1/0 and, as GiNaC 1.8 does, leak the power it was building.
        case ExprOp::Atan2:
            if (GiNaC::is_a<GiNaC::numeric>(v) && v.is_zero())
                return number(0.0);
            return GiNaC::atan(u * GiNaC::pow(v, -1));
        case ExprOp::Hypot:
            return GiNaC::sqrt(GiNaC::pow(u, 2) + GiNaC::pow(v, 2));
        case ExprOp::Min:
            return (u + v - GiNaC::abs(u - v)) * number(0.5);
        case ExprOp::Max:
            return (u + v + GiNaC::abs(u - v)) * number(0.5);
        default:
            break;
        }
        // Not a function of the formula language; the tree never holds one.
        return u;
    }
};

// An upper estimate of what differentiating `e` costs (see kMaxDerivativeWork); stops counting
// once past `limit`.
long derivativeWork(const ex& e, long limit)
{
    long work = 1;
    const std::size_t n = e.nops();
    if (GiNaC::is_a<GiNaC::mul>(e))
        work += static_cast<long>(n) * static_cast<long>(n);
    for (std::size_t i = 0; i < n && work <= limit; ++i)
        work += derivativeWork(e.op(i), limit - work);
    return work;
}

// Turns a GiNaC expression into instructions. Equal parts are compiled once.
class Compiler {
public:
    Compiler(ProgramBuilder& builder, const SymbolicForm& form)
        : builder_(builder)
        , form_(form)
    {}

    ProgramBuilder::Value compile(const ex& e)
    {
        const auto found = done_.find(e);
        if (found != done_.end())
            return found->second;
        const ProgramBuilder::Value v = compileNew(e);
        done_.emplace(e, v);
        return v;
    }

private:
    ProgramBuilder::Value nan() { return builder_.constant(kNaN); }

    ProgramBuilder::Value number(const GiNaC::numeric& n)
    {
        // A complex value (GiNaC's sqrt(-4) = 2 I) is no point of a plane curve.
        if (!n.is_real())
            return nan();
        return builder_.constant(n.to_double());
    }

    ProgramBuilder::Value compileNew(const ex& e)
    {
        if (GiNaC::is_a<GiNaC::numeric>(e))
            return number(GiNaC::ex_to<GiNaC::numeric>(e));
        if (GiNaC::is_a<GiNaC::symbol>(e)) {
            if (e.is_equal(variableSymbol()))
                return builder_.variable();
            for (const auto& [symbol, value] : form_.opaque)
                if (e.is_equal(symbol))
                    return builder_.constant(value);
            return nan();
        }
        if (GiNaC::is_a<GiNaC::constant>(e)) {
            const ex value = e.evalf();
            if (GiNaC::is_a<GiNaC::numeric>(value))
                return number(GiNaC::ex_to<GiNaC::numeric>(value));
            return nan();
        }
        if (GiNaC::is_a<GiNaC::add>(e)) {
            ProgramBuilder::Value acc = compile(e.op(0));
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

    // Factors with a negative exponent divide, as GiNaC writes a / b as a b^-1: (c * a) / b is
    // closer to the exact quotient than c * a * pow(b, -1).
    ProgramBuilder::Value product(const ex& e)
    {
        ProgramBuilder::Value coefficient = kNone;
        ProgramBuilder::Value numerator = kNone;
        ProgramBuilder::Value denominator = kNone;
        const auto times = [this](ProgramBuilder::Value acc, ProgramBuilder::Value v) {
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
                    denominator = times(denominator, power(factor.op(0), -exponent));
                    continue;
                }
            }
            numerator = times(numerator, compile(factor));
        }
        ProgramBuilder::Value value = numerator;
        if (coefficient != kNone)
            value = value == kNone ? coefficient : times(coefficient, value);
        if (denominator != kNone)
            value = builder_.binary(ExprOp::Div, value == kNone ? builder_.constant(1.0) : value,
                                    denominator);
        return value == kNone ? builder_.constant(1.0) : value;
    }

    ProgramBuilder::Value power(const ex& base, const ex& exponent)
    {
        if (!GiNaC::is_a<GiNaC::numeric>(exponent))
            return builder_.power(compile(base), compile(exponent));
        const GiNaC::numeric& n = GiNaC::ex_to<GiNaC::numeric>(exponent);
        if (!n.is_real())
            return nan();
        if (n.is_negative())
            return builder_.binary(ExprOp::Div, builder_.constant(1.0), power(base, -n));
        if (n.is_equal(GiNaC::numeric(1)))
            return compile(base);
        if (n.is_equal(GiNaC::numeric(1, 2)))
            return builder_.unary(ExprOp::Sqrt, compile(base));
        return builder_.power(compile(base), number(n));
    }

    ProgramBuilder::Value function(const ex& e)
    {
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
        // A function GiNaC brought in that the evaluator lacks: the derivative is unknown.
        return nan();
    }

    ProgramBuilder& builder_;
    const SymbolicForm& form_;
    // Keyed by value, not by address: GiNaC hands out some operands of sums and products as
    // fresh objects, whose addresses are reused once they are gone. The map keeps them alive.
    std::unordered_map<ex, ProgramBuilder::Value, std::hash<ex>, GiNaC::ex_is_equal> done_;
};

}  // namespace

// CLN, under GiNaC, allocates a few bytes as it loads and never frees them, so every program that
// links GiNaC would report them at exit when built with AddressSanitizer. Those bytes are left
// out of the report, and only they: a leak of GiNaC's objects or of ours has no frame in CLN.
#if defined(__SANITIZE_ADDRESS__)
#define VORBEL_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VORBEL_ADDRESS_SANITIZER 1
#endif
#endif
#ifdef VORBEL_ADDRESS_SANITIZER
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libcln.so\n";
}
// The programs' own standard error is checked by the tests: the list of suppressions used would
// be printed there at every exit.
extern "C" const char* __lsan_default_options()
{
    return "print_suppressions=0";
}
#endif

namespace {

DerivativeOutcome compileDerivativeLocked(ProgramBuilder& builder, const ExprNode& node,
                                          ProgramBuilder::Value& result)
{
    SymbolicForm form;
    ex derivative;
    try {
        const ex symbolic = form.build(node);
        if (derivativeWork(symbolic, kMaxDerivativeWork) > kMaxDerivativeWork)
            return DerivativeOutcome::TooLarge;
        derivative = symbolic.diff(variableSymbol());
    } catch (const Undefined&) {
        result = builder.constant(kNaN);
        return DerivativeOutcome::Done;
    } catch (...) {
        // Should GiNaC or CLN meet a pole or a number beyond its range after all.
        result = builder.constant(kNaN);
        return DerivativeOutcome::Done;
    }
    try {
        Compiler compiler(builder, form);
        result = compiler.compile(derivative);
    } catch (...) {
        result = builder.constant(kNaN);
    }
    return DerivativeOutcome::Done;
}

}  // namespace

std::mutex& symbolicAlgebraLock()
{
    static std::mutex ginacState;
    return ginacState;
}

DerivativeOutcome compileDerivative(ProgramBuilder& builder, const ExprNode& node,
                                    ProgramBuilder::Value& result)
{
    // GiNaC's state is the process's, not a formula's: the shared numbers 0, 1, -1 and the rest,
    // whose reference counts every expression touches without atomics, and the symbol of t
    // above. Two threads forming derivatives at once, even of formulas of their own, would
    // count on the same objects. So every GiNaC object is made, used and destroyed under this
    // one lock, as wide as the state it guards and guarding nothing else: the dialog's reader
    // thread, a frame worker that reads a built-in's formulas and the window's own thread take
    // their turns here. None of them keeps a GiNaC object past the call.
    const std::lock_guard<std::mutex> turn(symbolicAlgebraLock());
    return compileDerivativeLocked(builder, node, result);
}
