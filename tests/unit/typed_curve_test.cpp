/*
 * Checks typed curve definitions from text to figures: rows of cases go through
 * parseCurveDefinition, whose result holds either a curve or an error with a column and a message.
 * Tests that expect a fault call it directly and read the error; those that expect a curve go
 * mostly through parsed() and then ask the curve for points, tangents, normals, range and window.
 * The expected figures come from elsewhere: derivatives worked out by hand, the same formula in
 * C++, the built-in curves, or finite differences. Comparison is by bits where the arithmetic must
 * be the same, by tolerance elsewhere. The last group tests uniqueCurveName on plain strings,
 * without parsing.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "curves/expression_tree.h"
#include "curves/qv_curveList1.h"
#include "curves/typed_curve.h"

namespace {

// GoogleTest accepts only letters, digits and underscores in the name of a parameterized test, and
// the names in one suite must differ. Labels that differ only in punctuation collapse to the same
// name, so tables of formulas put the row's index in front.
std::string testName(std::string label)
{
    // The cast matters for bytes above 127: where char is signed they are negative, and isalnum is
    // undefined for negative values other than EOF.
    for (char& ch : label)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return label;
}

// Parses a definition that is expected to be good. A refusal is recorded as a failure with the
// parser's message, but the test goes on and gets a null pointer, because a function that returns
// a value cannot use the ASSERT macros. Callers therefore check the pointer before they use it.
std::unique_ptr<qv_curve_typed> parsed(const std::string& definition)
{
    ParsedDefinition result = parseCurveDefinition(definition);
    EXPECT_TRUE(result.curve) << definition << "\n  " << result.error.text();
    // The curve is a member of a local object, which is not moved from implicitly on return, and a
    // unique_ptr cannot be copied.
    return std::move(result.curve);
}

// Stricter than ==: 0.0 and -0.0 count as different, and two NaNs with the same bits count as
// equal. A difference in the last place, which a tolerance would hide, shows up here.
bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// z takes part too. Callers that compare results of point, tangent or normal must start both
// points with the same z, as those operations leave it alone.
bool sameBits(const Point3& a, const Point3& b)
{
    return sameBits(a.x, b.x) && sameBits(a.y, b.y) && sameBits(a.z, b.z);
}

// ---- Malformed definitions: each gets its fault's column and a message naming the cause.

struct ErrorCase {
    const char* label;
    std::string definition;
    // Counted from 1: in "r(t) = b*t" the formula begins at column 8, after seven characters of
    // "r(t) = ".
    int column;
    std::string message;  // a part of the message that names the cause
};

class DefinitionErrors : public ::testing::TestWithParam<ErrorCase> {};

// Checks the place and the cause separately, then the composed text. The message is searched for a
// part, so its wording around the cause may change, while the "column N: " prefix of text() is
// held exactly.
TEST_P(DefinitionErrors, NameTheCauseAtItsColumn)
{
    const ErrorCase& c = GetParam();
    const ParsedDefinition result = parseCurveDefinition(c.definition);
    // Fatal, because the error is worth reading only when no curve came back.
    ASSERT_FALSE(result.curve) << c.definition;
    EXPECT_EQ(result.error.column, c.column) << result.error.text();
    EXPECT_NE(result.error.message.find(c.message), std::string::npos) << result.error.text();
    EXPECT_EQ(result.error.text(),
              "column " + std::to_string(c.column) + ": " + result.error.message);
}

// One byte above the limits that the expected messages name: 31 bytes for a name and 255 for a
// description.
const std::string kLongName(32, 'n');
const std::string kLongDescription(256, 'd');

// Something missing at the end is reported one past the last character: "r(t) = 1 +" has 10
// characters and gives column 11, and the empty definition gives 1. An item given twice is
// reported at its second appearance, so the second r(t) of "r(t) = 1; r(t) = 2" gives 11. Labels
// become test names and must stay distinct once punctuation is replaced.
INSTANTIATE_TEST_SUITE_P(
    Table, DefinitionErrors,
    ::testing::Values(
        ErrorCase{"unknown function", "x(t) = son(t); y(t) = t", 8, "unknown function \"son\""},
        ErrorCase{"unknown name", "r(t) = b*t", 8, "unknown name \"b\""},
        ErrorCase{"the variable of a graph is x", "y(x) = t", 8, "the variable of y(x) is x"},
        ErrorCase{"the variable of a polar curve is t", "r(t) = x", 8, "variable of x(t)"},
        ErrorCase{"unclosed parenthesis", "r(t) = (1 + t", 14, "\"(\" at column 8 is never"},
        ErrorCase{"unclosed call", "r(t) = sin(t", 13, "\"(\" at column 11 is never"},
        ErrorCase{"unopened parenthesis", "r(t) = 1 + t)", 13, "unbalanced parenthesis"},
        ErrorCase{"empty parentheses", "r(t) = ()", 9, "empty parentheses"},
        // A product is written without "*" only after a number, and between ")" and "(".
        ErrorCase{"names side by side", "r(t) = t t", 10, "missing operator before \"t\""},
        ErrorCase{"name after a call", "r(t) = sin(t)cos(t)", 14,
                  "missing operator before \"cos\""},
        ErrorCase{"number after a name", "r(t) = t 2", 10, "missing operator before \"2\""},
        ErrorCase{"function without argument", "r(t) = sin t", 8, "\"sin\" is a function"},
        ErrorCase{"function of two arguments", "r(t) = sin(t, 2)", 13, "takes one argument"},
        ErrorCase{"constant called", "r(t) = pi(2)", 8, "\"pi\" is not a function"},
        ErrorCase{"formula ends early", "r(t) = 1 +", 11, "ends too early"},
        ErrorCase{"missing formula", "r(t) =", 7, "missing formula"},
        ErrorCase{"leading operator", "r(t) = * t", 8, "missing formula before \"*\""},
        ErrorCase{"stray character", "r(t) = 1 % 2", 10, "unexpected character \"%\""},
        ErrorCase{"number beyond doubles", "r(t) = 1e999", 8, "out of the range of doubles"},
        ErrorCase{"missing y(t)", "x(t) = t", 9, "missing y(t)"},
        ErrorCase{"missing x(t)", "y(t) = t; name = A", 19, "missing x(t)"},
        ErrorCase{"no curve", "name = A", 9, "no curve"},
        ErrorCase{"empty definition", "", 1, "no curve"},
        ErrorCase{"formula twice", "r(t) = 1; r(t) = 2", 11,
                  "r(t) given twice (first at column 1)"},
        ErrorCase{"parameter twice", "a = 1; a = 2; r(t) = a", 8, "parameter \"a\" given twice"},
        ErrorCase{"samples twice", "r(t) = 1; samples = 3; samples = 4", 24, "samples given twice"},
        ErrorCase{"graph mixed with parametric", "y(x) = x; x(t) = t; y(t) = t", 11,
                  "x(t) cannot be combined with y(x)"},
        ErrorCase{"polar mixed with parametric", "x(t) = t; y(t) = t; r(t) = 1", 21,
                  "r(t) cannot be combined with x(t)"},
        ErrorCase{"unknown curve formula", "z(t) = 1", 1, "unknown curve formula \"z(t)\""},
        ErrorCase{"reserved parameter name", "pi = 3; r(t) = 1", 1, "cannot name a parameter"},
        ErrorCase{"item without a name", "5 = 3; r(t) = 1", 1, "expected an item"},
        ErrorCase{"item without =", "r(t) 1", 6, "expected \"=\" after \"r(t)\""},
        ErrorCase{"parameter uses the variable", "a = t; r(t) = a", 5, "the curve's variable"},
        ErrorCase{"parameter uses a later one", "a = b; b = 1; r(t) = a", 5, "defined later"},
        ErrorCase{"parameter uses itself", "a = a + 1; r(t) = a", 5, "its own definition"},
        ErrorCase{"parameter not finite", "a = 1/0; r(t) = a", 5, "parameter \"a\" is not finite"},
        ErrorCase{"empty range", "r(t) = 1; t = 2 .. 1", 15, "empty range"},
        ErrorCase{"range of no length", "r(t) = 1; t = 1 .. 1", 15, "empty range"},
        ErrorCase{"range end not finite", "r(t) = 1; t = 0 .. 1/0", 20, "end of the range is not"},
        ErrorCase{"range start not finite", "r(t) = 1; t = ln(0) .. 1", 15, "start of the range"},
        ErrorCase{"range without ..", "r(t) = 1; t = 0, 1", 16, "expected \"..\""},
        ErrorCase{"range too narrow for its bounds", "r(t) = 1; t = 1e9 .. 1e9 + 1e-4", 15,
                  "too narrow"},
        ErrorCase{"range too wide for doubles", "r(t) = 1; t = -1e308 .. 1.7e308; samples = 1", 15,
                  "too wide"},
        ErrorCase{"graph with a t range", "y(x) = x; t = 0 .. 1", 11, "x = A .. B"},
        ErrorCase{"polar with an x range", "r(t) = 1; x = 0 .. 1", 11, "t = A .. B"},
        ErrorCase{"no samples", "r(t) = 1; samples = 0", 21, "at least 1"},
        ErrorCase{"negative samples", "r(t) = 1; samples = -5", 21, "at least 1"},
        ErrorCase{"fractional samples", "r(t) = 1; samples = 2.5", 21, "whole number"},
        ErrorCase{"too many samples", "r(t) = 1; samples = 100001", 21, "at most 100000"},
        ErrorCase{"window with X0 = X1", "r(t) = 1; window = 1 .. 1, 0 .. 1", 20,
                  "X0 must be below"},
        ErrorCase{"window with Y0 > Y1", "r(t) = 1; window = 0 .. 1, 2 .. -2", 28,
                  "Y0 must be below"},
        ErrorCase{"window without ,", "r(t) = 1; window = 0 .. 1 0 .. 1", 27, "expected \",\""},
        ErrorCase{"window not finite", "r(t) = 1; window = 0 .. 1/0, 0 .. 1", 25, "not finite"},
        ErrorCase{"name too long", "r(t) = 1; name = " + kLongName, 18, "32 bytes, at most 31"},
        ErrorCase{"empty name", "r(t) = 1; name = ", 17, "name is empty"},
        ErrorCase{"description too long", "r(t) = 1; description = " + kLongDescription, 25,
                  "256 bytes, at most 255"},
        ErrorCase{"line break", "r(t) = 1\nname = A", 9, "control character (code 10)"},
        // Columns count characters, not bytes: "Ü" and "ï" are two bytes each.
        ErrorCase{"column after UTF-8 text", "name = Ünïcode; r(t) = son(t)", 24,
                  "unknown function \"son\""},
        // No point anywhere: refused at the first formula. GiNaC refuses to differentiate a
        // division by zero (the tangent would be NaN); that is done before the points are looked
        // at, so these still go through it.
        ErrorCase{"undefined everywhere", "x(t) = t; y(t) = 1/0", 8, "the curve has no point"},
        ErrorCase{"no value anywhere", "y(x) = ln(-1 - x^2)", 8, "at every x of its range"},
        ErrorCase{"not a number anywhere", "r(t) = 0/0 + t", 8, "at every t of its range"},
        ErrorCase{"division by zero everywhere", "y(x) = x/(x - x)", 8, "has no point"},
        ErrorCase{"logarithm of zero everywhere", "y(x) = x + ln(x - x)", 8, "has no point"},
        ErrorCase{"only where the window hides it", "r(t) = 1/0; window = -1 .. 1, -1 .. 1", 8,
                  "has no point"},
        // Of several faults, the one furthest left.
        ErrorCase{"leftmost of two faults", "r(t) = 1 +; samples = 0", 11, "ends too early"}),
    [](const ::testing::TestParamInfo<ErrorCase>& info) { return testName(info.param.label); });

// ---- Bounds on length and nesting.

std::string repeated(const std::string& s, int n)
{
    // A count of zero or less gives the empty string.
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

TEST(DefinitionBounds, LongAndDeepDefinitionsAreAccepted)
{
    // Seven characters of "y(x) = ", 4996 pairs "x+" and a last x make exactly 10000 characters
    // and 4997 terms.
    const std::string longSum = "y(x) = " + repeated("x+", 4996) + "x";
    ASSERT_GE(longSum.size(), 10000u);
    // Beside the long sum, each definition nests 200 levels by another route: parentheses, calls,
    // signs, and the right-hand side of ^, which groups to the right. The base 1.0001 keeps the
    // tower of powers near 1, so it stays finite at every level and the curve is not refused for
    // having no point.
    const std::vector<std::string> accepted = {
        longSum,
        "r(t) = " + repeated("(", 200) + "t" + repeated(")", 200),
        "r(t) = " + repeated("sin(", 200) + "t" + repeated(")", 200),
        "r(t) = " + repeated("-", 200) + "t",
        "r(t) = " + repeated("1.0001^", 200) + "t",
    };
    for (const std::string& definition : accepted) {
        const ParsedDefinition result = parseCurveDefinition(definition);
        // The failure message quotes just the first 40 characters, as a definition may run to
        // 10000.
        EXPECT_TRUE(result.curve) << definition.substr(0, 40) << ": " << result.error.text();
    }
    const auto curve = parsed(longSum);
    Point3 p;
    curve->point(2.0, p);
    // Exact equality is justified: each partial sum of 2.0 is a small whole number, so adding 4997
    // of them gives 9994 without rounding.
    EXPECT_EQ(p.y, 4997.0 * 2.0);
}

// The window's thread, the curve dialog's reader and a frame worker may each parse at once; the
// derivatives come from GiNaC, whose state is the process's. Threads that each parse a table of
// definitions over and over must all get the tangents of the closed forms, as one thread does.
TEST(DefinitionThreads, SeveralThreadsParsingAtOnceGetTheClosedFormTangents)
{
    // Pairs a definition with the derivatives of x and y by t, written out by hand. The lambdas
    // capture nothing, which is what lets them convert to plain function pointers.
    struct Case {
        const char* definition;
        double (*dx)(double);
        double (*dy)(double);
    };
    const std::vector<Case> cases = {
        {"x(t) = cos(3*t)*sin(t); y(t) = exp(t/4)*t^2",
         [](double t) {
             return -3 * std::sin(3 * t) * std::sin(t) + std::cos(3 * t) * std::cos(t);
         },
         [](double t) { return std::exp(t / 4) * (t * t / 4 + 2 * t); }},
        {"x(t) = t - sin(t); y(t) = 1 - cos(t) + ln(2 + t^2)",
         [](double t) { return 1 - std::cos(t); },
         [](double t) { return std::sin(t) + 2 * t / (2 + t * t); }},
        {"x(t) = sqrt(1 + t^2)*atan(t); y(t) = 1/(3 + sin(5*t))",
         [](double t) {
             return t / std::sqrt(1 + t * t) * std::atan(t) + 1 / std::sqrt(1 + t * t);
         },
         [](double t) { return -5 * std::cos(5 * t) / std::pow(3 + std::sin(5 * t), 2); }},
    };
    constexpr int kThreads = 4;
    constexpr int kRounds = 200;
    const std::vector<double> ts = {-1.3, 0.2, 0.7, 2.9};
    // One counter for each thread. Threads write to different elements, so no lock is needed, and
    // the test macros stay on the main thread, which reads the counters after the joins.
    std::vector<int> wrong(kThreads, 0);
    std::vector<std::thread> threads;
    for (int k = 0; k < kThreads; ++k) {
        // k is captured by value because the loop changes it while the thread runs. The rest is
        // captured by reference and must outlive the threads, which the joins below ensure.
        threads.emplace_back([&, k] {
            for (int round = 0; round < kRounds; ++round) {
                // The offset k makes the threads work on different definitions at the start:
                // threads 0, 1, 2 and 3 begin with cases 0, 1, 2 and 0. With four threads and
                // three cases, at least two threads share a case in the same round number.
                const Case& c = cases[static_cast<std::size_t>(round + k) % cases.size()];
                const ParsedDefinition result = parseCurveDefinition(c.definition);
                if (!result.curve) {
                    // A refused definition counts as one wrong result, and the round ends there
                    // since there is no curve to ask.
                    ++wrong[static_cast<std::size_t>(k)];
                    continue;
                }
                for (double t : ts) {
                    Point3 tangent;
                    result.curve->tangent(t, tangent);
                    // The curve returns a tangent of unit length, so the closed form is divided by
                    // its own length before the two are compared.
                    const double length = std::hypot(c.dx(t), c.dy(t));
                    if (std::fabs(tangent.x - c.dx(t) / length) > 1e-12 ||
                        std::fabs(tangent.y - c.dy(t) / length) > 1e-12)
                        ++wrong[static_cast<std::size_t>(k)];
                }
            }
        });
    }
    // Joining first is also what makes the plain ints in wrong visible to this thread without a
    // data race.
    for (std::thread& thread : threads)
        thread.join();
    for (int k = 0; k < kThreads; ++k)
        EXPECT_EQ(wrong[static_cast<std::size_t>(k)], 0) << "thread " << k;
}

TEST(DefinitionBounds, ExcessIsRefusedWithAMessageNotACrash)
{
    // Found before the parser goes one level deeper, so no input can exhaust the stack.
    const ParsedDefinition deep = parseCurveDefinition("r(t) = " + std::string(100000, '('));
    ASSERT_FALSE(deep.curve);
    // The first parenthesis stands at column 8, so column 8 + kMaxNesting is that of parenthesis
    // number kMaxNesting + 1, the first one beyond the bound.
    EXPECT_EQ(deep.error.column, 8 + kMaxNesting);
    EXPECT_NE(deep.error.message.find("nested too deeply"), std::string::npos);

    // Nesting without a single parenthesis: ^ groups to the right, so every exponent lies one
    // level deeper than its base, and 300 of them pass the bound.
    const ParsedDefinition deepPower = parseCurveDefinition("r(t) = " + repeated("t^", 300) + "t");
    ASSERT_FALSE(deepPower.curve);
    EXPECT_NE(deepPower.error.message.find("nested too deeply"), std::string::npos);

    // The prefix and the last x add eight characters to the repeated pairs, which takes the text
    // past the bound whether the bound is even or odd. The error points at the first character
    // that no longer fits.
    const std::string tooLong = "y(x) = " + repeated("x+", kMaxDefinitionLength / 2) + "x";
    const ParsedDefinition longResult = parseCurveDefinition(tooLong);
    ASSERT_FALSE(longResult.curve);
    EXPECT_EQ(longResult.error.column, kMaxDefinitionLength + 1);
    EXPECT_NE(longResult.error.message.find("longer than"), std::string::npos);

    // A product of n distinct factors has a derivative of n products of n factors.
    std::string product = "y(x) = sin(x)";
    // With the sin(x) already there this makes 1000 distinct factors, so the derivative would hold
    // 1000 products of 1000 factors, about a million in all. The definition itself is within the
    // bounds on length and nesting; it is its derivative that gets it refused, at the start of the
    // formula.
    for (int k = 2; k <= 1000; ++k)
        product += "*sin(" + std::to_string(k) + "*x)";
    const ParsedDefinition large = parseCurveDefinition(product);
    ASSERT_FALSE(large.curve);
    EXPECT_EQ(large.error.column, 8);
    EXPECT_NE(large.error.message.find("too large to differentiate"), std::string::npos);
}

TEST(DefinitionBounds, ExactNumbersNeverGrowBeyondADouble)
{
    // GiNaC raises exact numbers exactly; these would ask it for 3^(2^53) or 2^(4^16) digits.
    // From 2^64 on, GiNaC fails to raise 5 to the exponent and leaks what it was building.
    for (const char* definition : {
             "y(x) = (3*x)^9007199254740992",
             "y(x) = (5*x)^9007199999999999999999999999245740992",
             "y(x) = (5*x)^-1e30*x",
             "y(x) = ((x/x + x/x)*(x/x + x/x)*x)^((x/x + x/x)^(x/x + x/x)^(x/x + x/x)^(x/x + "
             "x/x)^(x/x + x/x)^(x/x + x/x))",
         }) {
        const auto curve = parsed(definition);
        ASSERT_TRUE(curve);
        // The figures are not compared here. What counts is that parsing yields a curve and that
        // the call returns.
        Point3 tangent;
        curve->tangent(1.0, tangent);
    }
    // Exponents that take the number GiNaC splits off the base (5^900, 0.5^2000, 1e200^2) beyond
    // the doubles once made it throw and leak, and the curve had no slope anywhere.
    const struct {
        const char* definition;
        double x;
        // Worked out with the base equal to 1 at x, so that the power drops out. For (5*x)^900 at
        // 0.2 the slope is 900 * 5 = 4500, for (0.5*x)^2000 at 2 it is 2000 * 0.5 = 1000, and for
        // (1e200*x)^2 at 1e-200 it is 2 * 1e200.
        double slope;
    } beyond[] = {
        {"y(x) = (5*x)^900", 0.2, 4500.0},
        {"y(x) = (0.5*x)^2000", 2.0, 1000.0},
        {"y(x) = (1e200*x)^2; x = 0 .. 2e-200", 1e-200, 2e200},
    };
    for (const auto& c : beyond) {
        const auto curve = parsed(c.definition);
        ASSERT_TRUE(curve) << c.definition;
        Point3 tangent;
        curve->tangent(c.x, tangent);
        // For a graph the x of the derivative is 1, so y / x of the unit tangent gives the slope
        // back. The tolerance is relative because the slopes run from 1000 to 2e200.
        EXPECT_NEAR(tangent.y / tangent.x, c.slope, 1e-12 * c.slope) << c.definition;
    }
    // atan2(u, 0) is pi/2 times the sign of u: level on either side of 0. Its derivative once
    // asked GiNaC for 1/0, which threw and leaked.
    for (const double x : {-0.7, 0.4}) {
        // The added x has slope 1 and the atan2 term has slope 0 on both sides of 0, so the sum
        // must come out at exactly the slope of x.
        const auto level = parsed("y(x) = atan2(x, 0) + x");
        ASSERT_TRUE(level);
        Point3 tangent;
        level->tangent(x, tangent);
        EXPECT_DOUBLE_EQ(tangent.y / tangent.x, 1.0) << x;
    }
    // Infinite everywhere, so refused; the derivative is formed before the points are looked at.
    const ParsedDefinition tower = parseCurveDefinition("y(x) = 2^2^4^2^4^x^-0");
    // Read from the right: x^-0 is 1, 4^1 is 4, 2^4 is 16, 4^16 is 4294967296, and 2 to that power
    // is infinite as a double, as is the last power of 2. No x changes this, hence the expected
    // "has no point".
    ASSERT_FALSE(tower.curve);
    EXPECT_NE(tower.error.message.find("has no point"), std::string::npos);
}

TEST(DefinitionBounds, ARangeWiderThanADoubleSpansStillGetsAWindow)
{
    // One sample over almost every double: the range's span overflows, and so did the count of
    // points the window fit looked at.
    const auto curve = parsed("x(t) = t; y(t) = t; t = -1e308 .. 1e300; samples = 1");
    // One sample makes the step as long as the range, about 1e308. The sweep runs one step past
    // the end, to about 1e308, so its whole width would be 2e308, above the largest double of
    // about 1.8e308.
    ASSERT_TRUE(curve);
    EXPECT_TRUE(std::isfinite(curve->boxMin.x) && std::isfinite(curve->boxMax.x));
    EXPECT_LT(curve->boxMin.x, curve->boxMax.x);
}

// ---- Tangents from the symbolic derivatives, against the derivatives worked out by hand.

struct DerivativeCase {
    // Also serves as the test's name once testName has replaced the blanks.
    const char* label;
    const char* definition;
    double t;
    double dx;  // the derivative of the point by t, not scaled
    double dy;
};

class Derivatives : public ::testing::TestWithParam<DerivativeCase> {};

// Derivatives by hand, with a = 3, b = 2 for the ellipse.
const double kAt = 0.7;
// The polar radius r = cos(3*t) at kAt, with its derivative below. The rose's row combines the two
// by the product rule: x = r*cos(t) gives dr*cos(t) - r*sin(t), and y = r*sin(t) gives dr*sin(t) +
// r*cos(t).
const double kRoseR = std::cos(3 * kAt);
const double kRoseDr = -3 * std::sin(3 * kAt);

// Compares tangent and normal with the hand-made derivative scaled to unit length, and handles
// points where that derivative vanishes on their own, since dividing by a zero length would give
// NaN.
TEST_P(Derivatives, GiveTheUnitTangentOfTheClosedForm)
{
    const DerivativeCase& c = GetParam();
    const auto curve = parsed(c.definition);
    ASSERT_TRUE(curve);
    // The z of 5 is a marker: tangent and normal must leave it as they found it, which the last
    // two checks confirm.
    Point3 tangent{0, 0, 5};
    Point3 normal{0, 0, 5};
    curve->tangent(c.t, tangent);
    curve->normal(c.t, normal);
    const double length = std::hypot(c.dx, c.dy);
    if (length == 0.0) {
        // A derivative of zero length comes back unscaled: the zero vector, and so the normal.
        EXPECT_EQ(tangent.x, 0.0);
        EXPECT_EQ(tangent.y, 0.0);
        EXPECT_EQ(normal.x, 0.0);
        EXPECT_EQ(normal.y, 0.0);
    } else {
        // A few units in the last place: GiNaC arranges the terms its own way.
        EXPECT_NEAR(tangent.x, c.dx / length, 1e-14);
        EXPECT_NEAR(tangent.y, c.dy / length, 1e-14);
        // The normal is the tangent turned clockwise by a right angle, (x, y) to (y, -x); a
        // tangent of (1, 0) gives (0, -1). Equality is exact because turning swaps the components
        // and flips a sign, with no rounding.
        EXPECT_EQ(normal.x, tangent.y);
        EXPECT_EQ(normal.y, -tangent.x);
    }
    EXPECT_EQ(tangent.z, 5.0);
    EXPECT_EQ(normal.z, 5.0);
}

// The two cusps are rows where both derivatives are exactly zero: at t = 0 the cycloid has 1 -
// cos(0) = 0 and sin(0) = 0, and the semicubical curve has 2*0 and 3*0. The same formulas appear
// again at 0.7, where the length is not zero and the tangent is scaled.
INSTANTIATE_TEST_SUITE_P(
    Curves, Derivatives,
    ::testing::Values(DerivativeCase{"ellipse", "a = 3; b = 2; x(t) = a*cos(t); y(t) = b*sin(t)",
                                     kAt, -3 * std::sin(kAt), 2 * std::cos(kAt)},
                      DerivativeCase{"cycloid", "x(t) = t - sin(t); y(t) = 1 - cos(t)", kAt,
                                     1 - std::cos(kAt), std::sin(kAt)},
                      DerivativeCase{"cycloid cusp", "x(t) = t - sin(t); y(t) = 1 - cos(t)", 0.0,
                                     0.0, 0.0},
                      DerivativeCase{"rose", "r(t) = cos(3*t)", kAt,
                                     kRoseDr* std::cos(kAt) - kRoseR* std::sin(kAt),
                                     kRoseDr* std::sin(kAt) + kRoseR* std::cos(kAt)},
                      DerivativeCase{"semicubical cusp", "x(t) = t^2; y(t) = t^3", 0.0, 0.0, 0.0},
                      DerivativeCase{"semicubical away from the cusp", "x(t) = t^2; y(t) = t^3",
                                     kAt, 2 * kAt, 3 * kAt* kAt}),
    [](const ::testing::TestParamInfo<DerivativeCase>& info) {
        return testName(info.param.label);
    });

// Every function of the language, through the slope of a graph.
struct SlopeCase {
    const char* formula;
    // Where the slope is taken. It must lie where the function has a derivative, so 0.3 suits
    // asin, ln and sqrt alike; abs is taken on both sides of its kink at 0.
    double x;
    double slope;
};

class Slopes : public ::testing::TestWithParam<SlopeCase> {};

// Writes the formula as a graph and recovers its slope from the unit tangent (1, s) / sqrt(1 +
// s*s) as y / x.
TEST_P(Slopes, MatchTheDerivativeOfEachFunction)
{
    const SlopeCase& c = GetParam();
    const auto curve = parsed(std::string("y(x) = ") + c.formula);
    ASSERT_TRUE(curve);
    Point3 tangent;
    curve->tangent(c.x, tangent);
    // A graph runs from left to right, so x must be positive. The check also stops a NaN tangent
    // and guards the division below.
    ASSERT_GT(tangent.x, 0.0);
    // The tolerance is absolute for slopes up to 1 and relative above: 1e-13 for sin at 0.3, about
    // 1.1e-12 for 1/x, whose slope there is about -11.1.
    EXPECT_NEAR(tangent.y / tangent.x, c.slope, 1e-13 * std::fmax(1.0, std::fabs(c.slope)))
        << c.formula;
}

// Powers appear with a constant exponent, a constant base and x in both places, because each
// follows a different rule of differentiation. log is the natural logarithm here, with the same
// slope as ln.
INSTANTIATE_TEST_SUITE_P(
    Functions, Slopes,
    ::testing::Values(
        SlopeCase{"sin(x)", 0.3, std::cos(0.3)}, SlopeCase{"cos(x)", 0.3, -std::sin(0.3)},
        SlopeCase{"tan(x)", 0.3, 1 / (std::cos(0.3) * std::cos(0.3))},
        SlopeCase{"asin(x)", 0.3, 1 / std::sqrt(1 - 0.09)},
        SlopeCase{"acos(x)", 0.3, -1 / std::sqrt(1 - 0.09)},
        SlopeCase{"atan(x)", 0.3, 1 / (1 + 0.09)}, SlopeCase{"sinh(x)", 0.3, std::cosh(0.3)},
        SlopeCase{"cosh(x)", 0.3, std::sinh(0.3)},
        SlopeCase{"tanh(x)", 0.3, 1 / (std::cosh(0.3) * std::cosh(0.3))},
        SlopeCase{"exp(x)", 0.3, std::exp(0.3)}, SlopeCase{"ln(x)", 0.3, 1 / 0.3},
        SlopeCase{"log(x)", 0.3, 1 / 0.3}, SlopeCase{"sqrt(x)", 0.3, 0.5 / std::sqrt(0.3)},
        SlopeCase{"abs(x)", -0.3, -1.0}, SlopeCase{"abs(x)", 0.3, 1.0},
        SlopeCase{"x^x", 0.3, std::pow(0.3, 0.3) * (std::log(0.3) + 1)},
        SlopeCase{"2^x", 0.3, std::pow(2.0, 0.3) * std::log(2.0)},
        SlopeCase{"x^2.5", 0.3, 2.5 * std::pow(0.3, 1.5)}, SlopeCase{"1/x", 0.3, -1 / 0.09},
        SlopeCase{"-x^3", 0.3, -3 * 0.09}, SlopeCase{"e^x", 0.3, std::exp(0.3)},
        SlopeCase{"sin(pi*x)/x", 0.3,
                  (M_PI * std::cos(M_PI * 0.3) * 0.3 - std::sin(M_PI * 0.3)) / 0.09},
        // Constants that CLN cannot hold pass as symbols: d/dx (x * 1e-310) = 1e-310.
        SlopeCase{"x*1e-310 + x", 0.3, 1.0}),
    [](const ::testing::TestParamInfo<SlopeCase>& info) {
        // The index keeps the names apart: abs(x) stands in the table twice, at -0.3 and at 0.3.
        return testName(std::to_string(info.index) + "_" + info.param.formula);
    });

// ---- Typed copies of the built-in curves: the same figures, bit for bit.

struct CopyCase {
    // The key builtIn() looks for, compared byte for byte, so it keeps the built-in's own
    // spelling.
    const char* builtIn;
    std::string definition;
    // The built-in Tangent writes the slope as 1/cos^2, GiNaC as 1 + tan^2: a unit in the last
    // place apart at about half the points.
    bool tangentsBitIdentical;
};

// Looks up the built-in curve that a row's definition copies. The list is static and so built once
// for the whole suite, and the references handed out point into it.
class BuiltInCopies : public ::testing::TestWithParam<CopyCase> {
protected:
    static qv_curveList1 set;
    static const qv_curve& builtIn(const char* name)
    {
        // A linear search that takes the first curve with exactly this name.
        for (int i = 0; i < set.count; ++i)
            if (std::strcmp(set.curves[i]->name, name) == 0)
                return *set.curves[i];
        ADD_FAILURE() << "no built-in " << name;
        // A reference must be returned even when the name is unknown. The failure is already
        // recorded, so the first curve merely lets the test run to its end.
        return *set.curves[0];
    }
};
qv_curveList1 BuiltInCopies::set;

// Every built-in names its typed twin, which Fine Drawing draws it from: a definition without
// `samples` that starts where the built-in does and has its points, bit for bit, at each of its
// samples up to the end of its range.
TEST(TypedTwins, EveryBuiltInHasOneWithItsPoints)
{
    const qv_curveList1 set;
    // A new built-in changes this count and needs a typed twin; the table of copies below has 16
    // rows as well.
    ASSERT_EQ(set.count, 16);
    for (int i = 0; i < set.count; ++i) {
        const qv_curve& original = *set.curves[i];
        SCOPED_TRACE(original.name);
        ASSERT_NE(original.typedTwin, nullptr);
        const auto twin = parsed(original.typedTwin);
        ASSERT_TRUE(twin);
        // These twins give no samples of their own, so equalSteps() must be false.
        EXPECT_FALSE(twin->equalSteps());
        EXPECT_TRUE(sameBits(twin->tMin, original.tMin)) << twin->tMin << " " << original.tMin;
        int samples = 0;
        // t grows by repeated addition, not as tMin + i * tStep. The two round differently, and a
        // t that differs in its last bit could make a point differ too.
        for (double t = original.tMin; t <= twin->rangeEnd(); t = t + original.tStep, ++samples) {
            Point3 p1{0, 0, 9}, p2{0, 0, 9};
            original.point(t, p1);
            twin->point(t, p2);
            // Fatal, so a curve that is off reports its first bad sample instead of hundreds.
            ASSERT_TRUE(sameBits(p1, p2)) << "t = " << t << ": (" << p1.x << ", " << p1.y
                                          << ") against (" << p2.x << ", " << p2.y << ")";
        }
        // Guards against a sweep that is cut short or never runs. 300 steps reach 301 values of t,
        // but the rounding of the summed t may push the last one past the end.
        EXPECT_GE(samples, 300);
    }
}

// Compares all that a definition fixes: name, range, step, window, and then the figures at every
// sample. The built-in's range and step drive the loop, so both curves get the very same t.
TEST_P(BuiltInCopies, HaveTheBuiltInsRangeWindowPointsAndTangents)
{
    const CopyCase& c = GetParam();
    const qv_curve& original = builtIn(c.builtIn);
    const auto copy = parsed(c.definition);
    ASSERT_TRUE(copy);
    EXPECT_STREQ(copy->name, original.name);
    EXPECT_TRUE(sameBits(copy->tMin, original.tMin)) << copy->tMin << " " << original.tMin;
    EXPECT_TRUE(sameBits(copy->tStep, original.tStep)) << copy->tStep << " " << original.tStep;
    EXPECT_TRUE(sameBits(copy->tMax, original.tMax)) << copy->tMax << " " << original.tMax;
    EXPECT_TRUE(sameBits(copy->boxMin, original.boxMin));
    EXPECT_TRUE(sameBits(copy->boxMax, original.boxMax));

    int samples = 0;
    // tMax lies one step past the end of the range, so this sweep goes further than the one over
    // the twins, which stops at rangeEnd().
    for (double t = original.tMin; t <= original.tMax; t = t + original.tStep, ++samples) {
        // The common z of 9 lets sameBits compare whole points, and shows whether an operation of
        // either curve writes to z.
        Point3 p1{0, 0, 9}, p2{0, 0, 9}, t1{0, 0, 9}, t2{0, 0, 9}, n1{0, 0, 9}, n2{0, 0, 9};
        original.point(t, p1);
        copy->point(t, p2);
        original.tangent(t, t1);
        copy->tangent(t, t2);
        original.normal(t, n1);
        copy->normal(t, n2);
        ASSERT_TRUE(sameBits(p1, p2)) << "t = " << t << ": (" << p1.x << ", " << p1.y
                                      << ") against (" << p2.x << ", " << p2.y << ")";
        if (c.tangentsBitIdentical) {
            ASSERT_TRUE(sameBits(t1, t2)) << "t = " << t;
            ASSERT_TRUE(sameBits(n1, n2)) << "t = " << t;
        } else {
            // About four units in the last place for values near 1, which covers two ways of
            // writing the same derivative but not a wrong one.
            ASSERT_NEAR(t1.x, t2.x, 1e-15) << "t = " << t;
            ASSERT_NEAR(t1.y, t2.y, 1e-15) << "t = " << t;
        }
    }
    EXPECT_GT(samples, 300);
}

// The digits 3.14159265359 are not pi to the last bit, and writing pi would change tMin and tStep.
// Long window figures are the doubles' full digits for the same reason. In the Line row the step
// is 2/300, so tMax is 1.00667, and 1.1 times -1 and 1.00667 gives the window from -1.1 to
// 1.10733.
INSTANTIATE_TEST_SUITE_P(
    Table, BuiltInCopies,
    ::testing::Values(
        CopyCase{"Circle",
                 "r(t) = 1; t = -2*3.14159265359 .. 2*3.14159265359; samples = 300; "
                 "window = -3 .. 3, -3 .. 3; name = Circle",
                 true},
        CopyCase{"Sine",
                 "y(x) = sin(x); x = -2*3.14159265359 .. 2*3.14159265359; samples = 300; "
                 "window = -6.9115038378980005 .. 6.9575805301506541, "
                 "-6.9115038378980005 .. 6.9575805301506541; name = Sine",
                 true},
        CopyCase{"Cardiod",
                 "r(t) = (cos(t) + 1) * 2; t = -3.14159265359 .. 3.14159265359; samples = 300; "
                 "window = -4.3 .. 4.3, -4.3 .. 4.3; name = Cardiod",
                 true},
        CopyCase{"Clover",
                 "r(t) = 0.4*sin(5*t) + 1.4; t = -3.14159265359 .. 3.14159265359; samples = 500; "
                 "window = -4 .. 4, -4 .. 4; name = Clover",
                 true},
        CopyCase{"Line",
                 "y(x) = 0; x = -1 .. 1; samples = 300; window = -1.1000000000000001 .. "
                 "1.1073333333333333, -1.1000000000000001 .. 1.1073333333333333; name = Line",
                 true},
        CopyCase{"Tangent",
                 "y(x) = tan(x); x = -1.2*3.14159265359 .. 1.2*3.14159265359; samples = 300; "
                 "window = -4.1469023027388001 .. 4.174548318090392, "
                 "-4.1469023027388001 .. 4.174548318090392; name = Tangent",
                 false},
        CopyCase{"Polynomial (5th degree)",
                 "y(x) = 0.5*x*x; x = -8 .. 8; samples = 300; window = -8.8000000000000007 .. "
                 "8.8586666666666662, -8.8000000000000007 .. 8.8586666666666662; "
                 "name = Polynomial (5th degree)",
                 true},
        // The built-in gives 0 at exactly t = 0, where 1/x is infinite; the sweep never lands
        // on 0.
        CopyCase{"Hyperbola",
                 "y(x) = 1/x; x = -3 .. 3; samples = 300; window = -3.3000000000000003 .. "
                 "3.3220000000000005, -3.3000000000000003 .. 3.3220000000000005; name = Hyperbola",
                 true},
        CopyCase{"Exponent",
                 "y(x) = exp(x); x = -7 .. 4; samples = 300; window = -12.6 .. 7.2660000000000009, "
                 "-4.6000000000000005 .. 15.266000000000002; name = Exponent",
                 true},
        CopyCase{"Wacky 1",
                 "a = 0.3; y(x) = 1 / (x*x + a); x = -3 .. 3; samples = 800; "
                 "window = -3.3000000000000003 .. 3.3082500000000001, "
                 "-1.3000000000000003 .. 5.3082500000000001; name = Wacky 1",
                 true},
        CopyCase{"lissajous",
                 "a = 1; b = 2; x(t) = cos(a*t); y(t) = sin(b*t); t = -3.14159265359 .. "
                 "3.14159265359; samples = 300; window = -2 .. 2, -2 .. 2; name = lissajous",
                 true},
        CopyCase{"Freeth's Nephroid",
                 "r(t) = (2*sin(0.5*t) + 1) * 1; t = -2*3.14159265359 .. 2*3.14159265359; "
                 "samples = 300; window = -5 .. 3, -4 .. 4; name = Freeth's Nephroid",
                 true},
        CopyCase{"Spiral 1",
                 "r(t) = t; t = 0 .. 6*3.14159265359; samples = 300; window = -20 .. 20, "
                 "-20 .. 20; name = Spiral 1",
                 true},
        // θ = t^2 is no polar curve of this language; as a parametric curve it is the same.
        CopyCase{"Fermat's Spiral",
                 "x(t) = t*cos((t*t)/(1*1)); y(t) = t*sin((t*t)/(1*1)); "
                 "t = 0 .. 1.5*3.14159265359; samples = 300; window = -15 .. 15, -15 .. 15; "
                 "name = Fermat's Spiral",
                 true},
        CopyCase{"Fermat's Spiral (2)",
                 "r(t) = sqrt(t); t = 0.001 .. 7*3.14159265359; samples = 300; "
                 "window = -15 .. 15, -15 .. 15; name = Fermat's Spiral (2)",
                 true},
        CopyCase{"Hyperbolic Spiral",
                 "r(t) = 1/t; t = 0.3 .. 10*3.14159265359; samples = 300; window = -3 .. 3, "
                 "-3 .. 3; name = Hyperbolic Spiral",
                 true}),
    [](const ::testing::TestParamInfo<CopyCase>& info) { return testName(info.param.builtIn); });

// ---- The curve contract (see qv_curve.h) on typed curves of every kind.

struct ContractCase {
    const char* label;
    const char* definition;
    // Samples where forward and backward differences disagree: cusps and poles.
    int singular;
};

class TypedContract : public ::testing::TestWithParam<ContractCase> {
protected:
    // A fatal failure here keeps GoogleTest from running the test body, so the tests below use
    // curve without checking it again.
    void SetUp() override
    {
        curve = parsed(GetParam().definition);
        ASSERT_TRUE(curve);
    }
    std::unique_ptr<qv_curve_typed> curve;
};

// The window must have a positive width and height, and its depth is fixed at -1 to 1 for plane
// curves.
TEST_P(TypedContract, RangeAndWindowAreWellFormed)
{
    EXPECT_GT(curve->tStep, 0.0);
    EXPECT_LT(curve->tMin, curve->tMax);
    EXPECT_LT(curve->boxMin.x, curve->boxMax.x);
    EXPECT_LT(curve->boxMin.y, curve->boxMax.y);
    EXPECT_EQ(curve->boxMin.z, -1.0);
    EXPECT_EQ(curve->boxMax.z, 1.0);
}

TEST_P(TypedContract, OperationsLeaveTheCallersZUntouched)
{
    for (double t = curve->tMin; t <= curve->tMax; t = t + curve->tStep) {
        // Three different markers, each exact in binary, so plain equality is enough, and a z
        // copied from one result to another would be noticed.
        Point3 p{0, 0, 7.5}, tg{0, 0, -2.5}, n{0, 0, 0.25};
        curve->point(t, p);
        curve->tangent(t, tg);
        curve->normal(t, n);
        ASSERT_EQ(p.z, 7.5) << "t = " << t;
        ASSERT_EQ(tg.z, -2.5) << "t = " << t;
        ASSERT_EQ(n.z, 0.25) << "t = " << t;
    }
}

// The direction of the chord between two parameters, scaled to unit length. The two points must
// differ: when they coincide the length is 0 and the components become NaN.
Point3 unitDifference(const qv_curve& c, double from, double to)
{
    Point3 a, b;
    c.point(from, a);
    c.point(to, b);
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    return {(b.x - a.x) / length, (b.y - a.y) / length, 0};
}

// Each sample is checked in two stages: first that tangent and normal are unit vectors at a right
// angle, turned the right way, then that the tangent points along the curve as measured from
// nearby points.
TEST_P(TypedContract, TangentIsTheUnitDerivativeAndNormalIsItTurnedClockwise)
{
    // As in the built-ins' contract test: central differences of step ~1e-6 |t| agree with a
    // correct derivative to about 1e-12; a wrong one is off by far more.
    constexpr double kUnitTolerance = 1e-12;
    constexpr double kDirectionTolerance = 1e-6;
    // The dot product of two unit vectors is the cosine of the angle between them. 1 - 1e-3 allows
    // about 2.6 degrees between the forward and backward chords, and 1 - 1e-6 allows about 0.08
    // degrees between tangent and central chord.
    constexpr double kSmoothTolerance = 1e-3;
    int singular = 0;
    for (double t = curve->tMin; t <= curve->tMax; t = t + curve->tStep) {
        Point3 tg, n;
        curve->tangent(t, tg);
        curve->normal(t, n);
        const double length = std::hypot(tg.x, tg.y);
        // At a sample exactly on a cusp the tangent is the zero vector. It has no direction to
        // compare, so the normal must be zero as well and the sample is passed over without
        // counting as singular.
        if (length == 0.0) {
            EXPECT_EQ(std::hypot(n.x, n.y), 0.0) << "t = " << t;
            continue;
        }
        ASSERT_NEAR(length, 1.0, kUnitTolerance) << "t = " << t;
        ASSERT_NEAR(dotPlanar(tg, n), 0.0, kUnitTolerance) << "t = " << t;
        // The cross product tells the sense of the turn: the tangent (1, 0) with the normal (0,
        // -1) gives -1, while a normal turned the other way would give +1 and still pass the dot
        // product check above.
        ASSERT_NEAR(tg.x * n.y - tg.y * n.x, -1.0, kUnitTolerance) << "t = " << t;

        // The step grows with |t| so that t + h stays distinct from t, and has a floor so that it
        // does not vanish at t = 0. At t = 20 it is 2e-5, and at t = 0.5 it is 1e-6.
        const double h = 1e-6 * std::fmax(1.0, std::fabs(t));
        const Point3 forward = unitDifference(*curve, t, t + h);
        const Point3 backward = unitDifference(*curve, t - h, t);
        // The chords on the two sides part at a cusp or pole, where a central difference says
        // nothing about the tangent. Such samples are counted, not compared.
        if (dotPlanar(forward, backward) < 1.0 - kSmoothTolerance) {
            ++singular;
            continue;
        }
        const Point3 central = unitDifference(*curve, t - h, t + h);
        ASSERT_GT(dotPlanar(tg, central), 1.0 - kDirectionTolerance)
            << "t = " << t << ": tangent (" << tg.x << ", " << tg.y << ") against (" << central.x
            << ", " << central.y << ")";
    }
    // Without this limit, a curve whose samples were mostly skipped would pass with hardly a
    // comparison made.
    EXPECT_LE(singular, GetParam().singular);
}

// Where a row gives a range, it keeps the functions where they have a slope: asin and acos are
// swept from -0.9 to 0.9, clear of the infinite slope of asin at 1, and x^x starts above 0. tan(x)
// on its default -5 to 5 crosses four poles, at about ±1.57 and ±4.71, so its limit of 8 leaves
// two samples for each.
INSTANTIATE_TEST_SUITE_P(
    Table, TypedContract,
    ::testing::Values(
        ContractCase{"ellipse", "a = 3; b = 2; x(t) = a*cos(t); y(t) = b*sin(t)", 0},
        // Cusps at -2π, 0 and 2π.
        ContractCase{"cycloid", "x(t) = t - sin(t); y(t) = 1 - cos(t); t = -2*pi .. 2*pi", 3},
        ContractCase{"astroid", "x(t) = cos(t)^3; y(t) = sin(t)^3", 8},
        ContractCase{"semicubical parabola", "x(t) = t^2; y(t) = t^3; t = -1 .. 1", 2},
        ContractCase{"lemniscate",
                     "x(t) = cos(t)/(1 + sin(t)^2); y(t) = sin(t)*cos(t)/(1 + sin(t)^2)", 0},
        ContractCase{"hyperbola branch", "x(t) = cosh(t); y(t) = sinh(t); t = -2 .. 2", 0},
        ContractCase{"rose", "r(t) = cos(3*t)", 0},
        ContractCase{"cardioid", "r(t) = (cos(t) + 1) * 2; t = -pi .. pi; samples = 300", 2},
        ContractCase{"logarithmic spiral", "r(t) = exp(0.1*t); t = 0 .. 6*pi", 0},
        ContractCase{"wavy circle", "r(t) = 2 + tanh(sin(3*t)); samples = 1000", 0},
        ContractCase{"tangent with poles", "y(x) = tan(x)", 8},
        ContractCase{"witch", "a = 0.3; y(x) = 1/(x^2 + a)", 0},
        ContractCase{"power tower", "y(x) = x^x; x = 0.1 .. 3", 0},
        ContractCase{"inverse functions", "y(x) = asin(x) + acos(x/2) + atan(x); x = -0.9 .. 0.9",
                     0},
        ContractCase{"damped", "y(x) = ln(x)*exp(-x) + sqrt(x); x = 0.1 .. 5", 0}),
    [](const ::testing::TestParamInfo<ContractCase>& info) { return testName(info.param.label); });

// ---- Undefined points are not finite; nothing throws.

struct UndefinedCase {
    const char* definition;
    // A parameter where the curve has no point. It may lie outside the curve's range, as 1000 does
    // for r(t) = exp(t); the operations accept it all the same.
    double t;
};

// These curves do have points elsewhere, since a curve undefined over its whole range is refused
// when parsed.
class UndefinedPoints : public ::testing::TestWithParam<UndefinedCase> {};

TEST_P(UndefinedPoints, AreNotFiniteAndNeverThrow)
{
    const UndefinedCase& c = GetParam();
    const auto curve = parsed(c.definition);
    ASSERT_TRUE(curve);
    Point3 p{0, 0, 3}, tg{0, 0, 3}, n{0, 0, 3};
    EXPECT_NO_THROW(curve->point(c.t, p));
    EXPECT_NO_THROW(curve->tangent(c.t, tg));
    EXPECT_NO_THROW(curve->normal(c.t, n));
    // One coordinate that is not finite is enough: for the graph of ln(x) at -1, x is still -1
    // while y is NaN.
    EXPECT_FALSE(std::isfinite(p.x) && std::isfinite(p.y)) << "(" << p.x << ", " << p.y << ")";
    EXPECT_EQ(p.z, 3.0);
    EXPECT_EQ(tg.z, 3.0);
    EXPECT_EQ(n.z, 3.0);
    // Nor does the sweep, wherever it runs.
    for (double t = curve->tMin; t <= curve->tMax; t = t + curve->tStep) {
        curve->point(t, p);
        curve->tangent(t, tg);
    }
}

// Covers both ways of having no point. ln(-1), sqrt(-4), asin(2) and (-1)^0.5 give NaN, while 1/0,
// ln(0) and exp(1000) give an infinity.
INSTANTIATE_TEST_SUITE_P(
    Table, UndefinedPoints,
    ::testing::Values(UndefinedCase{"y(x) = ln(x)", -1.0}, UndefinedCase{"y(x) = ln(x)", 0.0},
                      UndefinedCase{"y(x) = 1/x", 0.0}, UndefinedCase{"y(x) = sqrt(x)", -4.0},
                      UndefinedCase{"y(x) = x^0.5", -1.0}, UndefinedCase{"y(x) = ln(ln(x))", 0.5},
                      UndefinedCase{"x(t) = t; y(t) = asin(t)", 2.0},
                      UndefinedCase{"r(t) = exp(t)", 1000.0},
                      UndefinedCase{"x(t) = t; y(t) = 1/t; t = -1 .. 1", 0.0},
                      UndefinedCase{"y(x) = sqrt(1 - x^2)", 2.0}));

// ---- Points in the written order, with the operations C++ does.

struct OrderCase {
    const char* formula;
    double x;
    // The same formula in C++, as written; evaluated at run time, as the curve is, and not folded
    // by the compiler, whose functions are correctly rounded where glibc's are not.
    double (*cpp)(double x);
};

class WrittenOrder : public ::testing::TestWithParam<OrderCase> {};

// The reference is the row's own lambda, so both sides go through the same math library, and the
// results must agree in every bit, not just closely.
TEST_P(WrittenOrder, GivesTheFiguresOfTheSameFormulaInCpp)
{
    const OrderCase& c = GetParam();
    const auto curve = parsed(std::string("y(x) = ") + c.formula);
    ASSERT_TRUE(curve);
    Point3 p;
    curve->point(c.x, p);
    const double expected = c.cpp(c.x);
    // A graph hands its parameter through as x, untouched by arithmetic.
    EXPECT_TRUE(sameBits(p.x, c.x));
    EXPECT_TRUE(sameBits(p.y, expected))
        << c.formula << " at " << c.x << ": " << p.y << " against " << expected;
}

// x with a 27-bit significand: x*x is an exact tie, which glibc's pow(x, 2.0) rounds up.
const double kTie = 0x1.9a94664p+95;

// The rows fix grouping and order. 1 - x - 1 at 0.1 is -0.09999999999999998, while simplifying it
// to -x would give -0.1. x^0.5^2 at 16 groups to the right, 16^0.25 = 2, where grouping to the
// left would give 16. -x^2 at 3 is -9, the sign being applied last. A square is taken as x*x, and
// other powers go through pow.
INSTANTIATE_TEST_SUITE_P(
    Table, WrittenOrder,
    ::testing::Values(
        OrderCase{"x + 0.1 + 0.2", 1.0, [](double x) { return x + 0.1 + 0.2; }},
        OrderCase{"0.1 + 0.2 + x", 1.0, [](double x) { return 0.1 + 0.2 + x; }},
        OrderCase{"x + (0.1 + 0.2)", 1.0, [](double x) { return x + (0.1 + 0.2); }},
        OrderCase{"x*0.1*3", 3.0, [](double x) { return x * 0.1 * 3; }},
        OrderCase{"x/3/7", 1.0, [](double x) { return x / 3 / 7; }},
        OrderCase{"1 - x - 1", 0.1, [](double x) { return 1 - x - 1; }},
        OrderCase{"x^2", kTie, [](double x) { return x * x; }},
        OrderCase{"x^3", 1.1, [](double x) { return std::pow(x, 3.0); }},
        OrderCase{"-x^2", 3.0, [](double x) { return -(x * x); }},
        OrderCase{"2^-x", 0.3, [](double x) { return std::pow(2.0, -x); }},
        OrderCase{"x^0.5^2", 16.0, [](double x) { return std::pow(x, std::pow(0.5, 2.0)); }},
        OrderCase{"pi*x", 1.0, [](double x) { return M_PI * x; }},
        OrderCase{"e + 0*x", 1.0, [](double x) { return M_E + 0 * x; }},
        OrderCase{"ln(x) + log(x)", 2.0, [](double x) { return std::log(x) + std::log(x); }},
        OrderCase{"1e-3*x + .5*x", 7.0, [](double x) { return 1e-3 * x + .5 * x; }},
        OrderCase{"sqrt(abs(x))", -2.0, [](double x) { return std::sqrt(std::fabs(x)); }},
        OrderCase{"tan(x)*sinh(x)/cosh(x)", 0.7,
                  [](double x) { return std::tan(x) * std::sinh(x) / std::cosh(x); }},
        OrderCase{
            "asin(x) - acos(x) + atan(x)*tanh(x)", 0.6,
            [](double x) { return std::asin(x) - std::acos(x) + std::atan(x) * std::tanh(x); }},
        OrderCase{"exp(x)^2.5", 0.6, [](double x) { return std::pow(std::exp(x), 2.5); }}),
    [](const ::testing::TestParamInfo<OrderCase>& info) {
        return testName(std::to_string(info.index) + "_" + info.param.formula);
    });

TEST(Parameters, AreTheDoublesTheirFormulasGiveAndMayUseEarlierOnes)
{
    const auto curve = parsed("a = 0.1; b = a*3; c = 2^b; y(x) = c*x + b");
    ASSERT_TRUE(curve);
    // The C++ side rounds to a double after each parameter, as the curve must. b comes out as
    // 0.30000000000000004, not 0.3, and that difference carries on into c and y.
    const double a = 0.1;
    const double b = a * 3.0;
    const double c = std::pow(2.0, b);
    Point3 p;
    curve->point(1.5, p);
    EXPECT_TRUE(sameBits(p.y, c * 1.5 + b));
}

// ---- Texts, defaults and the fitted window.

TEST(TypedTexts, ShowTheFormulasOnePerLineAndKeepTheDefinition)
{
    // The blank before the first semicolon is deliberate: it must vanish from the shown formula
    // but survive in the kept definition. The comma in the description must not end the item.
    const std::string definition =
        "a = 3; r(t) = a*sin(2*t) ; name = Rose; description = Four petals, three units long";
    const auto rose = parsed(definition);
    ASSERT_TRUE(rose);
    EXPECT_EQ(rose->kind(), TypedCurveKind::Polar);
    EXPECT_STREQ(rose->name, "Rose");
    // The curve's formulas come first and the parameters after them, though a is defined first.
    // Lines end in a carriage return and line feed, and a polar curve gets a line for theta.
    EXPECT_STREQ(rose->formula, "r = a*sin(2*t)\r\ntheta = t\r\na = 3");
    EXPECT_STREQ(rose->description, "Four petals, three units long");
    EXPECT_EQ(rose->definition, definition);

    const auto ellipse = parsed("x(t) = 3*cos(t); y(t) = 2*sin(t)");
    ASSERT_TRUE(ellipse);
    EXPECT_EQ(ellipse->kind(), TypedCurveKind::Parametric);
    EXPECT_STREQ(ellipse->formula, "x = 3*cos(t)\r\ny = 2*sin(t)");
    EXPECT_STREQ(ellipse->name, kDefaultTypedCurveName);
    EXPECT_STREQ(ellipse->description, "");

    const auto graph = parsed("y(x) = sin(x)");
    ASSERT_TRUE(graph);
    EXPECT_EQ(graph->kind(), TypedCurveKind::Graph);
    EXPECT_STREQ(graph->formula, "y = sin(x)");

    // A name of exactly 31 bytes fits; a long formula is cut to the field.
    const std::string name31(31, 'n');
    // The formula would show as "y = " and 201 more characters, 205 in all, of which the first 127
    // are kept. A long name is refused, whereas a long formula is merely shortened for display.
    const auto longOne = parsed("y(x) = " + repeated("x+", 100) + "x; name = " + name31);
    ASSERT_TRUE(longOne);
    EXPECT_STREQ(longOne->name, name31.c_str());
    EXPECT_EQ(std::strlen(longOne->formula), 127u);
}

// Parses each definition twice, with the defaults left out and written out, and compares range and
// step by bits. A default computed in another way, or with another pi, would fail. The graph's
// default step is 10/400 = 0.025.
TEST(TypedRanges, DefaultToAFullTurnOrMinusFiveToFiveWithFourHundredSamples)
{
    struct Pair {
        const char* implicit;
        const char* spelledOut;
    };
    for (const Pair& p :
         {Pair{"r(t) = 1", "r(t) = 1; t = 0 .. 2*pi; samples = 400"},
          Pair{"x(t) = t; y(t) = t", "x(t) = t; y(t) = t; t = 0 .. 2*pi; samples = 400"},
          Pair{"y(x) = x", "y(x) = x; x = -5 .. 5; samples = 400"}}) {
        const auto implicit = parsed(p.implicit);
        const auto spelledOut = parsed(p.spelledOut);
        ASSERT_TRUE(implicit && spelledOut);
        EXPECT_TRUE(sameBits(implicit->tMin, spelledOut->tMin)) << p.implicit;
        EXPECT_TRUE(sameBits(implicit->tStep, spelledOut->tStep)) << p.implicit;
        EXPECT_TRUE(sameBits(implicit->tMax, spelledOut->tMax)) << p.implicit;
    }
}

struct WindowCase {
    const char* label;
    const char* definition;
    // The test reads x and y of min and max, and holds the window's z against -1 and 1 directly.
    Point3 min;
    Point3 max;
    // Zero demands exact figures, which suits windows that are given or that come from small whole
    // numbers.
    double tolerance;
};

class FittedWindows : public ::testing::TestWithParam<WindowCase> {};

TEST_P(FittedWindows, HoldTheCurveWithAMarginAndIgnoreRunawayPoints)
{
    const WindowCase& c = GetParam();
    const auto curve = parsed(c.definition);
    ASSERT_TRUE(curve);
    EXPECT_NEAR(curve->boxMin.x, c.min.x, c.tolerance);
    EXPECT_NEAR(curve->boxMin.y, c.min.y, c.tolerance);
    EXPECT_NEAR(curve->boxMax.x, c.max.x, c.tolerance);
    EXPECT_NEAR(curve->boxMax.y, c.max.y, c.tolerance);
    EXPECT_EQ(curve->boxMin.z, -1.0);
    EXPECT_EQ(curve->boxMax.z, 1.0);
}

// A curve without extent gets two units around its place and no further margin: the point (1, 2)
// has a window from 0 to 2 and from 1 to 3. Widening goes axis by axis, so the horizontal line is
// widened in y alone while its x gets the usual tenth.
INSTANTIATE_TEST_SUITE_P(
    Table, FittedWindows,
    ::testing::Values(
        // The unit circle grown by a tenth of its size, 2, on each side.
        WindowCase{"circle", "r(t) = 1", {-1.2, -1.2, -1}, {1.2, 1.2, 1}, 1e-4},
        WindowCase{"point widened to two units", "x(t) = 1; y(t) = 2", {0, 1, -1}, {2, 3, 1}, 0},
        // The sweep runs to one step past the end: x from -5 to 6, grown by 1.1 on each side.
        WindowCase{"horizontal line widened to two units",
                   "y(x) = 3; x = -5 .. 5; samples = 10",
                   {-6.1, 2, -1},
                   {7.1, 4, 1},
                   1e-12},
        // Without the percentiles, points next to the poles would make y run to about ±1e3.
        WindowCase{"poles of tan", "y(x) = tan(x)", {-6, -22.117, -1}, {6, 22.117, 1}, 0.01},
        WindowCase{
            "window given", "r(t) = 1; window = -2 .. 3, -4 .. 5", {-2, -4, -1}, {3, 5, 1}, 0}),
    [](const ::testing::TestParamInfo<WindowCase>& info) { return testName(info.param.label); });

// ---- Names free among the curves already there.

struct NameCase {
    const char* label;
    std::string wanted;
    // The names already in use, among which the result must not appear.
    std::vector<std::string> taken;
    std::string expected;
};

class UniqueNames : public ::testing::TestWithParam<NameCase> {};

// A free name comes back as it is. Otherwise numbers are tried from 2 upwards, and the name is
// shortened where the number would not fit.
TEST_P(UniqueNames, AreTheNameOrTheFirstFreeNumberedOneThatFits)
{
    const NameCase& c = GetParam();
    const std::string name = uniqueCurveName(c.wanted, c.taken);
    EXPECT_EQ(name, c.expected);
    // Holds for every row: the limit is in bytes and includes the number added at the end.
    EXPECT_LE(name.size(), static_cast<std::size_t>(kMaxCurveNameBytes));
}

// Exactly as long as a name may be, so that one more byte, or a number added to it, forces a cut.
const std::string k31(31, 'a');
// 15 two-byte characters and one more byte: 31 bytes.
const std::string kUmlauts = repeated("\xC3\xBC", 15) + "x";

// " (2)" takes 4 of the 31 bytes and leaves 27 for the name. For the two-byte characters 27 would
// split the fourteenth, so the cut falls back to 13 of them, 26 bytes, and the result has 30.
INSTANTIATE_TEST_SUITE_P(
    Table, UniqueNames,
    ::testing::Values(
        NameCase{"free", "Rose", {"Circle"}, "Rose"},
        NameCase{"taken", "Rose", {"Rose"}, "Rose (2)"},
        NameCase{"numbered ones taken", "Rose", {"Rose", "Rose (2)", "Rose (3)"}, "Rose (4)"},
        NameCase{"too long is cut", k31 + "b", {}, k31},
        NameCase{"cut to make room", k31, {k31}, std::string(27, 'a') + " (2)"},
        NameCase{
            "cut between characters", kUmlauts, {kUmlauts}, repeated("\xC3\xBC", 13) + " (2)"}),
    [](const ::testing::TestParamInfo<NameCase>& info) { return testName(info.param.label); });

}  // namespace
