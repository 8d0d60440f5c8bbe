// Taylor jets bound a formula and its first four derivatives over a stretch. Checked against the
// derivatives taken at densely sampled points of the stretch by four nested Duals of doubles,
// forward differentiation whose first step the formula language's tests hold to the closed forms,
// and against closed forms where the formula has short ones.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "curves/dual.h"
#include "curves/function_table.h"
#include "curves/taylor_jet.h"

namespace {

constexpr int kOrder = 4;
using Jet = TaylorJet<kOrder>;
using D4 = Dual<Dual<Dual<Dual<double>>>>;

// The derivative of order k of a nested Dual of doubles.
template <typename S> double nth(const S& a, int k)
{
    if constexpr (std::is_same_v<S, double>)
        return a;
    else
        return k > 0 ? nth(a.d, k - 1) : nth(a.v, 0);
}

D4 variableAt(double t)
{
    return D4(Dual<Dual<Dual<double>>>(Dual<Dual<double>>(Dual<double>(t, 1.0), 1.0), 1.0), 1.0);
}

// Every derivative the formula f takes at 2001 points of [lo, hi] lies within the jet's bounds of
// it over the stretch; where f or a derivative is undefined at a point, the bounds say it may be.
template <typename F> void expectJetHoldsSamples(const std::string& name, F f, double lo, double hi)
{
    const Jet jet = f(Jet::variable(Interval(lo, hi, false)));
    constexpr int kSamples = 2000;
    for (int k = 0; k <= kOrder; ++k) {
        const Interval bound = jet.derivative(k);
        ASSERT_FALSE(bound.none()) << name << ", derivative " << k;
        for (int i = 0; i <= kSamples; ++i) {
            const double t = lo + (hi - lo) * i / kSamples;
            const double value = nth(f(variableAt(t)), k);
            if (!std::isfinite(value)) {
                EXPECT_TRUE(bound.gaps) << name << ", derivative " << k << " at " << t;
                continue;
            }
            EXPECT_TRUE(bound.lo <= value && value <= bound.hi)
                << name << ", derivative " << k << " at " << t << ": " << value << " outside ["
                << bound.lo << ", " << bound.hi << "]";
        }
    }
}

// Where each function of the language is applied, as u = u0 + t/5 + t²/10 and v = v0 - 3t/10
// over t in [0, 1/2]; the quadratic term asks the chain rule for more than a seed.
struct Placement {
    const char* name;
    double u0;
    double v0;
};

constexpr Placement kPlacements[] = {
    {"sin", 0.7, 0.0},   {"cos", 0.7, 0.0},    {"tan", 0.7, 0.0},  {"sec", 0.7, 0.0},
    {"csc", 0.7, 0.0},   {"cot", 0.7, 0.0},    {"asin", 0.3, 0.0}, {"acos", 0.3, 0.0},
    {"atan", 0.3, 0.0},  {"atan2", 0.6, -0.8}, {"sinh", 0.3, 0.0}, {"cosh", -0.3, 0.0},
    {"tanh", 0.3, 0.0},  {"exp", 0.3, 0.0},    {"ln", 0.3, 0.0},   {"log", 0.3, 0.0},
    {"log10", 0.3, 0.0}, {"sqrt", 0.3, 0.0},   {"abs", -0.5, 0.0}, {"hypot", 0.6, -0.8},
    {"min", 0.6, -0.8},  {"max", 0.6, -0.8},
};

template <typename S> S inner(const S& t, double at)
{
    return S(at) + S(0.2) * t + S(0.1) * t * t;
}

TEST(TaylorJets, HoldEveryDerivativeOfEachFunctionOfTheLanguage)
{
    for (int i = 0; i < functionRowCount(); ++i) {
        const FunctionRow& row = functionRows()[i];
        const Placement* placed = nullptr;
        for (const Placement& p : kPlacements)
            placed = row.name == p.name ? &p : placed;
        ASSERT_TRUE(placed) << row.name << " has no placement here";
        const auto f = [&](const auto& t) {
            using S = std::decay_t<decltype(t)>;
            return applyFunction(row.op, inner(t, placed->u0), S(placed->v0) - S(0.3) * t);
        };
        expectJetHoldsSamples(std::string(row.name), f, 0.0, 0.5);
        // A stretch so narrow that most of its bounds are points: the rounding must still hold.
        expectJetHoldsSamples(std::string(row.name) + " (narrow)", f, 0.25, 0.25 + 1e-9);
    }
}

// min and max where neither argument is surely the least: the bounds hold both.
TEST(TaylorJets, HoldBothArgumentsOfMinAndMaxWhereTheyCross)
{
    for (ExprOp op : {ExprOp::Min, ExprOp::Max})
        expectJetHoldsSamples(
            op == ExprOp::Min ? "min" : "max",
            [op](const auto& t) {
                using S = std::decay_t<decltype(t)>;
                return applyFunction(op, t * t, S(0.5) * t);
            },
            0.0, 1.0);
}

// The arithmetic, and formulas whose bounds a careless rule would miss: through zeros, past
// poles, powers with a varying exponent.
TEST(TaylorJets, HoldEveryDerivativeOfTheArithmetic)
{
    using std::cos;
    using std::sin;
    expectJetHoldsSamples(
        "product", [](const auto& t) { return sin(t) * cos(t + t) * t; }, -1.0, 0.5);
    expectJetHoldsSamples(
        "sum and difference",
        [](const auto& t) {
            using S = std::decay_t<decltype(t)>;
            return S(3.0) - t * t + sin(t) - (-t);
        },
        0.2, 1.7);
    expectJetHoldsSamples(
        "quotient",
        [](const auto& t) {
            using S = std::decay_t<decltype(t)>;
            return (t - S(1.0)) / (S(1.0) + t * t);
        },
        -2.0, 2.0);
    expectJetHoldsSamples(
        "quotient by a constant", [](const auto& t) { return sin(t) / decltype(t)(3.0); }, 0.0,
        3.0);
    expectJetHoldsSamples(
        "constant exponent",
        [](const auto& t) {
            using S = std::decay_t<decltype(t)>;
            return pow(t + S(1.0), S(2.5));
        },
        0.0, 2.0);
    expectJetHoldsSamples(
        "varying exponent",
        [](const auto& t) {
            using S = std::decay_t<decltype(t)>;
            return pow(t, t + S(0.5));
        },
        0.5, 2.0);
    expectJetHoldsSamples(
        "quotient across a pole",
        [](const auto& t) {
            using S = std::decay_t<decltype(t)>;
            return S(1.0) / t;
        },
        -0.5, 0.5);
}

// Closed forms: the k-th derivative of sin 2t is 2^k sin(2t + kπ/2), of 1/(1 + t) it is
// (-1)^k k! / (1 + t)^(k + 1); their bounds over [0, 1/4] hold the closed form's own range and
// are no more than a few times as wide.
TEST(TaylorJets, BoundTheClosedFormsNarrowly)
{
    const double lo = 0.0;
    const double hi = 0.25;
    const Jet sine = sin(Jet(2.0) * Jet::variable(Interval(lo, hi, false)));
    const Jet reciprocal = Jet(1.0) / (Jet(1.0) + Jet::variable(Interval(lo, hi, false)));
    double factorial = 1.0;
    for (int k = 0; k <= kOrder; ++k) {
        factorial *= k > 1 ? k : 1;
        double sineLo = INFINITY;
        double sineHi = -INFINITY;
        for (int i = 0; i <= 1000; ++i) {
            const double t = lo + (hi - lo) * i / 1000;
            // sin, cos, -sin, -cos in turn, without rounding kπ/2.
            const double turn = k % 2 == 0 ? std::sin(2.0 * t) : std::cos(2.0 * t);
            const double s = std::pow(2.0, k) * (k % 4 < 2 ? turn : -turn);
            sineLo = std::fmin(sineLo, s);
            sineHi = std::fmax(sineHi, s);
        }
        const Interval s = sine.derivative(k);
        EXPECT_LE(s.lo, sineLo) << k;
        EXPECT_GE(s.hi, sineHi) << k;
        EXPECT_LT(s.width(), 4.0 * (sineHi - sineLo) + 1e-12) << k;

        // Monotone in t: its range is between its values at the ends.
        const double sign = k % 2 == 0 ? 1.0 : -1.0;
        const double atLo = sign * factorial / std::pow(1.0 + lo, k + 1);
        const double atHi = sign * factorial / std::pow(1.0 + hi, k + 1);
        const Interval r = reciprocal.derivative(k);
        EXPECT_LE(r.lo, std::fmin(atLo, atHi)) << k;
        EXPECT_GE(r.hi, std::fmax(atLo, atHi)) << k;
        EXPECT_LT(r.width(), 4.0 * std::fabs(atLo - atHi) + 1e-12) << k;
    }
}

}  // namespace
