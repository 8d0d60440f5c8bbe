#pragma once

#include <mutex>

#include "curves/expression_program.h"
#include "curves/expression_tree.h"

// The derivative of a formula by its variable, formed symbolically by GiNaC from the user's tree
// (after foldConstants) and compiled into a program builder. GiNaC stays inside this module.
//
// The derivative is evaluated in GiNaC's own arrangement of the terms, so it agrees with a
// hand-written derivative to a few units in the last place, and bit for bit only where the two
// arrange the same operations alike.
//
// Where the formula is undefined as a whole (0^u with u reading the variable), the derivative is
// NaN. A constant part is a double, as it is for the points: 1/(t - t) is an infinite constant,
// whose derivative is 0 and whose product with t has the infinite derivative.
//
// Safe on any thread, one call at a time: GiNaC keeps its state process-wide, so the calls of all
// threads take turns under one lock (see compileDerivative). A call may therefore wait for
// another thread's derivative: a few tenths of a second for a formula of 100 KB.

// The most work one derivative may take, in units of factors copied: differentiating a product
// of k factors makes k products of k factors, so a long product costs its length squared. Large
// enough for any formula a person types (a product of 500 distinct factors); a larger one is
// refused rather than left to take seconds on every definition and milliseconds on every tangent
// (docs/benchmarks.md has the figures).
constexpr long kMaxDerivativeWork = 250'000;

enum class DerivativeOutcome { Done, TooLarge };

// The one lock under which every GiNaC object of the process is made, used and destroyed (see
// compileDerivative): other modules that call GiNaC take it too.
std::mutex& symbolicAlgebraLock();

// Compiles d(node)/d(variable) into `builder` and sets `result` to its value.
DerivativeOutcome compileDerivative(ProgramBuilder& builder, const ExprNode& node,
                                    ProgramBuilder::Value& result);
