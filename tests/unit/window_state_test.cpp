#include <gtest/gtest.h>

#include <cmath>

#include "curves/qv_curveList1.h"
#include "tests/support/window_snapshot.h"
#include "view/window_state.h"

namespace {

constexpr int kCircle = 0;    // default window x and y from -3 to 3
constexpr int kNephroid = 8;  // default window x from -5 to 3, y from -4 to 4
constexpr double kRounding = 1e-12;

void expectPoint(const Point3& actual, const Point3& expected)
{
    EXPECT_EQ(actual.x, expected.x);
    EXPECT_EQ(actual.y, expected.y);
    EXPECT_EQ(actual.z, expected.z);
}

// A window with the built-in curves loaded and one selected.
class WindowStateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        w.loadCurves();
        w.makeCurrent(kCircle);
    }

    WindowState w;
};

TEST(WindowStateConstruction, BeforeAnyCurvePanningChangesOnlyTheOffset)
{
    WindowState w;
    w.setPanOffset(2, 3);
    expectPoint(w.panOffset, {2, 3, 0});
    expectPoint(w.viewMin, {0, 0, 0});
    EXPECT_EQ(w.zoom, 0.0);
}

struct ViewCase {
    double zoom;
    Point3 pan;
    Point3 viewMin;
    Point3 viewMax;
    Point3 viewSize;
};

TEST_F(WindowStateTest, ViewWindowFollowsZoomAndPan)
{
    const ViewCase cases[] = {
        {1.0, {0, 0, 0}, {-3, -3, -1}, {3, 3, 1}, {6, 6, 2}},
        {1.25, {0, 0, 0}, {-2.4, -2.4, -0.8}, {2.4, 2.4, 0.8}, {4.8, 4.8, 1.6}},
        {2.0, {1, 0.5, 0}, {-0.5, -1, -0.5}, {2.5, 2, 0.5}, {3, 3, 1}},
    };
    for (const ViewCase& c : cases) {
        SCOPED_TRACE(c.zoom);
        w.setZoom(c.zoom);
        w.setPanOffset(c.pan.x, c.pan.y);
        expectPoint(w.viewMin, c.viewMin);
        expectPoint(w.viewMax, c.viewMax);
        expectPoint(w.viewSize, c.viewSize);
    }
}

TEST_F(WindowStateTest, ZoomOfZeroChangesNothing)
{
    w.setZoom(3.0);
    w.setPanOffset(0.25, -1);
    const WindowSnapshot before(w);
    w.setZoom(0.0);
    EXPECT_TRUE(WindowSnapshot(w) == before);
}

TEST_F(WindowStateTest, ScreenMappingAndPixelToWorld)
{
    w.setScreen(400, 300);
    EXPECT_EQ(w.screenMin.x, 0);
    EXPECT_EQ(w.screenMin.y, 300);
    EXPECT_EQ(w.screenMax.x, 400);
    EXPECT_EQ(w.screenMax.y, 0);
    EXPECT_EQ(w.screenSize.x, 400);
    EXPECT_EQ(w.screenSize.y, -300);
    EXPECT_EQ(w.screenSize.z, 0);
    expectPoint(w.scale, {66.66666666666667, -50, 0});

    const struct {
        int X, Y;
        double x, y;
    } pixels[] = {{0, 0, -3, 3}, {400, 300, 3, -3}, {200, 150, 0, 0}, {100, 75, -1.5, 1.5}};
    for (const auto& p : pixels) {
        double x = 99, y = 99;
        w.pixelToWorld(p.X, p.Y, x, y);
        EXPECT_EQ(x, p.x) << p.X << "," << p.Y;
        EXPECT_EQ(y, p.y) << p.X << "," << p.Y;
    }
}

TEST_F(WindowStateTest, ZeroSizedAreaGivesZeroScaleAndNoDivisionByZero)
{
    const struct {
        int width, height;
    } sizes[] = {{0, 300}, {400, 0}, {0, 0}};
    for (const auto& s : sizes) {
        SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
        w.setScreen(s.width, s.height);
        EXPECT_EQ(w.scale.x == 0.0, s.width == 0);
        EXPECT_EQ(w.scale.y == 0.0, s.height == 0);
        double x = 0, y = 0;
        w.pixelToWorld(17, 23, x, y);
        EXPECT_TRUE(std::isfinite(x) && std::isfinite(y));
        if (s.width == 0) {
            EXPECT_EQ(x, w.viewMin.x);
        }
        if (s.height == 0) {
            EXPECT_EQ(y, w.viewMin.y);
        }
    }
}

TEST_F(WindowStateTest, PixelToWorldTakesPointerPositionsFarOutsideTheArea)
{
    w.setScreen(400, 300);
    double x = 0, y = 0;
    w.pixelToWorld(INT32_MIN, INT32_MIN, x, y);
    EXPECT_EQ(x, -3.0 + INT32_MIN / 400.0 * 6.0);
    EXPECT_GT(y, 1e7);  // the 64-bit difference keeps the sign: far above the view
}

TEST_F(WindowStateTest, CurveNamesMatchIgnoringCaseFirstMatchWins)
{
    EXPECT_EQ(w.curveIndexByName("Circle"), 0);
    EXPECT_EQ(w.curveIndexByName("circle"), 0);
    EXPECT_EQ(w.curveIndexByName("LISSAJOUS"), 6);
    EXPECT_EQ(w.curveIndexByName("cardiod"), 15);
    EXPECT_EQ(w.curveIndexByName("Cardioid"), -1);
    EXPECT_EQ(w.curveIndexByName("Circle "), -1);
    EXPECT_EQ(w.curveIndexByName(""), -1);
}

TEST_F(WindowStateTest, SelectingResetsViewAndRangeButKeepsQDragAndSwitches)
{
    w.setZoom(5);
    w.setPanOffset(1, 2);
    w.zoomMode = 1;
    w.pedalPoint = {0.5, -0.25, 0};
    w.dragging = 1;
    w.showEvolute = 1;

    w.makeCurrent(kNephroid);
    const qv_curve& c = *w.curveTable[kNephroid];
    EXPECT_EQ(w.currentCurve, &c);
    EXPECT_EQ(w.zoom, 1.0);
    expectPoint(w.panOffset, {0, 0, 0});
    expectPoint(w.viewMin, c.boxMin);
    expectPoint(w.viewMax, c.boxMax);
    EXPECT_EQ(w.zoomMode, 0);
    EXPECT_EQ(w.tMin, c.tMin);
    EXPECT_EQ(w.tMax, c.tMax);
    EXPECT_EQ(w.tStep, c.tStep);
    expectPoint(w.pedalPoint, {0.5, -0.25, 0});
    EXPECT_EQ(w.dragging, 1);
    EXPECT_EQ(w.showEvolute, 1);
}

TEST_F(WindowStateTest, IndexOutsideTheTableLeavesNoCurveAndNothingElseChanged)
{
    w.setZoom(2);
    for (int index : {-1, 16, 1000}) {
        w.makeCurrent(kCircle);
        w.setZoom(2);
        const WindowSnapshot before(w);
        w.makeCurrent(index);
        EXPECT_EQ(w.currentCurve, nullptr) << index;
        WindowSnapshot after(w);
        after.currentCurve = before.currentCurve;
        EXPECT_TRUE(after == before) << index;
    }
}

// Zoom clicks on a 600 x 600 drawing area.
struct ZoomClickCase {
    int curve;
    MouseButton button;
    int X, Y;
    double zoom;
    Point3 pan;
    Point3 viewMin;
    Point3 viewMax;
};

TEST_F(WindowStateTest, ZoomClicksZoomAboutTheCentreThenPanToThePressedPoint)
{
    const ZoomClickCase cases[] = {
        {kCircle, MouseButton::Left, 450, 150, 1.25, {1.2, 1.2, 0}, {-1.2, -1.2}, {3.6, 3.6}},
        {kCircle,
         MouseButton::Right,
         450,
         150,
         0.6666666666666666,
         {2.25, 2.25, 0},
         {-2.25, -2.25},
         {6.75, 6.75}},
        {kCircle, MouseButton::Middle, 450, 150, 1.0, {1.5, 1.5, 0}, {-1.5, -1.5}, {4.5, 4.5}},
        // Not centred on the origin: the offset is the world point itself, so the view centre
        // moves to the default centre plus that point.
        {kNephroid, MouseButton::Left, 300, 300, 1.25, {-1, 0, 0}, {-5.2, -3.2}, {1.2, 3.2}},
    };
    for (const ZoomClickCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.button));
        w.makeCurrent(c.curve);
        w.setScreen(600, 600);
        w.toggleZoomMode();
        w.pedalPoint = {0.125, 0.5, 0};
        w.mouseDown(c.button, c.X, c.Y);
        EXPECT_EQ(w.zoom, c.zoom);
        EXPECT_NEAR(w.panOffset.x, c.pan.x, kRounding);
        EXPECT_NEAR(w.panOffset.y, c.pan.y, kRounding);
        EXPECT_EQ(w.panOffset.z, 0.0);
        EXPECT_NEAR(w.viewMin.x, c.viewMin.x, kRounding);
        EXPECT_NEAR(w.viewMin.y, c.viewMin.y, kRounding);
        EXPECT_NEAR(w.viewMax.x, c.viewMax.x, kRounding);
        EXPECT_NEAR(w.viewMax.y, c.viewMax.y, kRounding);
        // Zoom mode never moves Q nor starts a drag.
        expectPoint(w.pedalPoint, {0.125, 0.5, 0});
        EXPECT_EQ(w.dragging, 0);
        EXPECT_EQ(w.zoomMode, 1);
    }
}

TEST_F(WindowStateTest, DragPlacesQUnderThePointerUntilRelease)
{
    w.setScreen(600, 600);
    EXPECT_FALSE(w.mouseMove(10, 10));  // no press yet
    expectPoint(w.pedalPoint, {0, 0, 0});

    w.mouseDown(MouseButton::Right, 150, 450);  // any button drags
    EXPECT_EQ(w.dragging, 1);
    EXPECT_EQ(w.pedalPoint.x, -1.5);
    EXPECT_EQ(w.pedalPoint.y, -1.5);

    EXPECT_TRUE(w.mouseMove(-60, 0));  // outside the area: Q outside the view
    EXPECT_EQ(w.pedalPoint.x, -3.6);
    EXPECT_EQ(w.pedalPoint.y, 3.0);
    EXPECT_EQ(w.pedalPoint.z, 0.0);

    w.mouseUp();
    EXPECT_EQ(w.dragging, 0);
    EXPECT_FALSE(w.mouseMove(300, 300));
    EXPECT_EQ(w.pedalPoint.x, -3.6);
}

TEST_F(WindowStateTest, MovesInZoomModeChangeNothing)
{
    w.setScreen(600, 600);
    w.mouseDown(MouseButton::Left, 300, 300);
    w.toggleZoomMode();
    const WindowSnapshot before(w);
    EXPECT_FALSE(w.mouseMove(100, 100));
    EXPECT_TRUE(WindowSnapshot(w) == before);
}

TEST_F(WindowStateTest, ZoomModeTogglesAndResetRestoresTheDefaultWindow)
{
    w.toggleZoomMode();
    EXPECT_EQ(w.zoomMode, 1);
    w.toggleZoomMode();
    EXPECT_EQ(w.zoomMode, 0);

    w.toggleZoomMode();
    w.setScreen(600, 600);
    w.mouseDown(MouseButton::Left, 10, 20);
    w.pedalPoint = {2, 2, 0};
    w.resetView();
    EXPECT_EQ(w.zoomMode, 0);
    EXPECT_EQ(w.zoom, 1.0);
    expectPoint(w.panOffset, {0, 0, 0});
    expectPoint(w.viewMin, {-3, -3, -1});
    expectPoint(w.viewMax, {3, 3, 1});
    expectPoint(w.pedalPoint, {2, 2, 0});
}

bool finite(const Point3& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

TEST_F(WindowStateTest, HundredsOfZoomClicksKeepTheWindowFiniteAndResetRestoresIt)
{
    for (MouseButton button : {MouseButton::Right, MouseButton::Left}) {
        SCOPED_TRACE(static_cast<int>(button));
        w.resetView();
        w.setScreen(600, 600);
        w.toggleZoomMode();
        // Off centre, so every click also pans.
        for (int i = 0; i < 4000; ++i) {
            w.mouseDown(button, 450 + i % 7, 150 - i % 5);
            ASSERT_TRUE(finite(w.viewMin) && finite(w.viewMax) && finite(w.viewSize)) << i;
            ASSERT_TRUE(finite(w.panOffset)) << i;
            ASSERT_GT(w.zoom, 0.0) << i;
        }
        w.toggleZoomMode();
        // A drag far outside the area of a window zoomed out as far as it goes leaves Q finite.
        w.mouseDown(MouseButton::Left, INT32_MAX, INT32_MIN);
        w.mouseMove(INT32_MIN, INT32_MAX);
        EXPECT_TRUE(finite(w.pedalPoint));

        w.resetView();
        expectPoint(w.viewMin, {-3, -3, -1});
        expectPoint(w.viewMax, {3, 3, 1});
    }
}

TEST_F(WindowStateTest, RequestsWhoseWindowWouldOverflowAreIgnored)
{
    const struct {
        double zoom, panX, panY;
    } requests[] = {{1e-308, 0, 0}, {1, 1.7e308, 0}, {1, 0, -1.7e308}, {1, NAN, 0}, {NAN, 0, 0}};
    for (const auto& r : requests) {
        w.resetView();
        w.setZoom(2);
        w.setPanOffset(0.5, 0.25);
        const WindowSnapshot before(w);
        w.setZoom(r.zoom);
        w.setPanOffset(r.panX, r.panY);
        const bool zoomAccepted = std::isfinite(r.zoom) && r.zoom > 1e-300;
        if (!zoomAccepted) {
            EXPECT_EQ(w.zoom, 2.0);
        }
        EXPECT_TRUE(finite(w.viewMin) && finite(w.viewMax) && finite(w.viewSize));
        EXPECT_TRUE(finite(w.panOffset));
        if (!zoomAccepted &&
            !(std::isfinite(r.panX) && std::fabs(r.panX) < 1e300 && std::fabs(r.panY) < 1e300)) {
            EXPECT_TRUE(WindowSnapshot(w) == before);
        }
    }
}

// Wheel notches on a 600 x 600 drawing area: the world point under the pointer stays there.
struct WheelCase {
    const char* what;
    int curve;
    int X, Y;
    double factor;
    double zoom;
    Point3 pointed;  // the world point under (X, Y) before and after
};

TEST_F(WindowStateTest, WheelZoomKeepsTheWorldPointUnderThePointer)
{
    const WheelCase cases[] = {
        {"in, upper right", kCircle, 450, 150, kZoomInFactor, 1.25, {1.5, 1.5, 0}},
        {"out, upper right", kCircle, 450, 150, kZoomOutFactor, 0.6666666666666666, {1.5, 1.5, 0}},
        {"in, at the centre", kCircle, 300, 300, kZoomInFactor, 1.25, {0, 0, 0}},
        {"in, off-origin window", kNephroid, 0, 600, kZoomInFactor, 1.25, {-5, -4, 0}},
        {"in, outside the area", kCircle, -300, 900, kZoomInFactor, 1.25, {-6, -6, 0}},
    };
    for (const WheelCase& c : cases) {
        SCOPED_TRACE(c.what);
        w.makeCurrent(c.curve);
        w.setScreen(600, 600);
        w.pedalPoint = {0.125, 0.5, 0};
        w.wheelZoom(c.X, c.Y, c.factor);
        EXPECT_EQ(w.zoom, c.zoom);
        double x = 0.0;
        double y = 0.0;
        w.pixelToWorld(c.X, c.Y, x, y);
        EXPECT_NEAR(x, c.pointed.x, kRounding);
        EXPECT_NEAR(y, c.pointed.y, kRounding);
        EXPECT_EQ(w.panOffset.z, 0.0);
        // The wheel is no click: zoom mode, Q and the drag stay as they were.
        EXPECT_EQ(w.zoomMode, 0);
        EXPECT_EQ(w.dragging, 0);
        expectPoint(w.pedalPoint, {0.125, 0.5, 0});
    }
}

TEST_F(WindowStateTest, WheelInThenOutByTheInverseFactorRestoresTheView)
{
    w.setScreen(600, 600);
    w.wheelZoom(450, 150, kZoomInFactor);
    w.wheelZoom(450, 150, 1.0 / kZoomInFactor);
    EXPECT_EQ(w.zoom, 1.0);
    EXPECT_NEAR(w.panOffset.x, 0.0, kRounding);
    EXPECT_NEAR(w.panOffset.y, 0.0, kRounding);
    EXPECT_NEAR(w.viewMin.x, -3.0, kRounding);
    EXPECT_NEAR(w.viewMax.y, 3.0, kRounding);
}

TEST_F(WindowStateTest, WheelNotchesWhoseWindowWouldNotBeFiniteChangeNothing)
{
    const struct {
        const char* what;
        int X, Y;
        double factor;
    } refused[] = {
        {"zoomed out past the double range", 450, 150, 1e-308},
        {"a pan past the double range", INT32_MAX, INT32_MIN, 1e-302},
        {"zero", 450, 150, 0.0},
        {"negative", 450, 150, -1.25},
        {"not a number", 450, 150, NAN},
        {"infinite", 450, 150, INFINITY},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.what);
        w.resetView();
        w.setScreen(600, 600);
        w.setZoom(2);
        w.setPanOffset(0.5, 0.25);
        const WindowSnapshot before(w);
        w.wheelZoom(r.X, r.Y, r.factor);
        EXPECT_TRUE(WindowSnapshot(w) == before);
    }

    // Before any curve is chosen there is no view to zoom.
    WindowState fresh;
    const WindowSnapshot before(fresh);
    fresh.wheelZoom(10, 10, kZoomInFactor);
    EXPECT_TRUE(WindowSnapshot(fresh) == before);
}

TEST(WindowStateOwnership, TableBorrowsTheSetsCurves)
{
    WindowState w;
    w.loadCurves();
    ASSERT_EQ(w.curveCount, 16);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(w.curveTable[i], w.curveSet->curves[i].get());
    w.resizeCurveTable(3);
    EXPECT_EQ(w.curveCount, 3);
    EXPECT_EQ(w.curveTable[0], nullptr);
    EXPECT_EQ(w.curveSet->count, 16);  // the curves themselves are untouched
    w.clearCurveTable();
    EXPECT_EQ(w.curveCount, 0);
    EXPECT_EQ(w.curveTable, nullptr);
}

}  // namespace
