// One step of a drag of Q with every layer on, beside a full repaint and a bare fill of a buffer
// of the same size; one step of the t-cursor (TStep), which should cost at most a drag step; and
// one move of a typed cardioid's constant slider (ConstantStep), at most two full repaints of it.
// TCacheStep is the frame cache's share of a step of t, as CacheStep is of a drag step.
// SweepStep is a drag step of a Q that moves steadily across the area and seldom comes back,
// where DragStep's Q wanders about one place.
//
//   build/bench/drag_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
//
// It runs on the offscreen platform unless QT_QPA_PLATFORM names another.
//
// Compare the medians: at every size a drag step should cost at most the bare fill of the frame.
// CacheStep is the part of a drag step that the frame cache takes, without Qt; QLayers is the
// drawing of the layers that depend on Q alone, the floor under both.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QObject>
#include <QSlider>
#include <QTemporaryDir>

#include <string>
#include <utility>

#include "canvas/raster_canvas.h"
#include "gui/tform1.h"
#include "render/frame_cache.h"
#include "render/layer_table.h"
#include "render/pass.h"
#include "render/plot.h"
#include "render/sample_cache.h"
#include "view/view_setup.h"
#include "view/window_state.h"

namespace {

struct Size {
    int width;
    int height;
};

constexpr Size kSizes[] = {{1920, 1080}, {3840, 2160}};
const char* const kCurves[] = {"Circle",     "Cardiod",  "Wacky 1",      "Typed",
                               "Typed rose", "To pixel", "In 400 steps", "Constant cardioid"};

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

// A sweep instead: Q runs across the middle half of the area, kSweepPixels a step, as a hand
// moving steadily does, and starts again from the left. It seldom comes back to where it was,
// so a drawing kept for a neighbourhood of Q serves only the next few steps.
constexpr int kSweepPixels = 3;

PointerPosition sweepPosition(Size size, int step)
{
    const int across = size.width / 2;
    return {size.width / 4 + (kSweepPixels * step) % across,
            static_cast<int>(kQDown * size.height)};
}

// The typed curves, dearer to evaluate than the built-ins. "Typed" is a cardioid written as the
// epicycloid it is, of a size on screen like the built-ins'; "Typed rose" is a wobbly rose whose
// derived curves are far longer and more tangled, so its drag paints about four times the pixels.
struct TypedCurve {
    const char* name;
    const char* definition;
};
constexpr TypedCurve kTypedCurves[] = {
    {"Typed", "x(t) = 2*cos(t) - cos(2*t); y(t) = 2*sin(t) - sin(2*t); "
              "t = -3.14159265359 .. 3.14159265359; samples = 300; name = Typed"},
    {"Typed rose", "r(t) = 2 + cos(5*t)/2 + sin(7*t)/4; samples = 600; name = Typed rose"},
    // A cardioid drawn to the pixel, and the same in 400 equal steps: a drag step of the first
    // should cost at most 1.5 times the second's.
    {"To pixel", "r(t) = 2*(1 + cos(t)); name = To pixel"},
    {"In 400 steps", "r(t) = 2*(1 + cos(t)); samples = 400; name = In 400 steps"},
    // The same with its size a constant, which ConstantStep moves with its slider.
    {"Constant cardioid",
     "a = 1; r(t) = 2*a*(1 + cos(t)); samples = 400; name = Constant cardioid"},
};

// Whether the entry draws its curve to the pixel (Fine Drawing on).
bool drawnToThePixel(const char* curve)
{
    return std::string(curve) == "To pixel";
}

// Makes `curve` current in `window`, defining it first when it is one of the typed curves.
int curveIndex(WindowState& window, const char* curve)
{
    for (const TypedCurve& typed : kTypedCurves) {
        if (std::string(curve) == typed.name && window.curveIndexByName(curve) < 0)
            window.defineTypedCurve(typed.definition);
    }
    return window.curveIndexByName(curve);
}

// Counts the paint events of the object it watches.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

// Handles events until the drawing area has been painted once more.
bool processUntilPainted(const PaintCounter& counter)
{
    // Far more rounds than a paint takes: a step that never paints is an error, not a hang.
    constexpr int kMaxRounds = 100000;
    const int before = counter.paints;
    for (int round = 0; round < kMaxRounds && counter.paints == before; ++round)
        QApplication::processEvents();
    return counter.paints != before;
}

// One pointer move in the real window on the offscreen platform, from the event to the presented
// frame: the handler moves Q, the frame cache redraws what Q touches and the widget presents the
// changed region when its update is handled. The window system's wait between an update and its
// paint is set to nothing (see main), so every step paints.
void drag(benchmark::State& state, const char* curve, Size size,
          PointerPosition (*position)(Size, int))
{
    // The typed curves come from a curve file of their own, as the user's would.
    QTemporaryDir folder;
    const QString curveFile = folder.filePath(QStringLiteral("curves.txt"));
    {
        QFile file(curveFile);
        file.open(QIODevice::WriteOnly);
        for (const TypedCurve& typed : kTypedCurves)
            file.write(QByteArray(typed.definition) + '\n');
    }
    TForm1 form;
    form.loadCurveFile(curveFile.toStdString());
    ViewSetup view;
    view.curveIndex = form.state().curveIndexByName(curve);
    view.fine = drawnToThePixel(curve);
    form.applyView(view, allLayers());
    form.show();
    QApplication::processEvents();
    auto* area = form.findChild<PaintBox*>(QStringLiteral("PaintBox1"));
    // The strip keeps its height; the drawing area takes the rest.
    form.resize(size.width, size.height + form.height() - area->height());
    QApplication::processEvents();
    if (area->canvas().width() != size.width || area->canvas().height() != size.height ||
        area->devicePixelRatioF() != 1.0) {
        state.SkipWithError("the drawing area did not get the wanted size");
        return;
    }
    const auto send = [&](QEvent::Type type, PointerPosition at, Qt::MouseButton button,
                          Qt::MouseButtons buttons) {
        const QPointF local(at.x, at.y);
        QMouseEvent event(type, local, area->mapToGlobal(local), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(area, &event);
    };
    PaintCounter counter;
    area->installEventFilter(&counter);
    send(QEvent::MouseButtonPress, position(size, 0), Qt::LeftButton, Qt::LeftButton);
    QApplication::processEvents();
    int step = 1;
    for (auto _ : state) {
        send(QEvent::MouseMove, position(size, step++), Qt::NoButton, Qt::LeftButton);
        if (!processUntilPainted(counter)) {
            state.SkipWithError("a drag step was not painted");
            break;
        }
    }
    send(QEvent::MouseButtonRelease, position(size, step), Qt::LeftButton, Qt::NoButton);
}

void dragStep(benchmark::State& state, const char* curve, Size size)
{
    drag(state, curve, size, dragPosition);
}

void sweepStep(benchmark::State& state, const char* curve, Size size)
{
    drag(state, curve, size, sweepPosition);
}

// The window of a curve at a size, every layer on, as a user has it: its typed curves from a
// curve file of their own, the t-cursor on at the middle of the range when asked.
struct ShownWindow {
    ShownWindow(const char* curve, Size size, bool tCursor)
    {
        const QString curveFile = folder.filePath(QStringLiteral("curves.txt"));
        {
            QFile file(curveFile);
            file.open(QIODevice::WriteOnly);
            for (const TypedCurve& typed : kTypedCurves)
                file.write(QByteArray(typed.definition) + '\n');
        }
        form.loadCurveFile(curveFile.toStdString());
        ViewSetup view;
        view.curveIndex = form.state().curveIndexByName(curve);
        view.fine = drawnToThePixel(curve);
        if (tCursor && view.curveIndex >= 0) {
            const TRange range = tRangeOf(*form.state().curveTable[view.curveIndex]);
            view.tCursor = true;
            view.t = 0.5 * (range.low + range.high);
        }
        form.applyView(view, allLayers());
        form.show();
        QApplication::processEvents();
        area = form.findChild<PaintBox*>(QStringLiteral("PaintBox1"));
        form.resize(size.width, size.height + form.height() - area->height());
        QApplication::processEvents();
        sized = area->canvas().width() == size.width && area->canvas().height() == size.height &&
                area->devicePixelRatioF() == 1.0;
        area->installEventFilter(&counter);
    }

    QTemporaryDir folder;
    TForm1 form;
    PaintBox* area = nullptr;
    PaintCounter counter;
    bool sized = false;
};

// One step of the t-cursor with ] and [ on the focused drawing area, every layer on: only what
// depends on Q and t is drawn again, as in a drag step.
void tStep(benchmark::State& state, const char* curve, Size size)
{
    ShownWindow shown(curve, size, true);
    if (!shown.sized) {
        state.SkipWithError("the drawing area did not get the wanted size");
        return;
    }
    shown.area->setFocus();
    QApplication::processEvents();
    // Forty steps on, forty back: t stays near the middle of the range.
    constexpr int kRun = 40;
    int step = 0;
    for (auto _ : state) {
        const Qt::Key key = (step++ / kRun) % 2 == 0 ? Qt::Key_BracketRight : Qt::Key_BracketLeft;
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(shown.area, &press);
        if (!processUntilPainted(shown.counter)) {
            state.SkipWithError("a step of t was not painted");
            break;
        }
    }
}

// One move of a typed cardioid's constant slider, every layer on: the curve made again from its
// definition and the frame repainted whole.
void constantStep(benchmark::State& state, Size size)
{
    ShownWindow shown("Constant cardioid", size, false);
    auto* slider = shown.form.findChild<QSlider*>(QStringLiteral("constantSlider_a"));
    if (!shown.sized || slider == nullptr) {
        state.SkipWithError("no drawing area of the wanted size, or no slider of a");
        return;
    }
    const int middle = slider->value();
    int step = 0;
    for (auto _ : state) {
        // Back and forth a few positions about a = 1.
        slider->setValue(middle + (step++ % 8) - 4);
        if (!processUntilPainted(shown.counter)) {
            state.SkipWithError("a move of the slider was not painted");
            break;
        }
    }
}

// A curve's view over a bare raster canvas of the given size, every layer on, Q moved as the drag
// moves it.
struct BareScene {
    BareScene(const char* curve, Size size)
        : size(size)
        , canvas(size.width, size.height)
        , area{&canvas, size.width, size.height}
    {
        window.loadCurves();
        ViewSetup view;
        view.curveIndex = curveIndex(window, curve);
        view.fine = drawnToThePixel(curve);
        applyViewSetup(window, view);
        window.scene.layers = allLayers();
    }
    // Q to the drag's position at this step.
    void moveQ(int step)
    {
        const PointerPosition at = dragPosition(size, step);
        window.scene.pedalPoint = window.screenMapping(size.width, size.height).toWorld(at.x, at.y);
    }

    Size size;
    WindowState window;
    RasterCanvas canvas;
    DrawingArea area;
};

void fullRepaint(benchmark::State& state, const char* curve, Size size)
{
    BareScene scene(curve, size);
    int step = 0;
    for (auto _ : state) {
        scene.moveQ(step++);
        renderPlot(scene.window.scene, scene.area);
        benchmark::DoNotOptimize(std::as_const(scene.canvas).data());
    }
}

// The frame cache's share of a drag step, without the window: Q moved and the frame redrawn into a
// bare raster canvas, nothing presented.
void cacheStep(benchmark::State& state, const char* curve, Size size)
{
    BareScene scene(curve, size);
    FrameCache cache;
    int step = 0;
    scene.moveQ(step++);
    cache.drawFrame(scene.window.scene, scene.area);
    for (auto _ : state) {
        scene.moveQ(step++);
        benchmark::DoNotOptimize(cache.drawFrame(scene.window.scene, scene.area));
    }
}

// The frame cache's share of a step of t, as cacheStep is of a drag step: the t-cursor on, t
// stepped forty steps on and forty back, the frame redrawn into a bare raster canvas.
void tCacheStep(benchmark::State& state, const char* curve, Size size)
{
    BareScene scene(curve, size);
    WindowState& w = scene.window;
    const TRange range = tRangeOf(*w.currentCurve());
    w.setT(0.5 * (range.low + range.high));
    scene.moveQ(0);
    FrameCache cache;
    cache.drawFrame(w.scene, scene.area);
    constexpr int kRun = 40;
    int step = 0;
    for (auto _ : state) {
        w.stepT((step++ / kRun) % 2 == 0 ? 1 : -1);
        benchmark::DoNotOptimize(cache.drawFrame(w.scene, scene.area));
    }
}

// The layers that depend on Q, drawn over the kept samples as a drag step draws them, with nothing
// else: no undo of the last step, no paint log, no changed region, no window. What a drag step
// cannot go below however it keeps and presents the frame.
void qLayers(benchmark::State& state, const char* curve, Size size)
{
    BareScene scene(curve, size);
    WindowState& w = scene.window;
    SampleCache samples;
    samples.reset(w.currentCurve());
    WorkPoints work;
    // The pass reads the scene as the drag moves Q in it.
    PlotPass pass(w.scene, samples, w.screenMapping(size.width, size.height), scene.canvas, work);
    scene.canvas.setBrushColor(kBackgroundGray);
    scene.canvas.FillRect(0, 0, size.width, size.height);
    for (const LayerKind& layer : kLayers)
        drawLayer(pass, layer);
    samples.serve();
    int step = 0;
    for (auto _ : state) {
        scene.moveQ(step++);
        for (const LayerKind& layer : kLayers) {
            if (layer.readsQ)
                drawLayer(pass, layer);
        }
        benchmark::DoNotOptimize(std::as_const(scene.canvas).data());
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

// The entries timed for each curve at each size, by the first part of their names.
struct CurveEntry {
    const char* name;
    void (*run)(benchmark::State&, const char*, Size);
};
constexpr CurveEntry kCurveEntries[] = {
    {"DragStep", dragStep},   {"FullRepaint", fullRepaint},
    {"CacheStep", cacheStep}, {"QLayers", qLayers},
    {"TStep", tStep},         {"TCacheStep", tCacheStep},
};

const bool registered = [] {
    for (const Size& size : kSizes) {
        const std::string dims = std::to_string(size.width) + "x" + std::to_string(size.height);
        for (const char* curve : kCurves) {
            for (const CurveEntry& entry : kCurveEntries) {
                const std::string name =
                    std::string(entry.name) + "/" + std::string(curve) + "/" + dims;
                benchmark::RegisterBenchmark(name.c_str(), entry.run, curve, size)
                    ->Unit(benchmark::kMicrosecond);
            }
        }
        benchmark::RegisterBenchmark(("BareFill/" + dims).c_str(), bareFill, size)
            ->Unit(benchmark::kMicrosecond);
        for (const char* curve : {"To pixel", "In 400 steps"})
            benchmark::RegisterBenchmark(("SweepStep/" + std::string(curve) + "/" + dims).c_str(),
                                         sweepStep, curve, size)
                ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("ConstantStep/Constant cardioid/" + dims).c_str(),
                                     constantStep, size)
            ->Unit(benchmark::kMicrosecond);
    }
    return true;
}();

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    // A window paints an update after this many milliseconds (5 by default): with none, every
    // step is presented before the next.
    qputenv("QT_QPA_UPDATE_IDLE_TIME", "0");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
