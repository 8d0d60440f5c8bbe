/*
 * Drives a WindowState as a user would, with curve choices, zooms, pans, clicks, drags, wheel
 * notches and steps of t, and checks what the scene then shows. Requests change the zoom and
 * offset in the scene; viewWindow() combines these with the current curve's box, and
 * screenMapping() fits the result to an area in pixels. Curves have to be loaded before one can be
 * chosen, and choosing one resets the view, so the tests set zoom and pan after that. Refused
 * requests are checked by comparing a WindowSnapshot from before with one from after.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "curves/qv_curveList1.h"
#include "tests/support/window_snapshot.h"
#include "view/window_state.h"

namespace {

constexpr int kCircle = 0;    // default window x and y from -3 to 3
constexpr int kNephroid = 8;  // default window x from -5 to 3, y from -4 to 4
// For results that pass through several roundings. Where the arithmetic comes out the same bit for
// bit, the tests compare exactly instead.
constexpr double kRounding = 1e-12;
// The drawing area of the pointer cases (pixels).
constexpr AreaSize kArea = {600, 600};

// An exact comparison with no tolerance, so it suits only values that are copied or computed
// without a differing rounding. A NaN on either side fails.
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
        // The table has to be filled first, since makeCurrent looks the index up in it.
        w.loadCurves();
        w.makeCurrent(kCircle);
    }

    WindowState w;
};

TEST(WindowStateConstruction, BeforeAnyCurvePanningChangesOnlyTheOffset)
{
    WindowState w;
    // There is no curve, and so no box to build a window from, but the offset is still taken and
    // kept.
    w.setPanOffset(2, 3);
    expectPoint(w.scene.panOffset, {2, 3, 0});
    // Without a curve there is no view window.
    expectPoint(w.viewWindow().min, {0, 0, 0});
    EXPECT_EQ(w.scene.zoom, 1.0);
}

// The window is the box's centre plus the pan, give or take half the box divided by the zoom. For
// the circle at zoom 2 and pan (1, 0.5), x is 1 - 1.5 = -0.5 to 2.5 and y is 0.5 - 1.5 = -1 to 2.
// The depth shrinks with the zoom as well, from 2 to 1.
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
        // Both values are set in each case, so nothing carries over from the case before.
        w.setZoom(c.zoom);
        w.setPanOffset(c.pan.x, c.pan.y);
        expectPoint(w.viewWindow().min, c.viewMin);
        expectPoint(w.viewWindow().max, c.viewMax);
        expectPoint(w.viewWindow().size, c.viewSize);
    }
}

TEST_F(WindowStateTest, ZoomOfZeroChangesNothing)
{
    // Zoom and offset both leave their defaults first; otherwise a reset to the default view would
    // pass for no change.
    w.setZoom(3.0);
    w.setPanOffset(0.25, -1);
    const WindowSnapshot before(w);
    w.setZoom(0.0);
    EXPECT_TRUE(WindowSnapshot(w) == before);
}

TEST_F(WindowStateTest, ScreenMappingConvertsBothWays)
{
    const ScreenMapping m = w.screenMapping(400, 300);
    EXPECT_EQ(m.width(), 400);
    EXPECT_EQ(m.height(), 300);
    // Across, 400 pixels over 6 units give 66.67 a unit; down, 300 over 6 give 50, negative
    // because pixel rows count downward while world y grows upward.
    expectPoint(m.scale(), {66.66666666666667, -50, 0});
    // The view window's corners sit at the area's corners, world y upward.
    EXPECT_EQ(m.toPixel({-3, -3, 0}), (Pixel{0, 300}));
    EXPECT_EQ(m.toPixel({3, 3, 0}), (Pixel{400, 0}));

    const struct {
        int X, Y;
        double x, y;
    } pixels[] = {{0, 0, -3, 3}, {400, 300, 3, -3}, {200, 150, 0, 0}, {100, 75, -1.5, 1.5}};
    for (const auto& p : pixels) {
        // For pixel (100, 75), x is -3 + 100 / 400 * 6 = -1.5 and y is 3 - 75 / 300 * 6 = 1.5.
        const Point3 world = m.toWorld(p.X, p.Y);
        EXPECT_EQ(world.x, p.x) << p.X << "," << p.Y;
        EXPECT_EQ(world.y, p.y) << p.X << "," << p.Y;
        EXPECT_EQ(world.z, 0.0);
    }
}

TEST_F(WindowStateTest, ZeroSizedAreaGivesZeroScaleAndNoDivisionByZero)
{
    const struct {
        int width, height;
    } sizes[] = {{0, 300}, {400, 0}, {0, 0}};
    for (const auto& s : sizes) {
        SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
        const ScreenMapping m = w.screenMapping(s.width, s.height);
        // A side of zero pixels zeroes the scale of its own axis only; the other axis keeps
        // working.
        EXPECT_EQ(m.scale().x == 0.0, s.width == 0);
        EXPECT_EQ(m.scale().y == 0.0, s.height == 0);
        // On an axis without pixels there is nothing to divide by, so any position maps to the low
        // edge of the window.
        const Point3 world = m.toWorld(17, 23);
        EXPECT_TRUE(std::isfinite(world.x) && std::isfinite(world.y));
        if (s.width == 0) {
            EXPECT_EQ(world.x, w.viewWindow().min.x);
        }
        if (s.height == 0) {
            EXPECT_EQ(world.y, w.viewWindow().min.y);
        }
    }
}

TEST_F(WindowStateTest, PixelToWorldTakesPointerPositionsFarOutsideTheArea)
{
    const Point3 world = w.screenMapping(400, 300).toWorld(INT32_MIN, INT32_MIN);
    // About -3.2e7. The comparison is exact, so the expected value is worked out in the same
    // order: divide by the width, multiply by the size, add the low edge.
    EXPECT_EQ(world.x, -3.0 + INT32_MIN / 400.0 * 6.0);
    EXPECT_GT(world.y, 1e7);  // the 64-bit difference keeps the sign: far above the view
}

TEST_F(WindowStateTest, CurveNamesMatchIgnoringCaseFirstMatchWins)
{
    EXPECT_EQ(w.curveIndexByName("Circle"), 0);
    EXPECT_EQ(w.curveIndexByName("circle"), 0);
    EXPECT_EQ(w.curveIndexByName("LISSAJOUS"), 6);
    // The whole name has to match, spelled as the table spells it: one letter more or a trailing
    // space gives -1, and so does an empty name.
    EXPECT_EQ(w.curveIndexByName("cardiod"), 15);
    EXPECT_EQ(w.curveIndexByName("Cardioid"), -1);
    EXPECT_EQ(w.curveIndexByName("Circle "), -1);
    EXPECT_EQ(w.curveIndexByName(""), -1);
}

TEST_F(WindowStateTest, SelectingResetsViewButKeepsQKDDragAndLayers)
{
    // Every field gets a value other than its default, so the checks below can tell what was reset
    // from what was kept.
    w.setZoom(5);
    w.setPanOffset(1, 2);
    w.zoomMode = 1;
    w.scene.pedalPoint = {0.5, -0.25, 0};
    w.scene.inverseRadius = 2.5;
    w.scene.offsetDistance = 0.125;
    w.dragging = 1;
    w.scene.layers.set(5);

    w.makeCurrent(kNephroid);
    const qv_curve& c = *w.curveTable[kNephroid];
    EXPECT_EQ(w.currentCurve(), &c);
    EXPECT_EQ(w.currentIndex(), kNephroid);
    EXPECT_EQ(w.scene.zoom, 1.0);
    expectPoint(w.scene.panOffset, {0, 0, 0});
    // With zoom 1 and no pan the window is exactly the new curve's box.
    expectPoint(w.viewWindow().min, c.boxMin);
    expectPoint(w.viewWindow().max, c.boxMax);
    EXPECT_EQ(w.zoomMode, 0);
    expectPoint(w.scene.pedalPoint, {0.5, -0.25, 0});
    EXPECT_EQ(w.scene.inverseRadius, 2.5);
    EXPECT_EQ(w.scene.offsetDistance, 0.125);
    EXPECT_EQ(w.dragging, 1);
    EXPECT_EQ(w.scene.layers, LayerSet().set(5));
}

TEST_F(WindowStateTest, IndexOutsideTheTableLeavesNoCurveAndNothingElseChanged)
{
    w.setZoom(2);
    // -1 is what an unknown name looks up to, and 16 is the first index past the built-ins. Both
    // leave no current curve.
    for (int index : {-1, 16, 1000}) {
        // The pass before left no curve, and choosing one puts the zoom back to 1, so both steps
        // are repeated before the snapshot.
        w.makeCurrent(kCircle);
        w.setZoom(2);
        const WindowSnapshot before(w);
        w.makeCurrent(index);
        EXPECT_EQ(w.currentCurve(), nullptr) << index;
        WindowSnapshot after(w);
        // The curve is the one difference allowed. Copying it over lets the whole snapshot be
        // compared for all the rest.
        after.scene.curve = before.scene.curve;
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
    // The pan is the pressed point read in the already zoomed window. For the left click on the
    // circle the half width becomes 3 / 1.25 = 2.4, and pixel 450 of 600 reads -2.4 + 0.75 * 4.8 =
    // 1.2. The view then runs from 1.2 - 2.4 = -1.2 to 3.6. The middle button keeps the zoom and
    // only pans.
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
        // Choosing the curve has just switched zoom mode off, so this toggle turns it on in every
        // round. Swapping the two lines would make the press below start a drag.
        w.toggleZoomMode();
        w.scene.pedalPoint = {0.125, 0.5, 0};
        w.mouseDown(kArea, c.button, c.X, c.Y);
        EXPECT_EQ(w.scene.zoom, c.zoom);
        EXPECT_NEAR(w.scene.panOffset.x, c.pan.x, kRounding);
        EXPECT_NEAR(w.scene.panOffset.y, c.pan.y, kRounding);
        EXPECT_EQ(w.scene.panOffset.z, 0.0);
        EXPECT_NEAR(w.viewWindow().min.x, c.viewMin.x, kRounding);
        EXPECT_NEAR(w.viewWindow().min.y, c.viewMin.y, kRounding);
        EXPECT_NEAR(w.viewWindow().max.x, c.viewMax.x, kRounding);
        EXPECT_NEAR(w.viewWindow().max.y, c.viewMax.y, kRounding);
        // Zoom mode never moves Q nor starts a drag.
        expectPoint(w.scene.pedalPoint, {0.125, 0.5, 0});
        EXPECT_EQ(w.dragging, 0);
        EXPECT_EQ(w.zoomMode, 1);
    }
}

TEST_F(WindowStateTest, DragPlacesQUnderThePointerUntilRelease)
{
    EXPECT_FALSE(w.mouseMove(kArea, 10, 10));  // no press yet
    expectPoint(w.scene.pedalPoint, {0, 0, 0});

    w.mouseDown(kArea, MouseButton::Right, 150, 450);  // any button drags
    EXPECT_EQ(w.dragging, 1);
    // At 100 pixels a unit, column 150 is -3 + 1.5 and row 450 is 3 - 4.5. The press alone places
    // Q, before any move.
    EXPECT_EQ(w.scene.pedalPoint.x, -1.5);
    EXPECT_EQ(w.scene.pedalPoint.y, -1.5);

    EXPECT_TRUE(w.mouseMove(kArea, -60, 0));  // outside the area: Q outside the view
    // 60 pixels left of the area is 0.6 units past the edge at -3: the position is not held back
    // to the area.
    EXPECT_EQ(w.scene.pedalPoint.x, -3.6);
    EXPECT_EQ(w.scene.pedalPoint.y, 3.0);
    EXPECT_EQ(w.scene.pedalPoint.z, 0.0);

    w.mouseUp();
    EXPECT_EQ(w.dragging, 0);
    // The return value tells whether the move did anything; after the release it is false and Q
    // stays where the drag left it.
    EXPECT_FALSE(w.mouseMove(kArea, 300, 300));
    EXPECT_EQ(w.scene.pedalPoint.x, -3.6);
}

TEST_F(WindowStateTest, MovesInZoomModeChangeNothing)
{
    // This press comes before zoom mode and starts a drag, so the move below is not ignored merely
    // for want of a press.
    w.mouseDown(kArea, MouseButton::Left, 300, 300);
    w.toggleZoomMode();
    const WindowSnapshot before(w);
    EXPECT_FALSE(w.mouseMove(kArea, 100, 100));
    EXPECT_TRUE(WindowSnapshot(w) == before);
}

TEST_F(WindowStateTest, ZoomModeTogglesAndResetRestoresTheDefaultWindow)
{
    w.toggleZoomMode();
    EXPECT_EQ(w.zoomMode, 1);
    w.toggleZoomMode();
    EXPECT_EQ(w.zoomMode, 0);

    w.toggleZoomMode();
    // Zooms and pans at once, so the reset has both to undo.
    w.mouseDown(kArea, MouseButton::Left, 10, 20);
    w.scene.pedalPoint = {2, 2, 0};
    // The reset concerns the view and zoom mode only; Q keeps its place.
    w.resetView();
    EXPECT_EQ(w.zoomMode, 0);
    EXPECT_EQ(w.scene.zoom, 1.0);
    expectPoint(w.scene.panOffset, {0, 0, 0});
    expectPoint(w.viewWindow().min, {-3, -3, -1});
    expectPoint(w.viewWindow().max, {3, 3, 1});
    expectPoint(w.scene.pedalPoint, {2, 2, 0});
}

// False for an infinity as well as for a NaN in any coordinate.
bool finite(const Point3& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

TEST_F(WindowStateTest, HundredsOfZoomClicksKeepTheWindowFiniteAndResetRestoresIt)
{
    // Right clicks drive the zoom towards zero and left clicks towards infinity, which covers both
    // ends of the double range.
    for (MouseButton button : {MouseButton::Right, MouseButton::Left}) {
        SCOPED_TRACE(static_cast<int>(button));
        w.resetView();
        // The reset just above leaves zoom mode off, so the toggle reliably turns it on.
        w.toggleZoomMode();
        // Off centre, so every click also pans.
        for (int i = 0; i < 4000; ++i) {
            w.mouseDown(kArea, button, 450 + i % 7, 150 - i % 5);
            ASSERT_TRUE(isFinite(w.viewWindow())) << i;
            ASSERT_TRUE(finite(w.scene.panOffset)) << i;
            ASSERT_GT(w.scene.zoom, 0.0) << i;
        }
        // Out of zoom mode a press drags again, which the next check needs.
        w.toggleZoomMode();
        // A drag far outside the area of a window zoomed out as far as it goes leaves Q finite.
        w.mouseDown(kArea, MouseButton::Left, INT32_MAX, INT32_MIN);
        w.mouseMove(kArea, INT32_MIN, INT32_MAX);
        EXPECT_TRUE(finite(w.scene.pedalPoint));

        w.resetView();
        expectPoint(w.viewWindow().min, {-3, -3, -1});
        expectPoint(w.viewWindow().max, {3, 3, 1});
    }
}

TEST_F(WindowStateTest, RequestsWhoseWindowWouldOverflowAreIgnored)
{
    // A zoom of 1e-308 would stretch the circle's half width of 3 to 3e308, past the largest
    // double of about 1.8e308. A NaN has to be caught as well, since it would spread to every
    // corner of the window.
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
            // A refused zoom keeps the old value; it is not moved to the nearest one allowed.
            EXPECT_EQ(w.scene.zoom, 2.0);
        }
        // Zoom and pan are separate requests, so this has to hold whichever of the two was taken.
        EXPECT_TRUE(isFinite(w.viewWindow()));
        EXPECT_TRUE(finite(w.scene.panOffset));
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
        w.scene.pedalPoint = {0.125, 0.5, 0};
        // For the first case the half width becomes 2.4, and the pointer stands at three quarters,
        // 1.2 right of the centre. Keeping 1.5 there takes a pan of 0.3, where a zoom click at the
        // same pixel pans by 1.2.
        w.wheelZoom(kArea, c.X, c.Y, c.factor);
        EXPECT_EQ(w.scene.zoom, c.zoom);
        // The mapping is taken after the notch; one made earlier would still describe the old
        // window.
        const Point3 pointed = w.screenMapping(kArea.width, kArea.height).toWorld(c.X, c.Y);
        EXPECT_NEAR(pointed.x, c.pointed.x, kRounding);
        EXPECT_NEAR(pointed.y, c.pointed.y, kRounding);
        EXPECT_EQ(w.scene.panOffset.z, 0.0);
        // The wheel is no click: zoom mode, Q and the drag stay as they were.
        EXPECT_EQ(w.zoomMode, 0);
        EXPECT_EQ(w.dragging, 0);
        expectPoint(w.scene.pedalPoint, {0.125, 0.5, 0});
    }
}

TEST_F(WindowStateTest, WheelInThenOutByTheInverseFactorRestoresTheView)
{
    w.wheelZoom(kArea, 450, 150, kZoomInFactor);
    // The zoom-out factor of 2/3 is not the inverse of 1.25, so the inverse is formed here. 1.25 *
    // 0.8 gives exactly 1, while the two pans cancel only up to rounding.
    w.wheelZoom(kArea, 450, 150, 1.0 / kZoomInFactor);
    EXPECT_EQ(w.scene.zoom, 1.0);
    EXPECT_NEAR(w.scene.panOffset.x, 0.0, kRounding);
    EXPECT_NEAR(w.scene.panOffset.y, 0.0, kRounding);
    EXPECT_NEAR(w.viewWindow().min.x, -3.0, kRounding);
    EXPECT_NEAR(w.viewWindow().max.y, 3.0, kRounding);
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
        w.setZoom(2);
        // A view away from the default shows up a half-done notch, such as a zoom taken without
        // its pan, as well as a reset.
        w.setPanOffset(0.5, 0.25);
        const WindowSnapshot before(w);
        w.wheelZoom(kArea, r.X, r.Y, r.factor);
        EXPECT_TRUE(WindowSnapshot(w) == before);
    }

    // Before any curve is chosen there is no view to zoom.
    WindowState fresh;
    const WindowSnapshot before(fresh);
    fresh.wheelZoom(kArea, 10, 10, kZoomInFactor);
    EXPECT_TRUE(WindowSnapshot(fresh) == before);
}

// The widened side is the other side times the area's ratio, spread evenly about the centre. For
// the nephroid in 1000 x 500 pixels, x grows from 8 to 16 units about -1, giving -9 to 7, while y
// keeps -4 to 4.
struct EqualScalesCase {
    const char* what;
    int curve;
    AreaSize area;
    double zoom;
    Point3 pan;
    // The window shown, worked out by hand: the axis with more pixels per unit widened.
    double minX, maxX, minY, maxY;
};

TEST_F(WindowStateTest, EqualScalesWidenOneAxisAboutTheCentreAndKeepTheWholeWindow)
{
    const EqualScalesCase cases[] = {
        // 800 / 6 pixels per unit across against 400 / 6 down: x grows to 12 units.
        {"wide area", kCircle, {800, 400}, 1.0, {0, 0, 0}, -6, 6, -3, 3},
        {"tall area", kCircle, {300, 600}, 1.0, {0, 0, 0}, -3, 3, -6, 6},
        {"square area", kCircle, {600, 600}, 1.0, {0, 0, 0}, -3, 3, -3, 3},
        // The nephroid's window is 8 x 8 about (-1, 0).
        {"off-origin, wide", kNephroid, {1000, 500}, 1.0, {0, 0, 0}, -9, 7, -4, 4},
        {"off-origin, tall", kNephroid, {400, 800}, 1.0, {0, 0, 0}, -5, 3, -8, 8},
        // Zoomed 2 and panned: 3 x 3 about (1, 0.5), then 6 across.
        {"zoomed and panned", kCircle, {800, 400}, 2.0, {1, 0.5, 0}, -2, 4, -1, 2},
    };
    for (const EqualScalesCase& c : cases) {
        SCOPED_TRACE(c.what);
        w.makeCurrent(c.curve);
        w.setZoom(c.zoom);
        w.setPanOffset(c.pan.x, c.pan.y);
        // Off, the window is the scene's own.
        w.scene.equalScales = false;
        const ViewWindow own = w.screenMapping(c.area.width, c.area.height).view();
        EXPECT_EQ(own.min.x, w.viewWindow().min.x);
        EXPECT_EQ(own.max.y, w.viewWindow().max.y);

        w.scene.equalScales = true;
        // The widening depends on the area, so it appears in the mapping made for that area.
        // Nothing is cut off: the axis that is not widened keeps its full range.
        const ScreenMapping mapping = w.screenMapping(c.area.width, c.area.height);
        EXPECT_NEAR(mapping.view().min.x, c.minX, kRounding);
        EXPECT_NEAR(mapping.view().max.x, c.maxX, kRounding);
        EXPECT_NEAR(mapping.view().min.y, c.minY, kRounding);
        EXPECT_NEAR(mapping.view().max.y, c.maxY, kRounding);
        // The scale of y is negative because pixels count downward; it is negated so that equal
        // scales give a ratio of 1.
        EXPECT_NEAR(mapping.scale().x / -mapping.scale().y, 1.0, kRounding);
    }
}

TEST_F(WindowStateTest, ZoomClicksTheWheelAndResetKeepEqualScales)
{
    constexpr AreaSize kWide = {800, 400};
    // Makes a new mapping on each call, since every click changes the window behind it.
    const auto expectEqual = [&](const char* after) {
        SCOPED_TRACE(after);
        const ScreenMapping mapping = w.screenMapping(kWide.width, kWide.height);
        EXPECT_NEAR(mapping.scale().x / -mapping.scale().y, 1.0, kRounding);
    };
    w.makeCurrent(kNephroid);
    w.scene.equalScales = true;
    // Without zoom mode the two presses below would drag Q and leave the view alone.
    w.toggleZoomMode();
    w.mouseDown(kWide, MouseButton::Left, 700, 100);
    expectEqual("a zoom click in");
    w.mouseDown(kWide, MouseButton::Right, 20, 380);
    expectEqual("a zoom click out");
    // The wheel keeps the pointed world point under the pointer in the widened window as well.
    const Point3 pointed = w.screenMapping(kWide.width, kWide.height).toWorld(650, 50);
    w.wheelZoom(kWide, 650, 50, kZoomInFactor);
    expectEqual("a wheel notch");
    // The same pixel again, through the window after the notch.
    const Point3 still = w.screenMapping(kWide.width, kWide.height).toWorld(650, 50);
    EXPECT_NEAR(still.x, pointed.x, kRounding);
    EXPECT_NEAR(still.y, pointed.y, kRounding);
    w.resetView();
    expectEqual("1:1");
    // Equal scales are a setting of the scene and not part of the view, so the reset leaves them
    // on.
    EXPECT_TRUE(w.scene.equalScales);
}

// The table holds plain pointers to curves that the set owns. They are valid only as long as the
// set is, and emptying the table frees no curve.
TEST(WindowStateOwnership, TableBorrowsTheSetsCurves)
{
    WindowState w;
    w.loadCurves();
    ASSERT_EQ(w.curveCount, 16);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(w.curveTable[i], w.curveSet->curves[i].get());
    // Resizing does not carry the old entries over: even the first three slots come back null and
    // have to be filled again before use.
    w.resizeCurveTable(3);
    EXPECT_EQ(w.curveCount, 3);
    EXPECT_EQ(w.curveTable[0], nullptr);
    EXPECT_EQ(w.curveSet->count, 16);  // the curves themselves are untouched
    w.clearCurveTable();
    EXPECT_EQ(w.curveCount, 0);
    EXPECT_EQ(w.curveTable, nullptr);
}

}  // namespace

namespace {

// The circle runs from -2 pi to 2 pi (twelve-digit pi) in 300 steps.
TEST_F(WindowStateTest, TStepsStopAtTheEndsOfTheRangeAndSwitchTheCursorOn)
{
    // The reference stays good after another curve is chosen below, since the curve belongs to the
    // set and not to the selection.
    const qv_curve& circle = *w.currentCurve();
    const TRange range = tRangeOf(circle);
    EXPECT_EQ(range.low, circle.tMin);
    // The last t is one step short of tMax, so a range of 300 steps has its samples at 0 to 299.
    EXPECT_EQ(range.high, circle.tMax - circle.tStep);
    EXPECT_FALSE(w.scene.tCursor);
    w.setT(1.0);
    EXPECT_TRUE(w.scene.tCursor);
    EXPECT_EQ(w.scene.t, 1.0);
    w.stepT(1);
    EXPECT_EQ(w.scene.t, 1.0 + circle.tStep);
    w.stepT(-10);
    // The ten steps are added as one product. Ten single subtractions could round differently and
    // fail the exact comparison.
    EXPECT_EQ(w.scene.t, (1.0 + circle.tStep) + -10 * circle.tStep);
    // Far more than the 300 steps of the range: t stops at the end and does not wrap, unlike in
    // play.
    w.stepT(100000);
    EXPECT_EQ(w.scene.t, range.high);
    w.setT(-100.0);
    EXPECT_EQ(w.scene.t, range.low);
    // Play goes on past the high end from the low end again.
    w.setT(range.high - 0.25 * (range.high - range.low));
    // From a quarter before the high end, half the range overshoots by a quarter, and t lands a
    // quarter past the low end. The wider tolerance allows for the roundings of the wrap.
    w.playT(0.5);
    EXPECT_NEAR(w.scene.t, range.low + 0.25 * (range.high - range.low), kRounding * 100);
    // A curve whose range does not hold t puts it at its start.
    w.setT(range.high);
    w.makeCurrent(kNephroid);
    EXPECT_TRUE(tRangeOf(*w.currentCurve()).contains(w.scene.t));
}

TEST_F(WindowStateTest, QFollowsTAndArrowsMoveQByPixels)
{
    // Switched on before t is set, because it is setting t that moves Q onto the curve.
    w.scene.animation.qFollowsT = true;
    w.setT(0.5);
    Point3 p;
    w.currentCurve()->point(0.5, p);
    expectPoint(w.scene.pedalPoint, {p.x, p.y, 0});
    w.scene.animation.qFollowsT = false;
    // 600 pixels over the window's 6 world units: 100 pixels a unit, y upward.
    w.scene.pedalPoint = {0, 0, 0};
    w.moveQByPixels(kArea, 10, -1);
    // 10 pixels right at 100 a unit is 0.1; one pixel up is -1 in rows and +0.01 in y.
    EXPECT_NEAR(w.scene.pedalPoint.x, 0.1, kRounding);
    EXPECT_NEAR(w.scene.pedalPoint.y, 0.01, kRounding);
}

TEST_F(WindowStateTest, AConstantSetShowsTheCurveItsDefinitionSays)
{
    // The constant stands in the formula and in the range, so changing it moves the end of t too:
    // 2 at first, and 1 once a is 0.5.
    ASSERT_TRUE(w.defineTypedCurve("a = 1; x(t) = a*cos(t); y(t) = sin(t); t = 0 .. 2*a").done);
    w.setT(1.5);
    w.setZoom(2.0);
    // Kept to show that the list still holds this very curve after the constant changes.
    const auto* listed = w.currentCurve();
    const WindowState::CurveChange change = w.setConstant("a", 0.5);
    ASSERT_TRUE(change.done) << change.message;
    const auto* typed = dynamic_cast<const qv_curve_typed*>(w.currentCurve());
    ASSERT_NE(typed, nullptr);
    // Only the number of the constant is rewritten; the rest of the text stays as typed.
    EXPECT_EQ(typed->definition, "a = 0.5; x(t) = a*cos(t); y(t) = sin(t); t = 0 .. 2*a");
    EXPECT_EQ(w.typedCurveAt(w.curveCount - 1), listed) << "the list keeps its curve";
    // Unlike choosing a curve, setting a constant keeps the view, so the picture does not jump
    // while a value is varied.
    EXPECT_EQ(w.scene.zoom, 2.0);
    // t = 1.5 lies beyond the new range 0 .. 1: it goes to the start.
    EXPECT_EQ(w.scene.t, 0.0);
    // A name the definition does not contain is refused, not added as a new constant.
    EXPECT_FALSE(w.setConstant("b", 1.0).done);
    w.makeCurrent(kCircle);
    // A built-in has no definition to rewrite, so there the request is refused whatever the name.
    EXPECT_FALSE(w.setConstant("a", 1.0).done);
}

}  // namespace
