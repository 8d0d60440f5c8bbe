// The six curves built from a curve beyond the first eight layers: orthotomic, caustic, inverse,
// involute, parallels and osculating circle, checked on full traces against their geometry.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "canvas/trace_canvas.h"
#include "curves/qv_curveList1.h"
#include "render/arc_length.h"
#include "render/layer_table.h"
#include "render/layers/osculating.h"
#include "render/pass.h"
#include "render/plot.h"
#include "tests/support/recording_curve.h"
#include "tests/support/trace_records.h"
#include "view/screen_mapping.h"
#include "view/window_state.h"

namespace {

// The layers' pens in the dark theme, from their rows.
constexpr Rgb kCausticColor = kLayers[layerIndex("caustic")].color;
constexpr Rgb kInverseColor = kLayers[layerIndex("inverse")].color;
constexpr Rgb kInvoluteColor = kLayers[layerIndex("involute")].color;
constexpr Rgb kOrthotomicColor = kLayers[layerIndex("orthotomic")].color;
constexpr Rgb kOsculatingColor = kLayers[layerIndex("osculating")].color;
constexpr Rgb kParallelColor = kLayers[layerIndex("parallel")].color;
constexpr Rgb kPedalColor = kLayers[layerIndex("pedal")].color;

constexpr int kCircle = 0;  // (cos t, sin t), t from -2 pi by 4 pi / 300, window -3..3
constexpr int kLine = 1;    // (t, 0), t from -1 by 2 / 300
constexpr double kPi = 3.14159265358979323846;

// An ellipse about `centre` with semi-axes a along x and b along y, run counter-clockwise from
// (a, 0) over one turn in `steps` steps (300, as the built-in curves are swept).
class EllipseCurve : public qv_curve {
public:
    EllipseCurve(double a, double b, Point3 centre = {}, int steps = 300)
        : a_(a)
        , b_(b)
        , centre_(centre)
    {
        tMin = 0.0;
        tStep = 2.0 * kPi / steps;
        tMax = 2.0 * kPi + tStep;
        boxMin = {centre.x - 1.5 * a, centre.y - 1.5 * b, -1.0};
        boxMax = {centre.x + 1.5 * a, centre.y + 1.5 * b, 1.0};
    }
    void point(double t, Point3& out) const override
    {
        out.x = centre_.x + a_ * std::cos(t);
        out.y = centre_.y + b_ * std::sin(t);
    }
    void tangent(double t, Point3& out) const override
    {
        const double dx = -a_ * std::sin(t);
        const double dy = b_ * std::cos(t);
        const double speed = std::hypot(dx, dy);
        out.x = dx / speed;
        out.y = dy / speed;
    }
    // |point'(t)|, which the drawing never sees: for the reference lengths.
    double speed(double t) const { return std::hypot(a_ * std::sin(t), b_ * std::cos(t)); }

private:
    double a_;
    double b_;
    Point3 centre_;
};

// A curve made of functions, for fixtures no built-in curve shows.
class FixtureCurve : public qv_curve {
public:
    std::function<void(double, Point3&)> pointAt;
    void point(double t, Point3& out) const override { pointAt(t, out); }
    void tangent(double, Point3& out) const override
    {
        out.x = 1;
        out.y = 0;
    }
};

// The sample parameters of a sweep, by repeated addition as the layers make them.
std::vector<double> sweep(const qv_curve& curve)
{
    std::vector<double> ts;
    for (double t = curve.tMin; t <= curve.tMax; t = t + curve.tStep)
        ts.push_back(t);
    return ts;
}

Point3 onEllipse(double a, double b, double t)
{
    return {a * std::cos(t), b * std::sin(t), 0};
}

// A window showing one curve, with the trace of a pass and the world points of its pixels.
class AssociatedTest : public ::testing::Test {
protected:
    void show(qv_curve& curve, double zoom = 1.0)
    {
        w.resizeCurveTable(1);
        w.curveTable[0] = &curve;
        w.makeCurrent(0);
        w.setZoom(zoom);
    }
    void showBuiltIn(int index, double zoom = 1.0) { show(*set.curves[index], zoom); }

    std::vector<TraceRecord> records(int width, int height, const LayerSet& layers)
    {
        area = {width, height};
        w.scene.layers = layers;
        TraceCanvas canvas;
        renderPlot(w.scene, {&canvas, width, height});
        return parseTrace(canvas.text());
    }
    // The mapping of the last pass's area.
    ScreenMapping mapping() const { return w.screenMapping(area.width, area.height); }
    // The `move` and `line` records of the one layer drawn in `color`.
    std::vector<TraceRecord> path(const std::vector<TraceRecord>& trace, Rgb color) const
    {
        std::vector<TraceRecord> out;
        bool inLayer = false;
        for (const TraceRecord& r : trace) {
            if (r.verb == "pen")
                inLayer = r.args == std::vector<long long>{color.r, color.g, color.b};
            else if (inLayer && (r.verb == "move" || r.verb == "line"))
                out.push_back(r);
        }
        return out;
    }
    std::vector<TraceRecord> layerPath(const char* layer, Rgb color, int side = 4000)
    {
        return path(records(side, side, layersNamed({layer})), color);
    }

    // The world point at the centre of a pixel of the last pass. Pixels truncate toward zero:
    // with world y upward, a pixel row holds the world points up to half a pixel below its
    // centre's offset from screenMin.y, so the centre lies half a pixel the other way.
    Point3 world(const TraceRecord& r) const
    {
        const ScreenMapping m = mapping();
        const double halfX = m.scale().x > 0 ? 0.5 : -0.5;
        const double halfY = m.scale().y > 0 ? 0.5 : -0.5;
        return {(r.args[0] + halfX) / m.scale().x + m.view().min.x,
                (r.args[1] + halfY - area.height) / m.scale().y + m.view().min.y, 0};
    }
    double pixelSize() const
    {
        const ScreenMapping m = mapping();
        return std::fmax(1.0 / std::fabs(m.scale().x), 1.0 / std::fabs(m.scale().y));
    }

    qv_curveList1 set;
    WindowState w;
    AreaSize area;
};

double distance(const Point3& a, const Point3& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

// The distance from p to the curve `at` gives over [from, to], sampled finely.
double distanceToCurve(const Point3& p, const std::function<Point3(double)>& at, double from,
                       double to)
{
    constexpr int kSamples = 20000;
    double nearest = INFINITY;
    for (int i = 0; i <= kSamples; ++i)
        nearest = std::fmin(nearest, distance(p, at(from + (to - from) * i / kSamples)));
    return nearest;
}

// --- Pens, sweeps and evaluation order -----------------------------------------------------------

TEST_F(AssociatedTest, EachLayerSetsItsOwnPenFirst)
{
    showBuiltIn(kCircle);
    w.scene.pedalPoint = {0.3, 0.2, 0};
    const struct {
        const char* layer;
        Rgb color;
    } cases[] = {
        {"orthotomic", kOrthotomicColor}, {"caustic", kCausticColor},
        {"inverse", kInverseColor},       {"involute", kInvoluteColor},
        {"parallel", kParallelColor},     {"osculating", kOsculatingColor},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layer);
        const auto r = records(475, 455, layersNamed({c.layer}));
        ASSERT_GT(r.size(), 3u);
        EXPECT_EQ(r[2].verb, "pen");
        EXPECT_EQ(r[2].args, (std::vector<long long>{c.color.r, c.color.g, c.color.b}));
        for (size_t i = 3; i < r.size(); ++i)
            EXPECT_NE(r[i].verb, "pen");
    }
}

TEST_F(AssociatedTest, TheCurveIsAskedTheSameThingsWhateverTheView)
{
    RecordingCurve curve(*set.curves[kCircle]);
    show(curve);
    w.scene.pedalPoint = {0.3, 0.2, 0};
    for (const char* layer :
         {"orthotomic", "caustic", "inverse", "involute", "parallel", "osculating"}) {
        SCOPED_TRACE(layer);
        curve.calls.clear();
        w.setZoom(1.0);
        w.setPanOffset(0, 0);
        records(475, 455, layersNamed({layer}));
        const auto calls = curve.calls;
        EXPECT_FALSE(calls.empty());

        curve.calls.clear();
        w.setZoom(1e7);
        w.setPanOffset(-40, 3);
        records(1920, 1080, layersNamed({layer}));
        EXPECT_TRUE(curve.calls == calls);
    }
}

TEST_F(AssociatedTest, SixLayersFollowTheFirstEightInOrderAndLeaveTheirTraceAsItWas)
{
    showBuiltIn(kCircle);
    w.scene.pedalPoint = {0.5, 0.5, 0};
    const LayerSet eight = layersNamed({"curve", "normals", "tangents", "pedal", "inverse-pedal",
                                        "evolute", "tangent-evolute", "doddle"});
    const auto before = records(475, 455, eight);
    const auto all = records(475, 455, allLayers());
    ASSERT_GT(all.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(all[i].verb, before[i].verb) << i;
        EXPECT_EQ(all[i].args, before[i].args) << i;
    }
    std::vector<std::vector<long long>> pens;
    for (size_t i = before.size(); i < all.size(); ++i) {
        if (all[i].verb == "pen")
            pens.push_back(all[i].args);
    }
    std::vector<std::vector<long long>> expected;
    for (const Rgb c : {kOrthotomicColor, kCausticColor, kInverseColor, kInvoluteColor,
                        kParallelColor, kOsculatingColor})
        expected.push_back({c.r, c.g, c.b});
    EXPECT_EQ(pens, expected);
}

// --- Orthotomic and caustic ----------------------------------------------------------------------

TEST_F(AssociatedTest, OrthotomicOfTheCircleIsTwiceItsPedalLessQ)
{
    for (const Point3 q : {Point3{0.3, -0.4, 0}, Point3{1, 0, 0}, Point3{1.5, 1, 0}}) {
        SCOPED_TRACE(q.x);
        showBuiltIn(kCircle, 0.5);
        w.scene.pedalPoint = q;
        const auto trace = records(4000, 4000, layersNamed({"pedal", "orthotomic"}));
        const auto pedal = path(trace, kPedalColor);
        const auto orthotomic = path(trace, kOrthotomicColor);
        // The pedal first moves to its first foot, then joins every foot.
        ASSERT_EQ(pedal.size(), 1u + 302);
        ASSERT_EQ(orthotomic.size(), 302u);
        for (size_t k = 0; k < orthotomic.size(); ++k) {
            const Point3 f = world(pedal[k + 1]);
            const Point3 o = world(orthotomic[k]);
            EXPECT_NEAR(o.x, 2 * f.x - q.x, 3.5 * pixelSize()) << k;
            EXPECT_NEAR(o.y, 2 * f.y - q.y, 3.5 * pixelSize()) << k;
        }
    }
}

TEST_F(AssociatedTest, CausticOfTheCircleWithQOnItIsACardioidAThirdOfTheOrthotomic)
{
    // With Q = e^(i b), the orthotomic is e^(i b) (2 e^(i s) - e^(2 i s)), a cardioid 4.5 wide
    // along Q; the catacaustic is e^(i b) (2 e^(i s) + e^(2 i s)) / 3, the same turned half a
    // turn and a third the size.
    for (const double b : {0.0, 2.0}) {
        SCOPED_TRACE(b);
        showBuiltIn(kCircle, 0.5);
        const Point3 q = {std::cos(b), std::sin(b), 0};
        w.scene.pedalPoint = q;
        const auto trace = records(4000, 4000, layersNamed({"orthotomic", "caustic"}));
        const auto caustic = path(trace, kCausticColor);
        const auto orthotomic = path(trace, kOrthotomicColor);
        ASSERT_EQ(caustic.size(), 301u);

        const auto cardioid = [&](double s) {
            const double x = (2 * std::cos(s) + std::cos(2 * s)) / 3;
            const double y = (2 * std::sin(s) + std::sin(2 * s)) / 3;
            return Point3{x * q.x - y * q.y, x * q.y + y * q.x, 0};
        };
        for (const TraceRecord& r : caustic)
            EXPECT_LT(distanceToCurve(world(r), cardioid, -kPi, kPi), 2 * pixelSize());

        // Extents along Q.
        const auto extent = [&](const std::vector<TraceRecord>& points) {
            double low = INFINITY;
            double high = -INFINITY;
            for (const TraceRecord& r : points) {
                const Point3 p = world(r);
                low = std::fmin(low, p.x * q.x + p.y * q.y);
                high = std::fmax(high, p.x * q.x + p.y * q.y);
            }
            return high - low;
        };
        EXPECT_NEAR(extent(orthotomic), 4.5, 4 * pixelSize());
        EXPECT_NEAR(3 * extent(caustic), extent(orthotomic), 12 * pixelSize());
    }
}

// --- Inverse -------------------------------------------------------------------------------------

TEST_F(AssociatedTest, InverseOfTheCircleAboutAPointOutsideIsACircle)
{
    // The unit circle inverted about Q with |Q|^2 = s + 1 in the circle of radius k: the circle
    // about Q (1 - k^2 / s) with radius k^2 / s.
    const struct {
        Point3 q;
        double k;
    } cases[] = {{{2, 1, 0}, 1.0}, {{2, 1, 0}, 1.5}, {{-3, 0, 0}, 1.0}, {{0, 1.25, 0}, 0.5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.q.x + c.k);
        showBuiltIn(kCircle);
        w.scene.pedalPoint = c.q;
        w.scene.inverseRadius = c.k;
        const double s = c.q.x * c.q.x + c.q.y * c.q.y - 1;
        const double f = 1 - c.k * c.k / s;
        const Point3 centre = {c.q.x * f, c.q.y * f, 0};
        const auto inverse = layerPath("inverse", kInverseColor);
        ASSERT_EQ(inverse.size(), 302u);
        for (const TraceRecord& r : inverse)
            EXPECT_NEAR(distance(world(r), centre), c.k * c.k / s, 1.5 * pixelSize());
    }
}

TEST_F(AssociatedTest, InverseOfTheLineAboutAPointOffItIsACircleThroughQ)
{
    // The line y = 0 inverted about Q = (qx, qy): the circle through Q with its centre
    // k^2 / (2 qy) below Q.
    for (const double k : {1.0, 0.6}) {
        SCOPED_TRACE(k);
        showBuiltIn(kLine, 0.5);
        w.scene.pedalPoint = {0.4, 0.7, 0};
        w.scene.inverseRadius = k;
        const double radius = k * k / (2 * 0.7);
        const Point3 centre = {0.4, 0.7 - radius, 0};
        const auto inverse = layerPath("inverse", kInverseColor);
        ASSERT_EQ(inverse.size(), 301u);
        for (const TraceRecord& r : inverse)
            EXPECT_NEAR(distance(world(r), centre), radius, 1.5 * pixelSize());
    }
}

TEST_F(AssociatedTest, InverseOfTheCurvePointAtQIsLeftOutWithoutAStrayLine)
{
    // Q on a sample of the line: that sample's image lies at infinity and is left out. Its
    // neighbours' images lie far out on either side, so the pen only moves across the gap.
    showBuiltIn(kLine);
    const std::vector<double> ts = sweep(*set.curves[kLine]);
    const size_t atQ = 150;
    w.scene.pedalPoint = {ts[atQ], 0, 0};
    const auto inverse = layerPath("inverse", kInverseColor, 475);
    ASSERT_EQ(inverse.size(), ts.size() - 1);
    EXPECT_EQ(inverse[0].verb, "move");
    EXPECT_EQ(inverse[atQ].verb, "move");
    EXPECT_LT(inverse[atQ - 1].args[0], inverse[atQ].args[0]);
}

// --- Involute ------------------------------------------------------------------------------------

TEST(ArcLength, ChordsExtrapolatedAreAccurateToABillionth)
{
    // Over the whole sweep of the built-in circle (unit speed: the length is the parameter run)
    // and of an ellipse with axes 2 and 1, also swept in as few as 60 steps (the reference by
    // Simpson's rule on the exact speed).
    const qv_curveList1 set;
    const EllipseCurve ellipse(2, 1);
    const EllipseCurve coarse(2, 1, {}, 60);
    const auto ellipseLength = [&](double from, double to) {
        constexpr int kPanels = 20000;
        const double h = (to - from) / kPanels;
        double sum = ellipse.speed(from) + ellipse.speed(to);
        for (int i = 1; i < kPanels; ++i)
            sum += (i % 2 ? 4 : 2) * ellipse.speed(from + i * h);
        return sum * h / 3;
    };
    const struct {
        const qv_curve& curve;
        std::function<double(double, double)> exact;
    } cases[] = {
        {*set.curves[kCircle], [](double from, double to) { return to - from; }},
        {ellipse, ellipseLength},
        {coarse, ellipseLength},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.curve.name);
        const std::vector<double> ts = sweep(c.curve);
        Point3 inner[3];
        Point3 previous;
        Point3 next;
        c.curve.point(ts[0], previous);
        double length = 0;
        for (size_t i = 1; i < ts.size(); ++i) {
            c.curve.point(ts[i], next);
            length += stepArcLength(c.curve, ts[i - 1], previous, ts[i], next, inner);
            previous = next;
        }
        const double exact = c.exact(ts.front(), ts.back());
        EXPECT_NEAR(length / exact, 1.0, 1e-9) << length << " vs " << exact;
    }
}

TEST(ArcLength, NoLengthCrossesAFarPoint)
{
    FixtureCurve curve;
    curve.pointAt = [](double t, Point3& out) {
        out.x = t == 0.5 ? INFINITY : t;
        out.y = t == 0.25 ? 2e8 : 0;
    };
    Point3 inner[3];
    EXPECT_EQ(stepArcLength(curve, 0, {0, 0, 0}, 1, {1, 0, 0}, inner), INFINITY);
    EXPECT_EQ(stepArcLength(curve, 2, {2, 0, 0}, 3, {3, 0, 0}, inner), 1.0);
}

TEST_F(AssociatedTest, InvoluteOfTheCircleUnwindsFromTheStartOfTheRange)
{
    // The circle (cos t, sin t) unwound from t0: (cos t + (t - t0) sin t, sin t - (t - t0) cos t).
    showBuiltIn(kCircle, 0.2);
    const std::vector<double> ts = sweep(*set.curves[kCircle]);
    const auto involute = layerPath("involute", kInvoluteColor);
    ASSERT_EQ(involute.size(), ts.size());
    EXPECT_EQ(involute[0].verb, "move");
    for (size_t k = 0; k < ts.size(); ++k) {
        const double t = ts[k];
        const double s = t - ts[0];
        const Point3 p = world(involute[k]);
        EXPECT_NEAR(p.x, std::cos(t) + s * std::sin(t), pixelSize()) << k;
        EXPECT_NEAR(p.y, std::sin(t) - s * std::cos(t), pixelSize()) << k;
        if (k > 0) {
            EXPECT_EQ(involute[k].verb, "line");
        }
    }
}

TEST_F(AssociatedTest, InvoluteStartsAfreshAfterFarSamples)
{
    // Along y = 1 with far samples at t = 1 and 4: each piece unwinds from its own start, so it
    // stays at that start's point, (0, 1), (2, 1) and (5, 1).
    FixtureCurve c;
    c.tMin = 0;
    c.tStep = 1;
    c.tMax = 6.5;
    c.boxMin = {-10, -10, -1};
    c.boxMax = {10, 10, 1};
    c.pointAt = [](double t, Point3& out) {
        const bool far = t == 1 || t == 4;
        out.x = far ? 1e9 : t;
        out.y = far ? 1e9 : 1;
    };
    show(c);
    const auto involute = layerPath("involute", kInvoluteColor, 475);
    const char* verbs[] = {"move", "move", "line", "move", "line"};
    const double xs[] = {0, 2, 2, 5, 5};
    ASSERT_EQ(involute.size(), 5u);
    for (size_t i = 0; i < involute.size(); ++i) {
        const Pixel expected = mapping().toPixel({xs[i], 1, 0});
        EXPECT_EQ(involute[i].verb, verbs[i]) << i;
        EXPECT_EQ(involute[i].args, (std::vector<long long>{expected.x, expected.y})) << i;
    }
}

// --- Parallels -----------------------------------------------------------------------------------

TEST_F(AssociatedTest, ParallelsOfTheCircleAreCirclesOfRadiusOnePlusAndMinusD)
{
    for (const double d : {0.5, 1.5}) {
        SCOPED_TRACE(d);
        showBuiltIn(kCircle);
        w.scene.offsetDistance = d;
        const auto parallels = layerPath("parallel", kParallelColor);
        ASSERT_EQ(parallels.size(), 2u * 302);
        for (size_t k = 0; k < parallels.size(); ++k) {
            const double radius = k < 302 ? 1 + d : std::fabs(1 - d);
            EXPECT_NEAR(distance(world(parallels[k]), {0, 0, 0}), radius, 1.5 * pixelSize()) << k;
        }
        EXPECT_EQ(parallels[0].verb, "move");
        EXPECT_EQ(parallels[302].verb, "move");
    }
}

// --- Osculating circle ---------------------------------------------------------------------------

TEST(OsculatingCircle, RadiusIsAccurateToAMillionth)
{
    const qv_curveList1 set;
    const qv_curve& circle = *set.curves[kCircle];
    const EllipseCurve ellipse(2, 1);
    const EllipseCurve offCentre(2.5, 2.5, {1, -2, 0});
    const struct {
        const char* label;
        const qv_curve& curve;
        Point3 q;
        Point3 point;
        Point3 centre;
        double radius;
    } cases[] = {
        {"unit circle, Q inside",
         circle,
         {0.3, 0.2, 0},
         {0.8320502943378437, 0.5547001962252291, 0},
         {0, 0, 0},
         1},
        {"unit circle, Q outside",
         circle,
         {5, -7, 0},
         {0.5812381937190965, -0.813733471206735, 0},
         {0, 0, 0},
         1},
        {"circle of radius 2.5", offCentre, {1, 2, 0}, {1, 0.5, 0}, {1, -2, 0}, 2.5},
        {"ellipse at (2, 0)", ellipse, {3, 0, 0}, onEllipse(2, 1, 0), {1.5, 0, 0}, 0.5},
        {"ellipse at (-2, 0)", ellipse, {-5, 0, 0}, onEllipse(2, 1, kPi), {-1.5, 0, 0}, 0.5},
        {"ellipse at (0, 1)", ellipse, {0, 3, 0}, onEllipse(2, 1, kPi / 2), {0, -3, 0}, 4},
        {"ellipse at (0, -1)", ellipse, {0, -2, 0}, onEllipse(2, 1, -kPi / 2), {0, 3, 0}, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const OsculatingCircle found =
            osculatingCircleNearest(c.curve, c.curve.tMin, c.curve.tMax, c.curve.tStep, c.q);
        ASSERT_TRUE(found.found);
        EXPECT_NEAR(found.radius / c.radius, 1.0, 1e-6);
        EXPECT_NEAR(distance(found.point, c.point), 0.0, 1e-6);
        EXPECT_NEAR(distance(found.centre, c.centre), 0.0, 1e-6 * c.radius);
        Point3 at;
        c.curve.point(found.t, at);
        EXPECT_EQ(distance(at, found.point), 0.0);
    }
}

TEST(OsculatingCircle, NoneOnALineOrWithoutAFiniteSampleOrQ)
{
    const qv_curveList1 set;
    const qv_curve& line = *set.curves[kLine];
    const qv_curve& circle = *set.curves[kCircle];
    FixtureCurve nowhere;
    nowhere.pointAt = [](double, Point3& out) { out.x = out.y = NAN; };
    const struct {
        const char* label;
        const qv_curve& curve;
        Point3 q;
    } cases[] = {
        {"line", line, {0.2, 0.5, 0}},
        {"no finite sample", nowhere, {0, 0, 0}},
        {"Q not a number", circle, {NAN, 0, 0}},
        {"Q infinite", circle, {0, -INFINITY, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const qv_curve& curve = c.curve;
        EXPECT_FALSE(
            osculatingCircleNearest(curve, curve.tMin, curve.tMax, curve.tStep, c.q).found);
    }
}

TEST_F(AssociatedTest, OsculatingCircleIsDrawnWithItsCentreMarkedAndNotAtAllOnALine)
{
    EllipseCurve ellipse(2, 1);
    show(ellipse);
    w.scene.pedalPoint = {0, 3, 0};
    const auto circle = layerPath("osculating", kOsculatingColor);
    // The arcs of the circle of radius 4 about (0, -3) in the window, then the cross.
    ASSERT_GT(circle.size(), 4u + 16);
    const Pixel centre = mapping().toPixel({0, -3, 0});
    const std::vector<std::vector<long long>> cross = {{centre.x - 3, centre.y},
                                                       {centre.x + 4, centre.y},
                                                       {centre.x, centre.y - 3},
                                                       {centre.x, centre.y + 4}};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(circle[circle.size() - 4 + i].args, cross[i]);

    for (size_t i = 0; i + 4 < circle.size(); ++i)
        EXPECT_NEAR(distance(world(circle[i]), {0, -3, 0}), 4, 1.5 * pixelSize()) << i;

    w.scene.pedalPoint = {0.2, 0.5, 0};
    showBuiltIn(kLine);
    const auto none = records(475, 455, layersNamed({"osculating"}));
    ASSERT_EQ(none.size(), 4u);
    EXPECT_EQ(none[3].verb, "ellipse");  // the marker of Q, and no circle
}

TEST_F(AssociatedTest, OsculatingCircleStaysOnItsArcInTheViewAtAnyZoom)
{
    // The unit circle's own osculating circle at (1, 0), viewed about that point from far out
    // to far in: what is drawn lies on the circle, within the area, and in bounded pieces.
    for (const double zoom : {0.01, 1.0, 30.0, 1e4, 1e8, 1e12}) {
        SCOPED_TRACE(zoom);
        showBuiltIn(kCircle, zoom);
        w.setPanOffset(1, 0);
        w.scene.pedalPoint = {2, 0, 0};
        const auto circle =
            path(records(1920, 1080, layersNamed({"osculating"})), kOsculatingColor);
        ASSERT_GE(circle.size(), 2u);
        ASSERT_LE(circle.size(), 4096u + 16);
        double lowY = INFINITY;
        double highY = -INFINITY;
        for (size_t i = 0; i + 4 < circle.size(); ++i) {
            EXPECT_GE(circle[i].args[0], -3);
            EXPECT_LE(circle[i].args[0], 1920 + 3);
            EXPECT_GE(circle[i].args[1], -3);
            EXPECT_LE(circle[i].args[1], 1080 + 3);
            const Point3 p = world(circle[i]);
            EXPECT_NEAR(distance(p, {0, 0, 0}), 1, 1.5 * pixelSize());
            lowY = std::fmin(lowY, p.y);
            highY = std::fmax(highY, p.y);
        }
        // Zoomed in, the arc crosses the whole area from top to bottom.
        if (zoom > 1) {
            EXPECT_GT(highY - lowY, 1079 * pixelSize());
        }
    }
}

// --- Extreme views -------------------------------------------------------------------------------

TEST_F(AssociatedTest, ExtremeViewsQRadiusAndDistanceGiveBoundedWork)
{
    const double values[] = {1e300, -1e300, 1e-300, 4.9e-324, 1e8, 0.0};
    const double lengths[] = {1e300, 1e-300, 4.9e-324, 1.0, 1e8};
    const LayerSet six =
        layersNamed({"orthotomic", "caustic", "inverse", "involute", "parallel", "osculating"});
    int pass = 0;
    for (int curve = 0; curve < 16; ++curve) {
        // Per sample at most one point of each layer and two of the parallels; then the
        // osculating circle's segments, the markers and the pens.
        const size_t bound = 6 * sweep(*set.curves[curve]).size() + 4096 + 64;
        for (double zoom : {1e300, 1e-300, 4.9e-324, -3.0, 1e10}) {
            for (double v : values) {
                showBuiltIn(curve, zoom);
                w.setPanOffset(v, -v);
                w.scene.pedalPoint = {v, v, 0};
                w.scene.inverseRadius = lengths[pass % 5];
                w.scene.offsetDistance = lengths[(pass + 2) % 5];
                ++pass;
                EXPECT_LT(records(475, 455, six).size(), bound);
            }
        }
    }
}

}  // namespace
