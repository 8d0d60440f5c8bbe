// The t-cursor's constructions: at a table of t on built-in and typed curves, each layer's
// constructed point against the same point worked out here from the curve's formulas (closed
// forms, or adjacent members of a family a short step apart), and what the pass draws with the
// cursor on and off.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "canvas/trace_canvas.h"
#include "curves/typed_curve.h"
#include "render/construction.h"
#include "render/layer_table.h"
#include "render/layers/osculating.h"
#include "render/plot.h"
#include "view/window_state.h"

namespace {

// A curve's point and its first two derivatives by t, written out from its formulas.
struct Jet {
    Point3 p;
    Point3 d1;
    Point3 d2;
};

// r(t), r'(t), r''(t) of a polar curve (r cos t, r sin t), put together.
Jet polarJet(double r, double dr, double ddr, double t)
{
    const double c = std::cos(t);
    const double s = std::sin(t);
    return {{r * c, r * s, 0.0},
            {dr * c - r * s, dr * s + r * c, 0.0},
            {ddr * c - 2.0 * dr * s - r * c, ddr * s + 2.0 * dr * c - r * s, 0.0}};
}

struct CurveCase {
    const char* label;
    // A built-in's name, or empty for a typed curve's definition.
    const char* builtIn;
    const char* definition;
    std::function<Jet(double)> jet;
    std::vector<double> ts;
};

const std::vector<CurveCase>& curveCases()
{
    static const std::vector<CurveCase> cases = {
        {"built-in circle",
         "Circle",
         "",
         [](double t) { return polarJet(1.0, 0.0, 0.0, t); },
         {-6.0, -2.5, -0.3, 0.0, 1.0, 3.0, 5.5}},
        // r = 2 (1 + cos t), its cusp at t = +-pi left out.
        {"built-in cardioid",
         "Cardiod",
         "",
         [](double t) {
             return polarJet(2.0 * (1.0 + std::cos(t)), -2.0 * std::sin(t), -2.0 * std::cos(t), t);
         },
         {-2.8, -1.7, -0.4, 0.0, 0.9, 2.2, 3.0}},
        {"typed cardioid",
         "",
         "r(t) = 1 + cos(t)",
         [](double t) { return polarJet(1.0 + std::cos(t), -std::sin(t), -std::cos(t), t); },
         {0.05, 0.8, 1.6, 2.5, 3.9, 5.0, 6.2}},
        {"typed Lissajous with a constant",
         "",
         "a = 3; x(t) = a*cos(t); y(t) = sin(2*t); t = 0 .. 6.3",
         [](double t) {
             return Jet{{3.0 * std::cos(t), std::sin(2.0 * t), 0.0},
                        {-3.0 * std::sin(t), 2.0 * std::cos(2.0 * t), 0.0},
                        {-3.0 * std::cos(t), -4.0 * std::sin(2.0 * t), 0.0}};
         },
         {0.3, 1.1, 2.0, 2.9, 4.4, 6.0}},
    };
    return cases;
}

double cross(const Point3& a, const Point3& b)
{
    return a.x * b.y - a.y * b.x;
}

Point3 unit(const Point3& v)
{
    const double length = std::hypot(v.x, v.y);
    return {v.x / length, v.y / length, 0.0};
}

double distance(const Point3& a, const Point3& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

// The point where the lines base0 + λ d0 and base1 + μ d1 cross.
Point3 crossing(const Point3& base0, const Point3& d0, const Point3& base1, const Point3& d1)
{
    const double mu = cross(base0 - base1, d0) / cross(d1, d0);
    return base1 + mu * d1;
}

// Where the family of lines `lineAt` (base, direction) touches its envelope at t: the crossing of
// the members at t - h and t + h, off by a term in h^2.
template <typename LineAt> Point3 envelopeAt(LineAt lineAt, double t)
{
    constexpr double h = 1e-5;
    Point3 base0;
    Point3 d0;
    Point3 base1;
    Point3 d1;
    lineAt(t - h, base0, d0);
    lineAt(t + h, base1, d1);
    return crossing(base0, d0, base1, d1);
}

// The arc length from t0 to t1 by Simpson's rule over the speed |P'(t)|, in 20000 steps.
double arcLength(const std::function<Jet(double)>& jet, double t0, double t1)
{
    constexpr int kSteps = 20000;
    const double h = (t1 - t0) / kSteps;
    const auto speed = [&](double t) {
        const Point3 d = jet(t).d1;
        return std::hypot(d.x, d.y);
    };
    double sum = speed(t0) + speed(t1);
    for (int i = 1; i < kSteps; ++i)
        sum += (i % 2 == 1 ? 4.0 : 2.0) * speed(t0 + i * h);
    return sum * h / 3.0;
}

struct Fixture {
    WindowState window;
    Scene scene;
};

// The scene of the case's curve with every layer on, Q, k and d given, the cursor at t.
std::unique_ptr<Fixture> fixtureOf(const CurveCase& c)
{
    auto fixture = std::make_unique<Fixture>();
    fixture->window.loadCurves();
    if (*c.builtIn != '\0') {
        fixture->scene.curve =
            fixture->window.sharedCurve(fixture->window.curveIndexByName(c.builtIn));
    } else {
        ParsedDefinition parsed = parseCurveDefinition(c.definition);
        fixture->scene.curve = std::shared_ptr<const qv_curve>(std::move(parsed.curve));
    }
    fixture->scene.layers = allLayers();
    fixture->scene.pedalPoint = {0.3, -0.45, 0.0};
    fixture->scene.inverseRadius = 1.5;
    fixture->scene.offsetDistance = 0.4;
    fixture->scene.tCursor = true;
    return fixture;
}

// Each layer's point at t, worked out from the formulas: the first constructed point, and for the
// parallels the second too.
struct Expected {
    Point3 points[2];
    int count = 1;
};

Expected expectedPoints(std::size_t layer, const CurveCase& c, const Scene& scene, double t)
{
    const Jet j = c.jet(t);
    const Point3 p = j.p;
    const Point3 tangent = unit(j.d1);
    const Point3 normal = {tangent.y, -tangent.x, 0.0};
    const Point3 left = {-tangent.y, tangent.x, 0.0};
    const double speed = std::hypot(j.d1.x, j.d1.y);
    const double curvature = cross(j.d1, j.d2) / (speed * speed * speed);
    const Point3& q = scene.pedalPoint;
    const double k = scene.inverseRadius;
    const double d = scene.offsetDistance;
    const std::string name = kLayers[layer].name;

    Expected e;
    Point3& x = e.points[0];
    if (name == "normals" || name == "tangents" || name == "curve" || name == "tangent-evolute" ||
        name == "points") {
        x = p;
    } else if (name == "pedal") {
        x = p + ((q.x - p.x) * tangent.x + (q.y - p.y) * tangent.y) * tangent;
    } else if (name == "doddle") {
        x = p + ((q.x - p.x) * normal.x + (q.y - p.y) * normal.y) * normal;
    } else if (name == "orthotomic") {
        const Point3 foot = p + ((q.x - p.x) * tangent.x + (q.y - p.y) * tangent.y) * tangent;
        x = 2.0 * foot - q;
    } else if (name == "evolute" || name == "osculating") {
        x = p + (1.0 / curvature) * left;
    } else if (name == "inverse") {
        const double squared = (p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y);
        x = q + (k * k / squared) * (p - q);
    } else if (name == "inverse-pedal") {
        x = envelopeAt(
            [&](double at, Point3& base, Point3& dir) {
                base = c.jet(at).p;
                dir = {q.y - base.y, base.x - q.x, 0.0};
            },
            t);
    } else if (name == "caustic") {
        x = envelopeAt(
            [&](double at, Point3& base, Point3& dir) {
                const Jet here = c.jet(at);
                base = here.p;
                const Point3 u = here.p - q;
                const Point3 w = unit(here.d1);
                dir = 2.0 * (u.x * w.x + u.y * w.y) * w - u;
            },
            t);
    } else if (name == "involute") {
        x = p - arcLength(c.jet, scene.curve->tMin, t) * tangent;
    } else if (name == "parallel") {
        x = p + d * normal;
        e.points[1] = p + -d * normal;
        e.count = 2;
    } else {
        ADD_FAILURE() << "no reference for layer " << name;
    }
    return e;
}

// Every layer built from the curve shows how it is made at the t-cursor, and no other layer does:
// the pass draws the construction of each such layer that is on.
TEST(Construction, EveryLayerBuiltFromTheCurveHasOne)
{
    for (const LayerKind& layer : kLayers)
        EXPECT_EQ(layer.builtFromCurve, layer.construct != nullptr) << layer.name;
}

TEST(Construction, EachLayersPointIsItsPointAtT)
{
    for (const CurveCase& c : curveCases()) {
        const auto fixture = fixtureOf(c);
        Scene& scene = fixture->scene;
        ASSERT_NE(scene.curve, nullptr) << c.label;
        for (const double t : c.ts) {
            scene.t = t;
            ASSERT_TRUE(tRangeOf(*scene.curve).contains(t)) << c.label << " t=" << t;
            const CursorPoint at = cursorPointOf(scene);
            ASSERT_TRUE(at.defined) << c.label << " t=" << t;
            for (std::size_t layer = 0; layer < kLayerCount; ++layer) {
                // The axes, grid and legend are not built from the curve: nothing to construct.
                if (!kLayers[layer].builtFromCurve)
                    continue;
                const Construction made = kLayers[layer].construct(scene, at);
                const Expected expected = expectedPoints(layer, c, scene, t);
                ASSERT_EQ(made.pointCount, expected.count) << c.label << " " << kLayers[layer].name;
                for (int i = 0; i < expected.count; ++i) {
                    const Point3& want = expected.points[i];
                    // Curvature and arc length are taken to about 1e-9 relative, an envelope
                    // from two members 2e-5 apart to about 1e-9: 1e-6 of the point's size.
                    const double tolerance = 1e-6 * std::fmax(1.0, std::hypot(want.x, want.y));
                    EXPECT_LT(distance(made.points[i], want), tolerance)
                        << c.label << " t=" << t << " " << kLayers[layer].name << " point " << i
                        << ": got (" << made.points[i].x << ", " << made.points[i].y << "), want ("
                        << want.x << ", " << want.y << ")";
                }
            }
        }
    }
}

TEST(Construction, OsculatingRadiusIsOneOverCurvatureAndCursorReadsIt)
{
    for (const CurveCase& c : curveCases()) {
        const auto fixture = fixtureOf(c);
        const qv_curve& curve = *fixture->scene.curve;
        for (const double t : c.ts) {
            const Jet j = c.jet(t);
            const double speed = std::hypot(j.d1.x, j.d1.y);
            const double curvature = cross(j.d1, j.d2) / (speed * speed * speed);
            const OsculatingCircle circle =
                osculatingCircleAt(curve, t, curve.tMin, curve.tMax, curve.tStep);
            ASSERT_TRUE(circle.found) << c.label << " t=" << t;
            EXPECT_NEAR(circle.radius * std::fabs(curvature), 1.0, 1e-7) << c.label << " t=" << t;
            EXPECT_LT(distance(circle.point, j.p), 1e-12) << c.label << " t=" << t;
            fixture->scene.t = t;
            EXPECT_NEAR(cursorPointOf(fixture->scene).curvature, curvature,
                        1e-7 * std::fabs(curvature))
                << c.label << " t=" << t;
        }
    }
}

TEST(Construction, ReflectedRayPassesThroughTheCausticPoint)
{
    const std::size_t caustic = layerIndex("caustic");
    for (const CurveCase& c : curveCases()) {
        const auto fixture = fixtureOf(c);
        Scene& scene = fixture->scene;
        for (const double t : c.ts) {
            scene.t = t;
            const Construction made = kLayers[caustic].construct(scene, cursorPointOf(scene));
            const Jet j = c.jet(t);
            const Point3 u = j.p - scene.pedalPoint;
            const Point3 w = unit(j.d1);
            const Point3 reflected = unit(2.0 * (u.x * w.x + u.y * w.y) * w - u);
            const Point3 x = made.points[0];
            // The distance of the caustic point from the reflected line through P.
            EXPECT_LT(std::fabs(cross(x - j.p, reflected)), 1e-7 * std::fmax(1.0, distance(x, j.p)))
                << c.label << " t=" << t;
            // The ray drawn is that line: from P, along the reflected direction.
            ASSERT_GE(made.strokeCount, 2);
            const Construction::Stroke& ray = made.strokes[1];
            EXPECT_EQ(ray.kind, Construction::Kind::Ray);
            EXPECT_LT(distance(ray.from, j.p), 1e-12);
            const Point3 along = unit(ray.to - ray.from);
            EXPECT_NEAR(along.x * reflected.x + along.y * reflected.y, 1.0, 1e-12);
        }
    }
}

// The circle's arc length from its tMin is its angle turned; the readout line shows the figures.
TEST(Construction, ReadoutsOfTheCircle)
{
    WindowState window;
    window.loadCurves();
    Scene scene;
    scene.curve = window.sharedCurve(window.curveIndexByName("Circle"));
    scene.t = 0.5;
    const CursorPoint at = cursorPointOf(scene);
    EXPECT_NEAR(at.arcLength, 0.5 - scene.curve->tMin, 1e-9);
    EXPECT_EQ(cursorReadout(at),
              "t = 0.5  P = (0.877583, 0.479426)  \u03ba = 1  1/\u03ba = 1  s = 6.78319");
}

std::string traceOf(const Scene& scene, int width = 475, int height = 455)
{
    TraceCanvas canvas;
    renderPlot(scene, {&canvas, width, height});
    return canvas.text();
}

// With the cursor on, the pass draws what it draws with it off, then the constructions; only the
// osculating circle moves, to P(t). Off, t draws nothing.
TEST(Construction, CursorAddsToThePictureAndOffLeavesItAlone)
{
    for (const CurveCase& c : curveCases()) {
        const auto fixture = fixtureOf(c);
        Scene on = fixture->scene;
        on.layers.reset(layerIndex("osculating"));
        on.t = c.ts[1];
        Scene off = on;
        off.tCursor = false;
        const std::string without = traceOf(off);
        const std::string with = traceOf(on);
        ASSERT_GT(with.size(), without.size()) << c.label;
        EXPECT_EQ(with.substr(0, without.size()), without) << c.label;
        Scene elsewhere = off;
        elsewhere.t = c.ts[2];
        EXPECT_EQ(traceOf(elsewhere), without) << c.label;
    }
}

// The pass draws, for each layer on, its construction in the layer's colour: the trace of a scene
// with one layer holds that colour's pen after the layer's own drawing.
TEST(Construction, DrawnInTheLayersColour)
{
    const CurveCase& c = curveCases()[0];
    for (std::size_t layer = 0; layer < kLayerCount; ++layer) {
        if (!kLayers[layer].builtFromCurve)
            continue;
        const auto fixture = fixtureOf(c);
        Scene scene = fixture->scene;
        scene.layers = LayerSet().set(layer);
        scene.t = 1.0;
        Scene off = scene;
        off.tCursor = false;
        const std::string added = traceOf(scene).substr(
            kLayers[layer].name == std::string("osculating") ? 0 : traceOf(off).size());
        const Rgb colour = kLayers[layer].color;
        const std::string pen = "pen " + std::to_string(colour.r) + " " + std::to_string(colour.g) +
                                " " + std::to_string(colour.b);
        EXPECT_NE(added.find(pen), std::string::npos) << kLayers[layer].name << "\n" << added;
        // The marker: an ellipse filled with the layer's colour.
        const std::string brush = "brush " + std::to_string(colour.r) + " " +
                                  std::to_string(colour.g) + " " + std::to_string(colour.b) +
                                  "\nellipse";
        EXPECT_NE(added.find(brush), std::string::npos) << kLayers[layer].name;
    }
}

}  // namespace
