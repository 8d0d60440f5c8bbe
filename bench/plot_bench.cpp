// The cost of one full repaint against a bare fill of the same buffer.
//
//   build/bench/plot_bench --benchmark_repetitions=9 --benchmark_report_aggregates_only=true
//
// Compare the medians: at 1920x1080 a repaint with every layer on should cost at most twice the
// bare fill, and zooming in 10000 times should not make it dearer, because lines are clipped
// before they are walked. FullRepaint14 (all fourteen layers) should cost at most twice
// FullRepaint8 (the first eight: curve, normals, tangents, pedal, inverse pedal, evolute,
// tangent evolute, doddle) for each curve; time just those with
//
//   --benchmark_filter='FullRepaint(8|14)' --benchmark_repetitions=5
#include <benchmark/benchmark.h>

#include <string>

#include "canvas/raster_canvas.h"
#include "curves/typed_curve.h"
#include "render/faithful.h"
#include "render/layer_table.h"
#include "render/plot.h"
#include "view/view_setup.h"
#include "view/window_state.h"

namespace {

struct Size {
    int width;
    int height;
};

constexpr Size kSizes[] = {{475, 455}, {1920, 1080}};
const char* const kCurves[] = {"Circle", "Cardiod", "Spiral 1", "Wacky 1"};

// A typed copy of "Cardiod", with the built-in's range, samples and window: its repaint costs at
// most 1.5 times the built-in's.
constexpr const char* kTypedCardiod =
    "r(t) = (cos(t) + 1) * 2; t = -3.14159265359 .. 3.14159265359; samples = 300; "
    "window = -4.3 .. 4.3, -4.3 .. 4.3; name = Typed Cardiod";

void bareFill(benchmark::State& state, Size size)
{
    RasterCanvas canvas(size.width, size.height);
    canvas.setBrushColor(kBackgroundGray);
    for (auto _ : state) {
        canvas.FillRect(0, 0, size.width, size.height);
        benchmark::DoNotOptimize(canvas.data());
    }
}

void repaint(benchmark::State& state, const char* curve, Size size, double zoom,
             const LayerSet& layers)
{
    WindowState window;
    window.loadCurves();
    if (window.curveIndexByName(curve) < 0)
        window.defineTypedCurve(kTypedCardiod);
    ViewSetup view;
    view.curveIndex = window.curveIndexByName(curve);
    view.zoom = zoom;
    view.qX = 0.5;
    view.qY = 0.5;
    applyViewSetup(window, view);
    window.scene.layers = layers;
    RasterCanvas canvas(size.width, size.height);
    const DrawingArea area{&canvas, size.width, size.height};
    for (auto _ : state) {
        renderPlot(window.scene, area);
        benchmark::DoNotOptimize(canvas.data());
    }
}

// A typed cardioid without `samples`, drawn to the pixel, and the same in 400 equal steps: a full
// repaint of the first with every layer on should cost at most twice the second's.
constexpr const char* kCardioidToThePixel = "r(t) = 2*(1 + cos(t))";
constexpr const char* kCardioidIn400Steps = "r(t) = 2*(1 + cos(t)); samples = 400";

void typedRepaint(benchmark::State& state, const char* definition)
{
    WindowState window;
    window.loadCurves();
    const auto change = window.defineTypedCurve(definition);
    if (!change.done) {
        state.SkipWithError(change.message.c_str());
        return;
    }
    window.scene.pedalPoint = {0.5, 0.5, 0.0};
    window.scene.layers = allLayers();
    // Fine Drawing on: the curve without `samples` is drawn to the pixel, the other in its steps.
    window.scene.fine = true;
    RasterCanvas canvas(1920, 1080);
    const DrawingArea area{&canvas, 1920, 1080};
    for (auto _ : state) {
        renderPlot(window.scene, area);
        benchmark::DoNotOptimize(canvas.data());
    }
}

// One layer of that cardioid refined alone, each time from no kept bounds of the curve, with what
// it computed: bounds and drawn points.
void faithfulLayer(benchmark::State& state, LayerTrace trace)
{
    const ParsedDefinition parsed = parseCurveDefinition(kCardioidToThePixel);
    // The window gives the view the full repaint has.
    WindowState window;
    window.loadCurves();
    window.defineTypedCurve(kCardioidToThePixel);
    window.scene.pedalPoint = {0.5, 0.5, 0.0};
    const ScreenMapping screen = screenMappingOf(window.scene, 1920, 1080);
    FaithfulDrawing drawing;
    for (auto _ : state) {
        drawing = traceFaithfully(*parsed.curve, trace, window.scene, screen);
        benchmark::DoNotOptimize(drawing.pieces.data());
    }
    std::size_t points = 0;
    for (const auto& piece : drawing.pieces)
        points += piece.size();
    state.counters["bounds"] = drawing.bounds;
    state.counters["points"] = static_cast<double>(points);
    state.counters["undecided"] = static_cast<double>(drawing.undecided.size());
}

void fullRepaint(benchmark::State& state, const char* curve, Size size, double zoom)
{
    repaint(state, curve, size, zoom, allLayers());
}

LayerSet firstEightLayers()
{
    return layersNamed({"curve", "normals", "tangents", "pedal", "inverse-pedal", "evolute",
                        "tangent-evolute", "doddle"});
}

// One layer alone on the largest size, to see where a repaint's time goes.
void singleLayer(benchmark::State& state, const char* layer)
{
    WindowState window;
    window.loadCurves();
    ViewSetup view;
    view.curveIndex = window.curveIndexByName("Circle");
    view.qX = 0.5;
    view.qY = 0.5;
    applyViewSetup(window, view);
    window.scene.layers = layersNamed({layer});
    RasterCanvas canvas(1920, 1080);
    const DrawingArea area{&canvas, 1920, 1080};
    for (auto _ : state) {
        renderPlot(window.scene, area);
        benchmark::DoNotOptimize(canvas.data());
    }
}

// The caustic of the clover for Q = (0.3, 0.2) on the largest size: the built-in layer drawn to
// the pixel, and the same layer typed as a construction (drawn to the pixel always).
constexpr char kCausticAgain[] =
    "name = Caustic again; x = px; y = py; dx = 2*((px - qx)*tx + (py - qy)*ty)*tx - (px - qx); "
    "dy = 2*((px - qx)*tx + (py - qy)*ty)*ty - (py - qy)";

void cloverCaustic(benchmark::State& state, bool typed)
{
    WindowState window;
    window.loadCurves();
    ViewSetup view;
    view.curveIndex = window.curveIndexByName("Clover");
    view.qX = 0.3;
    view.qY = 0.2;
    view.fine = !typed;
    applyViewSetup(window, view);
    window.scene.layers = layersNamed({typed ? "curve" : "caustic"});
    if (typed)
        window.scene.constructions = {{kCausticAgain, true}};
    RasterCanvas canvas(1920, 1080);
    const DrawingArea area{&canvas, 1920, 1080};
    for (auto _ : state) {
        renderPlot(window.scene, area);
        benchmark::DoNotOptimize(canvas.data());
    }
}

const bool registered = [] {
    benchmark::RegisterBenchmark("Caustic/Clover/1920x1080/BuiltInToThePixel", cloverCaustic, false)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Caustic/Clover/1920x1080/TypedConstruction", cloverCaustic, true)
        ->Unit(benchmark::kMillisecond);
    for (const LayerKind& layer : kLayers)
        benchmark::RegisterBenchmark((std::string("Layer/Circle/1920x1080/") + layer.name).c_str(),
                                     singleLayer, layer.name)
            ->Unit(benchmark::kMicrosecond);
    for (const Size& size : kSizes) {
        const std::string dims = std::to_string(size.width) + "x" + std::to_string(size.height);
        benchmark::RegisterBenchmark(("BareFill/" + dims).c_str(), bareFill, size)
            ->Unit(benchmark::kMicrosecond);
        for (const char* curve : kCurves) {
            for (double zoom : {1.0, 10000.0}) {
                const std::string name = "FullRepaint/" + std::string(curve) + "/" + dims +
                                         "/zoom:" + std::to_string(static_cast<int>(zoom));
                benchmark::RegisterBenchmark(name.c_str(), fullRepaint, curve, size, zoom)
                    ->Unit(benchmark::kMicrosecond);
            }
        }
    }
    const Size screen = {1920, 1080};
    for (const char* curve : kCurves) {
        const std::string where = std::string(curve) + "/1920x1080";
        benchmark::RegisterBenchmark(("FullRepaint8/" + where).c_str(), repaint, curve, screen, 1.0,
                                     firstEightLayers())
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("FullRepaint14/" + where).c_str(), repaint, curve, screen,
                                     1.0, allLayers())
            ->Unit(benchmark::kMicrosecond);
    }
    for (const char* curve : {"Cardiod", "Typed Cardiod"}) {
        benchmark::RegisterBenchmark(
            ("TypedOrBuiltIn/" + std::string(curve) + "/1920x1080").c_str(), fullRepaint, curve,
            screen, 1.0)
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::RegisterBenchmark("ToThePixel/TypedCardioid/1920x1080", typedRepaint,
                                 kCardioidToThePixel)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("In400Steps/TypedCardioid/1920x1080", typedRepaint,
                                 kCardioidIn400Steps)
        ->Unit(benchmark::kMicrosecond);
    // Each layer drawn to the pixel, by its row's name; the parallels' two curves each alone.
    for (const LayerKind& layer : kLayers) {
        const std::string name =
            std::string("ToThePixelLayer/TypedCardioid/1920x1080/") + layer.name;
        const LayerTraces& traces = layer.traces;
        if (traces.first == nullptr)
            continue;
        if (traces.second == nullptr) {
            benchmark::RegisterBenchmark(name.c_str(), faithfulLayer, traces.first)
                ->Unit(benchmark::kMicrosecond);
            continue;
        }
        benchmark::RegisterBenchmark((name + "-ahead").c_str(), faithfulLayer, traces.first)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((name + "-behind").c_str(), faithfulLayer, traces.second)
            ->Unit(benchmark::kMicrosecond);
    }
    return true;
}();

}  // namespace

BENCHMARK_MAIN();
