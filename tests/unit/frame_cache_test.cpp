// The frame cache against the full repaint: after every action of long random sequences the
// cached frame must be the full repaint's byte for byte, the changed region must cover every pixel
// that changed, and the curve must be asked as the plain pass asks it, or not at all while Q is
// dragged.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "canvas/raster_canvas.h"
#include "canvas/trace_canvas.h"
#include "render/frame_cache.h"
#include "render/layer_table.h"
#include "render/pass_control.h"
#include "render/plot.h"
#include "render/sample_cache.h"
#include "tests/support/recording_curve.h"
#include "view/window_state.h"

namespace {

// Whether `shown` is, byte for byte, what renderPlot draws of `scene` on a fresh canvas.
::testing::AssertionResult sameAsFullRepaint(const Scene& scene, const RasterCanvas& shown)
{
    RasterCanvas fresh(shown.width(), shown.height());
    renderPlot(scene, {&fresh, shown.width(), shown.height()});
    const std::size_t count =
        static_cast<std::size_t>(shown.width()) * static_cast<std::size_t>(shown.height());
    std::size_t differing = 0;
    std::size_t first = count;
    for (std::size_t i = 0; i < count; ++i) {
        if (shown.data()[i] != fresh.data()[i]) {
            ++differing;
            if (first == count)
                first = i;
        }
    }
    if (differing == 0)
        return ::testing::AssertionSuccess();
    const int x = static_cast<int>(first % static_cast<std::size_t>(shown.width()));
    const int y = static_cast<int>(first / static_cast<std::size_t>(shown.width()));
    std::ostringstream hex;
    hex << std::hex << shown.data()[first] << " instead of " << fresh.data()[first];
    return ::testing::AssertionFailure()
           << differing << " pixels differ from the full repaint, the first at (" << x << ", " << y
           << "): " << hex.str();
}

// Whether the rectangles lie inside the area, do not overlap, and cover every pixel where `before`
// and `after` differ.
::testing::AssertionResult coversChanges(const ChangedRegion& region,
                                         const std::vector<std::uint32_t>& before,
                                         const RasterCanvas& after)
{
    const int width = after.width();
    const int height = after.height();
    std::vector<std::uint8_t> covered(static_cast<std::size_t>(width) * height, 0);
    for (const PixelRect& r : region.rects) {
        if (r.left < 0 || r.top < 0 || r.right > width || r.bottom > height || r.left >= r.right ||
            r.top >= r.bottom)
            return ::testing::AssertionFailure()
                   << "rectangle " << r.left << "," << r.top << "," << r.right << "," << r.bottom
                   << " is empty or outside the " << width << "x" << height << " area";
        for (int y = r.top; y < r.bottom; ++y) {
            for (int x = r.left; x < r.right; ++x) {
                std::uint8_t& mark = covered[static_cast<std::size_t>(y) * width + x];
                if (mark != 0)
                    return ::testing::AssertionFailure()
                           << "rectangles overlap at " << x << "," << y;
                mark = 1;
            }
        }
    }
    if (before.size() != covered.size())
        return ::testing::AssertionFailure() << "the area changed size but the region is partial";
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (before[i] != after.data()[i] && covered[i] == 0)
            return ::testing::AssertionFailure()
                   << "pixel " << i % width << "," << i / width << " changed outside the region";
    }
    return ::testing::AssertionSuccess();
}

std::vector<std::uint32_t> pixelsOf(const RasterCanvas& canvas)
{
    return {canvas.data(), canvas.data() + static_cast<std::size_t>(canvas.width()) *
                                               static_cast<std::size_t>(canvas.height())};
}

// The desktop window's drawing area and its record, drawn through one frame cache.
class CachedArea {
public:
    CachedArea(const char* curve, int width, int height)
        : canvas_(width, height)
    {
        window.loadCurves();
        window.makeCurrent(window.curveIndexByName(curve));
    }

    // One frame through the cache, checked against the full repaint and the previous frame.
    ::testing::AssertionResult drawAndCheck()
    {
        const bool sameSize = before_.size() == static_cast<std::size_t>(canvas_.width()) *
                                                    static_cast<std::size_t>(canvas_.height());
        window.scene.layers = switches;
        const ChangedRegion region =
            cache.drawFrame(window.scene, {&canvas_, canvas_.width(), canvas_.height()});
        ::testing::AssertionResult same = sameAsFullRepaint(window.scene, canvas_);
        if (!same)
            return same;
        if (sameSize) {
            ::testing::AssertionResult covered = coversChanges(region, before_, canvas_);
            if (!covered)
                return covered;
        } else if (canvas_.width() > 0 && canvas_.height() > 0 &&
                   !(region.rects.size() == 1 &&
                     region.rects[0] == PixelRect{0, 0, canvas_.width(), canvas_.height()})) {
            return ::testing::AssertionFailure() << "a resized area is not changed whole";
        }
        before_ = pixelsOf(canvas_);
        return ::testing::AssertionSuccess();
    }

    // The pointer pressed, then moved, to pixel (x, y) outside zoom mode: Q follows it.
    void dragTo(int x, int y)
    {
        const AreaSize area{canvas_.width(), canvas_.height()};
        if (window.dragging == 0)
            window.mouseDown(area, MouseButton::Left, x, y);
        else
            window.mouseMove(area, x, y);
    }

    RasterCanvas& canvas() { return canvas_; }

    WindowState window;
    FrameCache cache;
    LayerSet switches = allLayers();

private:
    RasterCanvas canvas_;
    std::vector<std::uint32_t> before_;
};

// A pixel coordinate for Q: mostly inside an axis of `size` pixels, sometimes well outside it.
int pointerCoordinate(std::mt19937& rng, int size)
{
    if (std::uniform_int_distribution<int>(0, 9)(rng) == 0)
        return std::uniform_int_distribution<int>(-4 * size - 100, 5 * size + 100)(rng);
    return std::uniform_int_distribution<int>(0, size > 0 ? size - 1 : 0)(rng);
}

// The curves the sequences run on: round, cusped, a hump, one with far points, one with a pole.
const char* const kCurves[] = {"Circle", "Cardiod", "Wacky 1", "Tangent", "Hyperbola"};

class FrameCacheSequence : public ::testing::TestWithParam<const char*> {};

TEST_P(FrameCacheSequence, DragMatchesFullRepaintAfterEveryMove)
{
    constexpr int kSteps = 300;
    CachedArea scene(GetParam(), 240, 180);
    std::mt19937 rng(20240611u);
    ASSERT_TRUE(scene.drawAndCheck());
    int x = 120;
    int y = 90;
    for (int step = 0; step < kSteps; ++step) {
        // Mostly the small moves of a hand on the mouse, now and then a jump.
        if (std::uniform_int_distribution<int>(0, 15)(rng) == 0) {
            x = pointerCoordinate(rng, 240);
            y = pointerCoordinate(rng, 180);
        } else {
            x += std::uniform_int_distribution<int>(-6, 6)(rng);
            y += std::uniform_int_distribution<int>(-6, 6)(rng);
        }
        scene.dragTo(x, y);
        ASSERT_TRUE(scene.drawAndCheck()) << "step " << step << ", Q at pixel " << x << "," << y;
    }
}

TEST_P(FrameCacheSequence, EachQLayerAloneIsRedrawnWithinItsRegion)
{
    // One layer that depends on Q over the curve, on an area of many tiles, Q jumping: the old
    // and the new drawing lie apart, little else changes, and the region must cover both.
    constexpr int kJumps = 40;
    const char* const qLayers[] = {"pedal",   "inverse-pedal", "doddle",    "orthotomic",
                                   "caustic", "inverse",       "osculating"};
    for (const char* layer : qLayers) {
        CachedArea scene(GetParam(), 480, 360);
        scene.switches = layersNamed({"curve", layer});
        std::mt19937 rng(31337u);
        ASSERT_TRUE(scene.drawAndCheck()) << layer;
        for (int jump = 0; jump < kJumps; ++jump) {
            scene.dragTo(pointerCoordinate(rng, 480), pointerCoordinate(rng, 360));
            ASSERT_TRUE(scene.drawAndCheck()) << layer << ", jump " << jump;
        }
    }
}

TEST_P(FrameCacheSequence, PlayWhileDraggingMatchesFullRepaintAfterEveryFrame)
{
    // Runs of steps of t (Play, or [ and ]) long enough for the cache to keep only what moves
    // with t apart, broken by moves of Q, which need every layer that depends on Q again, and now
    // and then the t-cursor switched: every frame must still be the full repaint's.
    constexpr int kPhases = 60;
    CachedArea scene(GetParam(), 240, 180);
    WindowState& w = scene.window;
    const TRange range = tRangeOf(*w.currentCurve());
    w.setT(0.5 * (range.low + range.high));
    std::mt19937 rng(4099u);
    ASSERT_TRUE(scene.drawAndCheck());
    int x = 100;
    int y = 80;
    for (int phase = 0; phase < kPhases; ++phase) {
        if (std::uniform_int_distribution<int>(0, 9)(rng) == 0)
            w.scene.tCursor = !w.scene.tCursor;
        const int tSteps = std::uniform_int_distribution<int>(1, 8)(rng);
        for (int step = 0; step < tSteps; ++step) {
            w.stepT(std::uniform_int_distribution<int>(0, 1)(rng) == 0 ? 1 : -3);
            ASSERT_TRUE(scene.drawAndCheck()) << "phase " << phase << ", step " << step << " of t";
        }
        const int qMoves = std::uniform_int_distribution<int>(0, 3)(rng);
        for (int move = 0; move < qMoves; ++move) {
            x += std::uniform_int_distribution<int>(-8, 8)(rng);
            y += std::uniform_int_distribution<int>(-8, 8)(rng);
            scene.dragTo(x, y);
            ASSERT_TRUE(scene.drawAndCheck()) << "phase " << phase << ", move " << move << " of Q";
        }
    }
}

TEST(FrameCache, AreasOfOddSizesAreRedrawnWithinTheirRegion)
{
    // Rows of one pixel, of two, and of a width no tile divides: the changed region must still
    // name the right rows. Wide areas have more tiles to a row than one word of marks holds,
    // exactly twice as many or a part of a word more.
    const std::pair<int, int> sizes[] = {{1, 300}, {2, 250}, {33, 301}, {1024, 70}, {1100, 90}};
    for (const auto& [width, height] : sizes) {
        for (const char* curve : {"Circle", "Tangent"}) {
            CachedArea scene(curve, width, height);
            std::mt19937 rng(4242u);
            ASSERT_TRUE(scene.drawAndCheck());
            for (int jump = 0; jump < 60; ++jump) {
                scene.dragTo(pointerCoordinate(rng, width), pointerCoordinate(rng, height));
                ASSERT_TRUE(scene.drawAndCheck())
                    << curve << " " << width << "x" << height << ", jump " << jump;
            }
        }
    }
}

enum class Action {
    MoveQ,
    QOnCurve,
    Curve,
    Switch,
    Resize,
    Zoom,
    WheelZoom,
    Pan,
    InverseRadius,
    Offset,
    SameFigures,
    Range,
    ForeignPaint,
    Invalidate,
    Redraw,
    TCursor,
    StepT,
};

// The curve it wraps, but ending at `tMax`: a curve of its own, as a typed curve edited in place of
// another is.
class RangedCurve : public qv_curve {
public:
    RangedCurve(std::shared_ptr<const qv_curve> inner, double end)
        : inner_(std::move(inner))
    {
        tMin = inner_->tMin;
        tMax = end;
        tStep = inner_->tStep;
        boxMin = inner_->boxMin;
        boxMax = inner_->boxMax;
    }
    void point(double t, Point3& out) const override { inner_->point(t, out); }
    void tangent(double t, Point3& out) const override { inner_->tangent(t, out); }
    void normal(double t, Point3& out) const override { inner_->normal(t, out); }

private:
    std::shared_ptr<const qv_curve> inner_;
};

// How often each action comes, out of the sum: Q moves most, as in use.
constexpr std::pair<Action, int> kActionWeights[] = {
    {Action::MoveQ, 40},       {Action::QOnCurve, 4},    {Action::Curve, 4},
    {Action::Switch, 8},       {Action::Resize, 4},      {Action::Zoom, 4},
    {Action::WheelZoom, 3},    {Action::Pan, 4},         {Action::InverseRadius, 4},
    {Action::Offset, 4},       {Action::SameFigures, 3}, {Action::Range, 3},
    {Action::ForeignPaint, 4}, {Action::Invalidate, 2},  {Action::Redraw, 5},
    {Action::TCursor, 4},      {Action::StepT, 12},
};

Action randomAction(std::mt19937& rng)
{
    int total = 0;
    for (const auto& entry : kActionWeights)
        total += entry.second;
    int pick = std::uniform_int_distribution<int>(0, total - 1)(rng);
    for (const auto& entry : kActionWeights) {
        if (pick < entry.second)
            return entry.first;
        pick -= entry.second;
    }
    return Action::Redraw;
}

// Applies one action to the scene; returns its name for the failure message.
std::string apply(Action action, CachedArea& scene, std::mt19937& rng, const char* firstCurve)
{
    WindowState& w = scene.window;
    RasterCanvas& canvas = scene.canvas();
    auto real = [&](double low, double high) {
        return std::uniform_real_distribution<double>(low, high)(rng);
    };
    switch (action) {
    case Action::MoveQ:
        scene.dragTo(pointerCoordinate(rng, canvas.width()),
                     pointerCoordinate(rng, canvas.height()));
        return "move Q";
    case Action::QOnCurve: {
        // Q exactly on a sample of the curve: the inverse sends it to infinity.
        const qv_curve& curve = *w.currentCurve();
        const int samples = static_cast<int>((curve.tMax - curve.tMin) / curve.tStep);
        double t = curve.tMin;
        for (int i = std::uniform_int_distribution<int>(0, samples)(rng); i > 0; --i)
            t = t + curve.tStep;
        curve.point(t, w.scene.pedalPoint);
        return "Q on the curve";
    }
    case Action::Curve: {
        // Mostly the sequence's own curve, else any built-in one.
        const bool own = std::uniform_int_distribution<int>(0, 1)(rng) == 0;
        const int index = own ? w.curveIndexByName(firstCurve)
                              : std::uniform_int_distribution<int>(0, w.curveCount - 1)(rng);
        w.makeCurrent(index);
        return std::string("curve ") + w.currentCurve()->name;
    }
    case Action::Switch: {
        const auto row = std::uniform_int_distribution<std::size_t>(0, kLayerCount - 1)(rng);
        scene.switches.flip(row);
        return std::string("switch ") + kLayers[row].name;
    }
    case Action::Resize: {
        // Now and then an area with no pixels, or one pixel wide.
        const bool collapsed = std::uniform_int_distribution<int>(0, 9)(rng) == 0;
        const int width = collapsed ? std::uniform_int_distribution<int>(0, 1)(rng)
                                    : std::uniform_int_distribution<int>(40, 260)(rng);
        const int height = std::uniform_int_distribution<int>(collapsed ? 0 : 30, 200)(rng);
        canvas.resize(width, height);
        return "resize to " + std::to_string(width) + "x" + std::to_string(height);
    }
    case Action::Zoom:
        w.setZoom(w.scene.zoom * (std::uniform_int_distribution<int>(0, 1)(rng) == 0
                                      ? kZoomInFactor
                                      : kZoomOutFactor));
        return "zoom";
    case Action::WheelZoom:
        w.wheelZoom({canvas.width(), canvas.height()}, pointerCoordinate(rng, canvas.width()),
                    pointerCoordinate(rng, canvas.height()),
                    std::uniform_int_distribution<int>(0, 1)(rng) == 0 ? 1.25 : 0.8);
        return "wheel zoom";
    case Action::Pan:
        w.setPanOffset(real(-2.0, 2.0), real(-2.0, 2.0));
        return "pan";
    case Action::InverseRadius:
        w.scene.inverseRadius = real(0.1, 3.0);
        return "k";
    case Action::Offset:
        w.scene.offsetDistance = real(0.05, 2.0);
        return "d";
    case Action::SameFigures:
        // Another curve object with the same range, window and texts, drawn the same: the
        // cache tells curves apart by the object, never by its figures.
        w.scene.curve = std::make_shared<RangedCurve>(w.scene.curve, w.currentCurve()->tMax);
        return "same figures";
    case Action::Range: {
        const qv_curve& curve = *w.currentCurve();
        const double tMax = curve.tMax - real(0.0, 0.3) * (curve.tMax - curve.tMin);
        w.scene.curve = std::make_shared<RangedCurve>(w.scene.curve, tMax);
        return "range";
    }
    case Action::ForeignPaint:
        // Another drawing on the same canvas, which the cache did not make.
        canvas.setPenColor({static_cast<std::uint8_t>(rng()), 7, 9});
        canvas.MoveTo(pointerCoordinate(rng, canvas.width()),
                      pointerCoordinate(rng, canvas.height()));
        canvas.LineTo(pointerCoordinate(rng, canvas.width()),
                      pointerCoordinate(rng, canvas.height()));
        return "foreign paint";
    case Action::Invalidate:
        scene.cache.invalidate();
        return "invalidate";
    case Action::Redraw:
        return "redraw";
    case Action::TCursor:
        w.scene.tCursor = !w.scene.tCursor;
        return w.scene.tCursor ? "t-cursor on" : "t-cursor off";
    case Action::StepT: {
        // A step of t as [ and ] make it, or a jump anywhere in the range.
        if (std::uniform_int_distribution<int>(0, 3)(rng) == 0) {
            const TRange range = tRangeOf(*w.currentCurve());
            w.setT(real(range.low, range.high));
        } else {
            w.stepT(std::uniform_int_distribution<int>(-10, 10)(rng));
        }
        return "t to " + std::to_string(w.scene.t);
    }
    }
    return "";
}

TEST_P(FrameCacheSequence, MixedActionsMatchFullRepaintAfterEveryStep)
{
    constexpr int kSteps = 400;
    CachedArea scene(GetParam(), 200, 150);
    std::mt19937 rng(7919u + static_cast<unsigned>(std::string(GetParam()).size()));
    ASSERT_TRUE(scene.drawAndCheck());
    std::deque<std::string> recent;
    for (int step = 0; step < kSteps; ++step) {
        recent.push_front(apply(randomAction(rng), scene, rng, GetParam()));
        if (recent.size() > 8)
            recent.pop_back();
        ::testing::AssertionResult same = scene.drawAndCheck();
        if (!same) {
            for (const std::string& action : recent)
                same << "; after " << action;
        }
        ASSERT_TRUE(same) << " (step " << step << ", latest action first)";
    }
}

INSTANTIATE_TEST_SUITE_P(Curves, FrameCacheSequence, ::testing::ValuesIn(kCurves),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             for (char& c : name) {
                                 if (c == ' ')
                                     c = '_';
                             }
                             return name;
                         });

// A window showing the recording wrapper of a built-in curve.
class RecordedScene {
public:
    RecordedScene(const char* curve, int width, int height)
        : canvas(width, height)
    {
        window.loadCurves();
        recording =
            std::make_unique<RecordingCurve>(*window.curveTable[window.curveIndexByName(curve)]);
        // The fixture owns the recording curve; the scene only points at it.
        window.makeCurrentCurve(
            std::shared_ptr<const qv_curve>(std::shared_ptr<const qv_curve>(), recording.get()));
        window.scene.pedalPoint = {0.3, -0.2, 0.0};
    }
    DrawingArea area() { return {&canvas, canvas.width(), canvas.height()}; }
    // The window's scene with exactly `layers` on.
    Scene with(const LayerSet& layers) const
    {
        Scene scene = window.scene;
        scene.layers = layers;
        return scene;
    }

    WindowState window;
    std::unique_ptr<RecordingCurve> recording;
    RasterCanvas canvas;
};

TEST(FrameCache, AsksTheCurveInThePlainPassOrderWhenEmpty)
{
    const LayerSet switchSets[] = {allLayers(), layersNamed({"curve", "pedal"}),
                                   layersNamed({"osculating", "involute", "caustic"}),
                                   layersNamed({"tangents", "evolute", "inverse"})};
    for (const char* curve : kCurves) {
        for (const LayerSet& switches : switchSets) {
            RecordedScene plain(curve, 160, 120);
            renderPlot(plain.with(switches), plain.area());

            RecordedScene cached(curve, 160, 120);
            FrameCache cache;
            cache.drawFrame(cached.with(switches), cached.area());
            EXPECT_EQ(cached.recording->callBits(), plain.recording->callBits()) << curve;
            EXPECT_FALSE(plain.recording->calls.empty());

            // Thrown away by a change of view, the cache asks in the same order again.
            cached.window.setZoom(1.25);
            plain.window.setZoom(1.25);
            cached.recording->calls.clear();
            plain.recording->calls.clear();
            cache.drawFrame(cached.with(switches), cached.area());
            renderPlot(plain.with(switches), plain.area());
            EXPECT_EQ(cached.recording->callBits(), plain.recording->callBits())
                << curve << " after a zoom";
        }
    }
}

TEST(FrameCache, DragAsksTheCurveNothingItAskedBefore)
{
    for (const char* curve : kCurves) {
        RecordedScene scene(curve, 200, 150);
        FrameCache cache;
        LayerSet withoutCircle = allLayers();
        withoutCircle.reset(layerIndex("osculating"));
        cache.drawFrame(scene.with(withoutCircle), scene.area());
        scene.recording->calls.clear();
        for (int step = 0; step < 20; ++step) {
            scene.window.scene.pedalPoint = {-1.0 + 0.1 * step, 0.05 * step, 0.0};
            cache.drawFrame(scene.with(withoutCircle), scene.area());
        }
        EXPECT_TRUE(scene.recording->calls.empty())
            << curve << ": asked " << scene.recording->calls.size() << " times";

        // The osculating circle refines the nearest point between samples, at ts that depend on Q;
        // every t the whole frame asked is answered by the cache.
        cache.drawFrame(scene.with(allLayers()), scene.area());
        const auto asked = scene.recording->callBits();
        const std::set<std::pair<char, std::uint64_t>> first(asked.begin(), asked.end());
        scene.recording->calls.clear();
        for (int step = 0; step < 20; ++step) {
            scene.window.scene.pedalPoint = {0.7 - 0.08 * step, -0.5 + 0.06 * step, 0.0};
            cache.drawFrame(scene.with(allLayers()), scene.area());
        }
        std::size_t askedAgain = 0;
        for (const auto& call : scene.recording->callBits())
            askedAgain += first.count(call);
        EXPECT_EQ(askedAgain, 0u) << curve;
    }
}

TEST(FrameCache, ChangedRegionIsWholeAreaThenOnlyWhatQTouches)
{
    CachedArea scene("Circle", 300, 200);
    scene.window.scene.layers = layersNamed({"curve", "pedal"});
    const DrawingArea area{&scene.canvas(), 300, 200};
    ChangedRegion region = scene.cache.drawFrame(scene.window.scene, area);
    ASSERT_EQ(region.rects.size(), 1u);
    EXPECT_EQ(region.rects[0], (PixelRect{0, 0, 300, 200}));

    // Nothing changed: nothing to present.
    EXPECT_TRUE(scene.cache.drawFrame(scene.window.scene, area).empty());

    // Q moved a little near the middle: the marker and the pedal move, most of the area stays.
    scene.window.scene.pedalPoint = {0.01, 0.0, 0.0};
    region = scene.cache.drawFrame(scene.window.scene, area);
    ASSERT_FALSE(region.empty());
    long long area1 = 0;
    for (const PixelRect& r : region.rects)
        area1 += static_cast<long long>(r.right - r.left) * (r.bottom - r.top);
    EXPECT_LT(area1, 300 * 200 / 2);
    EXPECT_TRUE(sameAsFullRepaint(scene.window.scene, scene.canvas()));
}

// A curve given by an equation is drawn once for its view: a frame that changes only Q, the
// theme or the legend draws it from what the cache kept, spending no work on it, and is still the
// full repaint's; a new view draws it again. With no real point in view the cache says so.
TEST(FrameCache, AnEquationIsDrawnOncePerView)
{
    CachedArea scene("Circle", 160, 120);
    ASSERT_TRUE(
        scene.window.defineTypedCurve("x^3 + y^3 = 3a x y; a = 1; window = -3 .. 3, -3 .. 3").done);
    scene.window.scene.layers = layersNamed({"grid", "curve", "pedal", "legend"});
    const DrawingArea area{&scene.canvas(), 160, 120};
    PassControl first;
    scene.cache.drawFrame(scene.window.scene, area, 1, &first);
    EXPECT_GT(first.work(), 0);
    EXPECT_TRUE(sameAsFullRepaint(scene.window.scene, scene.canvas()));
    EXPECT_FALSE(scene.cache.noRealPointInView());

    const struct {
        const char* what;
        void (*change)(Scene&);
    } changes[] = {
        {"Q dragged",
         [](Scene& s) {
             s.pedalPoint = {0.7, -0.4, 0.0};
         }},
        {"light theme", [](Scene& s) { s.theme = Theme::Light; }},
        {"legend off", [](Scene& s) { s.layers.reset(layerIndex("legend")); }},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        c.change(scene.window.scene);
        PassControl again;
        scene.cache.drawFrame(scene.window.scene, area, 1, &again);
        EXPECT_EQ(again.work(), 0);
        EXPECT_TRUE(sameAsFullRepaint(scene.window.scene, scene.canvas()));
    }

    scene.window.setZoom(2.0);
    PassControl zoomed;
    scene.cache.drawFrame(scene.window.scene, area, 1, &zoomed);
    EXPECT_GT(zoomed.work(), 0);
    EXPECT_TRUE(sameAsFullRepaint(scene.window.scene, scene.canvas()));

    ASSERT_TRUE(scene.window.defineTypedCurve("x^2 + y^2 = -1").done);
    scene.cache.drawFrame(scene.window.scene, area);
    EXPECT_TRUE(scene.cache.noRealPointInView());
}

TEST(FrameCache, OtherCanvasesAreDrawnByThePlainPass)
{
    CachedArea scene("Cardiod", 120, 90);
    TraceCanvas cached;
    TraceCanvas plain;
    scene.window.scene.layers = allLayers();
    const ChangedRegion region = scene.cache.drawFrame(scene.window.scene, {&cached, 120, 90});
    renderPlot(scene.window.scene, {&plain, 120, 90});
    EXPECT_EQ(cached.text(), plain.text());
    ASSERT_EQ(region.rects.size(), 1u);
    EXPECT_EQ(region.rects[0], (PixelRect{0, 0, 120, 90}));
}

TEST(FrameCache, NoCanvasOrNoCurveDrawsNothing)
{
    CachedArea scene("Circle", 50, 40);
    scene.window.scene.layers = allLayers();
    EXPECT_TRUE(scene.cache.drawFrame(scene.window.scene, {nullptr, 50, 40}).empty());
    scene.window.makeCurrent(-1);
    const std::vector<std::uint32_t> black = pixelsOf(scene.canvas());
    EXPECT_TRUE(scene.cache.drawFrame(scene.window.scene, {&scene.canvas(), 50, 40}).empty());
    EXPECT_EQ(pixelsOf(scene.canvas()), black);
}

// A frame stopped at any point of its work, whole or a step of Q, leaves nothing that the next
// frame reuses: that one is the full repaint's. The stops fall at fractions of the frame's own
// work, measured first, for a built-in in equal steps and for one drawn to the pixel (whose
// bounds report work too); and a canvas swapped in keeps the frame the cache knows by its
// revision.
TEST(FrameCache, AFrameStoppedPartWayLeavesTheNextWhole)
{
    for (const bool fine : {false, true}) {
        SCOPED_TRACE(fine ? "to the pixel" : "in equal steps");
        CachedArea scene("Cardiod", 160, 120);
        scene.window.scene.layers = allLayers();
        scene.window.scene.fine = fine;
        const DrawingArea area{&scene.canvas(), 160, 120};
        Scene moved = scene.window.scene;
        moved.pedalPoint = {0.4, -0.3, 0.0};

        PassControl measured;
        scene.cache.drawFrame(scene.window.scene, area, 1, &measured);
        PassControl measuredStep;
        scene.cache.drawFrame(moved, area, 1, &measuredStep);
        ASSERT_GT(measured.work(), 0);
        EXPECT_EQ(measured.layersDone(), measured.layersTotal());
        EXPECT_EQ(measured.layersTotal(), static_cast<int>(allLayers().count()));

        for (const double fraction : {0.0, 0.3, 0.9}) {
            SCOPED_TRACE(fraction);
            FrameCache cache;
            PassControl whole(static_cast<std::int64_t>(fraction * measured.work()));
            EXPECT_THROW(cache.drawFrame(scene.window.scene, area, 1, &whole), PassStopped);
            EXPECT_FALSE(cache.redrawsOnlyQ(scene.window.scene, area));
            cache.drawFrame(scene.window.scene, area);
            EXPECT_TRUE(sameAsFullRepaint(scene.window.scene, scene.canvas()));
            if (measuredStep.work() > 0) {
                // A step of Q that reports work (misses of the samples, bounds) stops as well.
                PassControl step(static_cast<std::int64_t>(fraction * measuredStep.work()));
                EXPECT_THROW(cache.drawFrame(moved, area, 1, &step), PassStopped);
                EXPECT_FALSE(cache.redrawsOnlyQ(moved, area));
            }
            cache.drawFrame(moved, area);
            EXPECT_TRUE(sameAsFullRepaint(moved, scene.canvas()));
        }

        // Stopped from outside before it starts: nothing is drawn that counts.
        FrameCache cache;
        PassControl stopped;
        stopped.stop();
        EXPECT_THROW(cache.drawFrame(scene.window.scene, area, 1, &stopped), PassStopped);
        EXPECT_FALSE(cache.redrawsOnlyQ(scene.window.scene, area));

        // Drawn into one canvas and swapped into another: the cache goes on with a step of Q there.
        RasterCanvas drawn(160, 120);
        cache.drawFrame(scene.window.scene, {&drawn, 160, 120});
        RasterCanvas shown(160, 120);
        shown.swap(drawn);
        EXPECT_TRUE(cache.redrawsOnlyQ(moved, {&shown, 160, 120}));
        EXPECT_FALSE(cache.redrawsOnlyQ(moved, {&drawn, 160, 120}));
        cache.drawFrame(moved, {&shown, 160, 120});
        EXPECT_TRUE(sameAsFullRepaint(moved, shown));
    }
}

// A curve that answers point(t) with x only, leaving y as the caller put it, as the contract
// allows.
class HalfWrittenCurve : public qv_curve {
public:
    void point(double t, Point3& out) const override { out.x = t; }
};

TEST(SampleCache, ServesOnlyWhatTheSourceWouldAnswer)
{
    HalfWrittenCurve source;
    SampleCache cache;
    cache.reset(&source);
    Point3 out = {5.0, 6.0, 7.0};
    cache.point(0.5, out);
    cache.serve();

    // The same caller's values: the kept answer.
    out = {5.0, 6.0, 7.0};
    cache.point(0.5, out);
    EXPECT_EQ(out.x, 0.5);
    EXPECT_EQ(out.y, 6.0);
    EXPECT_EQ(out.z, 7.0);
    // Another y: the source leaves it, so must the cache.
    out = {5.0, -1.0, 7.0};
    cache.point(0.5, out);
    EXPECT_EQ(out.y, -1.0);
    // A t never asked goes to the source.
    out = {};
    cache.point(0.25, out);
    EXPECT_EQ(out.x, 0.25);
    EXPECT_EQ(cache.size(), 1u);
}

// One of the canvas's painting calls at random coordinates around a w x h canvas, the same on
// every canvas given.
void paintRandomly(std::mt19937& rng, int w, int h, std::initializer_list<RasterCanvas*> canvases)
{
    auto coordinate = [&](int size) {
        return std::uniform_int_distribution<int>(-size, 2 * size)(rng);
    };
    const int kind = std::uniform_int_distribution<int>(0, 2)(rng);
    const Rgb pen = {static_cast<std::uint8_t>(100 + rng() % 100), 0, 0};
    const Rgb brush = {0, static_cast<std::uint8_t>(100 + rng() % 100), 0};
    const int x0 = coordinate(w);
    const int y0 = coordinate(h);
    const int x1 = coordinate(w);
    const int y1 = coordinate(h);
    for (RasterCanvas* canvas : canvases) {
        canvas->setPenColor(pen);
        canvas->setBrushColor(brush);
        if (kind == 0) {
            canvas->MoveTo(x0, y0);
            canvas->LineTo(x1, y1);
        } else if (kind == 1) {
            canvas->Ellipse(x0, y0, x1, y1);
        } else {
            canvas->FillRect(x0, y0, x1, y1);
        }
    }
}

TEST(RasterCanvasLog, NamesThePaintedPixelsInStraightRunsAndUndoes)
{
    constexpr int kWidth = 37;
    constexpr int kHeight = 23;
    std::mt19937 rng(99u);
    for (int round = 0; round < 300; ++round) {
        RasterCanvas a(kWidth, kHeight);
        RasterCanvas b(kWidth, kHeight);
        a.setBrushColor({1, 1, 1});
        a.FillRect(0, 0, kWidth, kHeight);
        b.setBrushColor({2, 2, 2});
        b.FillRect(0, 0, kWidth, kHeight);
        PaintLog log;
        ASSERT_TRUE(a.setPaintLog(&log));
        const RasterCanvas::Revision before = a.revision();
        // A few calls, so pixels are painted more than once.
        for (int call = 0; call < 3; ++call)
            paintRandomly(rng, kWidth, kHeight, {&a, &b});
        a.setPaintLog(nullptr);

        // Painted alike over different backgrounds, the painted pixels end the same on both.
        std::set<std::uint32_t> painted;
        for (std::uint32_t i = 0; i < kWidth * kHeight; ++i) {
            if (a.data()[i] == b.data()[i])
                painted.insert(i);
        }
        EXPECT_EQ(std::set<std::uint32_t>(log.begin(), log.end()), painted) << "round " << round;
        EXPECT_NE(a.revision(), before);

        // Undone last first, the log gives back the background it painted over.
        RasterCanvas undone(a);
        std::uint32_t* pixels = undone.data();
        for (std::size_t k = log.size(); k-- > 0;)
            pixels[log[k]] = log.previous(k);
        const std::uint32_t background = RasterCanvas::packRgb({1, 1, 1});
        for (std::uint32_t i = 0; i < kWidth * kHeight; ++i)
            ASSERT_EQ(pixels[i], background) << "round " << round << ", pixel " << i;

        // Each run steps to a neighbour every time, never turning back along either axis.
        std::size_t begin = 0;
        for (const std::size_t end : log.runEnds()) {
            ASSERT_LT(begin, end);
            int seenX = 0;
            int seenY = 0;
            for (std::size_t k = begin + 1; k < end; ++k) {
                const int dx =
                    static_cast<int>(log[k] % kWidth) - static_cast<int>(log[k - 1] % kWidth);
                const int dy =
                    static_cast<int>(log[k] / kWidth) - static_cast<int>(log[k - 1] / kWidth);
                ASSERT_TRUE(std::abs(dx) <= 1 && std::abs(dy) <= 1 && (dx != 0 || dy != 0))
                    << "round " << round << ", log entry " << k;
                ASSERT_TRUE(dx * seenX >= 0 && dy * seenY >= 0) << "round " << round;
                seenX = dx != 0 ? dx : seenX;
                seenY = dy != 0 ? dy : seenY;
            }
            begin = end;
        }
        EXPECT_EQ(begin, log.size());
    }
}

TEST(RasterCanvasLog, OffByDefaultAndRevisionsAreTheCanvasOwn)
{
    RasterCanvas a(10, 10);
    EXPECT_FALSE(a.logging());
    RasterCanvas copy(a);
    EXPECT_NE(copy.revision(), a.revision());
    const RasterCanvas::Revision read = a.revision();
    static_cast<void>(std::as_const(a).data());
    a.setPenColor({1, 2, 3});
    EXPECT_EQ(a.revision(), read);
    a.data()[0] = 0xFF000000u;
    EXPECT_NE(a.revision(), read);
}

}  // namespace
