// Reading an equation: its F and derivatives against closed forms written here, the square-free
// part of a polynomial, the window and constants, which lines are equations, and each fault with
// its column.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "curves/implicit_equation.h"
#include "curves/interval.h"

namespace {

using Field = std::function<double(double, double)>;

// One row of the derivative table. The closed forms belong to the left side minus the right side
// with the constants put in, so 3a x y with a = 2 appears as 6 * x * y.
struct Values {
    const char* definition;
    Field f;
    Field fx;
    Field fy;
    Field fxx;
    Field fxy;
    Field fyy;
    // Total degree of F as a polynomial, or -1 as in the row with sin and cos, where F is no
    // polynomial.
    int degree;
};

// F, its gradient and its Hessian at points of the plane, to a few units in the last place of
// the largest term.
TEST(ImplicitEquation, ComputesFAndItsDerivatives)
{
    // The order of the subtraction matters: x = y^2 has to give x - y^2, and the negative would
    // fail although it has the same zeros. F(x, y) = ... gives its right side as it stands.
    const std::vector<Values> table = {
        {"x^3 + y^3 = 3a x y; a = 2",
         [](double x, double y) { return x * x * x + y * y * y - 6 * x * y; },
         [](double x, double y) { return 3 * x * x - 6 * y; },
         [](double x, double y) { return 3 * y * y - 6 * x; },
         [](double x, double) { return 6 * x; }, [](double, double) { return -6.0; },
         [](double, double y) { return 6 * y; }, 3},
        {"F(x, y) = x^2 - y", [](double x, double y) { return x * x - y; },
         [](double x, double) { return 2 * x; }, [](double, double) { return -1.0; },
         [](double, double) { return 2.0; }, [](double, double) { return 0.0; },
         [](double, double) { return 0.0; }, 2},
        {"y = 2", [](double, double y) { return y - 2; }, [](double, double) { return 0.0; },
         [](double, double) { return 1.0; }, [](double, double) { return 0.0; },
         [](double, double) { return 0.0; }, [](double, double) { return 0.0; }, 1},
        {"x = y^2", [](double x, double y) { return x - y * y; },
         [](double, double) { return 1.0; }, [](double, double y) { return -2 * y; },
         [](double, double) { return 0.0; }, [](double, double) { return 0.0; },
         [](double, double) { return -2.0; }, 2},
        {"sin(x y) = cos(x) + b; b = 0.5",
         [](double x, double y) { return std::sin(x * y) - std::cos(x) - 0.5; },
         [](double x, double y) { return y * std::cos(x * y) + std::sin(x); },
         [](double x, double y) { return x * std::cos(x * y); },
         [](double x, double y) { return -y * y * std::sin(x * y) + std::cos(x); },
         [](double x, double y) { return std::cos(x * y) - x * y * std::sin(x * y); },
         [](double x, double y) { return -x * x * std::sin(x * y); }, -1},
    };
    // The signs are mixed, and the origin makes several terms vanish, where the tolerance below
    // shrinks to its absolute part of 1e-12.
    const double points[][2] = {{0.5, -1.25}, {2.0, 3.0}, {-1.5, 0.75}, {0.0, 0.0}};
    for (const Values& row : table) {
        const ParsedEquation parsed = parseEquation(row.definition);
        ASSERT_TRUE(parsed.equation) << row.definition << ": " << parsed.error.text();
        const ImplicitEquation& e = *parsed.equation;
        EXPECT_EQ(e.degree, row.degree) << row.definition;
        // These polynomials have no repeated factor, so F must stay as written. A reduced F would
        // keep the zeros but not the values that the closed forms give.
        EXPECT_FALSE(e.squareFreeReduced) << row.definition;
        // One buffer serves the three evaluators and the four points in turn, so a result that
        // leaned on what an earlier call left there would show up as a wrong number.
        std::vector<double> scratch;
        for (const auto& p : points) {
            const double x = p[0];
            const double y = p[1];
            double v = 0.0;
            double g[3];
            double h[3];
            e.value.evaluate(x, y, &v, scratch);
            e.gradient.evaluate(x, y, g, scratch);
            e.hessian.evaluate(x, y, h, scratch);
            const double expected[] = {row.f(x, y),   row.fx(x, y),  row.fy(x, y),
                                       row.fxx(x, y), row.fxy(x, y), row.fyy(x, y)};
            // The gradient writes three outputs, F first and then Fx and Fy, while the Hessian
            // writes Fxx, Fxy and Fyy. That is why g is read from index 1 and h from index 0.
            const double got[] = {v, g[1], g[2], h[0], h[1], h[2]};
            for (int k = 0; k < 6; ++k)
                EXPECT_NEAR(got[k], expected[k], 1e-12 * (1 + std::fabs(expected[k])))
                    << row.definition << " at (" << x << ", " << y << "), output " << k;
            // Compared exactly: F as the gradient's first output must agree with F evaluated alone
            // to the last bit.
            EXPECT_EQ(g[0], v) << row.definition;
            // The bound over a box around the point holds the value there.
            Interval bound;
            std::vector<Interval> boundScratch;
            // At (0.5, -1.25) the box is 0.49 .. 0.51 by -1.26 .. -1.24. The bound may be wider
            // than the true range of F there, as the two checks ask just that v is not left out.
            e.value.evaluate(Interval(x - 0.01, x + 0.01, false),
                             Interval(y - 0.01, y + 0.01, false), &bound, boundScratch);
            EXPECT_LE(bound.lo, v);
            EXPECT_GE(bound.hi, v);
        }
    }
}

// A polynomial with a repeated factor is drawn through its square-free part: the same zeros,
// with a sign change across each, and its own degree.
TEST(ImplicitEquation, TakesTheSquareFreePartOfAPolynomial)
{
    struct Row {
        const char* definition;
        bool reduced;
        int degree;
        double zero[2];      // a point of the curve
        double sides[2][2];  // two points on either side of it
    };
    // The degree counts a repeated factor once: (x - y)^2 (x + y) has degree 3 and becomes degree
    // 2, and x^2 y^3 goes from 5 to the 2 of x y. The last row has two different factors, so it
    // keeps its degree 3 and is not marked as reduced.
    const Row table[] = {
        {"(x^2 + y^2 - 1)^2 = 0", true, 2, {0.6, 0.8}, {{0.5, 0.5}, {1.0, 1.0}}},
        {"(x - y)^2 (x + y) = 0", true, 2, {1.0, 1.0}, {{1.0, 0.9}, {1.0, 1.1}}},
        {"x^2 y^3 = 0", true, 2, {0.0, 2.0}, {{-0.1, 2.0}, {0.1, 2.0}}},
        {"(x^2 + y^2 - 1) (x - 3) = 0", false, 3, {0.0, 1.0}, {{0.0, 0.9}, {0.0, 1.1}}},
    };
    for (const Row& row : table) {
        const ParsedEquation parsed = parseEquation(row.definition);
        ASSERT_TRUE(parsed.equation) << row.definition << ": " << parsed.error.text();
        const ImplicitEquation& e = *parsed.equation;
        EXPECT_EQ(e.squareFreeReduced, row.reduced) << row.definition;
        EXPECT_EQ(e.degree, row.degree) << row.definition;
        std::vector<double> scratch;
        // The start values fail the checks below if evaluate writes nothing: 1 is not near 0, and
        // a product of 0 is not below 0.
        double at = 1.0;
        double a = 0.0;
        double b = 0.0;
        e.value.evaluate(row.zero[0], row.zero[1], &at, scratch);
        e.value.evaluate(row.sides[0][0], row.sides[0][1], &a, scratch);
        e.value.evaluate(row.sides[1][0], row.sides[1][1], &b, scratch);
        EXPECT_NEAR(at, 0.0, 1e-12) << row.definition;
        // The product leaves the overall sign of F open. In the first row the sides give -0.5 and
        // 1 up to a common factor, so the product is negative, while the unreduced square would
        // give 0.25 and 1 and show no crossing.
        EXPECT_LT(a * b, 0.0) << row.definition;
    }
}

TEST(ImplicitEquation, ReadsTheWindowNameAndConstants)
{
    // The window may read a constant written after it; a constant only those before it.
    const ParsedEquation parsed =
        parseEquation("x^2 + y^2 = 1; window = -b .. b, -1 .. 1; c = b; b = 3");
    ASSERT_FALSE(parsed.equation);
    // Columns count from 1, so 47 is the b in c = b. The b's of the window stand at 26 and 31 and
    // raise no fault, although b is defined after them as well.
    EXPECT_EQ(parsed.error.column, 47);
    EXPECT_NE(parsed.error.message.find("defined later"), std::string::npos) << parsed.error.text();

    // The items come in mixed order: b stands before the equation and a after it, yet the equation
    // uses a. The window's upper y bound is an expression, 2 * a = 3.
    const ParsedEquation good = parseEquation(
        "name = Folium; b = 3; x^3 + y^3 = 3a x y; a = 1.5; window = -b .. b, -2 .. 2 * a");
    ASSERT_TRUE(good.equation) << good.error.text();
    const ImplicitEquation& e = *good.equation;
    EXPECT_EQ(e.name, "Folium");
    EXPECT_TRUE(e.windowGiven);
    EXPECT_EQ(e.xMin, -3.0);
    EXPECT_EQ(e.xMax, 3.0);
    EXPECT_EQ(e.yMin, -2.0);
    EXPECT_EQ(e.yMax, 3.0);
    // The name and the window are not counted as constants. The two that remain keep the order of
    // the line, b before a.
    ASSERT_EQ(e.constants.size(), 2u);
    EXPECT_EQ(e.constants[0].name, "b");
    EXPECT_EQ(e.constants[1].name, "a");
    EXPECT_EQ(e.constants[1].value, 1.5);
    // The offsets point into e.definition with the end exclusive, so their difference is the
    // length of the value's text, here without the spaces around it.
    EXPECT_EQ(e.definition.substr(e.constants[1].valueBegin,
                                  e.constants[1].valueEnd - e.constants[1].valueBegin),
              "1.5");

    const ParsedEquation plain = parseEquation("x^2 + y^2 = 1");
    ASSERT_TRUE(plain.equation);
    EXPECT_FALSE(plain.equation->windowGiven);
    // The default bounds are filled in even though windowGiven stays false, so a reader of the
    // bounds need not look at the flag first.
    EXPECT_EQ(plain.equation->xMin, -kDefaultEquationWindow);
    EXPECT_EQ(plain.equation->yMax, kDefaultEquationWindow);
    EXPECT_EQ(plain.equation->name, kDefaultEquationName);
}

// Each fault, one line with its column.
TEST(ImplicitEquation, SaysWhatIsWrongAndWhere)
{
    struct Row {
        std::string definition;
        int column;
        const char* message;  // a part of it
    };
    // The parentheses start at column 5, so column 261 in the table is the 257th of them: 256
    // levels are accepted and the next one is refused.
    const std::string deep = "x = " + std::string(300, '(') + "y" + std::string(300, ')');
    // A fault of one name or sign is placed on it, like t at 7 in the first row. An identity is
    // placed on its "=", at 3 for x = x. An unclosed parenthesis or an absent equation is placed
    // just past the text: "x^2 + (y" ends at 8, giving 9, and "a = 1" ends at 5, giving 6.
    const std::vector<Row> table = {
        {"x^2 + t = y", 7, "uses t"},
        {"x = x", 3, "identity"},
        {"x + y = y + x", 7, "identity"},
        {"2 (x - y)^2 = (x - y)^2 * 2", 13, "identity"},
        {"x^2 + (y = 1", 9, "unbalanced parenthesis"},
        {"x^2 + y) = 1", 8, "unbalanced parenthesis"},
        {deep, 261, "nested too deeply"},
        {"x^2 + y^2 = 1; x = y", 16, "a second equation"},
        {"a = 1", 6, "no equation"},
        {"x^2 + y^2 = 1 = 2", 15, "a second \"=\""},
        {"x^2 + y^2 = r^2; t = 0 .. 1", 18, "no range of t"},
        {"x^2 + y^2 = c", 13, "unknown name \"c\""},
        {"x^2 + y^2 = 1; window = 2 .. 1, 0 .. 1", 25, "low to high"},
        {"x^2 + y^2 = 0^x", 11, "undefined"},
        {"sin = 2; x = y", 1, "cannot name a constant"},
        {"x y (x + y) = y (x - 1) 2", 25, "missing operator"},
    };
    for (const Row& row : table) {
        const ParsedEquation parsed = parseEquation(row.definition);
        EXPECT_FALSE(parsed.equation) << row.definition;
        EXPECT_EQ(parsed.error.column, row.column) << row.definition << ": " << parsed.error.text();
        EXPECT_NE(parsed.error.message.find(row.message), std::string::npos)
            << row.definition << ": " << parsed.error.text();
        EXPECT_EQ(parsed.error.message.find('\n'), std::string::npos);
    }
}

// Which lines are equations and which stay typed curves: a textbook reader's choice.
TEST(ImplicitEquation, TellsEquationsFromTypedCurves)
{
    struct Row {
        const char* definition;
        bool equation;
    };
    // Close pairs mark the border: y = 2 is an equation but y = x^2 is a graph over x, and F(x, y)
    // = ... is an equation where y(x) = ... is not. A line such as a = 2, with neither x nor y, is
    // no equation either.
    const Row table[] = {
        {"x^2 + y^2 = 1", true},
        {"x^3 + y^3 = 3a x y; a = 1; window = -3 .. 3, -3 .. 3", true},
        {"F(x, y) = x^2 - y", true},
        {"x = y^2", true},
        {"y = 2", true},
        {"x = 2", true},
        {"y = x^2", false},
        {"y(x) = x^2", false},
        {"x(t) = cos(t); y(t) = sin(t)", false},
        {"x = cos(t); y = sin(t)", false},
        {"r = 2", false},
        {"r(t) = 1 + cos(t)", false},
        {"y(x) = x^2; x = -2 .. 2", false},
        {"a = 2", false},
    };
    for (const Row& row : table)
        EXPECT_EQ(isEquationDefinition(row.definition), row.equation) << row.definition;
}

}  // namespace
