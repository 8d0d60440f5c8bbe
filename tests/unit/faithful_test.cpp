// Typed curves without `samples`, drawn to the pixel: each layer against its own exact curve,
// written here from the formulas and sampled densely, measured in pixels both ways; poles, jumps,
// a narrow spike, an undecided stretch, undefined coordinates; and the bounds the refinement
// rests on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "canvas/raster_canvas.h"
#include "canvas/trace_canvas.h"
#include "curves/interval.h"
#include "curves/typed_curve.h"
#include "render/arc_bounds.h"
#include "render/curve_bounds.h"
#include "render/faithful.h"
#include "render/frame_cache.h"
#include "render/layer_table.h"
#include "render/plot.h"
#include "render/typed_layers.h"
#include "tests/support/trace_records.h"
#include "view/scene.h"
#include "view/screen_mapping.h"
#include "view/window_state.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kWidth = 400;
constexpr int kHeight = 400;
// The drawing may stray this far from the layer, in pixels: kTolerancePixels for the segments,
// and up to half a pixel per axis where their ends are rounded to whole pixels.
constexpr double kAllowedPixels = 1.0;

struct Vec2 {
    double x;
    double y;
};
Vec2 operator+(Vec2 a, Vec2 b)
{
    return {a.x + b.x, a.y + b.y};
}
Vec2 operator-(Vec2 a, Vec2 b)
{
    return {a.x - b.x, a.y - b.y};
}
Vec2 operator*(double k, Vec2 a)
{
    return {k * a.x, k * a.y};
}
double dot(Vec2 a, Vec2 b)
{
    return a.x * b.x + a.y * b.y;
}
double cross(Vec2 a, Vec2 b)
{
    return a.x * b.y - a.y * b.x;
}

// A curve point with its first and second derivatives by t, from closed forms.
struct Jet {
    Vec2 p;
    Vec2 d1;
    Vec2 d2;
};
using ClosedForm = std::function<Jet(double)>;

// A polar curve r(t) with r' and r'': x = r cos t, y = r sin t differentiated by hand.
Jet polarJet(double r, double r1, double r2, double t)
{
    const double c = std::cos(t);
    const double s = std::sin(t);
    return {{r * c, r * s},
            {r1 * c - r * s, r1 * s + r * c},
            {r2 * c - 2.0 * r1 * s - r * c, r2 * s + 2.0 * r1 * c - r * s}};
}

Jet cardioid(double t)
{
    return polarJet(2.0 * (1.0 + std::cos(t)), -2.0 * std::sin(t), -2.0 * std::cos(t), t);
}
Jet rose(double t)
{
    return polarJet(std::cos(5.0 * t), -5.0 * std::sin(5.0 * t), -25.0 * std::cos(5.0 * t), t);
}
Jet lissajous(double t)
{
    return {{std::sin(13.0 * t), std::cos(17.0 * t)},
            {13.0 * std::cos(13.0 * t), -17.0 * std::sin(17.0 * t)},
            {-169.0 * std::sin(13.0 * t), -289.0 * std::cos(17.0 * t)}};
}
Jet ellipse(double t)
{
    return {{2.0 * std::cos(t), std::sin(t)},
            {-2.0 * std::sin(t), std::cos(t)},
            {-2.0 * std::cos(t), -std::sin(t)}};
}
// The astroid (cos^3 t, sin^3 t): its speed is 0 at its four cusps.
Jet astroid(double t)
{
    const double c = std::cos(t);
    const double s = std::sin(t);
    return {{c * c * c, s * s * s},
            {-3.0 * c * c * s, 3.0 * s * s * c},
            {6.0 * c * s * s - 3.0 * c * c * c, 6.0 * s * c * c - 3.0 * s * s * s}};
}
// The unit circle run round many times: (cos t^3, sin t^3).
Jet woundCircle(double t)
{
    const double u = t * t * t;
    const double du = 3.0 * t * t;
    return {{std::cos(u), std::sin(u)}, {-du * std::sin(u), du * std::cos(u)}, {}};
}
Jet graphOf(double x, double y, double dy)
{
    return {{x, y}, {1.0, dy}, {}};
}
// The folium of Descartes, x^3 + y^3 = 3xy, through its pole at t = -1.
Jet folium(double t)
{
    const double d = 1.0 + t * t * t;
    const double dd = 3.0 * t * t;
    return {{3.0 * t / d, 3.0 * t * t / d},
            {(3.0 * d - 3.0 * t * dd) / (d * d), (6.0 * t * d - 3.0 * t * t * dd) / (d * d)},
            {}};
}

// The exact layers, each from its geometric definition.
struct Exact {
    Vec2 q;
    double k;
    double d;
};

Vec2 unitTangent(const Jet& j)
{
    return (1.0 / std::hypot(j.d1.x, j.d1.y)) * j.d1;
}
// The intersection of the lines through a along u and through b along v.
Vec2 meet(Vec2 a, Vec2 u, Vec2 b, Vec2 v)
{
    return a + (cross(b - a, v) / cross(u, v)) * u;
}
// The envelope of a family of lines at t, as the meeting point of the lines at t - h and t + h.
template <typename Line> Vec2 envelope(double t, Line line)
{
    constexpr double h = 1e-5;
    const auto [a, u] = line(t - h);
    const auto [b, v] = line(t + h);
    return meet(a, u, b, v);
}

using ExactLayer = std::function<Vec2(const ClosedForm&, const Exact&, double)>;

Vec2 exactPedal(const ClosedForm& f, const Exact& e, double t)
{
    const Jet j = f(t);
    const Vec2 u = unitTangent(j);
    return j.p + dot(e.q - j.p, u) * u;
}

// The layers drawn to the pixel, each a curve of t: the parallels are two.
enum class TracedLayer {
    Curve,
    Pedal,
    InversePedal,
    Evolute,
    TangentEvolute,
    Doddle,
    Orthotomic,
    Caustic,
    Inverse,
    ParallelAhead,
    ParallelBehind,
    Involute,
};

// The trace of one, from its row of the layer table.
LayerTrace traceOf(TracedLayer layer)
{
    struct Row {
        TracedLayer layer;
        const char* name;
        bool second;
    };
    static constexpr Row kRows[] = {
        {TracedLayer::Curve, "curve", false},
        {TracedLayer::Pedal, "pedal", false},
        {TracedLayer::InversePedal, "inverse-pedal", false},
        {TracedLayer::Evolute, "evolute", false},
        {TracedLayer::TangentEvolute, "tangent-evolute", false},
        {TracedLayer::Doddle, "doddle", false},
        {TracedLayer::Orthotomic, "orthotomic", false},
        {TracedLayer::Caustic, "caustic", false},
        {TracedLayer::Inverse, "inverse", false},
        {TracedLayer::ParallelAhead, "parallel", false},
        {TracedLayer::ParallelBehind, "parallel", true},
        {TracedLayer::Involute, "involute", false},
    };
    for (const Row& row : kRows) {
        if (row.layer == layer) {
            const LayerTraces& traces = kLayers[layerIndex(row.name)].traces;
            return row.second ? traces.second : traces.first;
        }
    }
    return nullptr;
}

ExactLayer exactLayer(TracedLayer layer)
{
    switch (layer) {
    case TracedLayer::Curve:
    case TracedLayer::TangentEvolute:
        return [](const ClosedForm& f, const Exact&, double t) { return f(t).p; };
    case TracedLayer::Pedal:
        return exactPedal;
    case TracedLayer::Orthotomic:
        return [](const ClosedForm& f, const Exact& e, double t) {
            return 2.0 * exactPedal(f, e, t) - e.q;
        };
    case TracedLayer::Doddle:
        return [](const ClosedForm& f, const Exact& e, double t) {
            const Jet j = f(t);
            const Vec2 u = unitTangent(j);
            const Vec2 n = {u.y, -u.x};
            return j.p + dot(e.q - j.p, n) * n;
        };
    case TracedLayer::Evolute:
        return [](const ClosedForm& f, const Exact&, double t) {
            const Jet j = f(t);
            const double speed = std::hypot(j.d1.x, j.d1.y);
            const double curvature = cross(j.d1, j.d2) / (speed * speed * speed);
            const Vec2 u = unitTangent(j);
            return j.p + (1.0 / curvature) * Vec2{-u.y, u.x};
        };
    case TracedLayer::InversePedal:
        return [](const ClosedForm& f, const Exact& e, double t) {
            return envelope(t, [&](double s) {
                const Vec2 p = f(s).p;
                return std::pair<Vec2, Vec2>{p, {e.q.y - p.y, p.x - e.q.x}};
            });
        };
    case TracedLayer::Caustic:
        return [](const ClosedForm& f, const Exact& e, double t) {
            return envelope(t, [&](double s) {
                const Jet j = f(s);
                const Vec2 u = unitTangent(j);
                const Vec2 w = j.p - e.q;
                return std::pair<Vec2, Vec2>{j.p, 2.0 * dot(w, u) * u - w};
            });
        };
    case TracedLayer::Inverse:
        return [](const ClosedForm& f, const Exact& e, double t) {
            const Vec2 w = f(t).p - e.q;
            return e.q + (e.k * e.k / dot(w, w)) * w;
        };
    case TracedLayer::ParallelAhead:
    case TracedLayer::ParallelBehind: {
        const double side = layer == TracedLayer::ParallelAhead ? 1.0 : -1.0;
        return [side](const ClosedForm& f, const Exact& e, double t) {
            const Jet j = f(t);
            const Vec2 u = unitTangent(j);
            return j.p + side * e.d * Vec2{u.y, -u.x};
        };
    }
    case TracedLayer::Involute:
        // Its arc length reads the whole range: ExactInvolute, below.
        return {};
    }
    return {};
}

// Pixel coordinates before rounding, as ScreenMapping::toNearPixel computes them before it
// truncates.
Vec2 toPixelSpace(const ScreenMapping& screen, Vec2 p)
{
    return {(p.x - screen.view().min.x) * screen.scale().x,
            (p.y - screen.view().min.y) * screen.scale().y + screen.height()};
}
// The middle of what a drawn pixel stands for in the same coordinates. Pixels are truncated
// toward zero: k > 0 stands for [k, k + 1), k < 0 for (k - 1, k], and 0 for (-1, 1). x is
// truncated as it is; y before the area's height is added, while it is negative on the area and
// positive below it, so a segment's end just past the bottom edge rounds the other way.
double truncatedMiddle(int k)
{
    return k > 0 ? k + 0.5 : (k < 0 ? k - 0.5 : 0.0);
}
Vec2 pixelMiddle(Pixel p)
{
    return {truncatedMiddle(p.x), kHeight + truncatedMiddle(p.y - kHeight)};
}

bool onArea(Vec2 p, double margin = 0.0)
{
    return p.x >= -margin && p.x <= kWidth + margin && p.y >= -margin && p.y <= kHeight + margin;
}

double distanceToSegment(Vec2 p, Vec2 a, Vec2 b)
{
    const Vec2 ab = b - a;
    const double length2 = dot(ab, ab);
    const double s = length2 > 0.0 ? std::clamp(dot(p - a, ab) / length2, 0.0, 1.0) : 0.0;
    const Vec2 nearest = a + s * ab;
    return std::hypot(p.x - nearest.x, p.y - nearest.y);
}

// The exact layer sampled densely in pixels: each of many equal steps of t halved until
// neighbouring points near the area lie within a quarter pixel (or the step is tiny, at a pole).
// Points without a value are left out, and so is a point within a twentieth of a pixel of the one
// kept before it.
std::vector<Vec2> denseLayer(const std::function<Vec2(double)>& layer, double t0, double t1,
                             const ScreenMapping& screen)
{
    std::vector<Vec2> out;
    const auto at = [&](double t) { return toPixelSpace(screen, layer(t)); };
    const auto finite = [](Vec2 p) { return std::isfinite(p.x) && std::isfinite(p.y); };
    const std::function<void(double, Vec2, double, Vec2, int)> fill =
        [&](double a, Vec2 pa, double b, Vec2 pb, int depth) {
            const bool farApart =
                !finite(pa) || !finite(pb) || std::hypot(pa.x - pb.x, pa.y - pb.y) > 0.25;
            const bool visible = (finite(pa) && onArea(pa, 4.0)) || (finite(pb) && onArea(pb, 4.0));
            if (depth < 40 && farApart && (visible || depth < 12)) {
                const double m = 0.5 * (a + b);
                const Vec2 pm = at(m);
                fill(a, pa, m, pm, depth + 1);
                fill(m, pm, b, pb, depth + 1);
                return;
            }
            if (finite(pb) &&
                (out.empty() || std::hypot(pb.x - out.back().x, pb.y - out.back().y) > 0.05))
                out.push_back(pb);
        };
    constexpr int kSteps = 4000;
    Vec2 previous = at(t0);
    if (std::isfinite(previous.x) && std::isfinite(previous.y))
        out.push_back(previous);
    for (int i = 1; i <= kSteps; ++i) {
        const double a = t0 + (t1 - t0) * (i - 1) / kSteps;
        const double b = t0 + (t1 - t0) * i / kSteps;
        const Vec2 pb = at(b);
        fill(a, previous, b, pb, 0);
        previous = pb;
    }
    return out;
}

// How far the drawing and the exact layer are apart, both ways, in pixels.
struct Distances {
    double trueToDrawn = 0.0;  // the largest, over exact points on the area
    double drawnToTrue = 0.0;  // the largest, over drawn points on the area
    Vec2 worstTrue{};
    Vec2 worstDrawn{};
};

Distances measure(const FaithfulDrawing& drawing, const std::vector<Vec2>& exact)
{
    // Drawn segments and exact points in buckets of kCell pixels, for the nearest search.
    constexpr int kCell = 8;
    constexpr int kCells = kWidth / kCell + 3;
    const auto bucket = [](double v) {
        return std::clamp(static_cast<int>(v / kCell) + 1, 0, kCells - 1);
    };
    std::vector<std::vector<std::pair<Vec2, Vec2>>> segments(kCells * kCells);
    std::vector<std::vector<Vec2>> points(kCells * kCells);
    Distances out;
    for (const std::vector<Pixel>& piece : drawing.pieces) {
        for (std::size_t i = 0; i + 1 < piece.size(); ++i) {
            const Vec2 a = pixelMiddle(piece[i]);
            const Vec2 b = pixelMiddle(piece[i + 1]);
            const int x0 = bucket(std::min(a.x, b.x) - 2);
            const int x1 = bucket(std::max(a.x, b.x) + 2);
            const int y0 = bucket(std::min(a.y, b.y) - 2);
            const int y1 = bucket(std::max(a.y, b.y) + 2);
            for (int x = x0; x <= x1; ++x)
                for (int y = y0; y <= y1; ++y)
                    segments[y * kCells + x].push_back({a, b});
        }
    }
    // One exact point per tenth of a pixel is enough to measure to: a curve wound round many
    // times gives the same points again and again.
    std::unordered_set<long long> seen;
    for (const Vec2 p : exact) {
        const long long key = std::llround(p.x * 10.0) * 1000003LL + std::llround(p.y * 10.0);
        if (onArea(p, 4.0) && seen.insert(key).second)
            points[bucket(p.y) * kCells + bucket(p.x)].push_back(p);
    }
    for (const Vec2 p : exact) {
        if (!onArea(p))
            continue;
        double best = std::numeric_limits<double>::infinity();
        for (const auto& [a, b] : segments[bucket(p.y) * kCells + bucket(p.x)])
            best = std::min(best, distanceToSegment(p, a, b));
        if (best > out.trueToDrawn) {
            out.trueToDrawn = best;
            out.worstTrue = p;
        }
    }
    for (const std::vector<Pixel>& piece : drawing.pieces) {
        for (std::size_t i = 0; i + 1 < piece.size(); ++i) {
            const Vec2 a = pixelMiddle(piece[i]);
            const Vec2 b = pixelMiddle(piece[i + 1]);
            const int steps = 1 + static_cast<int>(std::hypot(b.x - a.x, b.y - a.y) * 4.0);
            for (int s = 0; s <= steps && s <= 4 * (kWidth + kHeight); ++s) {
                const Vec2 p = a + (static_cast<double>(s) / steps) * (b - a);
                if (!onArea(p))
                    continue;
                double best = std::numeric_limits<double>::infinity();
                const int bx = bucket(p.x);
                const int by = bucket(p.y);
                for (int x = std::max(bx - 1, 0); x <= std::min(bx + 1, kCells - 1); ++x)
                    for (int y = std::max(by - 1, 0); y <= std::min(by + 1, kCells - 1); ++y)
                        for (const Vec2 e : points[y * kCells + x])
                            best = std::min(best, std::hypot(p.x - e.x, p.y - e.y));
                if (best > out.drawnToTrue) {
                    out.drawnToTrue = best;
                    out.worstDrawn = p;
                }
            }
        }
    }
    return out;
}

std::shared_ptr<const qv_curve_typed> typedCurve(const std::string& definition)
{
    ParsedDefinition parsed = parseCurveDefinition(definition);
    EXPECT_TRUE(parsed.curve) << definition << ": " << parsed.error.text();
    return std::shared_ptr<const qv_curve_typed>(std::move(parsed.curve));
}

struct Case {
    const char* name;
    const char* definition;
    ClosedForm curve;
    TracedLayer layer;
    Vec2 q;
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

// Draws the case's layer and measures it against the exact one; from `store`, when given, which
// holds the case's curve and what earlier drawings kept.
Distances drawAndMeasure(const Case& c, FaithfulDrawing* kept = nullptr,
                         CurveBounds* store = nullptr)
{
    // The store owns its curve and outlives the drawing.
    const auto curve =
        store != nullptr
            ? std::shared_ptr<const qv_curve_typed>(std::shared_ptr<void>(), &store->curve())
            : typedCurve(c.definition);
    Scene scene;
    scene.fine = true;
    scene.curve = curve;
    scene.pedalPoint = {c.q.x, c.q.y, 0.0};
    const ScreenMapping screen(viewWindowOf(scene), kWidth, kHeight);
    const FaithfulDrawing drawing = store != nullptr
                                        ? traceFaithfully(*store, traceOf(c.layer), scene, screen)
                                        : traceFaithfully(*curve, traceOf(c.layer), scene, screen);
    const Exact exact{c.q, scene.inverseRadius, scene.offsetDistance};
    const ExactLayer layer = exactLayer(c.layer);
    const auto form = c.curve;
    const std::vector<Vec2> dense = denseLayer(
        [&](double t) {
            const Vec2 p = layer(form, exact, t);
            return p;
        },
        curve->tMin, curve->rangeEnd(), screen);
    if (kept != nullptr)
        *kept = drawing;
    EXPECT_TRUE(drawing.undecided.empty());
    return measure(drawing, dense);
}

class LayersToThePixel : public testing::TestWithParam<Case> {};

TEST_P(LayersToThePixel, DrawEveryExactPointAndNothingElse)
{
    const Distances d = drawAndMeasure(GetParam());
    EXPECT_LE(d.trueToDrawn, kAllowedPixels)
        << "exact point (" << d.worstTrue.x << ", " << d.worstTrue.y << ") is not drawn";
    EXPECT_LE(d.drawnToTrue, kAllowedPixels)
        << "drawn point (" << d.worstDrawn.x << ", " << d.worstDrawn.y << ") is off the layer";
}

constexpr char kCardioid[] = "r(t) = 2*(1 + cos(t))";
constexpr char kEllipse[] = "x(t) = 2*cos(t); y(t) = sin(t)";
constexpr char kAstroid[] = "x(t) = cos(t)^3; y(t) = sin(t)^3; window = -1.5 .. 1.5, -1.5 .. 1.5";

INSTANTIATE_TEST_SUITE_P(
    Table, LayersToThePixel,
    testing::Values(
        Case{"WoundCircle",
             "x(t) = cos(t^3); y(t) = sin(t^3); t = 0 .. 6",
             woundCircle,
             TracedLayer::Curve,
             {}},
        Case{"Lissajous", "x(t) = sin(13*t); y(t) = cos(17*t)", lissajous, TracedLayer::Curve, {}},
        Case{"RoseOrthotomic", "r(t) = cos(5*t)", rose, TracedLayer::Orthotomic, {0.3, 0.2}},
        Case{"CardioidCurve", kCardioid, cardioid, TracedLayer::Curve, {}},
        Case{"CardioidPedal", kCardioid, cardioid, TracedLayer::Pedal, {0.5, 0.3}},
        Case{"EllipseInversePedal", kEllipse, ellipse, TracedLayer::InversePedal, {0.5, 0.3}},
        Case{"CardioidEvolute", kCardioid, cardioid, TracedLayer::Evolute, {}},
        Case{"CardioidTangentEvolute", kCardioid, cardioid, TracedLayer::TangentEvolute, {}},
        Case{"CardioidDoddle", kCardioid, cardioid, TracedLayer::Doddle, {0.5, 0.3}},
        Case{"CardioidInverse", kCardioid, cardioid, TracedLayer::Inverse, {0.5, 0.3}},
        Case{"CardioidParallelAhead", kCardioid, cardioid, TracedLayer::ParallelAhead, {}},
        Case{"CardioidParallelBehind", kCardioid, cardioid, TracedLayer::ParallelBehind, {}},
        // Layers through the cusp of the cardioid, where its speed is 0.
        Case{"CardioidOrthotomic", kCardioid, cardioid, TracedLayer::Orthotomic, {0.5, 0.3}},
        Case{"CardioidCaustic", kCardioid, cardioid, TracedLayer::Caustic, {0.5, 0.3}},
        Case{"CardioidCausticFromFar", kCardioid, cardioid, TracedLayer::Caustic, {-3.0, 0.5}},
        Case{"AstroidPedal", kAstroid, astroid, TracedLayer::Pedal, {0.3, 0.1}},
        Case{"AstroidEvolute", kAstroid, astroid, TracedLayer::Evolute, {}},
        Case{"AstroidParallelAhead", kAstroid, astroid, TracedLayer::ParallelAhead, {}},
        Case{"EllipseEvolute", kEllipse, ellipse, TracedLayer::Evolute, {}},
        Case{"EllipseCaustic", kEllipse, ellipse, TracedLayer::Caustic, {1.0, 0.2}},
        Case{"EllipseCausticFromOutside", kEllipse, ellipse, TracedLayer::Caustic, {0.5, 1.5}},
        Case{"EllipseInverse", kEllipse, ellipse, TracedLayer::Inverse, {0.0, 0.0}}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// A layer that reads Q is refined once for a square of Qs about it, which the store keeps, and
// then drawn for each Q of the square from that: every Q of a few neighbouring squares, drawn in
// turn from one store, is drawn as faithfully as Q alone would be. (The inverse pedal of the
// cardioid about these Qs runs off to infinity, which the dense sampling does not follow: the
// ellipse's does not.)
TEST(NeighbourhoodOfQ, EveryQIsDrawnFaithfullyFromWhatItsSquareKept)
{
    // About 7 pixels apart on a 400-pixel picture of either curve, whose squares are 16 pixels
    // (the caustic's 8).
    constexpr double kStep = 0.1;
    for (const Case& c : {Case{"", kCardioid, cardioid, TracedLayer::Pedal, {0.5, 0.3}},
                          Case{"", kEllipse, ellipse, TracedLayer::InversePedal, {0.5, 0.3}},
                          Case{"", kCardioid, cardioid, TracedLayer::Doddle, {0.5, 0.3}},
                          Case{"", kCardioid, cardioid, TracedLayer::Orthotomic, {0.5, 0.3}},
                          Case{"", kCardioid, cardioid, TracedLayer::Caustic, {0.5, 0.3}},
                          Case{"", kCardioid, cardioid, TracedLayer::Inverse, {0.5, 0.3}}}) {
        CurveBounds store(typedCurve(c.definition));
        for (int i = 0; i < 9; ++i) {
            Case near = c;
            near.q = {c.q.x + kStep * (i % 3 - 1), c.q.y + kStep * (i / 3 - 1)};
            const Distances d = drawAndMeasure(near, nullptr, &store);
            EXPECT_LE(d.trueToDrawn, kAllowedPixels)
                << "layer " << static_cast<int>(c.layer) << ", Q at " << near.q.x << ", "
                << near.q.y << ": exact point (" << d.worstTrue.x << ", " << d.worstTrue.y
                << ") is not drawn";
            EXPECT_LE(d.drawnToTrue, kAllowedPixels)
                << "layer " << static_cast<int>(c.layer) << ", Q at " << near.q.x << ", "
                << near.q.y << ": drawn point (" << d.worstDrawn.x << ", " << d.worstDrawn.y
                << ") is off the layer";
        }
    }
}

// Poles and jumps: no segment joins two branches (it would stray from both), every branch runs to
// the edge of the area, and a narrow spike between the first cells is found.
struct Branches {
    Case c;
    std::size_t leastPieces;
};

void PrintTo(const Branches& b, std::ostream* os)
{
    *os << b.c.name;
}

class PolesAndJumps : public testing::TestWithParam<Branches> {};

TEST_P(PolesAndJumps, BreakThereAndReachTheEdges)
{
    FaithfulDrawing drawing;
    const Distances d = drawAndMeasure(GetParam().c, &drawing);
    EXPECT_LE(d.trueToDrawn, kAllowedPixels)
        << "exact point (" << d.worstTrue.x << ", " << d.worstTrue.y << ") is not drawn";
    EXPECT_LE(d.drawnToTrue, kAllowedPixels)
        << "drawn point (" << d.worstDrawn.x << ", " << d.worstDrawn.y << ") is off the layer";
    EXPECT_GE(drawing.pieces.size(), GetParam().leastPieces);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PolesAndJumps,
    testing::Values(
        Branches{{"Tangent",
                  "y(x) = tan(x)",
                  [](double x) { return graphOf(x, std::tan(x), 1.0 + std::tan(x) * std::tan(x)); },
                  TracedLayer::Curve,
                  {}},
                 4},
        Branches{
            {"XPlusTangent",
             "y(x) = x + tan(x)",
             [](double x) { return graphOf(x, x + std::tan(x), 2.0 + std::tan(x) * std::tan(x)); },
             TracedLayer::Curve,
             {}},
            4},
        Branches{{"Quotient",
                  "y(x) = (x + 3)/(x - 2)",
                  [](double x) {
                      return graphOf(x, (x + 3.0) / (x - 2.0), -5.0 / ((x - 2.0) * (x - 2.0)));
                  },
                  TracedLayer::Curve,
                  {}},
                 2},
        Branches{{"Folium",
                  "x(t) = 3*t/(1 + t^3); y(t) = 3*t^2/(1 + t^3); t = -5 .. 5; "
                  "window = -3 .. 3, -3 .. 3",
                  folium,
                  TracedLayer::Curve,
                  {}},
                 2},
        // The tangent turns at once at the kink of |x|, and the pedal jumps there.
        Branches{{"PedalAcrossAKink",
                  "y(x) = x^2 + abs(x); x = -1 .. 1; window = -1 .. 1, -0.5 .. 1.5",
                  [](double x) {
                      return graphOf(x, x * x + std::fabs(x), 2.0 * x + (x < 0.0 ? -1.0 : 1.0));
                  },
                  TracedLayer::Pedal,
                  {0.2, 0.6}},
                 2},
        Branches{{"Spike",
                  "y(x) = exp(-20000*(x - 0.0123)^2); x = -1 .. 1",
                  [](double x) {
                      const double g = std::exp(-20000.0 * (x - 0.0123) * (x - 0.0123));
                      return graphOf(x, g, -40000.0 * (x - 0.0123) * g);
                  },
                  TracedLayer::Curve,
                  {}},
                 1}),
    [](const testing::TestParamInfo<Branches>& info) { return std::string(info.param.c.name); });

// The involute P - s T, s the arc length of the exact curve from where the equal steps start it:
// the first usable sample of the sweep tMin, tMin + tStep, ... (finite and nearer than
// farPointLimit), and again the first usable one after a sample or a quarter step that is not.
// s is summed by 5-point Gauss-Legendre quadrature of the exact speed over fine steps, each halved
// until its halves agree with it; past a
// pole, where the length is infinite, there is no point until the next start.
class ExactInvolute {
public:
    ExactInvolute(ClosedForm f, const qv_curve& curve, double end, std::vector<double> poles)
        : f_(std::move(f))
        , poles_(std::move(poles))
    {
        const auto usable = [&](double t) {
            const Vec2 p = f_(t).p;
            return std::isfinite(p.x) && std::isfinite(p.y) && std::hypot(p.x, p.y) < 1e8;
        };
        bool unwinding = false;
        double previous = curve.tMin;
        for (double t = curve.tMin; t <= curve.tMax && t <= end; t = t + curve.tStep) {
            if (!usable(t)) {
                unwinding = false;
                continue;
            }
            const double h = t - previous;
            if (unwinding && (!usable(previous + 0.25 * h) || !usable(previous + 0.5 * h) ||
                              !usable(previous + 0.75 * h)))
                unwinding = false;
            if (!unwinding)
                starts_.push_back(t);
            unwinding = true;
            previous = t;
        }
        step_ = (end - curve.tMin) / kSteps;
        for (std::size_t i = 0; i < starts_.size(); ++i) {
            double stop = i + 1 < starts_.size() ? starts_[i + 1] : end;
            for (const double pole : poles_) {
                if (pole > starts_[i])
                    stop = std::min(stop, pole);
            }
            // Steps of at most step_, halved until their halves agree with them (the speed runs
            // to infinity at a pole and at the end of a domain), up to where it has no value.
            std::vector<std::pair<double, double>> knots = {{starts_[i], 0.0}};
            double h = step_;
            for (double a = starts_[i]; a < stop;) {
                const double b = std::min(a + h, stop);
                const double halves = gauss(a, 0.5 * (a + b)) + gauss(0.5 * (a + b), b);
                const bool least = !(b - a > 1e-15 * (1.0 + std::fabs(a)));
                if (!std::isfinite(halves) && least)
                    break;
                if (!least &&
                    !(std::fabs(gauss(a, b) - halves) <= 1e-12 * (1.0 + std::fabs(halves)))) {
                    h = 0.5 * (b - a);
                    continue;
                }
                knots.push_back({b, knots.back().second + halves});
                a = b;
                h = std::min(2.0 * h, step_);
            }
            knots_.push_back(std::move(knots));
        }
    }

    Vec2 operator()(double t) const
    {
        constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
        const auto next = std::upper_bound(starts_.begin(), starts_.end(), t);
        if (next == starts_.begin())
            return {kNaN, kNaN};
        const std::size_t chain = static_cast<std::size_t>(next - starts_.begin()) - 1;
        const double start = starts_[chain];
        for (const double pole : poles_) {
            if (pole > start && pole <= t)
                return {kNaN, kNaN};
        }
        const std::vector<std::pair<double, double>>& knots = knots_[chain];
        const auto after =
            std::upper_bound(knots.begin(), knots.end(), std::pair<double, double>{t, kNaN},
                             [](const auto& x, const auto& y) { return x.first < y.first; });
        if (after == knots.end() && knots.back().first < t)
            return {kNaN, kNaN};
        const auto& before = *(after - 1);
        const double s = before.second + gauss(before.first, t);
        const Jet j = f_(t);
        return j.p - s * unitTangent(j);
    }

private:
    static constexpr int kSteps = 40000;

    double gauss(double a, double b) const
    {
        constexpr double kNodes[5] = {0.0, 0.5384693101056831, -0.5384693101056831,
                                      0.9061798459386640, -0.9061798459386640};
        constexpr double kWeights[5] = {0.5688888888888889, 0.4786286704993665, 0.4786286704993665,
                                        0.2369268850561891, 0.2369268850561891};
        double sum = 0.0;
        for (int i = 0; i < 5; ++i) {
            const Jet j = f_(0.5 * (a + b) + 0.5 * (b - a) * kNodes[i]);
            sum += kWeights[i] * std::hypot(j.d1.x, j.d1.y);
        }
        return 0.5 * (b - a) * sum;
    }

    ClosedForm f_;
    std::vector<double> poles_;
    std::vector<double> starts_;
    std::vector<std::vector<std::pair<double, double>>> knots_;
    double step_ = 0.0;
};

struct InvoluteCase {
    const char* name;
    const char* definition;
    ClosedForm curve;
    std::vector<double> poles;
    // The fewest pieces the involute breaks into: at a cusp, and after each pole.
    std::size_t leastPieces;
};

void PrintTo(const InvoluteCase& c, std::ostream* os)
{
    *os << c.name;
}

class InvoluteToThePixel : public testing::TestWithParam<InvoluteCase> {};

// Both ways against the exact involute; exact points within a hatched mark count as covered,
// since the mark says the layer passes somewhere in it.
TEST_P(InvoluteToThePixel, DrawEveryExactPointAndNothingElse)
{
    const InvoluteCase& c = GetParam();
    const auto curve = typedCurve(c.definition);
    Scene scene;
    scene.fine = true;
    scene.curve = curve;
    const ScreenMapping screen(viewWindowOf(scene), kWidth, kHeight);
    const FaithfulDrawing drawing =
        traceFaithfully(*curve, traceOf(TracedLayer::Involute), scene, screen);
    EXPECT_LE(drawing.bounds, kBoundBudget);
    const ExactInvolute exact(c.curve, *curve, curve->rangeEnd(), c.poles);
    const std::vector<Vec2> dense = denseLayer(exact, curve->tMin, curve->rangeEnd(), screen);
    std::vector<Vec2> unmarked;
    for (const Vec2 p : dense) {
        const bool marked =
            std::any_of(drawing.undecided.begin(), drawing.undecided.end(), [&](const PixelBox& b) {
                return p.x >= b.left - 1.0 && p.x <= b.right + 1.0 && p.y >= b.top - 1.0 &&
                       p.y <= b.bottom + 1.0;
            });
        if (!marked)
            unmarked.push_back(p);
    }
    // Drawn points against every exact one; exact points against the drawing where unmarked.
    Distances d = measure(drawing, dense);
    const Distances covered = measure(drawing, unmarked);
    d.trueToDrawn = covered.trueToDrawn;
    d.worstTrue = covered.worstTrue;
    EXPECT_LE(d.trueToDrawn, kAllowedPixels)
        << "exact point (" << d.worstTrue.x << ", " << d.worstTrue.y << ") is not drawn";
    EXPECT_LE(d.drawnToTrue, kAllowedPixels)
        << "drawn point (" << d.worstDrawn.x << ", " << d.worstDrawn.y << ") is off the layer";
    EXPECT_GE(drawing.pieces.size(), c.leastPieces);
}

INSTANTIATE_TEST_SUITE_P(
    Table, InvoluteToThePixel,
    testing::Values(
        InvoluteCase{"Circle",
                     "x(t) = cos(t); y(t) = sin(t); t = 0 .. 6.2832; window = -7 .. 3, -5 .. 5",
                     [](double t) {
                         return Jet{{std::cos(t), std::sin(t)}, {-std::sin(t), std::cos(t)}, {}};
                     },
                     {},
                     1},
        // Through the cusp at t = pi, where T turns about: the involute jumps from P - s T to
        // P + s T.
        InvoluteCase{
            "Cardioid", "r(t) = 2*(1 + cos(t)); window = -12 .. 12, -12 .. 12", cardioid, {}, 2},
        InvoluteCase{"Ellipse", kEllipse, ellipse, {}, 1},
        // No value for |x| < 0.1109: the involute of the left branch runs to its end there (its
        // length stays finite), and that of the right branch starts afresh, with s = 0, at the
        // first sample past the gap.
        InvoluteCase{"RestartsAfterAStretchWithoutValue",
                     "y(x) = sqrt(x^2 - 0.0123); x = -1 .. 1; window = -2 .. 2, -2 .. 2",
                     [](double x) {
                         const double y = std::sqrt(x * x - 0.0123);
                         return graphOf(x, y, x / y);
                     },
                     {},
                     2},
        // The length across a pole is infinite: past the first, no point (no sample of the
        // equal steps lies far enough to start the involute again).
        InvoluteCase{
            "StopsAtAPole",
            "y(x) = tan(x); x = -3 .. 3; window = -6 .. 6, -6 .. 6",
            [](double x) { return graphOf(x, std::tan(x), 1.0 + std::tan(x) * std::tan(x)); },
            {-kPi / 2.0, kPi / 2.0},
            1}),
    [](const testing::TestParamInfo<InvoluteCase>& info) { return std::string(info.param.name); });

// The bounds of the involute's arc length hold the closed form at every t and over every
// stretch, and are as narrow as asked: the circle of radius 3 (s = 3 t) and the cardioid
// r = 2 (1 + cos t), s = 8 sin(t/2) up to its cusp at pi and 16 - 8 sin(t/2) after it.
TEST(ArcLengthBounds, HoldTheClosedFormAsNarrowlyAsAsked)
{
    struct ArcCase {
        const char* definition;
        std::function<double(double)> length;
    };
    const ArcCase cases[] = {
        {"x(t) = 3*cos(t); y(t) = 3*sin(t)", [](double t) { return 3.0 * t; }},
        {kCardioid,
         [](double t) {
             return t <= kPi ? 8.0 * std::sin(0.5 * t) : 16.0 - 8.0 * std::sin(0.5 * t);
         }},
    };
    constexpr double kPrecision = 1e-6;
    for (const ArcCase& c : cases) {
        const auto curve = typedCurve(c.definition);
        ArcLengthBounds arc(*curve, curve->tMin, curve->rangeEnd(), kPrecision, 20000);
        EXPECT_LE(arc.work(), 20000);
        constexpr int kPoints = 997;
        double previous = curve->tMin;
        for (int i = 0; i <= kPoints; ++i) {
            const double t = curve->tMin + (curve->rangeEnd() - curve->tMin) * i / kPoints;
            const Interval at = arc.at(t);
            EXPECT_TRUE(arc.known(t)) << c.definition << " at " << t;
            EXPECT_LE(at.width(), kPrecision) << c.definition << " at " << t;
            EXPECT_LE(at.lo, c.length(t)) << c.definition << " at " << t;
            EXPECT_GE(at.hi, c.length(t)) << c.definition << " at " << t;
            const Interval over = arc.over(previous, t);
            EXPECT_LE(over.lo, c.length(previous)) << c.definition << " from " << previous;
            EXPECT_GE(over.hi, c.length(t)) << c.definition << " to " << t;
            previous = t;
        }
    }
}

// sin(1/x) oscillates without end at 0: no budget settles it. Past the budget the stretch about 0
// is marked, whatever is drawn stays on the curve, and the work stops at the budget.
TEST(Budget, StretchesItCannotSettleAreMarkedNotGuessed)
{
    const auto curve = typedCurve("y(x) = sin(1/x); x = -1 .. 1; window = -1 .. 1, -1.5 .. 1.5");
    Scene scene;
    scene.fine = true;
    scene.curve = curve;
    const ScreenMapping screen(viewWindowOf(scene), kWidth, kHeight);
    for (const int budget : {500, kBoundBudget}) {
        const FaithfulDrawing drawing =
            traceFaithfully(*curve, traceOf(TracedLayer::Curve), scene, screen, budget);
        EXPECT_LE(drawing.bounds, budget);
        ASSERT_FALSE(drawing.undecided.empty());
        // x = 0 lies at pixel column 200: the marks lie about it, within |x| < 1/2, and span the
        // full height of sin, rows 67 to 333.
        PixelBox all = drawing.undecided.front();
        for (const PixelBox& b : drawing.undecided) {
            EXPECT_GT(b.left, 100.0);
            EXPECT_LT(b.right, 300.0);
            all = {std::min(all.left, b.left), std::min(all.top, b.top),
                   std::max(all.right, b.right), std::max(all.bottom, b.bottom)};
        }
        EXPECT_LE(all.left, 199.5);
        EXPECT_GE(all.right, 200.5);
        EXPECT_LE(all.top, 67.0);
        EXPECT_GE(all.bottom, 333.0);
        // Each drawn point against the graph sampled over the two pixel columns about it.
        for (const std::vector<Pixel>& piece : drawing.pieces) {
            for (const Pixel pixel : piece) {
                const Vec2 p = pixelMiddle(pixel);
                if (!onArea(p))
                    continue;
                double best = std::numeric_limits<double>::infinity();
                for (int i = 0; i <= 4000; ++i) {
                    const double u = p.x - 1.0 + i / 2000.0;
                    const double x = screen.view().min.x + u / screen.scale().x;
                    const Vec2 e = toPixelSpace(screen, {x, std::sin(1.0 / x)});
                    best = std::min(best, std::hypot(p.x - e.x, p.y - e.y));
                }
                ASSERT_LE(best, kAllowedPixels) << "drawn pixel " << pixel.x << ", " << pixel.y;
            }
        }
    }
}

// The caustic of a curve through Q has no point where P = Q (the ray from Q has no direction
// there) and runs off to infinity at its poles: the doubt is marked about where P passes
// through Q, and no mark spans the picture (the two ends about a pole lie far off the area on
// opposite sides).
TEST(Budget, MarksStayWhereTheDoubtIs)
{
    Scene scene;
    scene.curve = typedCurve("x(t) = cos(3*t); y(t) = sin(2*t)");
    scene.pedalPoint = {0.0, 0.0, 0.0};
    const auto& curve = static_cast<const qv_curve_typed&>(*scene.curve);
    const ScreenMapping screen(viewWindowOf(scene), kWidth, kHeight);
    const FaithfulDrawing drawing =
        traceFaithfully(curve, traceOf(TracedLayer::Caustic), scene, screen);
    ASSERT_FALSE(drawing.undecided.empty());
    const Vec2 q = toPixelSpace(screen, {0.0, 0.0});
    bool nearQ = false;
    for (const PixelBox& b : drawing.undecided) {
        EXPECT_LT(b.right - b.left, kWidth / 4.0);
        EXPECT_LT(b.bottom - b.top, kHeight / 4.0);
        nearQ = nearQ || (b.left <= q.x + 1.0 && q.x - 1.0 <= b.right && b.top <= q.y + 1.0 &&
                          q.y - 1.0 <= b.bottom);
    }
    EXPECT_TRUE(nearQ);
}

// Every drawn pixel of a picture through the pass: what the pass draws of one layer.
std::vector<Pixel> drawnPixels(const Scene& scene)
{
    TraceCanvas canvas;
    renderPlot(scene, {&canvas, kWidth, kHeight});
    std::vector<Pixel> out;
    for (const TraceRecord& r : parseTrace(canvas.text())) {
        if (r.verb == "line")
            out.push_back(
                {static_cast<std::int32_t>(r.args[0]), static_cast<std::int32_t>(r.args[1])});
    }
    return out;
}

// x = ln t has no value for t <= 0: that half of the range draws nothing, neither to the pixel
// nor in equal steps (where it once drew a line down the left edge).
TEST(UndefinedCoordinates, DrawNothingWhereEitherHasNoValue)
{
    for (const char* definition :
         {"x(t) = ln(t); y(t) = t; t = -1 .. 1; window = -3 .. 1, -1 .. 1",
          "x(t) = ln(t); y(t) = t; t = -1 .. 1; window = -3 .. 1, -1 .. 1; "
          "samples = 400"}) {
        Scene scene;
        scene.fine = true;
        scene.curve = typedCurve(definition);
        scene.layers = layersNamed({"curve"});
        const std::vector<Pixel> drawn = drawnPixels(scene);
        ASSERT_FALSE(drawn.empty()) << definition;
        // y = t < 0 is the lower half of the area.
        for (const Pixel p : drawn)
            EXPECT_LT(p.y, kHeight / 2 + 2) << definition << ": pixel " << p.x << ", " << p.y;
    }
}

// A drag of Q through the frame cache draws every frame of a curve drawn to the pixel as the whole
// pass does, byte for byte: the layers that do not depend on Q keep what they drew.
TEST(FrameCacheToThePixel, DragFramesAreThoseOfTheWholePass)
{
    Scene scene;
    scene.fine = true;
    scene.curve = typedCurve("r(t) = cos(5*t)");
    scene.layers = allLayers();
    RasterCanvas cached(kWidth, kHeight);
    RasterCanvas whole(kWidth, kHeight);
    FrameCache cache;
    const std::size_t bytes = sizeof(std::uint32_t) * kWidth * kHeight;
    for (const Point3& q : {Point3{0.3, 0.2, 0.0}, Point3{0.31, 0.2, 0.0}, Point3{-0.5, 0.4, 0.0},
                            Point3{0.0, 0.0, 0.0}}) {
        scene.pedalPoint = q;
        cache.drawFrame(scene, {&cached, kWidth, kHeight});
        renderPlot(scene, {&whole, kWidth, kHeight});
        EXPECT_EQ(std::memcmp(cached.data(), whole.data(), bytes), 0)
            << "Q at " << q.x << ", " << q.y;
    }
}

// The same for a built-in, drawn to the pixel from its typed twin, which the cache makes once for
// the whole drag.
TEST(FrameCacheToThePixel, DragFramesOfABuiltInAreThoseOfTheWholePass)
{
    WindowState window;
    window.loadCurves();
    window.makeCurrent(window.curveIndexByName("Cardiod"));
    Scene scene = window.scene;
    scene.fine = true;
    scene.layers = allLayers();
    RasterCanvas cached(kWidth, kHeight);
    RasterCanvas whole(kWidth, kHeight);
    FrameCache cache;
    const std::size_t bytes = sizeof(std::uint32_t) * kWidth * kHeight;
    for (const Point3& q :
         {Point3{0.5, 0.3, 0.0}, Point3{0.52, 0.3, 0.0}, Point3{-1.0, 1.5, 0.0}}) {
        scene.pedalPoint = q;
        cache.drawFrame(scene, {&cached, kWidth, kHeight});
        renderPlot(scene, {&whole, kWidth, kHeight});
        EXPECT_EQ(std::memcmp(cached.data(), whole.data(), bytes), 0)
            << "Q at " << q.x << ", " << q.y;
    }
}

// The bounds of the curve one store keeps for every layer and every Q of a drag: each layer drawn
// from a store that other layers, and the same layer for another Q, filled first is the layer
// drawn from a store of its own, point for point and mark for mark.
TEST(CurveBoundsKept, DrawEachLayerAsAFreshStoreDoes)
{
    const auto curve = typedCurve("r(t) = 2*(1 + cos(t))");
    Scene scene;
    scene.fine = true;
    scene.curve = curve;
    const ScreenMapping screen(viewWindowOf(scene), kWidth, kHeight);
    const TracedLayer layers[] = {
        TracedLayer::Curve,         TracedLayer::Pedal,          TracedLayer::InversePedal,
        TracedLayer::Evolute,       TracedLayer::TangentEvolute, TracedLayer::Doddle,
        TracedLayer::Orthotomic,    TracedLayer::Caustic,        TracedLayer::Inverse,
        TracedLayer::ParallelAhead, TracedLayer::ParallelBehind, TracedLayer::Involute,
    };
    CurveBounds shared(curve);
    // The last two lie a fraction of a pixel from the one before, in its square of Qs or the
    // next, and are drawn from what that square kept.
    for (const Point3& q : {Point3{-1.0, 1.5, 0.0}, Point3{0.5, 0.3, 0.0}, Point3{0.501, 0.3, 0.0},
                            Point3{0.5, 0.302, 0.0}}) {
        scene.pedalPoint = q;
        for (const TracedLayer layer : layers) {
            const FaithfulDrawing kept = traceFaithfully(shared, traceOf(layer), scene, screen);
            const FaithfulDrawing fresh = traceFaithfully(*curve, traceOf(layer), scene, screen);
            ASSERT_EQ(kept.pieces.size(), fresh.pieces.size()) << static_cast<int>(layer);
            for (std::size_t i = 0; i < kept.pieces.size(); ++i) {
                ASSERT_EQ(kept.pieces[i].size(), fresh.pieces[i].size());
                for (std::size_t j = 0; j < kept.pieces[i].size(); ++j) {
                    EXPECT_EQ(kept.pieces[i][j].x, fresh.pieces[i][j].x);
                    EXPECT_EQ(kept.pieces[i][j].y, fresh.pieces[i][j].y);
                }
            }
            EXPECT_EQ(kept.undecided.size(), fresh.undecided.size());
            EXPECT_EQ(kept.bounds, fresh.bounds);
        }
    }
}

// Products of bounds against the products of densely sampled values, for every sign of the
// factors: each lies within the product's bounds, and the bounds are those of the ends' products
// but for the rounding margin. A sum or product with the constant 0 is exact.
TEST(IntervalProducts, HoldEveryProductAndNoMore)
{
    const Interval factors[] = {{0.5, 2.0, false}, {-3.0, -0.25, false}, {-1.5, 2.5, false},
                                {0.0, 4.0, false}, {-2.0, 0.0, false},   {-0.75, 0.5, false}};
    constexpr int kSamples = 200;
    for (const Interval& a : factors) {
        for (const Interval& b : factors) {
            const Interval r = a * b;
            double least = std::numeric_limits<double>::infinity();
            double greatest = -least;
            for (int i = 0; i <= kSamples; ++i) {
                const double x = a.lo + (a.hi - a.lo) * i / kSamples;
                for (int j = 0; j <= kSamples; ++j) {
                    const double y = b.lo + (b.hi - b.lo) * j / kSamples;
                    least = std::min(least, x * y);
                    greatest = std::max(greatest, x * y);
                }
            }
            SCOPED_TRACE(testing::Message()
                         << "[" << a.lo << ", " << a.hi << "] * [" << b.lo << ", " << b.hi << "]");
            EXPECT_LE(r.lo, least);
            EXPECT_GE(r.hi, greatest);
            EXPECT_NEAR(r.lo, least, 1e-12);
            EXPECT_NEAR(r.hi, greatest, 1e-12);
        }
    }
    const Interval zero(0.0);
    const Interval wide(-std::numeric_limits<double>::infinity(),
                        std::numeric_limits<double>::infinity(), true);
    const Interval product = zero * wide;
    EXPECT_EQ(product.lo, 0.0);
    EXPECT_EQ(product.hi, 0.0);
    EXPECT_TRUE(product.gaps);
    const Interval sum = Interval(0.1, 0.3, false) + zero;
    EXPECT_EQ(sum.lo, 0.1);
    EXPECT_EQ(sum.hi, 0.3);
}

// The derivative of signum is 0 on a stretch on one side of 0 and has no bound across it, so no
// second derivative through abs is bounded across a kink.
TEST(IntervalProducts, SignumHasNoSlopeBoundAcrossZero)
{
    EXPECT_TRUE(isZero(signumSlope(Interval(0.5, 1.0, false))));
    EXPECT_TRUE(isZero(signumSlope(Interval(-1.0, -0.5, false))));
    EXPECT_FALSE(signumSlope(Interval(-1.0, 1.0, false)).bounded());
    EXPECT_FALSE(signumSlope(Interval(0.0, 1.0, false)).bounded());
}

// Fine Drawing draws a built-in from its formulas to the pixel, and only when it is on.
TEST(FineDrawing, DrawsTheBuiltInsToThePixelWhenOn)
{
    WindowState window;
    window.loadCurves();
    window.makeCurrent(window.curveIndexByName("Tangent"));
    Scene scene = window.scene;
    EXPECT_EQ(faithfulCurveOf(scene), nullptr);
    scene.fine = true;
    const auto formulas = faithfulCurveOf(scene);
    ASSERT_NE(formulas, nullptr);
    const ScreenMapping screen(viewWindowOf(scene), kWidth, kHeight);
    const FaithfulDrawing drawing =
        traceFaithfully(*formulas, traceOf(TracedLayer::Curve), scene, screen);
    const std::vector<Vec2> dense = denseLayer(
        [](double x) {
            return Vec2{x, std::tan(x)};
        },
        scene.curve->tMin, formulas->rangeEnd(), screen);
    const Distances d = measure(drawing, dense);
    EXPECT_LE(d.trueToDrawn, kAllowedPixels);
    EXPECT_LE(d.drawnToTrue, kAllowedPixels);
}

// A typed curve is drawn to the pixel whether Fine Drawing is on or not, unless it gives
// `samples`; the equal steps are for the definitions that ask for them.
TEST(FineDrawing, TypedCurvesWithoutSamplesAreAlwaysDrawnToThePixel)
{
    const struct {
        const char* definition;
        bool toThePixel;
    } cases[] = {
        {"r(t) = cos(5*t); name = Rose", true},
        {"r(t) = cos(5*t); samples = 400; name = Rose", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.definition);
        Scene scene;
        scene.curve = typedCurve(c.definition);
        for (const bool fine : {false, true}) {
            scene.fine = fine;
            EXPECT_EQ(faithfulCurveOf(scene) != nullptr, c.toThePixel);
        }
    }
}

// A vector picture has many canvas units to a pixel (a TikZ picture 1024): it is refined to the
// same tolerance in its own pixels, so it takes about the points the raster picture takes and
// is never marked undecided for want of budget.
TEST(FineDrawing, AVectorPictureIsRefinedInItsOwnPixels)
{
    constexpr std::int32_t kUnits = 1024;
    Scene scene;
    scene.curve = typedCurve("r(t) = cos(5*t); name = Rose");
    scene.pedalPoint = {0.3, 0.2, 0.0};
    const auto& curve = static_cast<const qv_curve_typed&>(*scene.curve);
    const ViewWindow view = viewWindowOf(scene);
    for (const TracedLayer layer : {TracedLayer::Curve, TracedLayer::Orthotomic}) {
        const FaithfulDrawing raster =
            traceFaithfully(curve, traceOf(layer), scene, ScreenMapping(view, kWidth, kHeight));
        const FaithfulDrawing vector = traceFaithfully(
            curve, traceOf(layer), scene, ScreenMapping(view, kWidth * kUnits, kHeight * kUnits),
            kBoundBudget, nullptr, kUnits);
        EXPECT_TRUE(vector.undecided.empty());
        EXPECT_LT(vector.bounds, 2 * raster.bounds);
    }
}

// The bounds hold: every value a function takes at densely sampled points of an interval lies
// within its bounds there, across peaks, troughs, poles and the ends of domains.
struct Bounded {
    const char* name;
    Interval (*bound)(const Interval&);
    double (*value)(double);
    double lo;
    double hi;
};

void PrintTo(const Bounded& b, std::ostream* os)
{
    *os << b.name;
}

class IntervalBounds : public testing::TestWithParam<Bounded> {};

TEST_P(IntervalBounds, HoldEveryValueTheFunctionTakes)
{
    const Bounded& b = GetParam();
    const Interval r = b.bound(Interval(b.lo, b.hi, false));
    ASSERT_FALSE(r.none());
    bool undefinedSomewhere = false;
    constexpr int kSamples = 20000;
    for (int i = 0; i <= kSamples; ++i) {
        const double x = b.lo + (b.hi - b.lo) * i / kSamples;
        const double y = b.value(x);
        if (!std::isfinite(y)) {
            undefinedSomewhere = true;
            continue;
        }
        EXPECT_GE(y, r.lo) << "at " << x;
        EXPECT_LE(y, r.hi) << "at " << x;
    }
    if (undefinedSomewhere) {
        EXPECT_TRUE(r.gaps);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, IntervalBounds,
    testing::Values(
        Bounded{"SinOverAPeak", [](const Interval& a) { return sin(a); },
                [](double x) { return std::sin(x); }, 1.2, 2.0},
        Bounded{"SinOverATrough", [](const Interval& a) { return sin(a); },
                [](double x) { return std::sin(x); }, 4.0, 5.0},
        Bounded{"CosAcrossZero", [](const Interval& a) { return cos(a); },
                [](double x) { return std::cos(x); }, -0.3, 0.2},
        Bounded{"CosFarOut", [](const Interval& a) { return cos(a); },
                [](double x) { return std::cos(x); }, 1000.0, 1003.5},
        Bounded{"TanAcrossAPole", [](const Interval& a) { return tan(a); },
                [](double x) { return std::tan(x); }, 1.5, 1.7},
        Bounded{"TanBetweenPoles", [](const Interval& a) { return tan(a); },
                [](double x) { return std::tan(x); }, -1.5, 1.5},
        Bounded{"SquareAcrossZero", [](const Interval& a) { return pow(a, Interval(2.0)); },
                [](double x) { return x * x; }, -1.0, 0.5},
        Bounded{"CubeAcrossZero", [](const Interval& a) { return pow(a, Interval(3.0)); },
                [](double x) { return x * x * x; }, -1.0, 0.5},
        Bounded{"InverseSquare", [](const Interval& a) { return pow(a, Interval(-2.0)); },
                [](double x) { return std::pow(x, -2.0); }, 0.5, 3.0},
        Bounded{"RootAcrossItsDomain", [](const Interval& a) { return sqrt(a); },
                [](double x) { return std::sqrt(x); }, -1.0, 4.0},
        Bounded{"LogAcrossItsDomain", [](const Interval& a) { return log(a); },
                [](double x) { return std::log(x); }, -1.0, 4.0},
        Bounded{"ReciprocalAcrossZero", [](const Interval& a) { return Interval(1.0) / a; },
                [](double x) { return 1.0 / x; }, -1.0, 1.0},
        Bounded{"ProductWithItself", [](const Interval& a) { return a * (a - Interval(1.0)); },
                [](double x) { return x * (x - 1.0); }, -0.5, 2.0},
        Bounded{"AsinBeyondOne", [](const Interval& a) { return asin(a); },
                [](double x) { return std::asin(x); }, 0.5, 1.5},
        Bounded{"CoshAcrossZero", [](const Interval& a) { return cosh(a); },
                [](double x) { return std::cosh(x); }, -2.0, 1.0},
        Bounded{"AbsAcrossZero", [](const Interval& a) { return abs(a); },
                [](double x) { return std::fabs(x); }, -2.0, 1.0}),
    [](const testing::TestParamInfo<Bounded>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// The built-in layers written as typed constructions, as the README gives them.
constexpr char kPedalAgain[] = "name = Pedal again; x = px + ((qx - px)*tx + (qy - py)*ty)*tx; "
                               "y = py + ((qx - px)*tx + (qy - py)*ty)*ty";
constexpr char kOrthotomicAgain[] =
    "name = Orthotomic again; x = 2*(px + ((qx - px)*tx + (qy - py)*ty)*tx) - qx; "
    "y = 2*(py + ((qx - px)*tx + (qy - py)*ty)*ty) - qy";
constexpr char kCentresOfCurvature[] =
    "name = Centres of curvature; x = px - nx/kappa; y = py - ny/kappa";
constexpr char kNormalsEnvelope[] = "name = Normals' envelope; x = px; y = py; dx = nx; dy = ny";
constexpr char kCausticAgain[] =
    "name = Caustic again; x = px; y = py; dx = 2*((px - qx)*tx + (py - qy)*ty)*tx - (px - qx); "
    "dy = 2*((px - qx)*tx + (py - qy)*ty)*ty - (py - qy)";

// The built-in clover, 0.4 sin 5t + 1.4 over -π .. π.
Jet clover(double t)
{
    return polarJet(0.4 * std::sin(5.0 * t) + 1.4, 2.0 * std::cos(5.0 * t),
                    -10.0 * std::sin(5.0 * t), t);
}

// The graph of x^3, through its inflection at 0.
Jet cubic(double x)
{
    return {{x, x * x * x}, {1.0, 3.0 * x * x}, {0.0, 6.0 * x}};
}

struct ConstructionCase {
    const char* name;
    // A definition, or the name of a built-in curve (drawn from its typed twin).
    const char* curve;
    bool builtIn;
    ClosedForm form;
    const char* construction;
    // The built-in layer it is written to equal, whose exact form the test knows.
    TracedLayer layer;
    Vec2 q;
};

void PrintTo(const ConstructionCase& c, std::ostream* os)
{
    *os << c.name;
}

std::shared_ptr<const qv_curve_typed> caseCurve(const ConstructionCase& c)
{
    if (!c.builtIn)
        return typedCurve(c.curve);
    WindowState window;
    window.loadCurves();
    return typedFormOf(window.sharedCurve(window.curveIndexByName(c.curve)));
}

class ConstructionsToThePixel : public testing::TestWithParam<ConstructionCase> {};

TEST_P(ConstructionsToThePixel, EqualTheBuiltInLayerTheyAreWrittenFor)
{
    const ConstructionCase& c = GetParam();
    const auto curve = caseCurve(c);
    ASSERT_NE(curve, nullptr);
    const ParsedConstruction parsed = parseConstruction(c.construction);
    ASSERT_NE(parsed.construction, nullptr) << parsed.error.text();
    Scene scene;
    scene.curve = curve;
    scene.pedalPoint = {c.q.x, c.q.y, 0.0};
    const ConstructionBinding bound = bindConstruction(
        parsed.construction, curve, {scene.pedalPoint, scene.inverseRadius, scene.offsetDistance});
    ASSERT_NE(bound.evaluator, nullptr) << bound.error.text();
    const ScreenMapping screen(viewWindowOf(scene), kWidth, kHeight);
    const FaithfulDrawing drawing = traceConstruction(*bound.evaluator, screen);
    const Exact exact{c.q, scene.inverseRadius, scene.offsetDistance};
    const ExactLayer layer = exactLayer(c.layer);
    const std::vector<Vec2> dense = denseLayer([&](double t) { return layer(c.form, exact, t); },
                                               curve->tMin, curve->rangeEnd(), screen);
    EXPECT_TRUE(drawing.undecided.empty());
    const Distances d = measure(drawing, dense);
    EXPECT_LE(d.trueToDrawn, kAllowedPixels)
        << "exact point (" << d.worstTrue.x << ", " << d.worstTrue.y << ") is not drawn";
    EXPECT_LE(d.drawnToTrue, kAllowedPixels)
        << "drawn point (" << d.worstDrawn.x << ", " << d.worstDrawn.y << ") is off the layer";
}

INSTANTIATE_TEST_SUITE_P(
    Table, ConstructionsToThePixel,
    testing::Values(
        ConstructionCase{
            "EllipsePedal", kEllipse, false, ellipse, kPedalAgain, TracedLayer::Pedal, {0.5, 0.3}},
        ConstructionCase{"EllipseOrthotomic",
                         kEllipse,
                         false,
                         ellipse,
                         kOrthotomicAgain,
                         TracedLayer::Orthotomic,
                         {0.5, 0.3}},
        ConstructionCase{"EllipseEvolute",
                         kEllipse,
                         false,
                         ellipse,
                         kCentresOfCurvature,
                         TracedLayer::Evolute,
                         {}},
        ConstructionCase{"EllipseNormalsEnvelope",
                         kEllipse,
                         false,
                         ellipse,
                         kNormalsEnvelope,
                         TracedLayer::Evolute,
                         {}},
        ConstructionCase{"EllipseCaustic",
                         kEllipse,
                         false,
                         ellipse,
                         kCausticAgain,
                         TracedLayer::Caustic,
                         {1.0, 0.2}},
        ConstructionCase{
            "CloverPedal", "Clover", true, clover, kPedalAgain, TracedLayer::Pedal, {0.3, 0.2}},
        ConstructionCase{"CloverOrthotomic",
                         "Clover",
                         true,
                         clover,
                         kOrthotomicAgain,
                         TracedLayer::Orthotomic,
                         {0.3, 0.2}},
        ConstructionCase{
            "CloverEvolute", "Clover", true, clover, kCentresOfCurvature, TracedLayer::Evolute, {}},
        ConstructionCase{"CloverNormalsEnvelope",
                         "Clover",
                         true,
                         clover,
                         kNormalsEnvelope,
                         TracedLayer::Evolute,
                         {}},
        ConstructionCase{"CloverCaustic",
                         "Clover",
                         true,
                         clover,
                         kCausticAgain,
                         TracedLayer::Caustic,
                         {0.3, 0.2}},
        ConstructionCase{"CardioidPedal",
                         kCardioid,
                         false,
                         cardioid,
                         kPedalAgain,
                         TracedLayer::Pedal,
                         {0.5, 0.3}},
        // The curvature is 0 at the inflection x = 0: a gap there, no line across.
        ConstructionCase{"CubicEvolute",
                         "y(x) = x^3; x = -1 .. 1; window = -1.5 .. 1.5, -1.5 .. 1.5",
                         false,
                         cubic,
                         kCentresOfCurvature,
                         TracedLayer::Evolute,
                         {}},
        ConstructionCase{"CubicNormalsEnvelope",
                         "y(x) = x^3; x = -1 .. 1",
                         false,
                         cubic,
                         kNormalsEnvelope,
                         TracedLayer::Evolute,
                         {}}),
    [](const testing::TestParamInfo<ConstructionCase>& info) {
        return std::string(info.param.name);
    });

// A drag of Q through the frame cache with typed constructions on, one that moves with Q and one
// that does not, draws every frame as the whole pass does, byte for byte.
TEST(FrameCacheToThePixel, DragFramesWithConstructionsAreThoseOfTheWholePass)
{
    WindowState window;
    window.loadCurves();
    window.makeCurrent(window.curveIndexByName("Clover"));
    Scene scene = window.scene;
    scene.layers = layersNamed({"curve", "pedal", "legend"});
    scene.constructions = {{kCentresOfCurvature, true}, {kCausticAgain, true}};
    RasterCanvas cached(kWidth, kHeight);
    RasterCanvas whole(kWidth, kHeight);
    FrameCache cache;
    const std::size_t bytes = sizeof(std::uint32_t) * kWidth * kHeight;
    for (const Point3& q :
         {Point3{0.3, 0.2, 0.0}, Point3{0.32, 0.2, 0.0}, Point3{-1.0, 0.5, 0.0}}) {
        scene.pedalPoint = q;
        cache.drawFrame(scene, {&cached, kWidth, kHeight});
        renderPlot(scene, {&whole, kWidth, kHeight});
        EXPECT_EQ(std::memcmp(cached.data(), whole.data(), bytes), 0)
            << "Q at " << q.x << ", " << q.y;
    }
}

}  // namespace
