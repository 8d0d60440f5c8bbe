// The formula language: textbook forms against their plain forms, the function table against
// closed forms, and the README's list of functions.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "curves/dual.h"
#include "curves/function_table.h"
#include "curves/interval.h"
#include "curves/typed_curve.h"

namespace {

// GoogleTest accepts only letters, digits and underscores in the name of a parameterized case, so
// each other character becomes an underscore: "x and y alone" gives x_and_y_alone. The label is
// taken by value, so the edit in place leaves the caller's string as it was.
std::string testName(std::string label)
{
    // The cast matters for bytes above 127: where char is signed they would reach isalnum as
    // negative numbers, for which its behaviour is undefined.
    for (char& ch : label)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return label;
}

// The listing without the formula text, which shows the formulas as written.
std::string withoutFormulaText(const std::string& listing)
{
    // The leading newline ties each marker to the start of a line, so the same word inside a line
    // does not match. The cut runs from one marker up to the other, and the description line
    // itself stays in the comparison.
    const std::size_t from = listing.find("\nformula ");
    const std::size_t to = listing.find("\ndescription ");
    if (from == std::string::npos || to == std::string::npos)
        return listing;
    // A listing that lacks either marker has been returned whole above, so it is compared in full.
    return listing.substr(0, from) + listing.substr(to);
}

// ---- Each textbook form makes the program of its plain form.

struct FormCase {
    // Becomes the test's name through testName. Labels have to stay distinct after that
    // replacement, since GoogleTest wants unique names within a suite.
    const char* label;
    const char* textbook;
    // The same curve written with explicit operators and a full left-hand side. It may rename a
    // parameter or the variable, because the formula text is cut out before the two listings are
    // compared.
    const char* plain;
};

class TextbookForms : public ::testing::TestWithParam<FormCase> {};

TEST_P(TextbookForms, ParseToTheProgramOfThePlainForm)
{
    const FormCase& c = GetParam();
    const std::string textbook = definitionListing(c.textbook);
    const std::string plain = definitionListing(c.plain);
    // rfind with position 0 looks only at the start of the string, so this is a prefix test.
    // Without it, a plain form that is itself refused could match a textbook form refused with the
    // same text, and the case would pass without any program having been compared.
    ASSERT_EQ(plain.rfind("refused", 0), std::string::npos) << c.plain << "\n" << plain;
    EXPECT_EQ(withoutFormulaText(textbook), withoutFormulaText(plain)) << c.textbook;
}

// The rows pin how the short forms bind. For example, 1/2t has to give the program of 1/2*t and
// not that of 1/(2*t), and -2t^2 squares t alone. Rows that turn theta into th, or a parameter
// called to into b, hold only as long as the listing outside the formula line shows no such names.
INSTANTIATE_TEST_SUITE_P(
    Table, TextbookForms,
    ::testing::Values(
        FormCase{"number and name", "r(t) = 2t", "r(t) = 2*t"},
        FormCase{"number and function", "r(t) = 2cos(t) + 3sin(2t)",
                 "r(t) = 2*cos(t) + 3*sin(2*t)"},
        FormCase{"number and pi", "r(t) = 1; t = 0 .. 2pi", "r(t) = 1; t = 0 .. 2*pi"},
        FormCase{"number and parenthesis", "r(t) = 2(t + 1)", "r(t) = 2*(t + 1)"},
        FormCase{"spaced number and name", "r(t) = 2 t", "r(t) = 2*t"},
        FormCase{"parentheses side by side", "r(t) = (t + 1)(t - 1)", "r(t) = (t + 1)*(t - 1)"},
        FormCase{"call and parenthesis", "r(t) = sin(t)(t + 1)", "r(t) = sin(t)*(t + 1)"},
        // An implicit product binds as "*" does: after a sign, and before a power.
        FormCase{"negated product", "r(t) = -2t^2", "r(t) = -2*t^2"},
        FormCase{"product after a quotient", "r(t) = 1/2t", "r(t) = 1/2*t"},
        FormCase{"power then product", "r(t) = t^2t", "r(t) = t^2*t"},
        FormCase{"exponent number", "r(t) = 1e-3t", "r(t) = 1e-3*t"},
        FormCase{"number and e", "y(x) = 2e^x", "y(x) = 2*e^x"},
        FormCase{"double star", "x(t) = cos(t)**3; y(t) = sin(t)**3",
                 "x(t) = cos(t)^3; y(t) = sin(t)^3"},
        FormCase{"double star chain", "y(x) = 2**x**2", "y(x) = 2^x^2"},
        FormCase{"pi letter", "r(t) = \xCF\x80 + t", "r(t) = pi + t"},
        FormCase{"theta letter", "r(\xCE\xB8) = 1 + cos(\xCE\xB8); \xCE\xB8 = 0 .. 2\xCF\x80",
                 "r(t) = 1 + cos(t); t = 0 .. 2*pi"},
        FormCase{"theta word", "r(theta) = 1 + cos(theta); theta = 0 .. 2*pi",
                 "r(t) = 1 + cos(t); t = 0 .. 2*pi"},
        FormCase{"theta in r(t)", "r(t) = theta/2", "r(t) = t/2"},
        FormCase{"theta the parameter", "theta = 0.5; r(t) = theta + t", "th = 0.5; r(t) = th + t"},
        FormCase{"r alone", "r = 1 + cos(t)", "r(t) = 1 + cos(t)"},
        FormCase{"x and y alone", "x = cos(t)^3; y = sin(t)^3", "x(t) = cos(t)^3; y(t) = sin(t)^3"},
        FormCase{"x alone after y", "y = t; x = t^2; t = -1 .. 1",
                 "y(t) = t; x(t) = t^2; t = -1 .. 1"},
        FormCase{"x alone is a graph's range", "y(x) = x^2; x = -2 .. 2",
                 "y(x) = x^2; x = -2 .. 2"},
        FormCase{"range with to", "x(t) = t; y(t) = t^2; t = 0 to 6*pi",
                 "x(t) = t; y(t) = t^2; t = 0 .. 6*pi"},
        FormCase{"graph range with to", "y(x) = x^2; x = -2 to 2", "y(x) = x^2; x = -2 .. 2"},
        FormCase{"to the parameter", "to = 3; r(t) = 1; t = 0 to to",
                 "b = 3; r(t) = 1; t = 0 .. b"},
        FormCase{"parameter named like a new function", "min = 2; r(t) = min*t",
                 "m = 2; r(t) = m*t"}),
    [](const ::testing::TestParamInfo<FormCase>& info) { return testName(info.param.label); });

// ---- Messages name the column and what was expected.

struct MessageCase {
    const char* definition;
    // Counted from 1, and an error at the end of the text lies one past the last character: "r(t)
    // = 1 +" has ten characters and reports 11. In the rows with θ only ASCII stands before the
    // reported column, so counting bytes or characters gives the same number.
    int column;
    // A part of the message, not the whole of it: the test searches for it, so wording around it
    // can change freely.
    const char* message;
};

class HelpfulMessages : public ::testing::TestWithParam<MessageCase> {};

TEST_P(HelpfulMessages, NameTheColumnAndWhatWasExpected)
{
    const MessageCase& c = GetParam();
    const ParsedDefinition result = parseCurveDefinition(c.definition);
    // A refused definition leaves the curve empty and fills the error instead. The test stops here
    // if a curve was made, as the error would then say nothing about this case.
    ASSERT_FALSE(result.curve) << c.definition;
    EXPECT_EQ(result.error.column, c.column) << result.error.text();
    EXPECT_NE(result.error.message.find(c.message), std::string::npos) << result.error.text();
}

// Cases are named by their index, as the definitions make poor names. A row inserted in the middle
// renumbers those after it, which matters to anyone filtering by name. For too few arguments the
// column is that of the closing parenthesis, 15 in "r(t) = atan2(t)"; for too many it is that of
// the surplus comma, 18 in the hypot row.
INSTANTIATE_TEST_SUITE_P(
    Table, HelpfulMessages,
    ::testing::Values(
        MessageCase{"r(t) = 1 +", 11, "ends too early: expected a number, a name or \"(\""},
        MessageCase{"r(t) = * t", 8, "expected a number, a name or \"(\" before it"},
        MessageCase{"r(t) = 1 % 2", 10, "expected an operator (+ - * / ^) or the end"},
        MessageCase{"r(t) = (1 + t", 14, "is never closed; expected \")\""},
        MessageCase{"r(t) = ()", 9, "expected a formula between \"(\" and \")\""},
        MessageCase{"r(t) = t t", 10, "expected an operator such as \"*\""},
        MessageCase{"r(t) = b*t", 8, "expected the variable t, pi, e or a parameter"},
        MessageCase{"r(t) = atan2(t)", 15, "\"atan2\" takes two arguments: expected \",\""},
        MessageCase{"r(t) = hypot(t, 1, 2)", 18, "\"hypot\" takes two arguments: expected \")\""},
        MessageCase{"r(t) = sin(t, 2)", 13, "\"sin\" takes one argument: expected \")\""},
        MessageCase{"r(t) = min t", 8, "\"min\" is a function: write min(..., ...)"},
        MessageCase{"r(t) = 1; t = 0, 1", 16, "expected \"..\" or \"to\""},
        // x = A .. B was said of any x = ...: now a formula x is x(t).
        MessageCase{"x = cos(t)^3", 13, "missing y(t)"},
        MessageCase{"r(t) = 1; x = 0 .. 1", 11, "x = A .. B is the range of a graph y(x)"},
        MessageCase{"y = x^2; x = -2 .. 2", 5, "for a graph of x write y(x) = ..."},
        MessageCase{"x(t) = t; y(t) = t; \xCE\xB8 = 0 .. 1", 21,
                    "the range of a polar curve r(\xCE\xB8); this curve takes t = A .. B"},
        MessageCase{"x(t) = \xCE\xB8; y(t) = t", 8, "the variable of a polar curve"},
        MessageCase{"r(t) = 1; t = 0 .. 2\xCE\xB8", 21, "the curve's variable"}),
    [](const ::testing::TestParamInfo<MessageCase>& info) { return std::to_string(info.index); });

// ---- The function table against closed forms written here.

struct FunctionCase {
    // The cases stand in the order of the function table, because EveryRowHasItsClosedFormHere
    // pairs the two by index.
    const char* name;
    // Functions of one argument share this signature and ignore the second number, which lets the
    // tests call every case alike.
    std::function<double(double, double)> value;
    // The partial derivatives.
    std::function<double(double, double)> du;
    // Empty for a function of one argument. The tests read the expected arity from that, and must
    // not call it then: an empty std::function throws.
    std::function<double(double, double)> dv;
    // The point at which derivatives are compared, chosen inside the domain and off the kinks: abs
    // is taken at -0.3, and min and max where u and v differ. The value and interval tests start
    // from it too.
    double u;
    double v;
};

const std::vector<FunctionCase>& functionCases()
{
    // Built on the first call and kept, so references to its cases stay valid for the whole run.
    // For atan2, u is the ordinate and v the abscissa: at (0.6, -0.8) the sum of squares is 1, so
    // the partial derivatives are -0.8 by u and -0.6 by v.
    static const std::vector<FunctionCase> cases = {
        {"sin", [](double u, double) { return std::sin(u); },
         [](double u, double) { return std::cos(u); }, nullptr, 0.7, 0},
        {"cos", [](double u, double) { return std::cos(u); },
         [](double u, double) { return -std::sin(u); }, nullptr, 0.7, 0},
        {"tan", [](double u, double) { return std::tan(u); },
         [](double u, double) { return 1 / (std::cos(u) * std::cos(u)); }, nullptr, 0.7, 0},
        {"sec", [](double u, double) { return 1 / std::cos(u); },
         [](double u, double) { return std::sin(u) / (std::cos(u) * std::cos(u)); }, nullptr, 0.7,
         0},
        {"csc", [](double u, double) { return 1 / std::sin(u); },
         [](double u, double) { return -std::cos(u) / (std::sin(u) * std::sin(u)); }, nullptr, 0.7,
         0},
        {"cot", [](double u, double) { return std::cos(u) / std::sin(u); },
         [](double u, double) { return -1 / (std::sin(u) * std::sin(u)); }, nullptr, 0.7, 0},
        {"asin", [](double u, double) { return std::asin(u); },
         [](double u, double) { return 1 / std::sqrt(1 - u * u); }, nullptr, 0.3, 0},
        {"acos", [](double u, double) { return std::acos(u); },
         [](double u, double) { return -1 / std::sqrt(1 - u * u); }, nullptr, 0.3, 0},
        {"atan", [](double u, double) { return std::atan(u); },
         [](double u, double) { return 1 / (1 + u * u); }, nullptr, 0.3, 0},
        // The angle of (-0.8, 0.6) lies in the second quadrant: atan(y/x) would not.
        {"atan2", [](double u, double v) { return std::atan2(u, v); },
         [](double u, double v) { return v / (u * u + v * v); },
         [](double u, double v) { return -u / (u * u + v * v); }, 0.6, -0.8},
        {"sinh", [](double u, double) { return std::sinh(u); },
         [](double u, double) { return std::cosh(u); }, nullptr, 0.3, 0},
        {"cosh", [](double u, double) { return std::cosh(u); },
         [](double u, double) { return std::sinh(u); }, nullptr, 0.3, 0},
        {"tanh", [](double u, double) { return std::tanh(u); },
         [](double u, double) { return 1 / (std::cosh(u) * std::cosh(u)); }, nullptr, 0.3, 0},
        {"exp", [](double u, double) { return std::exp(u); },
         [](double u, double) { return std::exp(u); }, nullptr, 0.3, 0},
        {"ln", [](double u, double) { return std::log(u); }, [](double u, double) { return 1 / u; },
         nullptr, 0.3, 0},
        {"log", [](double u, double) { return std::log(u); },
         [](double u, double) { return 1 / u; }, nullptr, 0.3, 0},
        {"log10", [](double u, double) { return std::log(u) / std::log(10.0); },
         [](double u, double) { return 1 / (u * std::log(10.0)); }, nullptr, 0.3, 0},
        {"sqrt", [](double u, double) { return std::sqrt(u); },
         [](double u, double) { return 0.5 / std::sqrt(u); }, nullptr, 0.3, 0},
        {"abs", [](double u, double) { return u < 0 ? -u : u; },
         [](double u, double) { return u < 0 ? -1.0 : 1.0; }, nullptr, -0.3, 0},
        {"hypot", [](double u, double v) { return std::sqrt(u * u + v * v); },
         [](double u, double v) { return u / std::sqrt(u * u + v * v); },
         [](double u, double v) { return v / std::sqrt(u * u + v * v); }, 0.6, -0.8},
        {"min", [](double u, double v) { return u < v ? u : v; },
         [](double u, double v) { return u < v ? 1.0 : 0.0; },
         [](double u, double v) { return u < v ? 0.0 : 1.0; }, 0.6, -0.8},
        {"max", [](double u, double v) { return u > v ? u : v; },
         [](double u, double v) { return u > v ? 1.0 : 0.0; },
         [](double u, double v) { return u > v ? 0.0 : 1.0; }, 0.6, -0.8},
    };
    return cases;
}

bool near(double a, double b)
{
    // The tolerance is absolute up to a size of 1 and relative to b beyond it: b = 100 allows
    // 1e-11, b = 0.01 still allows 1e-13. The expected value therefore goes second. A NaN in
    // either place compares false, so it counts as not near.
    return std::fabs(a - b) <= 1e-13 * std::fmax(1.0, std::fabs(b));
}

TEST(FunctionTable, EveryRowHasItsClosedFormHere)
{
    // An assertion that ends the test, because the loop below indexes the cases by row number and
    // would run past their end if the table were longer.
    ASSERT_EQ(static_cast<std::size_t>(functionRowCount()), functionCases().size());
    for (int i = 0; i < functionRowCount(); ++i) {
        const FunctionRow& row = functionRows()[i];
        EXPECT_EQ(row.name, functionCases()[i].name);
        EXPECT_EQ(row.arity, functionCases()[i].dv ? 2 : 1) << row.name;
        // Compares addresses, not contents: the lookup has to return this very row. Two rows of
        // the same name would fail here, since the lookup can return only one of them.
        EXPECT_EQ(findFunction(row.name), &row);
    }
}

TEST(FunctionTable, ValuesAreTheClosedForms)
{
    for (const FunctionCase& c : functionCases()) {
        const FunctionRow* row = findFunction(c.name);
        ASSERT_TRUE(row) << c.name;
        // The multiples move the point to other branches. With -1.5 the pair (0.6, -0.8) becomes
        // (-0.9, 1.2), which changes the quadrant for atan2 and swaps which argument is smaller
        // for min and max; abs goes from -0.3 to 0.45.
        for (double k : {1.0, 0.5, -1.5, 2.25}) {
            const double u = c.u * k;
            const double v = c.v * k;
            const double expected = c.value(u, v);
            // Outside the real domain the closed form gives NaN and there is nothing to compare:
            // ln, log, log10 and sqrt at 0.3 * -1.5 = -0.45.
            if (std::isnan(expected))
                continue;
            EXPECT_TRUE(near(applyFunction(row->op, u, v), expected))
                << c.name << "(" << u << ", " << v << ")";
        }
    }
}

TEST(FunctionTable, IntervalBoundsHoldEveryValueOfTheStretch)
{
    constexpr int kPoints = 200;
    for (const FunctionCase& c : functionCases()) {
        const FunctionRow* row = findFunction(c.name);
        ASSERT_TRUE(row);
        // Stretches about the case's point, some across 0 and across the cut of atan2.
        for (double width : {0.01, 0.5, 2.0}) {
            const Interval u(c.u - width, c.u + width, false);
            const Interval v(c.v - width, c.v + width, false);
            const Interval bound = applyFunction(row->op, u, v);
            for (int i = 0; i <= kPoints; ++i) {
                // A function of one argument runs this loop once, with j = 0. One of two arguments
                // takes every tenth step of v, so 201 * 21 = 4221 samples a stretch.
                for (int j = 0; j <= (row->arity == 2 ? kPoints : 0); j += 10) {
                    // Rounding could carry the last sample just past the upper end, where the
                    // bound promises nothing; fmin keeps it inside the stretch.
                    const double a = std::fmin(u.hi, u.lo + (u.hi - u.lo) * i / kPoints);
                    const double b = std::fmin(v.hi, v.lo + (v.hi - v.lo) * j / kPoints);
                    const double value = c.value(a, b);
                    // Samples at a pole or outside the domain are skipped, as for ln on the
                    // stretch from -0.2 to 0.8. The bound still has to hold for the rest of that
                    // stretch.
                    if (!std::isfinite(value))
                        continue;
                    // There is no tolerance here, unlike in the other tests: a bound must enclose
                    // even the rounding of the closed form, so one tightened by a single last
                    // digit can fail.
                    EXPECT_TRUE(bound.lo <= value && value <= bound.hi)
                        << c.name << "(" << a << ", " << b << ") = " << value << " outside ["
                        << bound.lo << ", " << bound.hi << "]";
                }
            }
        }
    }
}

TEST(FunctionTable, ForwardDerivativesAreTheClosedForms)
{
    for (const FunctionCase& c : functionCases()) {
        const FunctionRow* row = findFunction(c.name);
        ASSERT_TRUE(row);
        // The second number of a Dual is its derivative. Seeding u with 1 and leaving v a constant
        // makes the result's d the partial derivative by u; the block below swaps the roles for v.
        const Dual<double> byU = applyFunction(row->op, Dual<double>(c.u, 1.0), Dual<double>(c.v));
        EXPECT_TRUE(near(byU.v, c.value(c.u, c.v))) << c.name;
        EXPECT_TRUE(near(byU.d, c.du(c.u, c.v))) << c.name << ": " << byU.d;
        if (row->arity == 2) {
            const Dual<double> byV =
                applyFunction(row->op, Dual<double>(c.u), Dual<double>(c.v, 1.0));
            EXPECT_TRUE(near(byV.d, c.dv(c.u, c.v))) << c.name << ": " << byV.d;
        }
    }
}

// The symbolic derivative, through the slope of a graph of each argument in turn.
double slope(const std::string& definition, double x)
{
    const ParsedDefinition parsed = parseCurveDefinition(definition);
    // An ASSERT cannot stand in a function that returns a value, so the failure is recorded with
    // EXPECT and NaN is returned. near then rejects the NaN, and the caller's check fails as well.
    EXPECT_TRUE(parsed.curve) << definition << ": " << parsed.error.text();
    if (!parsed.curve)
        return std::nan("");
    Point3 tangent;
    parsed.curve->tangent(x, tangent);
    // The quotient is dy/dx whatever the length of the tangent, so the result does not depend on
    // how the curve scales it.
    return tangent.y / tangent.x;
}

std::string number(double v)
{
    std::ostringstream out;
    // Seventeen significant digits bring a double back unchanged when it is read again. The
    // parentheses keep a minus sign apart from what surrounds it: -0.8 is written
    // (-0.80000000000000004).
    out.precision(17);
    out << "(" << v << ")";
    return out.str();
}

TEST(FunctionTable, SymbolicDerivativesAreTheClosedForms)
{
    for (const FunctionCase& c : functionCases()) {
        const FunctionRow* row = findFunction(c.name);
        ASSERT_TRUE(row);
        const std::string name(c.name);
        if (row->arity == 1) {
            EXPECT_TRUE(near(slope("y(x) = " + name + "(x)", c.u), c.du(c.u, 0))) << c.name;
            continue;
        }
        // One argument is the graph's variable and the other a fixed number, so the slope is a
        // partial derivative. For atan2 the slope at x = 0.6 should be -0.8; the check after it
        // fixes u instead and expects -0.6 at x = -0.8.
        EXPECT_TRUE(near(slope("y(x) = " + name + "(x, " + number(c.v) + ")", c.u), c.du(c.u, c.v)))
            << c.name;
        EXPECT_TRUE(near(slope("y(x) = " + name + "(" + number(c.u) + ", x)", c.v), c.dv(c.u, c.v)))
            << c.name;
    }
}

// The derivative each row states, read as a formula in u (and v), is the closed form.
TEST(FunctionTable, StatedDerivativesAreTheClosedForms)
{
    for (const FunctionCase& c : functionCases()) {
        const FunctionRow* row = findFunction(c.name);
        ASSERT_TRUE(row);
        for (int k = 0; k < row->arity; ++k) {
            // u and v become parameters of the definition, so the row's text can use them by name,
            // and r does not depend on t. Both are defined even for a function of one argument,
            // where v is simply 0.
            const std::string definition = "u = " + number(c.u) + "; v = " + number(c.v) +
                                           "; r(t) = " + std::string(row->derivative[k]);
            const ParsedDefinition parsed = parseCurveDefinition(definition);
            ASSERT_TRUE(parsed.curve) << definition << ": " << parsed.error.text();
            Point3 p;
            parsed.curve->point(0.0, p);  // r at θ = 0 is (r, 0)
            // The index follows the argument order: derivative[0] is by u, derivative[1] by v. The
            // loop stops at the arity, so the empty dv of a one-argument case is not called.
            const double expected = k == 0 ? c.du(c.u, c.v) : c.dv(c.u, c.v);
            EXPECT_TRUE(near(p.x, expected)) << c.name << " d/d" << (k == 0 ? "u" : "v") << ": "
                                             << p.x << " against " << expected;
        }
    }
}

// ---- The README lists the functions of the table.

TEST(FunctionTable, TheReadmeListsEveryFunction)
{
    // VORBEL_SOURCE_DIR has to be defined by the build as a string literal, since it is joined to
    // the file name at compile time. If the file cannot be opened the text stays empty, and the
    // search below fails.
    std::ifstream in(VORBEL_SOURCE_DIR "/README.md");
    std::ostringstream text;
    text << in.rdbuf();
    // The list must appear exactly as functionList writes it, spacing and line breaks included, so
    // rewrapping that passage of the README breaks the test. The failure message prints the text
    // to paste in.
    EXPECT_NE(text.str().find(functionList()), std::string::npos)
        << "README.md should list the functions as: " << functionList();
}

}  // namespace
