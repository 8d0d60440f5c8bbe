// Finding the remarkable points of a curve against one full repaint of it with every layer on, at
// 1920x1080: finding them should take at most one repaint. The entries come in pairs, the search
// beside the repaint of the same curve, so that a slower machine or a busy core slows both:
//
//   build/bench/points_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
//
// and compare the medians of each pair.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "canvas/raster_canvas.h"
#include "curves/qv_curveList1.h"
#include "curves/remarkable_points.h"
#include "curves/typed_curve.h"
#include "render/layer_table.h"
#include "render/plot.h"
#include "view/view_setup.h"
#include "view/window_state.h"

namespace {

// The built-in clover's own twin, and a typed curve of its size: a five-leaved rose-like loop
// with a second harmonic, some fifty instructions with its derivatives.
constexpr const char* kTypedClover =
    "r(t) = 1.4 + 0.4*sin(5*t) + 0.1*cos(3*t); t = -pi .. pi; name = Typed Clover";

void findPoints(benchmark::State& state, const char* definition)
{
    const ParsedDefinition parsed = parseCurveDefinition(definition);
    if (!parsed.curve) {
        state.SkipWithError(parsed.error.text().c_str());
        return;
    }
    RemarkablePoints found;
    for (auto _ : state) {
        found = findRemarkablePoints(*parsed.curve);
        benchmark::DoNotOptimize(found.points.data());
    }
    state.counters["evaluations"] = static_cast<double>(found.evaluations);
    state.counters["points"] = static_cast<double>(found.points.size());
    state.counters["complete"] = found.complete ? 1.0 : 0.0;
}

void fullRepaint(benchmark::State& state, const char* curve, const char* definition)
{
    WindowState window;
    window.loadCurves();
    if (definition != nullptr) {
        const auto change = window.defineTypedCurve(definition);
        if (!change.done) {
            state.SkipWithError(change.message.c_str());
            return;
        }
    }
    ViewSetup view;
    view.curveIndex = window.curveIndexByName(curve);
    view.qX = 0.5;
    view.qY = 0.5;
    applyViewSetup(window, view);
    window.scene.layers = allLayers();
    RasterCanvas canvas(1920, 1080);
    const DrawingArea area{&canvas, 1920, 1080};
    for (auto _ : state) {
        renderPlot(window.scene, area);
        benchmark::DoNotOptimize(canvas.data());
    }
}

// The definition the built-in clover is searched through (findRemarkablePoints reads it once for
// a built-in; timed here without that reading, as a window that keeps it would).
const char* cloverTwin()
{
    static const qv_curveList1 list;
    for (int i = 0; i < list.count; ++i)
        if (std::strcmp(list.curves[i]->name, "Clover") == 0 && list.curves[i]->typedTwin)
            return list.curves[i]->typedTwin;
    return "";
}

// The built-in as findRemarkablePoints(const qv_curve&) takes it: its twin read each time.
void findPointsOfBuiltIn(benchmark::State& state, const char* name)
{
    static const qv_curveList1 list;
    const qv_curve* curve = nullptr;
    for (int i = 0; i < list.count; ++i)
        if (std::strcmp(list.curves[i]->name, name) == 0)
            curve = list.curves[i].get();
    if (curve == nullptr) {
        state.SkipWithError(name);
        return;
    }
    for (auto _ : state) {
        const RemarkablePoints found = findRemarkablePoints(*curve);
        benchmark::DoNotOptimize(found.points.data());
    }
}

const bool registered = [] {
    benchmark::RegisterBenchmark("FindPoints/Clover", findPoints, cloverTwin())
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("FullRepaint/Clover/1920x1080", fullRepaint, "Clover", nullptr)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("FindPoints/Clover/ReadingTheTwin", findPointsOfBuiltIn, "Clover")
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("FindPoints/TypedClover", findPoints, kTypedClover)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("FullRepaint/TypedClover/1920x1080", fullRepaint, "Typed Clover",
                                 kTypedClover)
        ->Unit(benchmark::kMillisecond);
    return true;
}();

}  // namespace

BENCHMARK_MAIN();
