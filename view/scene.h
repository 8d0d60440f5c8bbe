#pragma once

#include <bitset>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "curves/point3.h"
#include "curves/qv_curve.h"
#include "view/screen_mapping.h"

// The widths a scene's lines may have, pixels.
constexpr int kMinLineWidth = 1;
constexpr int kMaxLineWidth = 3;

// How many layers the plot knows. Each is one row of the layer table (render/layer_table.h), which
// checks that it has exactly this many rows.
constexpr std::size_t kLayerCount = 17;

// Which layers are on: bit i switches row i of the layer table.
using LayerSet = std::bitset<kLayerCount>;

// The colours a picture is drawn in: Dark, the grey background the layers' colours were first
// chosen for; Light, a white background with colours chosen for contrast on it, for paper and
// projectors.
enum class Theme { Dark, Light };

// The seconds one run of Play takes through its range, and the bounds a user may set.
constexpr double kDefaultRunSeconds = 10.0;
constexpr double kMinRunSeconds = 0.5;
constexpr double kMaxRunSeconds = 600.0;
// What Animation::playing names when t runs: t is a curve's parameter, never one of its constants.
constexpr const char* kPlayT = "t";

// The animation of a scene: what Play runs, how fast, and whether Q rides on P(t). One thing runs
// at a time, so that a student sees which change makes the picture move.
struct Animation {
    // Nothing (empty), t (kPlayT), or the constant of the typed curve of that name.
    std::string playing;
    // Seconds per run of the value through its range (t's, or the constant slider's).
    double runSeconds = kDefaultRunSeconds;
    // Q Follows t: every move of the t-cursor takes Q with it.
    bool qFollowsT = false;
};

// A construction the user typed (curves/typed_construction.h): its line, and whether it is shown.
struct SceneConstruction {
    std::string definition;
    bool on = true;

    friend bool operator==(const SceneConstruction& a, const SceneConstruction& b)
    {
        return a.definition == b.definition && a.on == b.on;
    }
};

// What the user builds, as one plain value: the curve, the view (zoom and pan), the point Q, the
// inverse's radius k, the parallels' distance d, the layers that are on, Fine Drawing, the
// t-cursor, Equal Scales, the theme, the line width and the animation. The plot
// pass draws a scene and writes nothing back; a scene file, an undo step and the scene inside an
// exported picture are this value written down.
//
// The curve is shared, never changed through a scene: copying a scene is cheap, and a kept copy
// keeps its curve alive.
struct Scene {
    // The curve drawn; none draws nothing.
    std::shared_ptr<const qv_curve> curve;
    // 1 shows the curve's own window; the view's centre is that window's centre + panOffset.
    double zoom = 1.0;
    Point3 panOffset;
    // The point Q, world units; its z stays 0.
    Point3 pedalPoint;
    // k: the radius of the circle about Q that the inverse curve inverts in (world units, > 0).
    double inverseRadius = 1.0;
    // d: the distance of the parallel curves from the curve (world units, > 0).
    double offsetDistance = 0.5;
    LayerSet layers;
    // Fine Drawing: the built-in curve's point layers drawn to the pixel, as a typed curve without
    // `samples` is (render/faithful.h); off, in the equal steps of the curve's range.
    bool fine = false;
    // The t-cursor: with it on, each layer that is on also shows how it is made at the curve point
    // P(t) (render/construction.h). t lies in the curve's range (tRangeOf) while it is on; off,
    // t is kept but draws nothing.
    bool tCursor = false;
    double t = 0.0;
    // Equal Scales: the view window widened along one axis, over the drawing area it is shown on,
    // so that a world unit is as many pixels across as down (equalScaled).
    bool equalScales = false;
    Theme theme = Theme::Dark;
    // The width of the layers' lines, pixels: 1, 2 or 3.
    int lineWidth = 1;
    // What Play runs; it changes no picture.
    Animation animation;
    // The constructions the user typed, in the order they are drawn: after every built-in layer
    // but the legend, which lists them last. Their default colours follow this order.
    std::vector<SceneConstruction> constructions;
};

// The range of t a user picks from: from tMin to the nominal end of the curve's range, the end a
// typed curve's `t = A .. B` gives (B) or, for a built-in, one step before tMax.
struct TRange {
    double low = 0.0;
    double high = 0.0;

    bool contains(double t) const { return t >= low && t <= high; }
};
TRange tRangeOf(const qv_curve& curve);

// Whether two scenes are the same: the same curve object, and every number by its bits (so 0 and
// -0 differ, and a not-a-number equals itself).
bool operator==(const Scene& a, const Scene& b);
bool operator!=(const Scene& a, const Scene& b);
// The same, with Q left out: what a drag of Q leaves alone.
bool sameButQ(const Scene& a, const Scene& b);
// The same, with Q and t left out: what a step of t leaves alone, as a drag does.
bool sameButQAndT(const Scene& a, const Scene& b);

// `value` moved on by `fraction` of [low, high], starting again from low past high: what a run of
// Play does to t or to a constant in one tick.
double runOn(double value, double low, double high, double fraction);

// The view window of `curve` at `zoom` and `pan`: centred on the centre of the curve's own window
// [boxMin, boxMax] + pan, with half-extent (boxMax - boxMin) / (2 zoom) per axis. The steps keep
// one order, which fixes the rounding of every figure.
ViewWindow viewWindowOf(const qv_curve& curve, double zoom, const Point3& pan);

// The view window of the scene; a scene without a curve has an empty one at the origin.
ViewWindow viewWindowOf(const Scene& scene);

// The view window the scene shows over a drawing area of `area` pixels: viewWindowOf(scene), made
// equalScaled when the scene has Equal Scales on.
ViewWindow viewWindowOf(const Scene& scene, const AreaSize& area);

// The mapping of the scene's view onto a width x height drawing area: what every pass, pointer and
// export of the scene uses.
ScreenMapping screenMappingOf(const Scene& scene, int width, int height);

// Whether every figure of the window is finite: a window that is not could never be mapped back
// from a pixel.
bool isFinite(const ViewWindow& window);
