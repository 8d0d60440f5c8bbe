/*
 * Pins the built-in curves of qv_curveList1 to exact figures, then checks the base qv_curve and
 * normalisePlanar on chosen values. The catalogue tests run once per index and pair set.curves[i]
 * with kCatalogue[i], so the list and the table must keep the same order. Texts, ranges and
 * windows are compared first, then the number of steps a plotting sweep would take. The later
 * tests use literal points and directions, with a small derived curve to show how the base normal
 * is built from an overridden tangent. Most comparisons are exact, so a change in the order of
 * arithmetic can fail them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "curves/qv_curveList1.h"

namespace {

// The stored figures and texts of each built-in curve, compared exactly.
struct CatalogueRow {
    const char* name;
    const char* formula;
    const char* description;
    double tMin;
    double tStep;
    // Lies one tStep beyond the last full step of the range: Line has 300 steps of 2/300 from -1
    // to 1, and stores 1.00666...
    double tMax;
    // In rows such as Line, Sine and Hyperbola the x and y corners are 1.1 times tMin and tMax:
    // for Line, 1.1 * 1.00666... = 1.10733...
    Point3 boxMin;
    Point3 boxMax;
    int sweepCount;  // values visited from tMin by repeated addition of tStep while t <= tMax
};

const CatalogueRow kCatalogue[16] = {
    {"Circle",
     "r = 1\r\ntheta = t",
     "A Circle",
     -6.28318530718,
     0.041887902047866674,
     6.325073209227867,
     {-3, -3, -1},
     {3, 3, 1},
     302},
    {"Line",
     "x = t\r\ny = 0",
     "A line.",
     -1,
     0.006666666666666667,
     1.0066666666666666,
     {-1.1, -1.1, -1},
     {1.1073333333333333, 1.1073333333333333, 1},
     301},
    {"Sine",
     "x = t\r\ny= sin(t)",
     "A Sine Wave",
     -6.28318530718,
     0.041887902047866674,
     6.325073209227867,
     {-6.9115038378980005, -6.9115038378980005, -1},
     {6.957580530150654, 6.957580530150654, 1},
     302},
    {"Tangent",
     "x = t\r\ny = tan(t)",
     "AKA sin/cos",
     -3.769911184308,
     0.02513274122872,
     3.79504392553672,
     {-4.1469023027388, -4.1469023027388, -1},
     {4.174548318090392, 4.174548318090392, 1},
     302},
    {"Polynomial (5th degree)",
     "x = t\r\ny = a + b*t + c*t^2 + d*t^3 + e*t^4 + f*t^5",
     "La La",
     -8,
     0.05333333333333334,
     8.053333333333333,
     {-8.8, -8.8, -1},
     {8.858666666666666, 8.858666666666666, 1},
     301},
    {"Hyperbola",
     "x = t\r\ny = 1/t",
     "La La",
     -3,
     0.02,
     3.02,
     {-3.3000000000000003, -3.3000000000000003, -1},
     {3.3220000000000005, 3.3220000000000005, 1},
     301},
    {"lissajous",
     "x = cos(a*t)\r\ny = sin(b*t)",
     "La La",
     -3.14159265359,
     0.020943951023933337,
     3.1625366046139334,
     {-2, -2, -1},
     {2, 2, 1},
     302},
    {"Clover",
     "r = sin(n * t) + m\r\ntheta = t",
     "Nice",
     -3.14159265359,
     0.01256637061436,
     3.1541590242043602,
     {-4, -4, -1},
     {4, 4, 1},
     501},
    {"Freeth's Nephroid",
     "r = a * (1 + 2 * sin (t/2))",
     "Nice, hah?",
     -6.28318530718,
     0.041887902047866674,
     6.325073209227867,
     {-5, -4, -1},
     {3, 4, 1},
     302},
    {"Spiral 1",
     "r = t\r\ntheta = t",
     "I'm not sure of the formal name for this spiral.",
     0,
     0.06283185307180002,
     18.9123877746118,
     {-20, -20, -1},
     {20, 20, 1},
     301},
    {"Exponent",
     "x = t\r\ny = e^t",
     "La La",
     -7,
     0.03666666666666667,
     4.036666666666667,
     {-12.6, -4.6000000000000005, -1},
     {7.266000000000001, 15.266000000000002, 1},
     301},
    {"Wacky 1",
     "x = t\r\ny = 1 / (a + t^2)",
     "I think this might be the witch of agnesi.\r\nI find this curve interesting because the "
     "doddle and the pedal seem to line up more than usual.",
     -3,
     0.0075,
     3.0075,
     {-3.3000000000000003, -1.3000000000000003, -1},
     {3.30825, 5.30825, 1},
     802},
    {"Fermat's Spiral",
     "r^2 = a^2 * theta\r\ntheta = t",
     "Fermat's Spiral.\r\n(Implemented as theta = r^2/a^2)",
     0,
     0.015707963267950004,
     4.72809694365295,
     {-15, -15, -1},
     {15, 15, 1},
     301},
    {"Fermat's Spiral (2)",
     "r^2 = a^2 * theta\r\ntheta = t",
     "Fermat's Spiral.\r\n(Implemented as r = a*sqrt(theta) )",
     0.001,
     0.07330049525043335,
     22.064449070380434,
     {-15, -15, -1},
     {15, 15, 1},
     302},
    {"Hyperbolic Spiral",
     "r = a / theta\r\ntheta = t",
     "Hyperbolic Spiral",
     0.3,
     0.10371975511966668,
     31.519646291019665,
     {-3, -3, -1},
     {3, 3, 1},
     302},
    {"Cardiod",
     "r = 2 * (1 + cos(a*theta))\r\ntheta = t",
     "oop oop a doop",
     -3.14159265359,
     0.020943951023933337,
     3.1625366046139334,
     {-4.3, -4.3, -1},
     {4.3, 4.3, 1},
     302},
};

class CatalogueTest : public ::testing::TestWithParam<int> {
protected:
    // One list serves all sixteen parameters. It is read through const references only, so the
    // tests do not depend on their order.
    static qv_curveList1 set;
    const qv_curve& curve() const { return *set.curves[GetParam()]; }
    const CatalogueRow& row() const { return kCatalogue[GetParam()]; }
};
qv_curveList1 CatalogueTest::set;

// Exact on purpose of the table's figures, yet 0.0 and -0.0 compare equal, so the sign of a zero
// is not checked. A NaN in either point fails.
void expectSamePoint(const Point3& actual, const Point3& expected)
{
    EXPECT_EQ(actual.x, expected.x);
    EXPECT_EQ(actual.y, expected.y);
    EXPECT_EQ(actual.z, expected.z);
}

TEST_P(CatalogueTest, TextsAreStoredWithCrLfLineBreaks)
{
    EXPECT_STREQ(curve().name, row().name);
    EXPECT_STREQ(curve().formula, row().formula);
    EXPECT_STREQ(curve().description, row().description);
}

TEST_P(CatalogueTest, RangeAndWindowAreTheExactFigures)
{
    EXPECT_EQ(curve().tMin, row().tMin);
    EXPECT_EQ(curve().tStep, row().tStep);
    EXPECT_EQ(curve().tMax, row().tMax);
    expectSamePoint(curve().boxMin, row().boxMin);
    expectSamePoint(curve().boxMax, row().boxMax);
}

TEST_P(CatalogueTest, SweepByRepeatedAdditionVisitsTheExpectedCount)
{
    int visited = 0;
    // Adding tStep again and again lets rounding build up, and that decides whether the final
    // value still counts. Line and Circle both have tMax 301 steps from tMin, but Line's sum
    // passes tMax and gives 301 values while Circle's gives 302. Computing tMin + i * tStep
    // instead could change these counts.
    for (double t = curve().tMin; t <= curve().tMax; t = t + curve().tStep)
        ++visited;
    EXPECT_EQ(visited, row().sweepCount);
}

INSTANTIATE_TEST_SUITE_P(BuiltIn, CatalogueTest, ::testing::Range(0, 16),
                         [](const ::testing::TestParamInfo<int>& info) {
                             // Names must stay unique once punctuation is replaced: "Fermat's
                             // Spiral (2)" becomes Fermat_s_Spiral__2_, distinct from
                             // Fermat_s_Spiral.
                             std::string name = kCatalogue[info.param].name;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

// Point, tangent and normal at chosen t. The caller's z is 0, as in the plot pass.
struct ExampleRow {
    int index;
    double t;
    Point3 point;
    Point3 tangent;
};

TEST(CurveExamples, PointAndTangentAtChosenParameters)
{
    // The tangents are unit vectors worked out from the derivative. Polynomial has slope 2 at t =
    // 2, giving (1, 2) / sqrt(5). For a polar curve at theta = 0 the direction is (r', r): Clover
    // has r = 1.4 and r' = 2 there, giving (2, 1.4) / 2.441 = (0.819, 0.573).
    const ExampleRow rows[] = {
        {0, 0.0, {1, 0, 0}, {0, 1, 0}},                                    // Circle
        {1, 0.37, {0.37, 0, 0}, {1, 0, 0}},                                // Line
        {4, 2.0, {2, 2, 0}, {0.4472135954999579, 0.8944271909999159, 0}},  // Polynomial
        {5, 0.0, {0, 0, 0}, {1, 0, 0}},                                    // Hyperbola at its guard
        {5, 2.0, {2, 0.5, 0}, {0.9701425001453319, -0.24253562503633297, 0}},
        {6, 0.0, {1, 0, 0}, {0, 1, 0}},                                      // lissajous
        {7, 0.0, {1.4, 0, 0}, {0.8192319205190405, 0.5734623443633283, 0}},  // Clover
        {8, 0.0, {1, 0, 0}, {0.7071067811865475, 0.7071067811865475, 0}},    // Freeth's Nephroid
        {9, 0.0, {0, 0, 0}, {1, 0, 0}},                                      // Spiral 1
        {11, 0.0, {0, 3.3333333333333335, 0}, {1, 0, 0}},                    // Wacky 1
        {11, 1.0, {1, 0.7692307692307692, 0}, {0.6454284916973542, -0.7638207002335551, 0}},
        {12, 0.0, {0, 0, 0}, {1, 0, 0}},  // Fermat's Spiral
        {15, 0.0, {4, 0, 0}, {0, 1, 0}},  // Cardiod
    };
    qv_curveList1 set;
    for (const ExampleRow& r : rows) {
        SCOPED_TRACE(std::string(set.curves[r.index]->name) + " at t = " + std::to_string(r.t));
        // The expected z of 0 comes from Point3's own starting value, since the built-in curves
        // leave z alone.
        Point3 p, t, n;
        set.curves[r.index]->point(r.t, p);
        set.curves[r.index]->tangent(r.t, t);
        set.curves[r.index]->normal(r.t, n);
        expectSamePoint(p, r.point);
        expectSamePoint(t, r.tangent);
        // The normal is the tangent turned by -90 degrees. On the circle at t = 0 the tangent (0,
        // 1) gives (1, 0), pointing outwards.
        expectSamePoint(n, {r.tangent.y, -r.tangent.x, 0});
    }
}

TEST(CurveExamples, CircleTangentAtAQuarterTurnCarriesTheRoundingOfPi)
{
    qv_curveList1 set;
    Point3 t;
    set.curves[0]->tangent(M_PI / 2, t);
    // The sine of M_PI / 2 rounds to exactly 1, but its cosine is about 6.12e-17 because M_PI
    // falls just short of pi. The narrow band on y therefore rejects a plain 0.
    EXPECT_EQ(t.x, -1.0);
    EXPECT_NEAR(t.y, 6.1e-17, 0.1e-17);
}

TEST(BaseCurve, IsTheUnitCircleRunClockwise)
{
    qv_curve c;
    EXPECT_EQ(c.tMin, -3.14159265359);
    EXPECT_EQ(c.tStep, 0.020943951023933337);
    EXPECT_EQ(c.tMax, 3.1625366046139334);
    expectSamePoint(c.boxMin, {-4, -4, -1});
    expectSamePoint(c.boxMax, {4, 4, 1});
    EXPECT_STREQ(c.name, "Unit Circle");
    EXPECT_STREQ(c.formula, "x = sin(t)\r\ny = cos(t)");
    EXPECT_STREQ(c.description, "Hello World");
    EXPECT_EQ(c.paramCount, 0);

    // The base curve writes all three components, z included.
    Point3 p{9, 9, 9}, t{9, 9, 9}, n{9, 9, 9};
    c.point(0.0, p);
    c.tangent(0.0, t);
    c.normal(0.0, n);
    expectSamePoint(p, {0, 1, 0});
    expectSamePoint(t, {1, 0, 0});
    expectSamePoint(n, {0, -1, 0});  // from (0, 1) towards the centre
}

// A curve whose tangent writes x and y only, and is zero at t = 0.
class StillCurve : public qv_curve {
public:
    void tangent(double t, Point3& out) const override
    {
        out.x = t;
        out.y = 2 * t;
    }
};

TEST(BaseCurve, NormalKeepsTheCallersZAndAZeroTangentGivesAZeroNormal)
{
    StillCurve c;
    Point3 n{5, 5, 42};
    c.normal(1.0, n);
    // The base normal calls the overridden tangent and turns (1, 2) into (2, -1) without rescaling
    // it, so unit length is the tangent's duty.
    expectSamePoint(n, {2, -1, 42});
    c.normal(0.0, n);
    expectSamePoint(n, {0, -0.0, 42});
}

TEST(Normalisation, ZeroAndNotANumberLengthsAreLeftUnscaled)
{
    Point3 zero{0, 0, 3};
    normalisePlanar(zero);
    expectSamePoint(zero, {0, 0, 3});

    // Scaling by an infinite length would turn x into infinity / infinity, which is NaN. Keeping x
    // infinite shows that the vector was left alone.
    Point3 mixed{INFINITY, NAN, 0};
    normalisePlanar(mixed);
    EXPECT_EQ(mixed.x, INFINITY);
    EXPECT_TRUE(std::isnan(mixed.y));

    Point3 v{3, 4, 7};
    normalisePlanar(v);
    // The last digit of 0.6000000000000001 comes from multiplying by the reciprocal, 3 * 0.2;
    // dividing 3 by 5 gives 0.6 and would fail here.
    expectSamePoint(v, {0.6000000000000001, 0.8, 7});
}

// Where the squares of the components leave the normal doubles: too small to keep their digits,
// too small to be other than zero, too large to be finite.
TEST(Normalisation, VectorsTooSmallOrTooLargeToSquareStillComeOutOfUnitLength)
{
    // In the first case the squares round to 2 and 3 times the smallest denormal, giving a length
    // near 4.97e-162 instead of 5e-162. At 3e-200 they vanish, and at 3e200 they overflow. For the
    // last pair even the true length exceeds the largest double, so the components must be scaled
    // down before a length is taken.
    const struct {
        double x, y;
        double wantX, wantY;
    } cases[] = {
        {3e-162, -4e-162, 0.6, -0.8},
        {3.3e-162, -9.4e-300, 1.0, -9.4e-300 / 3.3e-162},
        {3e-200, 4e-200, 0.6, 0.8},
        {std::numeric_limits<double>::denorm_min(), 0.0, 1.0, 0.0},
        {-3e200, 4e200, -0.6, 0.8},
        {std::numeric_limits<double>::max(), std::numeric_limits<double>::max(), M_SQRT1_2,
         M_SQRT1_2},
    };
    for (const auto& c : cases) {
        Point3 v{c.x, c.y, 5};
        normalisePlanar(v);
        EXPECT_NEAR(v.x, c.wantX, 4e-16) << c.x << ", " << c.y;
        EXPECT_NEAR(v.y, c.wantY, 4e-16) << c.x << ", " << c.y;
        EXPECT_EQ(v.z, 5);
    }
}

}  // namespace
