#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "curves/qv_curveList1.h"

// The curve contract, checked for every built-in curve across its whole sweep.
namespace {

constexpr double kUnitTolerance = 1e-12;
// Central differences of step h ~ 1e-6 |t| agree with a correct derivative to about h^2 relative;
// a mistyped derivative is off by far more.
constexpr double kDirectionTolerance = 1e-6;
// Forward and backward differences disagreeing by more than this mark a cusp or a pole straddled
// by the difference, where no finite difference tells the direction.
constexpr double kSmoothTolerance = 1e-3;

double dot(const Point3& a, const Point3& b)
{
    return a.x * b.x + a.y * b.y;
}

Point3 unitDifference(const qv_curve& c, double from, double to)
{
    Point3 a, b;
    c.point(from, a);
    c.point(to, b);
    Point3 d{b.x - a.x, b.y - a.y, 0};
    const double length = std::hypot(d.x, d.y);
    return {d.x / length, d.y / length, 0};
}

class CurveContract : public ::testing::TestWithParam<int> {
protected:
    static qv_curveList1 set;
    const qv_curve& curve() const { return *set.curves[GetParam()]; }
};
qv_curveList1 CurveContract::set;

TEST_P(CurveContract, RangeAndWindowAreWellFormed)
{
    const qv_curve& c = curve();
    EXPECT_GT(c.tStep, 0.0);
    EXPECT_LT(c.tMin, c.tMax);
    EXPECT_LT(c.boxMin.x, c.boxMax.x);
    EXPECT_LT(c.boxMin.y, c.boxMax.y);
    EXPECT_EQ(c.boxMin.z, -1.0);
    EXPECT_EQ(c.boxMax.z, 1.0);
}

TEST_P(CurveContract, OperationsLeaveTheCallersZUntouched)
{
    const qv_curve& c = curve();
    for (double t = c.tMin; t <= c.tMax; t = t + c.tStep) {
        Point3 p{0, 0, 7.5}, tg{0, 0, -2.5}, n{0, 0, 0.25};
        c.point(t, p);
        c.tangent(t, tg);
        c.normal(t, n);
        ASSERT_EQ(p.z, 7.5) << "t = " << t;
        ASSERT_EQ(tg.z, -2.5) << "t = " << t;
        ASSERT_EQ(n.z, 0.25) << "t = " << t;
    }
}

TEST_P(CurveContract, TangentIsTheUnitDerivativeAndNormalIsItTurnedClockwise)
{
    const qv_curve& c = curve();
    int singular = 0;
    for (double t = c.tMin; t <= c.tMax; t = t + c.tStep) {
        Point3 tg, n;
        c.tangent(t, tg);
        c.normal(t, n);
        const double length = std::hypot(tg.x, tg.y);
        if (length == 0.0) {
            EXPECT_EQ(std::hypot(n.x, n.y), 0.0) << "t = " << t;
            continue;
        }
        ASSERT_NEAR(length, 1.0, kUnitTolerance) << "t = " << t;
        ASSERT_NEAR(dot(tg, n), 0.0, kUnitTolerance) << "t = " << t;
        // Clockwise: the normal is the tangent turned by -90 degrees, so tangent x normal < 0.
        ASSERT_NEAR(tg.x * n.y - tg.y * n.x, -1.0, kUnitTolerance) << "t = " << t;

        const double h = 1e-6 * std::fmax(1.0, std::fabs(t));
        const Point3 forward = unitDifference(c, t, t + h);
        const Point3 backward = unitDifference(c, t - h, t);
        if (dot(forward, backward) < 1.0 - kSmoothTolerance) {
            ++singular;
            continue;
        }
        const Point3 central = unitDifference(c, t - h, t + h);
        ASSERT_GT(dot(tg, central), 1.0 - kDirectionTolerance)
            << "t = " << t << ": tangent (" << tg.x << ", " << tg.y << ") against (" << central.x
            << ", " << central.y << ")";
    }
    // Only a cusp or a pole may escape the check, never a stretch of the curve.
    EXPECT_LE(singular, 2);
}

INSTANTIATE_TEST_SUITE_P(BuiltIn, CurveContract, ::testing::Range(0, 16),
                         [](const ::testing::TestParamInfo<int>& info) {
                             qv_curveList1 names;
                             std::string name = names.curves[info.param]->name;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

}  // namespace
