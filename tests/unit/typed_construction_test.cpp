// Typed constructions: what their lines mean and the faults they are refused for, with the
// column; the vocabulary against closed forms; the arc length; the file they are kept in.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "curves/curve_file.h"
#include "curves/typed_construction.h"
#include "curves/typed_curve.h"
#include "tests/support/bound_construction.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// The column counts from 1, and `says` is only a part of the expected message, so the rest of the
// wording can change without touching the table.
struct Refused {
    const char* line;
    int column;
    const char* says;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Refused;
// without it a failing case would be shown as the raw bytes of the struct.
void PrintTo(const Refused& r, std::ostream* os)
{
    *os << r.line;
}

class RefusedLines : public testing::TestWithParam<Refused> {};

TEST_P(RefusedLines, SayWhatWasExpectedAndWhere)
{
    const Refused& r = GetParam();
    const ParsedConstruction parsed = parseConstruction(r.line);
    // Fatal, because the error checked below means something only when no construction came back.
    ASSERT_EQ(parsed.construction, nullptr);
    EXPECT_EQ(parsed.error.column, r.column) << parsed.error.text();
    EXPECT_NE(parsed.error.message.find(r.says), std::string::npos) << parsed.error.text();
}

// The column is where reading stopped making sense. In "x = px +; y = py" the operand is missing
// at the semicolon, the 9th character; when the line itself ends too soon it is one past the end,
// so "y = py" with its 6 characters gives 7. A fault in an item as a whole points at its name, as
// "px = 2" does at 17, but a constant that is not finite points at its value: the "1/0" at 23.
INSTANTIATE_TEST_SUITE_P(
    Table, RefusedLines,
    testing::Values(Refused{"x = px +; y = py", 9, "expected a number, a name or \"(\""},
                    Refused{"x = px; y = py; dx = nx", 24, "expected \"dy = ...\""},
                    Refused{"y = py", 7, "expected \"x = ...\""},
                    Refused{"x = px", 7, "expected \"y = ...\""},
                    Refused{"x = px; y = py; px = 2", 17, "a name the construction reads"},
                    Refused{"x = px; y = py; colour = red", 26, "expected a colour as #rrggbb"},
                    Refused{"x = px; y = py; x = 2", 17, "\"x\" is given twice"},
                    Refused{"x = sin(px; y = py", 11, "expected"},
                    Refused{"x = px(2); y = py", 5, "\"px\" is not a function"},
                    Refused{"c = px; x = c; y = 0", 5, "unknown name \"px\""},
                    Refused{"c = 2 +; x = c; y = 0", 8, "expected a number"},
                    Refused{"x = c*px; y = py; c = 1/0", 23, "constant \"c\" is not finite"},
                    Refused{"name x = px; y = py", 6, "expected \"=\" after \"name\""},
                    Refused{"x = px; y = py; pi = 3", 17, "has a meaning of its own"}));

TEST(ConstructionLine, GivesItsItemsAndWhatItReads)
{
    // No dx and dy, so the kind is Point; the qx in the formula for x is what makes it depend on
    // Q.
    const ParsedConstruction point =
        parseConstruction("name = Shifted; description = Q moved; c = 2; x = px + c*qx; "
                          "y = py; colour = #ff8000");
    ASSERT_NE(point.construction, nullptr) << point.error.text();
    EXPECT_EQ(point.construction->name, "Shifted");
    EXPECT_EQ(point.construction->description, "Q moved");
    EXPECT_EQ(point.construction->kind, ConstructionKind::Point);
    EXPECT_TRUE(point.construction->hasColour);
    EXPECT_EQ(point.construction->colour, 0xff8000u);
    EXPECT_TRUE(point.construction->dependsOnQ());

    // The pair dx, dy turns the same point into an Envelope. With no name item the default name
    // stands in, and "color" and upper-case digits are read as well as "colour" and lower-case
    // ones.
    const ParsedConstruction envelope =
        parseConstruction("x = px; y = py; dx = nx; dy = ny; color = #00FF00");
    ASSERT_NE(envelope.construction, nullptr) << envelope.error.text();
    EXPECT_EQ(envelope.construction->name, kDefaultConstructionName);
    EXPECT_EQ(envelope.construction->kind, ConstructionKind::Envelope);
    EXPECT_EQ(envelope.construction->colour, 0x00ff00u);
    EXPECT_FALSE(envelope.construction->dependsOnQ());
}

// A name that is neither the vocabulary nor a constant of the construction is one of the curve's:
// a curve with it has the construction, a curve without it refuses it at the name's column.
TEST(ConstructionLine, ReadsTheCurvesConstantsAndRefusesACurveWithout)
{
    // The curve's own constant serves both formulas: at t = 0, px is a*cos(0) = 3 and x = a*px =
    // 9.
    const auto e = bound("x = a*px; y = py", "a = 3; x(t) = a*cos(t); y(t) = sin(t)");
    ASSERT_NE(e, nullptr);
    double x = 0.0;
    double y = 0.0;
    e->pointAs(0.0, x, y);
    EXPECT_DOUBLE_EQ(x, 9.0);

    // Parsing has to accept "kapa", since some curve might define it; only binding to a curve,
    // here one without constants, can tell that it is unknown. The column still refers to the
    // construction's line, where "kapa" starts at character 13.
    const ParsedConstruction parsed = parseConstruction("x = px; y = kapa*py");
    ASSERT_NE(parsed.construction, nullptr);
    const ConstructionBinding refused =
        bindConstruction(parsed.construction, typedCurve("r(t) = 1"), {});
    EXPECT_EQ(refused.evaluator, nullptr);
    EXPECT_EQ(refused.error.column, 13) << refused.error.text();
    EXPECT_NE(refused.error.message.find("unknown name \"kapa\""), std::string::npos);
}

// The vocabulary on an ellipse (2 cos t, sin t), against its closed forms.
TEST(ConstructionVocabulary, IsTheCurvesPointDerivativeFrameAndCurvature)
{
    const std::string ellipse = "x(t) = 2*cos(t); y(t) = sin(t)";
    const ConstructionScene scene{{0.25, -0.5, 0.0}, 1.5, 0.75};
    struct Name {
        const char* formula;
        double (*exact)(double t);
    };
    // The derivative is (-2 sin t, cos t). The normal is the tangent turned clockwise, ny = -tx,
    // which points outward on this counterclockwise ellipse, while kappa is positive; hence an
    // evolute is written p - n/kappa. At t = 0 kappa is 2 and that gives 2 - 1/2 = 1.5. The last
    // row weights the scene's four values by 1, 10, 100 and 1000, so that two of them swapped
    // would change the sum.
    const Name names[] = {
        {"t", [](double t) { return t; }},
        {"px", [](double t) { return 2.0 * std::cos(t); }},
        {"dpy", [](double t) { return std::cos(t); }},
        {"tx",
         [](double t) { return -2.0 * std::sin(t) / std::hypot(2.0 * std::sin(t), std::cos(t)); }},
        {"ny",
         [](double t) { return 2.0 * std::sin(t) / std::hypot(2.0 * std::sin(t), std::cos(t)); }},
        {"kappa",
         [](double t) { return 2.0 / std::pow(std::hypot(2.0 * std::sin(t), std::cos(t)), 3.0); }},
        {"qx + 10*qy + 100*k + 1000*d", [](double) { return 0.25 - 5.0 + 150.0 + 750.0; }},
    };
    for (const Name& name : names) {
        const auto e = bound(std::string("x = ") + name.formula + "; y = 0", ellipse, scene);
        ASSERT_NE(e, nullptr);
        for (double t = 0.1; t < 6.2; t += 0.37) {
            double x = 0.0;
            double y = 0.0;
            e->pointAs(t, x, y);
            EXPECT_NEAR(x, name.exact(t), 1e-12) << name.formula << " at t = " << t;
        }
    }
}

// s on the unit circle from t = 0 is t; the involute written with it is the circle's,
// (cos t + t sin t, sin t - t cos t). Bounds of s over a stretch hold every s in it.
TEST(ConstructionVocabulary, ArcLengthIsTheLengthFromTheStartOfTheRange)
{
    const std::string circle = "x(t) = cos(t); y(t) = sin(t)";
    // With the unit tangent (-sin t, cos t), px - s*tx becomes cos t + s sin t, so an error in s
    // shows directly in the point.
    const auto involute = bound("x = px - s*tx; y = py - s*ty", circle);
    ASSERT_NE(involute, nullptr);
    for (double t = 0.0; t <= 2.0 * kPi; t += 0.05) {
        double x = 0.0;
        double y = 0.0;
        involute->pointAs(t, x, y);
        EXPECT_NEAR(x, std::cos(t) + t * std::sin(t), 1e-9) << t;
        EXPECT_NEAR(y, std::sin(t) - t * std::cos(t), 1e-9) << t;
    }
    // This range starts at -1, which tells a length measured from the start of the range from one
    // measured from t = 0: here s(0) is about 1.479, not 0.
    const auto curve = typedCurve("x(t) = t; y(t) = t*t; t = -1 .. 2");
    const ArcLengthTable table(*curve);
    // The speed is sqrt(1 + 4u*u) and f is its antiderivative; subtracting f(-1) makes the length
    // 0 at the start of the range.
    const auto exact = [](double t) {
        const auto f = [](double u) {
            return 0.5 * u * std::sqrt(1.0 + 4.0 * u * u) + 0.25 * std::asinh(2.0 * u);
        };
        return f(t) - f(-1.0);
    };
    for (double t0 = -1.0; t0 < 2.0; t0 += 0.173) {
        // Stretches of 0.3 at steps of 0.173 overlap, so together they cover the range; the last
        // is cut at 2, where the curve ends.
        const double t1 = std::fmin(t0 + 0.3, 2.0);
        const Interval s = table.over(Interval(t0, t1, false));
        for (double t = t0; t <= t1; t += 0.01) {
            EXPECT_NEAR(table.at(t), exact(t), 1e-10) << t;
            // No tolerance here, unlike the check of at(): the bounds must enclose the closed form
            // itself, even at t0, where the length is least and lies closest to s.lo.
            EXPECT_LE(s.lo, exact(t));
            EXPECT_GE(s.hi, exact(t));
        }
    }
}

// A construction without a point anywhere on the curve is found, and the message that refuses it
// says so; one with a point somewhere is not.
TEST(ConstructionLine, WithoutADefinedPointIsRefused)
{
    // A straight line has curvature 0 throughout, so the evolute divides by zero at every t.
    const std::string line = "x(t) = t; y(t) = 2*t; t = -1 .. 1";
    for (const char* nowhere : {"x = 1/0; y = 0", "x = px; y = sqrt(-1 - px*px)",
                                "name = Evolute; x = px - nx/kappa; y = py - ny/kappa"}) {
        const auto e = bound(nowhere, line);
        // Having no point is not a fault of binding: these all bind, and only hasDefinedPoint
        // tells them apart. A constant given as 1/0, by contrast, is already refused by the
        // parser.
        ASSERT_NE(e, nullptr);
        EXPECT_FALSE(hasDefinedPoint(*e)) << nowhere;
    }
    // px runs from -1 to 1, so the root exists on only half of the range, and that is enough.
    const auto somewhere = bound("x = px; y = sqrt(px)", line);
    ASSERT_NE(somewhere, nullptr);
    EXPECT_TRUE(hasDefinedPoint(*somewhere));
    EXPECT_NE(noDefinedPointMessage("Line").find("no point"), std::string::npos);
}

// The file keeps every line as it was, bad ones with their errors, and reads back byte for byte.
TEST(ConstructionFile, KeepsBadLinesAndReadsBackByteForByte)
{
    // Mixed line endings, an empty line and a last line without an ending are deliberate: each
    // would be lost if the file were written back in one uniform style.
    const std::string text = "# my constructions\r\n"
                             "name = Evolute; x = px - nx/kappa; y = py - ny/kappa\r\n"
                             "\n"
                             "x = px +; y = py\n"
                             "x = px; y = py; dx = nx; dy = ny";
    ConstructionFileContents contents = parseConstructionFile(text);
    ASSERT_EQ(contents.constructions.size(), 2u);
    EXPECT_EQ(contents.constructions[0].line, 1u);
    EXPECT_EQ(contents.constructions[0].construction->name, "Evolute");
    EXPECT_EQ(contents.constructions[1].line, 4u);
    ASSERT_EQ(contents.problems.size(), 1u);
    EXPECT_EQ(contents.problems[0].text().rfind("line 4, column 9: ", 0), 0u)
        << contents.problems[0].text();
    EXPECT_EQ(formatCurveFile(contents.file), text);

    // Index 3 is the bad line; its replacement keeps that line's own "\n".
    EXPECT_EQ(replaceConstruction(contents.file, 3, "x = px; y = py").error.message, "");
    // A refused line must leave the file untouched, so the text expected below has no trace of "x
    // = ".
    EXPECT_EQ(addConstruction(contents.file, "x = ").construction, nullptr);
    // The last line had no ending, so adding after it must first end it, or the two would run
    // together; both come out with "\r\n".
    EXPECT_NE(addConstruction(contents.file, "x = qx; y = qy").construction, nullptr);
    EXPECT_EQ(formatCurveFile(contents.file),
              "# my constructions\r\n"
              "name = Evolute; x = px - nx/kappa; y = py - ny/kappa\r\n"
              "\n"
              "x = px; y = py\n"
              "x = px; y = py; dx = nx; dy = ny\r\n"
              "x = qx; y = qy\r\n");
    EXPECT_EQ(constructionFilePath("/home/u/.config/vorbel/curves.txt"),
              "/home/u/.config/vorbel/constructions.txt");
}

}  // namespace
