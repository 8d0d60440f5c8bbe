// Taylor models of formulas over a stretch of t (curves/taylor_model.h): every value the formula
// takes there lies in the model, the chord deviation the model reports is never below the true
// one, and on a short stretch it is close to it. The true values come from the formulas over
// doubles, sampled densely.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "curves/taylor_model.h"

namespace {

// A formula of t written once, for doubles and for models: `x` is t itself.
struct Formula {
    const char* name;
    std::function<double(double)> exact;
    std::function<TaylorModel(const TaylorModel&)> model;
};

template <typename F> Formula formula(const char* name, F f)
{
    return {name, [f](double x) { return f(x); }, [f](const TaylorModel& x) { return f(x); }};
}

const Formula kFormulas[] = {
    formula("square less itself", [](const auto& x) { return x * x - x; }),
    formula("fifth power", [](const auto& x) { return x * x * (x * x) * x; }),
    formula("witch",
            [](const auto& x) { return decltype(x * x)(1.0) / (decltype(x * x)(1.0) + x * x); }),
    formula("quotient", [](const auto& x) { return x / (decltype(x * x)(3.0) - x); }),
    formula("root",
            [](const auto& x) {
                using std::sqrt;
                return sqrt(decltype(x * x)(2.0) + x);
            }),
    formula("root over line",
            [](const auto& x) {
                using std::sqrt;
                using S = decltype(x * x);
                return sqrt(x * x + S(1.0)) / (x + S(2.0));
            }),
    formula("negative quotient",
            [](const auto& x) {
                using S = decltype(x * x);
                return (x * x - S(4.0)) / (x - S(5.0));
            }),
};

struct Stretch {
    double t0;
    double t1;
};
const Stretch kStretches[] = {{0.3, 0.31}, {-0.7, 0.2}, {1.0, 1.0 + 0x1p-20}, {-1.5, -1.2}};

struct Truth {
    double lowest;
    double highest;
    double chordDeviation;
};

Truth sampled(const Formula& f, const Stretch& s)
{
    constexpr int kSamples = 20000;
    const double y0 = f.exact(s.t0);
    const double y1 = f.exact(s.t1);
    Truth truth{std::fmin(y0, y1), std::fmax(y0, y1), 0.0};
    for (int i = 1; i < kSamples; ++i) {
        const double u = static_cast<double>(i) / kSamples;
        const double t = s.t0 + (s.t1 - s.t0) * u;
        const double y = f.exact(t);
        truth.lowest = std::fmin(truth.lowest, y);
        truth.highest = std::fmax(truth.highest, y);
        truth.chordDeviation = std::fmax(truth.chordDeviation, std::fabs(y - (y0 + (y1 - y0) * u)));
    }
    return truth;
}

TaylorModel variable(const TaylorDomain& domain, double middle)
{
    return {Interval(middle), Interval(1.0), Interval(0.0), &domain};
}

TEST(TaylorModel, HoldsEveryValueAndBoundsTheChordDeviation)
{
    for (const Formula& f : kFormulas) {
        for (const Stretch& s : kStretches) {
            SCOPED_TRACE(std::string(f.name) + " over [" + std::to_string(s.t0) + ", " +
                         std::to_string(s.t1) + "]");
            const double middle = 0.5 * s.t0 + 0.5 * s.t1;
            const TaylorDomain domain = taylorDomainOver(s.t0, s.t1, middle);
            const TaylorModel m = f.model(variable(domain, middle));
            ASSERT_TRUE(m.bounded());
            const Truth truth = sampled(f, s);
            const Interval range = taylorModelArithmetic::range(m);
            EXPECT_LE(range.lo, truth.lowest);
            EXPECT_GE(range.hi, truth.highest);
            // The sampled deviation misses the true one by rounding only.
            EXPECT_GE(chordDeviation(m, s.t1 - s.t0), truth.chordDeviation - 1e-13);
        }
    }
}

// On a short stretch the model's deviation is the true one to within a small part: what makes
// a layer's stretches as long as the tolerance allows.
TEST(TaylorModel, ChordDeviationIsNearlyExactOnShortStretches)
{
    const Stretch s{0.3, 0.31};
    const double middle = 0.5 * s.t0 + 0.5 * s.t1;
    const TaylorDomain domain = taylorDomainOver(s.t0, s.t1, middle);
    for (const Formula& f : kFormulas) {
        SCOPED_TRACE(f.name);
        const double truth = sampled(f, s).chordDeviation;
        const double modelled = chordDeviation(f.model(variable(domain, middle)), s.t1 - s.t0);
        EXPECT_LE(modelled, 1.2 * truth + 1e-12);
    }
}

TEST(TaylorModel, SaysNothingWhereTheFormulaMayHaveNoValue)
{
    const TaylorDomain domain = taylorDomainOver(-0.5, 0.5, 0.0);
    const TaylorModel x = variable(domain, 0.0);
    struct Case {
        const char* name;
        TaylorModel value;
    };
    const Case cases[] = {
        {"a quotient by a stretch through 0", TaylorModel(1.0) / (x + TaylorModel(0.25))},
        {"the root of a stretch through 0", sqrt(x + TaylorModel(0.25))},
        {"the root of a stretch below 0", sqrt(x - TaylorModel(1.0))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.value.bounded());
        EXPECT_TRUE(std::isinf(chordDeviation(c.value, 1.0)));
    }
}

}  // namespace

// Formulas of t and of a parameter q given as a stretch of values, as Q is over a neighbourhood:
// the model holds for every q of the stretch, and as c0 and c1 do not vary along t, the spread
// of q moves them without bending the function: the chord deviation stays that of the worst
// single q, not the width of the values.
struct Parametric {
    const char* name;
    std::function<double(double, double)> exact;
    std::function<TaylorModel(const TaylorModel&, const TaylorModel&)> model;
};

template <typename F> Parametric parametric(const char* name, F f)
{
    return {name, [f](double x, double q) { return f(x, q); },
            [f](const TaylorModel& x, const TaylorModel& q) { return f(x, q); }};
}

const Parametric kParametric[] = {
    parametric("shifted witch",
               [](const auto& x, const auto& q) {
                   using S = decltype(x * x);
                   return S(1.0) / (S(1.0) + (x - q) * (x - q));
               }),
    parametric("foot of a perpendicular",
               [](const auto& x, const auto& q) {
                   using S = decltype(x * x);
                   return ((q - x) * x + S(1.0)) / (S(1.0) + x * x) * x;
               }),
    parametric("root of a shifted square",
               [](const auto& x, const auto& q) {
                   using std::sqrt;
                   using S = decltype(x * x);
                   return sqrt((x - q) * (x - q) + S(0.5));
               }),
};

TEST(TaylorModel, HoldsForEveryValueOfAParameterGivenAsAStretch)
{
    constexpr double kQLow = 0.9;
    constexpr double kQHigh = 1.0;
    constexpr int kQSamples = 9;
    const TaylorModel q(Interval(kQLow, kQHigh, false), Interval(0.0), Interval(0.0), nullptr);
    for (const Parametric& f : kParametric) {
        for (const Stretch& s : kStretches) {
            SCOPED_TRACE(std::string(f.name) + " over [" + std::to_string(s.t0) + ", " +
                         std::to_string(s.t1) + "]");
            const double middle = 0.5 * s.t0 + 0.5 * s.t1;
            const TaylorDomain domain = taylorDomainOver(s.t0, s.t1, middle);
            const TaylorModel m = f.model(variable(domain, middle), q);
            ASSERT_TRUE(m.bounded());
            const Interval range = taylorModelArithmetic::range(m);
            double worst = 0.0;
            for (int k = 0; k < kQSamples; ++k) {
                const double value = kQLow + (kQHigh - kQLow) * k / (kQSamples - 1);
                const Formula at{f.name, [&](double t) { return f.exact(t, value); }, {}};
                const Truth truth = sampled(at, s);
                EXPECT_LE(range.lo, truth.lowest) << "q = " << value;
                EXPECT_GE(range.hi, truth.highest) << "q = " << value;
                worst = std::fmax(worst, truth.chordDeviation);
            }
            const double modelled = chordDeviation(m, s.t1 - s.t0);
            EXPECT_GE(modelled, worst - 1e-13);
            // On the shortest stretch the values of the formula spread over about a tenth, a
            // million times its chord deviation: were the spread counted, this would fail.
            if (s.t1 - s.t0 < 1e-3) {
                EXPECT_LE(modelled, 2.0 * worst + 1e-12);
            }
        }
    }
}
