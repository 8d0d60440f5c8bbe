/*
 * Checks ownership and sizing in the curve sets. A set holds owning pointers in an array sized by
 * setCurveCount, and a curve holds parameter records sized by setParamCount; the tests read count
 * and array together, because a count of 0 must go with a null array. Destruction is observed
 * through a counter in the test that a curve's destructor raises. The built-in set is pinned by
 * name and position.
 */
#include <gtest/gtest.h>

#include <string>

#include "curves/qv_curveList.h"
#include "curves/qv_curveList1.h"

namespace {

// A curve that counts its destructions, to show the set destroys each curve once.
class CountedCurve : public qv_curve {
public:
    explicit CountedCurve(int& destroyed)
        : destroyed_(destroyed)
    {}
    ~CountedCurve() override { ++destroyed_; }

private:
    // Refers to the test's own counter, which must therefore outlive the set that owns the curve.
    int& destroyed_;
};

TEST(CurveList, StartsEmptyWithItsTexts)
{
    qv_curveList set;
    EXPECT_EQ(set.count, 0);
    EXPECT_EQ(set.curves, nullptr);
    EXPECT_STREQ(set.name, "Empty");
    EXPECT_STREQ(set.description, "Nothing Much");
    EXPECT_STREQ(set.author, "Nobody");
}

TEST(CurveList, SetCurveCountMakesEmptyEntriesAndNonPositiveLeavesNone)
{
    qv_curveList set;
    set.setCurveCount(3);
    ASSERT_EQ(set.count, 3);
    ASSERT_NE(set.curves, nullptr);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(set.curves[i], nullptr);

    for (int n : {0, -1, -1000}) {
        // Refilled on each pass, so that every n has three entries to release rather than an
        // already empty set.
        set.setCurveCount(3);
        set.setCurveCount(n);
        EXPECT_EQ(set.count, 0) << n;
        EXPECT_EQ(set.curves, nullptr) << n;
    }
}

TEST(CurveList, ResizingAndDestructionDestroyEachCurveOnceSkippingEmptyEntries)
{
    int destroyed = 0;
    {
        qv_curveList set;
        set.setCurveCount(4);
        set.curves[0] = std::make_unique<CountedCurve>(destroyed);
        set.curves[2] = std::make_unique<CountedCurve>(destroyed);
        // Resizing keeps no curve: entry 0 is destroyed along with entry 2 although index 0 is
        // still in range, so the counter reads 2.
        set.setCurveCount(2);
        EXPECT_EQ(destroyed, 2);
        // Entry 0 stays empty, so the set's destructor meets one empty and one filled entry, and
        // the total becomes 2 + 1 = 3.
        set.curves[1] = std::make_unique<CountedCurve>(destroyed);
    }
    EXPECT_EQ(destroyed, 3);
}

TEST(CurveList1, HoldsTheSixteenBuiltInCurvesInTheirOrder)
{
    const char* const names[] = {"Circle",
                                 "Line",
                                 "Sine",
                                 "Tangent",
                                 "Polynomial (5th degree)",
                                 "Hyperbola",
                                 "lissajous",
                                 "Clover",
                                 "Freeth's Nephroid",
                                 "Spiral 1",
                                 "Exponent",
                                 "Wacky 1",
                                 "Fermat's Spiral",
                                 "Fermat's Spiral (2)",
                                 "Hyperbolic Spiral",
                                 "Cardiod"};
    qv_curveList1 set;
    EXPECT_STREQ(set.name, "First Curve Set");
    EXPECT_STREQ(set.description, "Simple curves");
    EXPECT_STREQ(set.author, "Jem Parrock 19991126");
    // Stops the test on a wrong count, before the loop indexes the array up to 15.
    ASSERT_EQ(set.count, 16);
    for (int i = 0; i < 16; ++i) {
        ASSERT_NE(set.curves[i], nullptr) << i;
        EXPECT_STREQ(set.curves[i]->name, names[i]) << i;
        EXPECT_EQ(set.curves[i]->paramCount, 0) << i;
        EXPECT_EQ(set.curves[i]->params, nullptr) << i;
    }
}

TEST(CurveParams, SetParamCountMakesDefaultRecordsAndReleasesThem)
{
    qv_curve curve;
    EXPECT_EQ(curve.paramCount, 0);
    EXPECT_EQ(curve.params, nullptr);

    curve.setParamCount(3);
    ASSERT_EQ(curve.paramCount, 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_STREQ(curve.params[i].name, "default");
        EXPECT_STREQ(curve.params[i].description, "default");
        EXPECT_EQ(curve.params[i].value, 1.0);
    }
    for (int n : {0, -1}) {
        curve.setParamCount(3);
        curve.setParamCount(n);
        EXPECT_EQ(curve.paramCount, 0) << n;
        EXPECT_EQ(curve.params, nullptr) << n;
    }
}

}  // namespace
