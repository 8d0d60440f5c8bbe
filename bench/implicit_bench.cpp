// Curves given by an equation, drawn certified at 1920x1080: reading the equation (GiNaC's
// derivatives and square-free part) and drawing its zero set over the view, apart.
//
//   build/bench/implicit_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
//
// The yardstick is matplotlib's contour of the same F on a grid of one point per pixel
// (/work/shared/yardsticks/mpl_contour.py with the windows below): the drawing should take at
// most half of it.
#include <benchmark/benchmark.h>

#include <memory>

#include "canvas/raster_canvas.h"
#include "curves/implicit_curve.h"
#include "curves/implicit_equation.h"
#include "render/implicit_drawing.h"
#include "render/layer_table.h"
#include "render/plot.h"
#include "view/scene.h"
#include "view/screen_mapping.h"

namespace {

struct Equation {
    const char* definition;
    double xMin, xMax, yMin, yMax;
};

// Windows with equal scales at 1920x1080 (16:9).
constexpr Equation kFolium = {"x^3 + y^3 = 3a x y; a = 1", -5.333333333333333, 5.333333333333333,
                              -3.0, 3.0};
constexpr Equation kCassini = {"(x^2 + y^2)^2 - 2c^2 (x^2 - y^2) = a^4 - c^4; a = 1.05; c = 1",
                               -2.6666666666666665, 2.6666666666666665, -1.5, 1.5};
constexpr Equation kRings = {"sin(x^2 + y^2) = 0", -10.666666666666666, 10.666666666666666, -6.0,
                             6.0};
constexpr Equation kCubic = {"y^2 = x^3 - x", -3.5555555555555554, 3.5555555555555554, -2.0, 2.0};

void draw(benchmark::State& state, Equation e)
{
    const ParsedEquation parsed = parseEquation(e.definition);
    if (!parsed.equation) {
        state.SkipWithError(parsed.error.text().c_str());
        return;
    }
    const ViewWindow window{
        {e.xMin, e.yMin, 0.0}, {e.xMax, e.yMax, 0.0}, {e.xMax - e.xMin, e.yMax - e.yMin, 0.0}};
    const ScreenMapping mapping(window, 1920, 1080);
    std::int64_t evaluations = 0;
    std::size_t points = 0;
    for (auto _ : state) {
        const ImplicitDrawing drawing = drawImplicit(*parsed.equation, mapping);
        evaluations = drawing.evaluations;
        points = 0;
        for (const auto& line : drawing.lines)
            points += line.size();
        benchmark::DoNotOptimize(drawing.lines.data());
    }
    state.counters["evaluations"] = static_cast<double>(evaluations);
    state.counters["points"] = static_cast<double>(points);
}

// A whole frame of the plot pass with the curve on: the drawing, the background, the pixels.
void pass(benchmark::State& state, Equation e)
{
    const ParsedEquation parsed = parseEquation(e.definition);
    if (!parsed.equation) {
        state.SkipWithError(parsed.error.text().c_str());
        return;
    }
    Scene scene;
    scene.curve = std::make_shared<qv_curve_implicit>(parsed.equation);
    scene.layers = defaultLayers();
    const ViewWindow window{
        {e.xMin, e.yMin, 0.0}, {e.xMax, e.yMax, 0.0}, {e.xMax - e.xMin, e.yMax - e.yMin, 0.0}};
    const ScreenMapping mapping(window, 1920, 1080);
    RasterCanvas canvas(1920, 1080);
    for (auto _ : state) {
        renderPlot(scene, mapping, canvas);
        benchmark::DoNotOptimize(canvas.data());
    }
}

void read(benchmark::State& state, Equation e)
{
    for (auto _ : state) {
        const ParsedEquation parsed = parseEquation(e.definition);
        benchmark::DoNotOptimize(parsed.equation.get());
    }
}

BENCHMARK_CAPTURE(draw, Folium, kFolium)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(draw, Cassini, kCassini)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(draw, Rings, kRings)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(draw, Cubic, kCubic)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(pass, Folium, kFolium)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(pass, Rings, kRings)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(read, Folium, kFolium)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(read, Cassini, kCassini)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
