// One step of a drag of Q with every layer on, beside a full repaint and a bare fill of a buffer
// of the same size.
//
//   build/bench/drag_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
//
// It runs on the offscreen platform unless QT_QPA_PLATFORM names another.
//
// Compare the medians: at every size a drag step should cost at most the bare fill of the frame.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <string>
#include <utility>

#include "canvas/raster_canvas.h"
#include "render/frame_cache.h"
#include "render/plot.h"
#include "view/layer_switches.h"
#include "view/view_setup.h"
#include "view/window_state.h"

namespace {

struct Size {
    int width;
    int height;
};

constexpr Size kSizes[] = {{1920, 1080}, {3840, 2160}};
const char* const kCurves[] = {"Circle", "Cardiod", "Wacky 1"};

// Where the drag holds Q, as fractions of the area's width and height, and how far it wanders from
// there: a small circuit of pixel offsets that never repeats the previous position.
constexpr double kQAcross = 0.625;
constexpr double kQDown = 0.37;
constexpr int kWanderX = 40;
constexpr int kWanderY = 30;

struct PointerPosition {
    int x;
    int y;
};

PointerPosition dragPosition(Size size, int step)
{
    return {static_cast<int>(kQAcross * size.width) + step % kWanderX,
            static_cast<int>(kQDown * size.height) + step % kWanderY};
}

// The drag as the window will run it: the pointer handler's state change, then the frame drawn
// through the frame cache into the area's raster canvas, with the region to present. Once the
// window draws through the cache, this gives way to the window itself on the offscreen platform.
class CacheDrag {
public:
    CacheDrag(const char* curve, Size size)
        : size_(size)
        , canvas_(size.width, size.height)
    {
        window_.loadCurves();
        ViewSetup view;
        view.curveIndex = window_.curveIndexByName(curve);
        view.width = size.width;
        view.height = size.height;
        applyViewSetup(window_, view);
        drawFrame();
        const PointerPosition start = dragPosition(size, 0);
        window_.mouseDown(MouseButton::Left, start.x, start.y);
        drawFrame();
    }

    bool ready() const { return window_.currentCurve != nullptr; }

    // One pointer move to (x, y): Q follows, and the frame is redrawn.
    void moveTo(PointerPosition at)
    {
        if (window_.mouseMove(at.x, at.y))
            drawFrame();
    }

private:
    void drawFrame()
    {
        const ChangedRegion changed =
            cache_.draw(window_, {&canvas_, size_.width, size_.height}, allLayers());
        benchmark::DoNotOptimize(changed.rects.data());
        benchmark::DoNotOptimize(std::as_const(canvas_).data());
    }

    Size size_;
    WindowState window_;
    RasterCanvas canvas_;
    FrameCache cache_;
};

void dragStep(benchmark::State& state, const char* curve, Size size)
{
    CacheDrag drag(curve, size);
    if (!drag.ready()) {
        state.SkipWithError("no such curve");
        return;
    }
    int step = 1;
    for (auto _ : state)
        drag.moveTo(dragPosition(size, step++));
}

void fullRepaint(benchmark::State& state, const char* curve, Size size)
{
    WindowState window;
    window.loadCurves();
    ViewSetup view;
    view.curveIndex = window.curveIndexByName(curve);
    applyViewSetup(window, view);
    window.setScreen(size.width, size.height);
    RasterCanvas canvas(size.width, size.height);
    const DrawingArea area{&canvas, size.width, size.height};
    const LayerSwitches all = allLayers();
    int step = 0;
    for (auto _ : state) {
        const PointerPosition at = dragPosition(size, step++);
        window.pixelToWorld(at.x, at.y, window.pedalPoint.x, window.pedalPoint.y);
        renderPlot(window, area, all);
        benchmark::DoNotOptimize(std::as_const(canvas).data());
    }
}

void bareFill(benchmark::State& state, Size size)
{
    RasterCanvas canvas(size.width, size.height);
    canvas.setBrushColor(kBackgroundGray);
    for (auto _ : state) {
        canvas.FillRect(0, 0, size.width, size.height);
        benchmark::DoNotOptimize(std::as_const(canvas).data());
    }
}

const bool registered = [] {
    for (const Size& size : kSizes) {
        const std::string dims = std::to_string(size.width) + "x" + std::to_string(size.height);
        for (const char* curve : kCurves) {
            benchmark::RegisterBenchmark(("DragStep/" + std::string(curve) + "/" + dims).c_str(),
                                         dragStep, curve, size)
                ->Unit(benchmark::kMicrosecond);
            benchmark::RegisterBenchmark(("FullRepaint/" + std::string(curve) + "/" + dims).c_str(),
                                         fullRepaint, curve, size)
                ->Unit(benchmark::kMicrosecond);
        }
        benchmark::RegisterBenchmark(("BareFill/" + dims).c_str(), bareFill, size)
            ->Unit(benchmark::kMicrosecond);
    }
    return true;
}();

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
