/*
 * Runs plot passes onto a canvas that writes its calls down as text, then checks that text or the
 * records parsed from it. The fixture PassTest puts a curve into a WindowState, switches layers on
 * and renders; a test then compares the records exactly, or picks out one layer's path by its pen
 * colour and turns the pixels back into world points. Zoom, pan and Q are set after show, which
 * puts the curve in its default window. The conversion back to the world reads the area stored by
 * the last pass, so it has to follow that pass. Geometry is checked against curves whose pedals,
 * evolutes and envelopes are known in closed form.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "canvas/trace_canvas.h"
#include "curves/qv_curveList1.h"
#include "render/break_rule.h"
#include "render/envelope.h"
#include "render/layer_table.h"
#include "render/pass.h"
#include "render/plot.h"
#include "tests/support/recording_curve.h"
#include "tests/support/trace_records.h"
#include "tests/support/window_snapshot.h"
#include "view/screen_mapping.h"

namespace {

// Indices into the built-in set. The expected values rest on their shapes: the unit circle about
// the origin, the stretch of the x axis from -1 to 1, and the parabola y = x^2 / 2.
constexpr int kCircle = 0;
constexpr int kLine = 1;
constexpr int kPolynomial = 4;

// A curve made of functions, with its own range and window, for fixtures no built-in curve shows.
class FixtureCurve : public qv_curve {
public:
    // Unless a test replaces them, the curve stands still at the origin with its tangent along x.
    // Neither function writes z, so z keeps what the caller had in it.
    std::function<void(double, Point3&)> pointAt = [](double, Point3& out) { out.x = out.y = 0; };
    std::function<void(double, Point3&)> tangentAt = [](double, Point3& out) {
        out.x = 1;
        out.y = 0;
    };
    void point(double t, Point3& out) const override { pointAt(t, out); }
    void tangent(double t, Point3& out) const override { tangentAt(t, out); }
};

// A window showing `curve` in its default window, as a curve selection leaves it.
class PassTest : public ::testing::Test {
protected:
    void show(qv_curve& curve)
    {
        // The table gets the curve's address, so the curve has to live as long as passes are
        // drawn. The entry is filled before makeCurrent picks it by its index.
        w.resizeCurveTable(1);
        w.curveTable[0] = &curve;
        w.makeCurrent(0);
    }
    void showBuiltIn(int index) { show(*set.curves[index]); }

    // The trace of one pass over a width x height area with `layers` on.
    std::string trace(int width, int height, const LayerSet& layers)
    {
        // Stored for mapping, world and pixelSize, which would otherwise measure with the size of
        // an earlier pass.
        area = {width, height};
        w.scene.layers = layers;
        TraceCanvas canvas;
        renderPlot(w.scene, {&canvas, width, height});
        return canvas.text();
    }
    std::vector<TraceRecord> records(int width, int height, const LayerSet& layers)
    {
        return parseTrace(trace(width, height, layers));
    }

    // The mapping of the last pass's area.
    ScreenMapping mapping() const { return w.screenMapping(area.width, area.height); }
    // The world point at the centre of a pixel of the last pass (to within a pixel).
    Point3 world(long long px, long long py) const
    {
        // Inverts the projection, in which the height is added to y after scaling and the y scale
        // is negative. With the window -4 .. 4 on 475 pixels, pixel 296 gives 296.5 / 59.375 - 4,
        // about 0.994, for a point that was at 1.
        const ScreenMapping m = mapping();
        return {(px + 0.5) / m.scale().x + m.view().min.x,
                (py + 0.5 - area.height) / m.scale().y + m.view().min.y, 0};
    }
    double pixelSize() const
    {
        // The longer side of a pixel in world units, so one tolerance serves both axes. The y
        // scale is negative, hence the absolute values.
        const ScreenMapping m = mapping();
        return std::fmax(1.0 / std::fabs(m.scale().x), 1.0 / std::fabs(m.scale().y));
    }

    qv_curveList1 set;
    WindowState w;
    // Size of the last pass. A test that needs the mapping without a pass sets it by hand.
    AreaSize area;
};

// Every point a polyline visits after its pen colour: the `move` and `line` records that follow
// `pen` with that colour, up to the next pen colour.
std::vector<TraceRecord> layerPath(const std::vector<TraceRecord>& trace, Rgb color)
{
    // Two layers that share a colour both end up in the path, as the doddle and the first halves
    // of the tangent lines do. A move made before the pen is set counts towards the previous
    // colour, and ellipses are left out.
    std::vector<TraceRecord> path;
    bool inLayer = false;
    for (const TraceRecord& r : trace) {
        if (r.verb == "pen")
            inLayer = r.args == std::vector<long long>{color.r, color.g, color.b};
        else if (inLayer && (r.verb == "move" || r.verb == "line"))
            path.push_back(r);
    }
    return path;
}

// --- Projection ----------------------------------------------------------------------------------

TEST_F(PassTest, ProjectionTruncatesTowardZeroThenAddsTheScreenOrigin)
{
    qv_curve base;  // default window -4..4 on both axes
    show(base);
    area = {475, 455};
    // The window is 8 units across on both axes, so these are 475 / 8 and -455 / 8, which a double
    // holds exactly.
    ASSERT_EQ(mapping().scale().x, 59.375);
    ASSERT_EQ(mapping().scale().y, -56.875);

    const double justBelowFar = std::nextafter(farPointLimit, 0.0);
    // For (1, 1): 5 * 59.375 = 296.875 gives 296, and 5 * -56.875 = -284.375 gives -284, plus 455
    // is 171. Rounding down instead would put the origin at 227, not 228. Far points share the
    // origin's pixel (237, 228), and the z coordinate can make a point far although z is not
    // drawn.
    const struct {
        const char* label;
        Point3 p;
        Pixel expected;
    } cases[] = {
        {"(1, 1)", {1, 1, 0}, {296, 171}},
        {"origin: trunc(-227.5) is -227", {0, 0, 0}, {237, 228}},
        {"far", {1e9, -3, 0}, {237, 228}},
        {"length exactly 1e8 is far", {6e7, 8e7, 0}, {237, 228}},
        {"z counts in the length", {0.5, 0.5, 1e8}, {237, 228}},
        {"infinite is far", {INFINITY, 0, 0}, {237, 228}},
        {"just below 1e8 is projected, clamped to 32 bits", {justBelowFar, 0, 0}, {INT32_MAX, 228}},
        {"not-a-number truncates to 0", {NAN, NAN, 0}, {0, 455}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_TRUE(mapping().toPixel(c.p) == c.expected)
            << mapping().toPixel(c.p).x << ", " << mapping().toPixel(c.p).y;
    }
}

TEST(FarPoints, TheSquaredLengthDecidesAsTheLengthWould)
{
    // isFar compares squared lengths with 1e16; the boundary is exact on both sides.
    ASSERT_EQ(std::sqrt(kFarSquaredLength), farPointLimit);
    // The largest double below 1e16 has a root of about 1e8 - 1e-8. If that rounded up to 1e8, the
    // two ways of comparing would disagree on it.
    ASSERT_LT(std::sqrt(std::nextafter(kFarSquaredLength, 0.0)), farPointLimit);
    EXPECT_TRUE(isFar({farPointLimit, 0, 0}));
    EXPECT_FALSE(isFar({std::nextafter(farPointLimit, 0.0), 0, 0}));
    EXPECT_TRUE(isFar({0, -INFINITY, 0}));
    // Comparisons with a not-a-number are false, so such a point does not count as far and goes on
    // to the projection, which has to turn it into a pixel itself.
    EXPECT_FALSE(isFar({NAN, 0, 0}));
}

TEST_F(PassTest, ProjectionSaturatesWhenTheScreenOriginIsAdded)
{
    showBuiltIn(kCircle);
    // At this zoom the scaled y is already clamped to INT32_MAX before the height, INT32_MAX
    // again, is added, so a plain 32-bit sum would overflow. The point lies left of the tiny
    // window, which drives x to the other end.
    w.setZoom(1e300);
    const Pixel p = w.screenMapping(INT32_MAX, INT32_MAX).toPixel({-1, -2, 0});
    EXPECT_EQ(p.x, INT32_MIN);
    EXPECT_EQ(p.y, INT32_MAX);
}

// --- The break rule ------------------------------------------------------------------------------

TEST(BreakRule, ThresholdIsHalfTheSumOfTheSides)
{
    // (475 + 455) / 2 = 465. An odd sum loses its half, so sides 1 and 0 give 0, and the sum of
    // the two largest sides does not fit in 32 bits although its half does.
    EXPECT_EQ(breakThreshold(475, 455), 465);
    EXPECT_EQ(breakThreshold(1, 0), 0);
    EXPECT_EQ(breakThreshold(0, 0), 0);
    EXPECT_EQ(breakThreshold(INT32_MAX, INT32_MAX), INT32_MAX);
}

// The axes are measured one by one: a step of (-464, -464) is joined although it is about 656
// pixels long, while 465 on a single axis breaks. The start gives the first record, so the second
// tells how the step was taken.
TEST(BreakRule, JoinsStepsStrictlyBelowTheThresholdOnBothAxes)
{
    const struct {
        int32_t threshold;
        Pixel from, to;
        const char* verb;
    } cases[] = {
        {465, {0, 0}, {464, 10}, "line"},
        {465, {0, 0}, {-464, -464}, "line"},
        {465, {0, 0}, {465, 0}, "move"},
        {465, {0, 0}, {3, -465}, "move"},
        {0, {5, 5}, {5, 5}, "move"},                          // a threshold of 0 joins nothing
        {INT32_MAX, {INT32_MIN, 0}, {INT32_MAX, 0}, "move"},  // no overflow in the difference
    };
    for (const auto& c : cases) {
        TraceCanvas canvas;
        BrokenPolyline polyline(canvas, c.threshold);
        polyline.start(c.from);
        polyline.add(c.to);
        const auto r = parseTrace(canvas.text());
        ASSERT_EQ(r.size(), 2u);
        EXPECT_EQ(r[1].verb, c.verb) << c.to.x << "," << c.to.y;
    }
}

// --- The frame of a pass -------------------------------------------------------------------------

TEST_F(PassTest, WithEveryLayerOffOnlyTheBackgroundIsDrawn)
{
    showBuiltIn(kCircle);
    EXPECT_EQ(trace(475, 455, LayerSet()), "brush 128 128 128\nfill 0 0 475 455\n");
}

TEST_F(PassTest, APassWritesNothingBackAndDependsOnTheSceneAlone)
{
    showBuiltIn(kCircle);
    w.scene.pedalPoint = {0.25, -0.5, 0};
    const std::string first = trace(475, 455, allLayers());
    const WindowSnapshot before(w);
    // The same scene drawn again, through a copy, after a pass over another area: the same calls.
    trace(300, 200, allLayers());
    // Drawing from a copy, and after a pass of another size, shows up what a pass might keep
    // outside the Scene: anything carried over would change the text.
    const Scene copy = w.scene;
    TraceCanvas canvas;
    renderPlot(copy, {&canvas, 475, 455});
    EXPECT_EQ(canvas.text(), first);
    EXPECT_TRUE(WindowSnapshot(w) == before);
}

TEST_F(PassTest, NoCanvasOrNoCurveDrawsNothing)
{
    showBuiltIn(kCircle);
    w.scene.layers = allLayers();
    // Nothing is compared here; the call has to come back without reaching through the null
    // canvas.
    renderPlot(w.scene, {nullptr, 475, 455});

    w.scene.curve = nullptr;
    // Without a curve even the background is left out, unlike a pass with its layers switched off,
    // which still fills the area.
    EXPECT_EQ(trace(475, 455, allLayers()), "");
}

TEST_F(PassTest, ZeroSizedAreaStillRunsThePassWithABreakThresholdOfZero)
{
    showBuiltIn(kCircle);
    // The threshold is (0 + 0) / 2 = 0, and even a step of no pixels is not strictly below it, so
    // the curve's steps come out as moves.
    const auto r = records(0, 0, layersNamed({"curve"}));
    for (const TraceRecord& rec : r)
        EXPECT_NE(rec.verb, "line");  // every step of the curve only moves the pen
    EXPECT_EQ(mapping().scale().x, 0.0);
}

TEST_F(PassTest, LayersDrawInTheirFixedOrderAndColours)
{
    showBuiltIn(kCircle);
    std::vector<std::vector<long long>> pens;
    for (const TraceRecord& r : records(475, 455, allLayers()))
        if (r.verb == "pen" && (pens.empty() || pens.back() != r.args))
            pens.push_back(r.args);
    // The normals and tangents alternate their two halves at every line.
    std::vector<std::vector<long long>> layers;
    for (const auto& p : pens)
        if (layers.empty() || layers.back() != p)
            layers.push_back(p);
    // The first six colours are those of the curve, pedal, inverse pedal, evolute, tangent evolute
    // and doddle, which the tests below use to pick out their paths.
    const std::vector<std::vector<long long>> expectedTail = {
        {255, 255, 255}, {255, 255, 0},   {255, 204, 0},   {221, 255, 0},
        {255, 0, 255},   {0, 255, 255},   {255, 128, 192}, {255, 96, 0},
        {128, 160, 255}, {192, 128, 255}, {0, 64, 192},    {0, 0, 0}};
    // The alternating colours of normals and tangents stand before this tail in a long run. Their
    // first colour is checked by itself, and the single-coloured layers are compared from the end
    // backwards.
    ASSERT_GE(layers.size(), expectedTail.size() + 2);
    EXPECT_EQ((std::vector<long long>{240, 0, 0}), layers.front());
    EXPECT_EQ(std::vector<std::vector<long long>>(layers.end() - expectedTail.size(), layers.end()),
              expectedTail);
}

TEST_F(PassTest, ASwitchedOffLayerDoesNotEvenSetItsPen)
{
    showBuiltIn(kCircle);
    // The two absent colours belong to the evolute and the curve. The pedal's own colour is looked
    // for as well, so that an empty pass cannot satisfy the test.
    const std::string text = trace(475, 455, layersNamed({"pedal"}));
    EXPECT_EQ(text.find("pen 221 255 0"), std::string::npos);
    EXPECT_EQ(text.find("pen 255 255 255"), std::string::npos);
    EXPECT_NE(text.find("pen 255 255 0"), std::string::npos);
}

// --- Sweeps and the order in which layers ask the curve ------------------------------------------

TEST_F(PassTest, EachLayerAsksTheCurveInItsOwnOrder)
{
    RecordingCurve curve(*set.curves[kLine]);  // 301 samples, 76 at every fourth
    show(curve);
    // A dot in ops stands for the pair at the same index in pairs, so normals expands to "pn"
    // written 76 times. The curve and pedal rows begin with one extra request: they place the pen
    // at the first sample and then sweep from that sample again.
    const struct {
        const char* layer;
        std::string ops;
    } cases[] = {
        {"normals", std::string(76, '.')},          {"tangents", std::string(76, '.')},
        {"curve", "p" + std::string(301, 'p')},     {"pedal", "pt" + std::string(301, '.')},
        {"inverse-pedal", std::string(301, 'p')},   {"evolute", std::string(301, '.')},
        {"tangent-evolute", std::string(301, '.')}, {"doddle", std::string(301, '.')},
    };
    const std::string pairs[] = {"pn", "pt", "", "pt", "", "pn", "pt", "pn"};
    int i = 0;
    for (const auto& c : cases) {
        std::string expected;
        for (char ch : c.ops)
            expected += ch == '.' ? pairs[i] : std::string(1, ch);
        curve.calls.clear();
        trace(475, 455, layersNamed({c.layer}));
        EXPECT_EQ(curve.ops(), expected) << "layer " << i;
        ++i;
    }
}

TEST_F(PassTest, LinesStandAtEveryFourthSampleByRepeatedAddition)
{
    RecordingCurve curve(*set.curves[kLine]);
    show(curve);
    trace(475, 455, layersNamed({"normals"}));
    ASSERT_EQ(curve.calls.size(), 2u * 76);
    EXPECT_EQ(curve.calls[0].second, -1.0);
    // A line makes two calls, so indices 0, 2 and 4 are the first three lines, four steps of about
    // 1/150 apart. The last digits come from adding the step again and again; computing tMin + k *
    // tStep may round differently and fail the exact comparison.
    EXPECT_EQ(curve.calls[2].second, -0.9733333333333334);
    EXPECT_EQ(curve.calls[4].second, -0.9466666666666668);
    // The 76th line stands at sample 300, which would be 1 in exact arithmetic. The rounding of
    // the repeated sums leaves it just below.
    EXPECT_LT(curve.calls.back().second, 1.0);
    EXPECT_GT(curve.calls.back().second, 0.97);
}

TEST_F(PassTest, RangeWithMinAboveMaxOnlyPlacesTheFirstPoints)
{
    // The start 1.0 is already past the end 0.5, so the sweep has no sample. What remains is what
    // a layer draws ahead of its sweep.
    RecordingCurve backwards(*set.curves[kCircle]);
    backwards.tMin = 1.0;
    backwards.tMax = 0.5;
    show(backwards);
    const auto curve = records(475, 455, layersNamed({"curve"}));
    ASSERT_EQ(curve.size(), 4u);
    EXPECT_EQ(curve[2].verb, "pen");
    EXPECT_EQ(curve[3].verb, "move");

    // The two records are the background's brush and fill: the line layers place nothing before
    // their sweep.
    EXPECT_EQ(records(475, 455, layersNamed({"normals", "tangents"})).size(), 2u);

    // The pedal draws its marker and moves to the first foot; the envelopes move to their first
    // point; the doddle draws its marker and moves to its first foot.
    const struct {
        const char* layer;
        std::vector<std::string> verbs;
    } cases[] = {
        {"pedal", {"pen", "ellipse", "move"}},
        {"inverse-pedal", {"pen", "ellipse", "move"}},
        {"evolute", {"pen", "move"}},
        {"doddle", {"pen", "ellipse", "move"}},
    };
    for (const auto& c : cases) {
        const auto r = records(475, 455, layersNamed({c.layer}));
        std::vector<std::string> verbs;
        // Skips the brush and fill of the background, which open each of these traces.
        for (size_t i = 2; i < r.size(); ++i)
            verbs.push_back(r[i].verb);
        EXPECT_EQ(verbs, c.verbs);
    }
}

// --- Normal and tangent lines --------------------------------------------------------------------

TEST_F(PassTest, LinesRunInTwoColouredHalvesFromTheirEndAhead)
{
    // One sample, P = (1, 0) with tangent (0, 1), so normal (1, 0), in a window of 2 pixels per
    // world unit: pixel = (trunc(2(x + 100)), trunc(-2(y + 100)) + 400).
    FixtureCurve c;
    c.pointAt = [](double, Point3& out) { out.x = 1, out.y = 0; };
    c.tangentAt = [](double, Point3& out) { out.x = 0, out.y = 1; };
    // Equal ends still give one sample, at t = 0.
    c.tMin = 0;
    c.tMax = 0;
    c.tStep = 1;
    c.boxMin = {-100, -100, -1};
    c.boxMax = {100, 100, 1};
    // In both expected texts the pen is set after the move: the first colour runs from the end
    // ahead back to P, the second from P to the end behind.
    show(c);

    // Normal line: (26, 0) -> (1, 0) -> (-24, 0), half-length 25.
    EXPECT_EQ(trace(400, 400, layersNamed({"normals"})),
              "brush 128 128 128\nfill 0 0 400 400\n"
              "move 252 200\npen 240 0 0\nline 202 200\npen 208 0 0\nline 152 200\n");
    // Tangent line: (1, 0.5) -> (1, 0) -> (1, -0.5), half-length 0.5.
    EXPECT_EQ(trace(400, 400, layersNamed({"tangents"})),
              "brush 128 128 128\nfill 0 0 400 400\n"
              "move 202 199\npen 0 255 255\nline 202 200\npen 0 255 128\nline 202 201\n");
}

TEST_F(PassTest, LinesAreDrawnInFullWhateverTheirLengthInPixels)
{
    showBuiltIn(kLine);
    w.setZoom(100);  // a normal line of 50 world units spans thousands of pixels
    // The break threshold of this area is 465 pixels, and half a normal line is far longer here.
    // If the rule applied to it, a line would turn into a move and both counts would change.
    int moves = 0, lines = 0;
    for (const TraceRecord& r : records(475, 455, layersNamed({"normals"}))) {
        moves += r.verb == "move";
        lines += r.verb == "line";
    }
    EXPECT_EQ(moves, 76);
    EXPECT_EQ(lines, 2 * 76);  // no half is broken, however long
}

// --- Pedal, doddle and the marker of Q -----------------------------------------------------------

TEST_F(PassTest, PedalOfTheCircleAboutItsCentreLiesOnTheCircle)
{
    showBuiltIn(kCircle);
    const auto path = layerPath(records(2000, 2000, layersNamed({"pedal"})), {255, 255, 0});
    // One move to the first foot, then a record for each of the circle's 302 samples. A radius is
    // perpendicular to its tangent, so the foot from the centre is the curve point itself.
    ASSERT_EQ(path.size(), 1u + 302);
    for (const TraceRecord& r : path) {
        const Point3 p = world(r.args[0], r.args[1]);
        EXPECT_NEAR(std::hypot(p.x, p.y), 1.0, 2 * pixelSize());
    }
}

TEST_F(PassTest, PedalOfTheLineShrinksToThePointBelowQ)
{
    showBuiltIn(kLine);
    w.scene.pedalPoint = {0.4, 0.7, 0};
    const auto path = layerPath(records(475, 455, layersNamed({"pedal"})), {255, 255, 0});
    // The tangents all run along the x axis, so Q = (0.4, 0.7) drops to (0.4, 0) from each of
    // them. The foot's x is computed afresh per sample and may round across a pixel edge, hence
    // the slack of 1.
    const Pixel foot = mapping().toPixel({0.4, 0, 0});
    for (const TraceRecord& r : path) {
        EXPECT_NEAR(r.args[0], foot.x, 1);
        EXPECT_EQ(r.args[1], foot.y);
    }
}

TEST_F(PassTest, DoddleOfTheLineIsTheParallelThroughQ)
{
    showBuiltIn(kLine);
    w.scene.pedalPoint = {0.4, 0.7, 0};
    const auto path = layerPath(records(475, 455, layersNamed({"doddle"})), {0, 255, 255});
    // The first foot gives the move and the other 300 samples a record each. The pedal has one
    // record more, since it visits its first foot twice. The normal at (t, 0) is vertical, so the
    // foot from Q is (t, 0.7).
    ASSERT_EQ(path.size(), 301u);
    const Pixel q = mapping().toPixel(w.scene.pedalPoint);
    for (const TraceRecord& r : path)
        EXPECT_EQ(r.args[1], q.y);
}

TEST_F(PassTest, PedalFootAndDoddleFootAddUpToPPlusQ)
{
    // The tangent and the normal at P are perpendicular, so the two feet split Q - P into its
    // components: F = P + a and G = P + b with a + b = Q - P, hence F + G = P + Q.
    showBuiltIn(kPolynomial);
    w.scene.pedalPoint = {1.5, -2.0, 0};
    const auto all = records(4000, 4000, allLayers());
    const auto curve = layerPath(all, {255, 255, 255});
    const auto pedal = layerPath(all, {255, 255, 0});
    auto doddle = layerPath(all, {0, 255, 255});
    // The doddle shares its colour with the tangent lines' first halves: keep its own 301 points.
    doddle.erase(doddle.begin(), doddle.end() - 301);
    ASSERT_EQ(curve.size(), 302u);
    ASSERT_EQ(pedal.size(), 302u);
    int checked = 0;
    // The curve and the pedal open with an extra move to their first point, so sample k is at k +
    // 1 there but at k in the doddle. Three pixel positions enter each sum, which is why the
    // tolerance is three pixels.
    for (size_t k = 0; k < 301; ++k) {
        const Point3 p = world(curve[k + 1].args[0], curve[k + 1].args[1]);
        const Point3 f = world(pedal[k + 1].args[0], pedal[k + 1].args[1]);
        const Point3 g = world(doddle[k].args[0], doddle[k].args[1]);
        if (std::hypot(p.x, p.y) > 8 || std::hypot(f.x, f.y) > 8 || std::hypot(g.x, g.y) > 8)
            continue;  // off the picture: clamped pixels tell nothing
        EXPECT_NEAR(f.x + g.x, p.x + 1.5, 3 * pixelSize()) << k;
        EXPECT_NEAR(f.y + g.y, p.y - 2.0, 3 * pixelSize()) << k;
        ++checked;
    }
    // Keeps the test from passing by skipping its samples as off the picture.
    EXPECT_GT(checked, 50);
}

TEST_F(PassTest, MarkersOfQStandAtTheSamePlaceTheDoddlesLast)
{
    showBuiltIn(kCircle);
    const LayerSet three = layersNamed({"pedal", "inverse-pedal", "doddle"});
    std::vector<std::vector<long long>> pensBeforeEllipse;
    std::vector<long long> pen;
    for (const TraceRecord& r : records(475, 455, three)) {
        if (r.verb == "pen")
            pen = r.args;
        if (r.verb == "ellipse") {
            // Q is at the origin, pixel (237, 228), and the marker reaches 5 pixels to each side.
            // The three coincide, so the doddle's, drawn last, lies on top.
            EXPECT_EQ(r.args, (std::vector<long long>{232, 223, 242, 233}));
            pensBeforeEllipse.push_back(pen);
        }
    }
    EXPECT_EQ(pensBeforeEllipse,
              (std::vector<std::vector<long long>>{{255, 255, 0}, {255, 204, 0}, {0, 255, 255}}));
}

TEST_F(PassTest, FarQPutsTheMarkerAtTheOriginButFeetUseItsTruePosition)
{
    showBuiltIn(kLine);
    // Q is farther than 1e8, so its own projection falls back to the origin's pixel. The foot
    // (0.5, 0) is near and can be right only if it is computed from the unprojected Q.
    w.scene.pedalPoint = {0.5, 1e9, 0};
    const auto r = records(475, 455, layersNamed({"pedal"}));
    const Pixel origin = mapping().toPixel({0, 0, 0});
    const Pixel foot = mapping().toPixel({0.5, 0, 0});
    // Records 0 to 2 are the brush, the fill and the pedal's pen.
    ASSERT_EQ(r[3].verb, "ellipse");
    EXPECT_EQ(r[3].args,
              (std::vector<long long>{origin.x - 5, origin.y - 5, origin.x + 5, origin.y + 5}));
    const auto path = layerPath(r, {255, 255, 0});
    EXPECT_NEAR(path.back().args[0], foot.x, 1);
}

// A curve along y = 1 whose second and fifth samples lie far away, and whose first sample may.
// Far samples sit at (1e9, 1e9), so their feet on the tangent (1, 0) and the normal (0, -1) are
// far as well.
class FarSamplesTest : public PassTest {
protected:
    void SetUp() override
    {
        c.tMin = 0;
        c.tStep = 1;
        // The end lies between two samples, so the seven samples t = 0 to 6 do not hang on how a
        // comparison with the end rounds. With a step of 1 the values of t are exact, which the
        // equality tests below need.
        c.tMax = 6.5;
        c.boxMin = {-10, -10, -1};
        c.boxMax = {10, 10, 1};
        // Captures the fixture, not the flag's value, so a test can set firstFar after SetUp and
        // the next pass follows it.
        c.pointAt = [this](double t, Point3& out) {
            const bool far = t == 1 || t == 4 || (t == 0 && firstFar);
            out.x = far ? 1e9 : t;
            out.y = far ? 1e9 : 1;
        };
        show(c);
    }
    FixtureCurve c;
    bool firstFar = false;
};

TEST_F(FarSamplesTest, PedalSkipsFarFeetAndJoinsTheNextNearOneToTheLast)
{
    firstFar = true;
    w.scene.pedalPoint = {0.5, 0, 0};  // every near foot is (0.5, 1)
    const auto path = layerPath(records(475, 455, layersNamed({"pedal"})), {255, 255, 0});
    const Pixel origin = mapping().toPixel({0, 0, 0});
    const Pixel foot = mapping().toPixel({0.5, 1, 0});
    // The first foot is far: the pen starts at the origin's pixel, and the first near foot
    // (t = 2) is joined to it. t = 0, 1 and 4 draw nothing; t = 2, 3, 5, 6 draw.
    ASSERT_EQ(path.size(), 1u + 4);
    EXPECT_EQ(path[0].verb, "move");
    EXPECT_EQ(path[0].args, (std::vector<long long>{origin.x, origin.y}));
    // A skipped foot neither moves nor lifts the pen: t = 5 is joined to the foot of t = 3 across
    // the far one at t = 4.
    for (size_t i = 1; i < path.size(); ++i) {
        EXPECT_EQ(path[i].verb, "line");
        EXPECT_EQ(path[i].args, (std::vector<long long>{foot.x, foot.y}));
    }
}

TEST_F(FarSamplesTest, DoddleSkipsFarFeetAndBreaksByTheRule)
{
    firstFar = true;
    w.scene.pedalPoint = {0, 1, 0};  // feet of the normals (0, -1) at (t, 1): the points themselves
    const auto path = layerPath(records(475, 455, layersNamed({"doddle"})), {0, 255, 255});
    const Pixel origin = mapping().toPixel({0, 0, 0});
    ASSERT_EQ(path.size(), 1u + 4);  // t = 2, 3, 5, 6
    EXPECT_EQ(path[0].args, (std::vector<long long>{origin.x, origin.y}));
    // The window's 20 units on 475 pixels make 23.75 pixels per unit. The longest steps, from the
    // origin to (2, 1) and from (3, 1) to (5, 1), are about 47 pixels, well below the threshold of
    // 465.
    for (size_t i = 1; i < path.size(); ++i)
        EXPECT_EQ(path[i].verb, "line");
}

TEST_F(FarSamplesTest, CurveLayerDrawsFarSamplesAtTheOrigin)
{
    const auto path = layerPath(records(475, 455, layersNamed({"curve"})), {255, 255, 255});
    const Pixel origin = mapping().toPixel({0, 0, 0});
    // Unlike the pedal, this layer leaves no sample out: the starting move is followed by t = 0 to
    // 6, so index 2 is the far sample t = 1.
    ASSERT_EQ(path.size(), 1u + 7);
    EXPECT_EQ(path[2].args, (std::vector<long long>{origin.x, origin.y}));  // t = 1
}

// --- Envelopes -----------------------------------------------------------------------------------

TEST(EnvelopePoint, IntersectsAdjacentLinesOrTakesTheMidpointOfParallelOnes)
{
    // Close to 2 pi / 150. The meeting point of the two tangents is then about (1, 0.02095).
    const double delta = 0.041887902047866674;
    // The circle's tangents at (1, 0) and (cos d, sin d) meet at (1, tan(d / 2)).
    const Point3 x = envelopePoint({1, 0, 0}, {0, 1, 0}, {std::cos(delta), std::sin(delta), 0},
                                   {-std::sin(delta), std::cos(delta), 0});
    EXPECT_NEAR(x.x, 1.0, 1e-15);
    EXPECT_NEAR(x.y, std::tan(delta / 2), 1e-15);
    EXPECT_EQ(x.z, 0.0);

    // The directions (1, 1) and (-2, -2) have a cross product of 0, so there is no single meeting
    // point and the midpoint of (0, 0) and (2, 4) is taken. A zero direction, as in the next case,
    // also makes the product 0 and ends the same way.
    const Point3 parallel = envelopePoint({0, 0, 0}, {1, 1, 0}, {2, 4, 0}, {-2, -2, 0});
    EXPECT_EQ(parallel.x, 1.0);
    EXPECT_EQ(parallel.y, 2.0);
    const Point3 zero = envelopePoint({0, 0, 0}, {0, 0, 0}, {2, 4, 0}, {1, 0, 0});
    EXPECT_EQ(zero.x, 1.0);
    EXPECT_EQ(zero.y, 2.0);
}

TEST_F(PassTest, InversePedalOfTheCircleAboutItsCentreLiesJustOutsideIt)
{
    showBuiltIn(kCircle);
    // Seen from the centre, the lines whose envelope is drawn are the circle's tangents. Two
    // neighbours meet halfway between their angles, at distance 1 / cos(step / 2), which is just
    // over 1.
    const double radius = 1 / std::cos(w.currentCurve()->tStep / 2);  // about 1.000219
    const auto path = layerPath(records(4000, 4000, layersNamed({"inverse-pedal"})), {255, 204, 0});
    // One point per pair of neighbouring samples: 302 samples give 301 pairs.
    ASSERT_EQ(path.size(), 301u);
    for (const TraceRecord& r : path) {
        const Point3 p = world(r.args[0], r.args[1]);
        EXPECT_NEAR(std::hypot(p.x, p.y), radius, 1.5 * pixelSize());
    }
}

TEST_F(PassTest, EvoluteOfTheParabolaLiesOnTheSemicubicalParabola)
{
    // y = t^2 / 2 has the evolute x = -s^3, y = 1 + 1.5 s^2.
    showBuiltIn(kPolynomial);
    const auto path = layerPath(records(2000, 2000, layersNamed({"evolute"})), {221, 255, 0});
    ASSERT_GT(path.size(), 250u);
    for (const TraceRecord& r : path) {
        const Point3 p = world(r.args[0], r.args[1]);
        if (std::fabs(p.x) > 8 || std::fabs(p.y) > 8)
            continue;
        double nearest = INFINITY;
        // Starts from the s that has this x, for instance x = -1 gives s = 1 and y = 2.5, then
        // searches one unit to both sides. Near the cusp at x = 0 the cube root is steep, and an
        // error of a pixel in x shifts s too much to compare y directly.
        const double s0 = std::cbrt(-p.x);
        for (int k = -2000; k <= 2000; ++k) {
            const double s = s0 + k * 0.0005;
            nearest = std::fmin(nearest, std::hypot(-s * s * s - p.x, 1 + 1.5 * s * s - p.y));
        }
        EXPECT_LT(nearest, 2 * pixelSize()) << p.x << ", " << p.y;
    }
}

TEST_F(PassTest, EvoluteOfTheLineTracesTheLineAndOfTheCircleItsCentre)
{
    showBuiltIn(kLine);
    auto path = layerPath(records(475, 455, layersNamed({"evolute"})), {221, 255, 0});
    const Pixel axis = mapping().toPixel({0, 0, 0});
    // The normals of a line are parallel, so each of the 300 neighbouring pairs gives its
    // midpoint. The first of them lies half a step after t = -1.
    ASSERT_EQ(path.size(), 300u);
    for (const TraceRecord& r : path)
        EXPECT_EQ(r.args[1], axis.y);
    EXPECT_EQ(path.front().args[0], mapping().toPixel({-1 + w.currentCurve()->tStep / 2, 0, 0}).x);

    showBuiltIn(kCircle);
    path = layerPath(records(475, 455, layersNamed({"evolute"})), {221, 255, 0});
    const Pixel centre = mapping().toPixel({0, 0, 0});
    for (const TraceRecord& r : path) {
        // The circle's normals all pass through the centre, so the path stays on one spot apart
        // from the rounding of the intersections.
        EXPECT_NEAR(r.args[0], centre.x, 1);
        EXPECT_NEAR(r.args[1], centre.y, 1);
    }
}

TEST_F(PassTest, TangentEvoluteRebuildsTheCurve)
{
    for (int index : {kCircle, kPolynomial}) {
        showBuiltIn(index);
        const auto path =
            layerPath(records(2000, 2000, layersNamed({"tangent-evolute"})), {255, 0, 255});
        // The first point from the first two samples, then one per further sample.
        ASSERT_EQ(path.size(), index == kCircle ? 301u : 300u);
        for (const TraceRecord& r : path) {
            const Point3 p = world(r.args[0], r.args[1]);
            if (index == kCircle) {
                EXPECT_NEAR(std::hypot(p.x, p.y), 1.0, 2 * pixelSize());
            } else if (std::fabs(p.y) < 8) {
                // The parabola's slope at x is x, so an error of one pixel in x shifts x^2 / 2 by
                // |x| pixels. The tolerance grows to match.
                EXPECT_NEAR(p.y, p.x * p.x / 2, 2 * pixelSize() * (1 + std::fabs(p.x)));
            }
        }
    }
}

// --- Extreme views -------------------------------------------------------------------------------

TEST_F(PassTest, ExtremeZoomPanAndQGiveBoundedWork)
{
    // Besides huge and tiny sizes, the list has 4.9e-324, the smallest positive double, the far
    // limit 1e8, and 0.
    const double values[] = {1e300, -1e300, 1e-300, 4.9e-324, 1e8, 0.0};
    for (int curve = 0; curve < 16; ++curve) {
        for (double zoom : {1e300, 1e-300, 4.9e-324, -3.0, 1e10}) {
            for (double v : values) {
                // Shown afresh in each round, so a round starts from the curve's default window
                // and not from the extremes of the one before.
                showBuiltIn(curve);
                w.setZoom(zoom);
                w.setPanOffset(v, -v);
                w.scene.pedalPoint = {v, v, 0};
                const auto r = records(475, 455, allLayers());
                // A pass makes a fixed number of calls per sample, whatever the view.
                EXPECT_LT(r.size(), 12000u);
            }
        }
    }
}

}  // namespace
