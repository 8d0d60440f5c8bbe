/*
 * Builds and runs straight-line programs over numbered slots of doubles. ProgramBuilder hands out
 * a Value for each constant and instruction, folding constant operands and reusing equal
 * instructions as they are added. Its finish turns those Values into slot numbers: the variable in
 * slot 0, then the constants, then one slot per instruction, then the extra slots of paired sines
 * and cosines. ExpressionProgram::evaluate fills the slots in that order in a single pass, so an
 * instruction may read only slots filled before it. Folding and evaluation share operate, and so
 * the same arithmetic.
 */
#include "curves/expression_program.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

namespace {

// Slots of a program this small live on the stack; a larger one takes them from the heap.
constexpr std::size_t kStackSlots = 128;

// Inlined into the evaluation loop, which would otherwise make a call per instruction.
[[gnu::always_inline]] inline double operate(ExprOp op, double a, double b)
{
    switch (op) {
    case ExprOp::Add:
        return a + b;
    case ExprOp::Sub:
        return a - b;
    case ExprOp::Mul:
        return a * b;
    case ExprOp::Div:
        return a / b;
    case ExprOp::Neg:
        return -a;
    case ExprOp::Pow:
        return b == 2.0 ? a * a : std::pow(a, b);
    // These three need a second result or only move a slot, so evaluate handles them before it
    // gets here; through applyOp they give NaN.
    case ExprOp::SinCos:
    case ExprOp::CosSin:
    case ExprOp::Copy:
        break;
    default:
        return applyFunction(op, a, b);
    }
    return std::numeric_limits<double>::quiet_NaN();
}

}  // namespace

const char* opName(ExprOp op)
{
    // Indexed by the enum's numeric value, so the order must follow ExprOp exactly. The assertion
    // below checks only the count: two names swapped would still compile.
    static const char* const kNames[] = {
        "add", "sub",  "mul",   "div",   "neg",   "pow",  "sqrt", "abs",    "sin",    "cos",
        "tan", "asin", "acos",  "atan",  "sinh",  "cosh", "tanh", "exp",    "log",    "sec",
        "csc", "cot",  "log10", "atan2", "hypot", "min",  "max",  "sincos", "cossin", "copy",
    };
    static_assert(sizeof kNames / sizeof kNames[0] == static_cast<int>(ExprOp::Copy) + 1);
    return kNames[static_cast<int>(op)];
}

std::string ExpressionProgram::listing() const
{
    std::string out;
    char line[96];
    for (std::size_t i = 0; i < constants_.size(); ++i) {
        // %a writes the double in hexadecimal, so constants that differ in the last bit look
        // different in the listing.
        std::snprintf(line, sizeof line, "s%zu = %a\n", 1 + i, constants_[i]);
        out += line;
    }
    // With two constants, s1 and s2, the first instruction is s3: the same numbers its operands
    // use.
    std::size_t next = 1 + constants_.size();
    for (const Instruction& in : code_) {
        std::snprintf(line, sizeof line, "s%zu = %s s%" PRIu32 " s%" PRIu32 "\n", next++,
                      opName(in.op), in.a, in.b);
        out += line;
    }
    for (std::uint32_t slot : outputs_) {
        std::snprintf(line, sizeof line, "out s%" PRIu32 "\n", slot);
        out += line;
    }
    return out;
}

double applyOp(ExprOp op, double a, double b)
{
    return operate(op, a, b);
}

void ExpressionProgram::evaluate(double variable, double* results) const
{
    // For example, 2 constants, 5 instructions and 1 extra slot take 1 + 2 + 5 + 1 = 9 slots.
    const std::size_t slotCount = 1 + constants_.size() + code_.size() + extraSlots_;
    double stackSlots[kStackSlots];
    std::unique_ptr<double[]> heapSlots;
    double* slots = stackSlots;
    if (slotCount > kStackSlots) {
        // If the memory can't be had, each output becomes NaN instead of an exception leaving
        // evaluate.
        heapSlots.reset(new (std::nothrow) double[slotCount]);
        if (!heapSlots) {
            for (std::size_t i = 0; i < outputs_.size(); ++i)
                results[i] = std::numeric_limits<double>::quiet_NaN();
            return;
        }
        slots = heapSlots.get();
    }
    slots[0] = variable;
    for (std::size_t i = 0; i < constants_.size(); ++i)
        slots[1 + i] = constants_[i];
    // An instruction does not name its result slot: its position decides it. Dropping or moving
    // one would shift the results that later operands refer to.
    double* next = slots + 1 + constants_.size();
    for (const Instruction& in : code_) {
        const double a = slots[in.a];
        if (in.op == ExprOp::SinCos || in.op == ExprOp::CosSin) {
            // One pair of calls, which the compiler makes one sincos call.
            const double sine = std::sin(a);
            const double cosine = std::cos(a);
            const bool sineFirst = in.op == ExprOp::SinCos;
            // Here in.b is the extra slot to write, not an operand to read.
            slots[in.b] = sineFirst ? cosine : sine;
            *next++ = sineFirst ? sine : cosine;
        } else if (in.op == ExprOp::Copy) {
            *next++ = a;
        } else {
            *next++ = operate(in.op, a, slots[in.b]);
        }
    }
    for (std::size_t i = 0; i < outputs_.size(); ++i)
        results[i] = slots[outputs_[i]];
}

std::size_t ProgramBuilder::KeyHash::operator()(const Key& k) const
{
    std::uint64_t h = static_cast<std::uint64_t>(k.op);
    h = h * 0x9E3779B97F4A7C15ull + k.a;
    h = h * 0x9E3779B97F4A7C15ull + k.b;
    return static_cast<std::size_t>(h ^ (h >> 29));
}

ProgramBuilder::Value ProgramBuilder::constant(double value)
{
    // Constants are told apart by their bits, so 0 and -0 stay two constants.
    std::uint64_t bits;
    // Looking up the bits also lets a NaN find its earlier entry, which comparing doubles would
    // never do.
    std::memcpy(&bits, &value, sizeof bits);
    const auto found = constantIndex_.find(bits);
    if (found != constantIndex_.end())
        return found->second;
    // The flag marks a constant and the remaining bits hold its index; finish strips the flag
    // again.
    const Value v = kConstantBit | static_cast<Value>(constants_.size());
    constants_.push_back(value);
    constantIndex_.emplace(bits, v);
    return v;
}

bool ProgramBuilder::isNegation(Value v) const
{
    // The first two tests must come first: only an instruction's Value, less one, is an index into
    // code_.
    return v != kVariable && !isConstant(v) && code_[v - 1].op == ExprOp::Neg;
}

ProgramBuilder::Value ProgramBuilder::unary(ExprOp op, Value a)
{
    if (isConstant(a))
        return constant(applyOp(op, constantValue(a), constantValue(a)));
    // --a is a exactly.
    if (op == ExprOp::Neg && isNegation(a))
        return code_[a - 1].a;
    // The operand is stored twice, and finish relies on that when it looks up the matching sine or
    // cosine.
    return append(op, a, a);
}

ProgramBuilder::Value ProgramBuilder::binary(ExprOp op, Value a, Value b)
{
    if (isConstant(a) && isConstant(b))
        return constant(applyOp(op, constantValue(a), constantValue(b)));
    // Identities that hold for every double, infinities and signed zeros included: a + -b is
    // a - b and a - -b is a + b by the definition of IEEE subtraction; 1 * a, a * 1 and a / 1
    // are a; -1 * a and a * -1 are -a.
    if (op == ExprOp::Add && isNegation(b))
        return append(ExprOp::Sub, a, code_[b - 1].a);
    if (op == ExprOp::Sub && isNegation(b))
        return append(ExprOp::Add, a, code_[b - 1].a);
    if (op == ExprOp::Mul || op == ExprOp::Div) {
        if (isConstant(b) && constantValue(b) == 1.0)
            return a;
        if (op == ExprOp::Mul && isConstant(a) && constantValue(a) == 1.0)
            return b;
        // Going through unary lets -1 * -x come back as x without a new instruction.
        if (op == ExprOp::Mul && isConstant(b) && constantValue(b) == -1.0)
            return unary(ExprOp::Neg, a);
        if (op == ExprOp::Mul && isConstant(a) && constantValue(a) == -1.0)
            return unary(ExprOp::Neg, b);
    }
    // Operands keep their order, so a * b and b * a stay two instructions.
    return append(op, a, b);
}

ProgramBuilder::Value ProgramBuilder::power(Value a, Value b)
{
    // The product gives the figure Pow gives for an exponent of 2, and shares its instruction with
    // a * a written out.
    if (isConstant(b) && constantValue(b) == 2.0)
        return binary(ExprOp::Mul, a, a);
    return binary(ExprOp::Pow, a, b);
}

ProgramBuilder::Value ProgramBuilder::append(ExprOp op, Value a, Value b)
{
    const Key key{op, a, b};
    const auto found = made_.find(key);
    if (found != made_.end())
        return found->second;
    code_.push_back({op, a, b});
    // Taken after the push, so instruction Values count from 1: code_[0] is Value 1.
    const Value v = static_cast<Value>(code_.size());
    made_.emplace(key, v);
    return v;
}

void ProgramBuilder::output(Value v)
{
    // The order of these calls is the order of evaluate's results.
    outputs_.push_back(v);
}

ExpressionProgram ProgramBuilder::finish() const
{
    const auto constantCount = static_cast<std::uint32_t>(constants_.size());
    const auto slot = [constantCount, this](Value v) -> std::uint32_t {
        if (v == kVariable)
            return 0;
        if (isConstant(v))
            return 1 + (v & ~kConstantBit);
        // With 3 constants in slots 1 to 3, instruction Value 1 gets slot 4.
        return constantCount + v;
    };
    ExpressionProgram program;
    program.constants_ = constants_;
    program.code_.reserve(code_.size());
    for (const Instruction& in : code_)
        program.code_.push_back({in.op, slot(in.a), slot(in.b)});

    // A sine and a cosine of the same value: the first of the two computes both, the second
    // copies. The extra slots lie after the instructions' own.
    const std::uint32_t firstExtra = 1 + constantCount + static_cast<std::uint32_t>(code_.size());
    for (std::size_t i = 0; i < code_.size(); ++i) {
        const Instruction& in = code_[i];
        if (in.op != ExprOp::Sin && in.op != ExprOp::Cos)
            continue;
        const ExprOp partnerOp = in.op == ExprOp::Sin ? ExprOp::Cos : ExprOp::Sin;
        const auto partner = made_.find(Key{partnerOp, in.a, in.a});
        // A partner at an earlier index has already turned this instruction into a Copy, so each
        // pair is handled once, from its first member.
        if (partner == made_.end() || partner->second - 1 <= i)
            continue;
        const std::size_t j = partner->second - 1;
        const auto extra = static_cast<std::uint32_t>(firstExtra + program.extraSlots_++);
        program.code_[i] = {in.op == ExprOp::Sin ? ExprOp::SinCos : ExprOp::CosSin, slot(in.a),
                            extra};
        // Copy keeps the partner's place, so its slot number still holds for whatever reads it.
        // With sin(x) at index 0 and cos(x) at 4, index 0 becomes SinCos and index 4 copies the
        // cosine.
        program.code_[j] = {ExprOp::Copy, extra, extra};
    }
    for (Value v : outputs_)
        program.outputs_.push_back(slot(v));
    return program;
}
