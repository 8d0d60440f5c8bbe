// One drag step in the real main window on the offscreen platform, from the pointer move to the
// presented frame, beside the plot pass alone on a buffer of the same size.
//
//   build/bench/drag_bench --benchmark_repetitions=9 --benchmark_report_aggregates_only=true
//
// It runs on the offscreen platform unless QT_QPA_PLATFORM names another.
//
// Compare the medians: the window's drag step should cost at most 1.5 times the bare pass.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMouseEvent>

#include <string>

#include "canvas/raster_canvas.h"
#include "gui/tform1.h"
#include "render/plot.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr QPointF kQ{1200.0, 400.0};

void dragStep(benchmark::State& state)
{
    TForm1 form;
    form.show();
    QApplication::processEvents();
    // The bottom strip and the splitter keep their heights; the drawing area takes the rest.
    form.resize(kWidth, kHeight + form.height() - form.PaintBox1->height());
    QApplication::processEvents();
    const qreal ratio = form.PaintBox1->devicePixelRatioF();
    if (form.PaintBox1->canvas().width() != kWidth ||
        form.PaintBox1->canvas().height() != kHeight || ratio != 1.0) {
        const std::string size = std::to_string(form.PaintBox1->canvas().width()) + "x" +
                                 std::to_string(form.PaintBox1->canvas().height());
        state.SkipWithError(
            ("the drawing area is " + size + ", not 1920x1080 device pixels").c_str());
        return;
    }
    for (QCheckBox* box : {form.CheckBox1, form.CheckBox2, form.CheckBox3, form.CheckBox4,
                           form.CheckBox5, form.CheckBox6, form.CheckBox7, form.CheckBox8})
        box->setChecked(true);

    QMouseEvent press(QEvent::MouseButtonPress, kQ, form.PaintBox1->mapToGlobal(kQ), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form.PaintBox1, &press);
    QApplication::processEvents();

    int step = 0;
    for (auto _ : state) {
        const QPointF at = kQ + QPointF(step % 40, step % 30);
        ++step;
        QMouseEvent move(QEvent::MouseMove, at, form.PaintBox1->mapToGlobal(at), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(form.PaintBox1, &move);
        // The frame is presented when the widget's update request is handled.
        QApplication::processEvents();
    }
    QMouseEvent release(QEvent::MouseButtonRelease, kQ, form.PaintBox1->mapToGlobal(kQ),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(form.PaintBox1, &release);
}

void plotPassAlone(benchmark::State& state)
{
    WindowState window;
    window.loadCurves();
    window.makeCurrent(0);
    window.setScreen(kWidth, kHeight);
    RasterCanvas canvas(kWidth, kHeight);
    int step = 0;
    for (auto _ : state) {
        window.pixelToWorld(static_cast<int>(kQ.x()) + step % 40,
                            static_cast<int>(kQ.y()) + step % 30, window.pedalPoint.x,
                            window.pedalPoint.y);
        ++step;
        renderPlot(window, {&canvas, kWidth, kHeight}, allLayers());
        benchmark::DoNotOptimize(canvas.data());
    }
}

BENCHMARK(dragStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(plotPassAlone)->Unit(benchmark::kMicrosecond);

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
