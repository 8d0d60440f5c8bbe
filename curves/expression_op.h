#pragma once

#include <cstdint>

// The operations of compiled formulas (expression_program.h): the arithmetic, and one for each
// function of the formula language (function_table.h).
enum class ExprOp : std::uint8_t {
    Add,
    Sub,
    Mul,
    Div,
    Neg,
    // a ^ b: std::pow(a, b), except an exponent of exactly 2 gives the one multiplication a * a.
    // That is the correctly rounded square; glibc's std::pow(a, 2.0) rounds some exact ties the
    // other way (squares of 27-bit significands), so it is not always a * a.
    Pow,
    Sqrt,
    Abs,
    Sin,
    Cos,
    Tan,
    Asin,
    Acos,
    Atan,
    Sinh,
    Cosh,
    Tanh,
    Exp,
    Log,
    Sec,
    Csc,
    Cot,
    Log10,
    Atan2,
    Hypot,
    Min,
    Max,
    // Made only by ProgramBuilder::finish, never by a formula: the sine and the cosine of one slot
    // computed together (one sincos call; the same figures as sin and cos apart), the second
    // going to an extra slot that a Copy later reads.
    SinCos,
    CosSin,
    Copy,
};
