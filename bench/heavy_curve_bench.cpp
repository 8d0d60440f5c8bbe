// A heavy typed curve, a Fourier series of 5,499 terms (a definition of about 100 KB): its picture
// in equal steps, which the window shows dimmed while it draws the picture to the pixel, against
// that picture to the pixel. The window needs the first within a second; the second took about a
// minute when this benchmark was written.
//
//   build/bench/heavy_curve_bench --benchmark_filter=EqualSteps
//   build/bench/heavy_curve_bench   (the pass to the pixel runs once: about a minute)
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "canvas/raster_canvas.h"
#include "curves/typed_curve.h"
#include "files/scene_file.h"
#include "render/frame_cache.h"
#include "render/layer_table.h"
#include "render/plot.h"
#include "view/scene.h"

namespace {

constexpr int kTerms = 5499;
constexpr int kWidth = 475;
constexpr int kHeight = 455;

// x(t) and y(t) share `terms` terms, cos(t) and sin(t) and the harmonics 2, 3, ... of falling
// weight after them: x takes the odd ones.
std::string fourierDefinition(int terms)
{
    std::string x = "x(t) = cos(t)";
    std::string y = "y(t) = sin(t)";
    for (int k = 2; k < terms; ++k) {
        const std::string term = "(" + std::to_string(k) + "*t)/" + std::to_string(k * k + 1000);
        if (k % 2 == 1)
            x += " + cos" + term;
        else
            y += " + sin" + term;
    }
    return x + "; " + y + "; name = Fourier";
}

// Parsed once for every entry: forming the exact derivatives of the terms takes a while.
const std::shared_ptr<const qv_curve_typed>& fourierCurve()
{
    static const std::shared_ptr<const qv_curve_typed> curve =
        parseCurveDefinition(fourierDefinition(kTerms)).curve;
    return curve;
}

Scene fourierScene()
{
    Scene scene;
    scene.curve = fourierCurve();
    scene.layers = defaultLayers();
    return scene;
}

// The window's provisional picture: the frame in the curve's equal steps, from a fresh cache.
void equalSteps(benchmark::State& state)
{
    const Scene scene = fourierScene();
    if (scene.curve == nullptr) {
        state.SkipWithError("the definition does not parse");
        return;
    }
    const std::shared_ptr<const qv_curve_typed> inEqualSteps;
    RasterCanvas canvas(kWidth, kHeight);
    for (auto _ : state) {
        FrameCache cache;
        cache.drawFrame(scene, {&canvas, kWidth, kHeight}, 1, nullptr, inEqualSteps);
        benchmark::DoNotOptimize(canvas.data());
    }
}

// The certified picture: the curve drawn to the pixel.
void toThePixel(benchmark::State& state)
{
    const Scene scene = fourierScene();
    if (scene.curve == nullptr) {
        state.SkipWithError("the definition does not parse");
        return;
    }
    RasterCanvas canvas(kWidth, kHeight);
    for (auto _ : state) {
        renderPlot(scene, {&canvas, kWidth, kHeight});
        benchmark::DoNotOptimize(canvas.data());
    }
}

// Reading a scene file that carries the series, on the window's thread: whole, as it once was, and
// once a thread of its own parsed the curve ahead (parseSceneCurve), as the window reads it now.
void readScene(benchmark::State& state, bool parsedAhead)
{
    WindowState window;
    window.loadCurves();
    const std::string text = sceneText(fourierScene());
    const ParsedSceneCurve ahead = parsedAhead ? parseSceneCurve(text) : ParsedSceneCurve();
    for (auto _ : state) {
        const SceneReading reading = readSceneText(text, window, parsedAhead ? &ahead : nullptr);
        if (!reading.ok())
            state.SkipWithError(reading.error.c_str());
        benchmark::DoNotOptimize(reading.curve.get());
    }
}

}  // namespace

BENCHMARK_CAPTURE(readScene, whole, false)
    ->Name("HeavyFourier/ReadScene")
    ->Unit(benchmark::kSecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(readScene, parsedAhead, true)
    ->Name("HeavyFourier/ReadSceneParsedAhead")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(equalSteps)->Name("HeavyFourier/EqualSteps")->Unit(benchmark::kMillisecond);
BENCHMARK(toThePixel)->Name("HeavyFourier/ToThePixel")->Unit(benchmark::kSecond)->Iterations(1);

BENCHMARK_MAIN();
