// Long seeded sequences of random user actions on the real main window: presses, moves and
// releases with any button in and out of zoom mode, zoom clicks by the hundred, drags far outside
// the drawing area, wheel notches, curve choices typed into the list, resets, layer switches,
// "?", and resizes of the window and of the splitter from a collapsed drawing area to a very
// large one. After every step the window's
// record must be sound and the repaint count what the handlers promise; every few steps the frame
// on screen must be exactly what a fresh plot pass draws.
//
// The seed is printed at the start and in every failure; replay one with
//   VORBEL_RANDOM_SEED=<seed> build/tests/gui/random_actions_test
// VORBEL_RANDOM_STEPS sets the length of the sequence.
#include <QtTest>

#include <QAbstractItemView>
#include <QLineEdit>
#include <QSplitterHandle>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <utility>

#include "canvas/raster_canvas.h"
#include "gui/tform1.h"
#include "gui/unit2.h"
#include "render/plot.h"
#include "user_input.h"

namespace {

constexpr int kDefaultSteps = 3000;
// How often the frame on screen is compared with a fresh pass (it costs a second repaint).
constexpr int kFrameCheckInterval = 16;
constexpr int kLargestSide = 2400;

quint64 seedFromEnvironment()
{
    bool ok = false;
    const quint64 seed = qEnvironmentVariable("VORBEL_RANDOM_SEED").toULongLong(&ok);
    return ok ? seed : std::random_device{}() ^ (quint64{std::random_device{}()} << 32);
}

int stepsFromEnvironment()
{
    bool ok = false;
    const int steps = qEnvironmentVariableIntValue("VORBEL_RANDOM_STEPS", &ok);
    return ok && steps > 0 ? steps : kDefaultSteps;
}

bool finite(const Point3& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

}  // namespace

class RandomActionsTest : public QObject {
    Q_OBJECT

private slots:
    void longRandomSequencesKeepTheWindowSound();

private:
    // One random action; returns its name and sets `repaints` to the repaints it must cause.
    QString act(int& repaints);
    void checkInvariants(int step, const QString& action, int expectedRepaints);
    QString where(int step, const QString& action) const;

    int coordinate(int size);
    Qt::MouseButton anyButton();
    // Releases every button still held over the drawing area: a press elsewhere would go to the
    // widget that holds the pointer, not to the control the user reaches for.
    void letGo();

    std::unique_ptr<TForm1> form;
    std::mt19937_64 random;
    quint64 seed = 0;
    Qt::MouseButtons held;
};

void RandomActionsTest::longRandomSequencesKeepTheWindowSound()
{
    seed = seedFromEnvironment();
    const int steps = stepsFromEnvironment();
    qInfo("random action sequence: seed %llu, %d steps", static_cast<unsigned long long>(seed),
          steps);
    random.seed(seed);

    form = std::make_unique<TForm1>();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    form->activateWindow();
    QVERIFY(userInput::waitForActive(form.get()));

    for (int step = 0; step < steps; ++step) {
        int repaints = 0;
        const int before = form->repaintCount;
        const QString action = act(repaints);
        QApplication::processEvents();
        checkInvariants(step, action, before + repaints);
        if (QTest::currentTestFailed())
            return;
    }

    // Whatever happened, the reset brings back the curve's default window: the very window a
    // fresh selection of the curve shows.
    QTest::mouseClick(form->SpeedButton2, Qt::LeftButton);
    QVERIFY2(form->currentCurve != nullptr, qPrintable(where(steps, "reset")));
    WindowState fresh;
    fresh.loadCurves();
    fresh.makeCurrent(fresh.curveIndexByName(form->currentCurve->name));
    for (const auto& [shown, expected] :
         {std::pair(&form->viewMin, &fresh.viewMin), std::pair(&form->viewMax, &fresh.viewMax),
          std::pair(&form->viewSize, &fresh.viewSize)})
        QVERIFY2(std::memcmp(shown, expected, sizeof(Point3)) == 0,
                 qPrintable(where(steps, "reset")));
    QCOMPARE(form->zoom, 1.0);

    QPointer<TForm2> help = form->helpWindow();
    form.reset();
    QVERIFY(help.isNull());
}

int RandomActionsTest::coordinate(int size)
{
    // Mostly inside the drawing area; now and then far outside it, as a drag can go.
    switch (random() % 8) {
    case 0:
        return static_cast<int>(random() % 2000001) - 1000000;
    case 1:
        return -static_cast<int>(random() % 200);
    default:
        return size > 0 ? static_cast<int>(random() % static_cast<unsigned>(size)) : 0;
    }
}

Qt::MouseButton RandomActionsTest::anyButton()
{
    const Qt::MouseButton buttons[] = {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton};
    return buttons[random() % 3];
}

void RandomActionsTest::letGo()
{
    for (const Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
        if (held & button)
            QTest::mouseRelease(form->PaintBox1, button, {}, QPoint(0, 0));
    }
    held = Qt::NoButton;
}

QString RandomActionsTest::act(int& repaints)
{
    PaintBox* area = form->PaintBox1;
    const int w = area->width();
    const int h = area->height();
    const unsigned choice = random() % 100;

    if (choice < 22) {  // a press, which starts a drag or is a zoom click
        const Qt::MouseButton button = anyButton();
        const QPoint at(coordinate(w), coordinate(h));
        QTest::mousePress(area, button, {}, at);
        held |= button;
        repaints = 1;
        return QStringLiteral("press %1 at %2,%3").arg(button).arg(at.x()).arg(at.y());
    }
    if (choice < 52) {  // a move, with whatever buttons are held
        const QPoint at(coordinate(w), coordinate(h));
        repaints = form->dragging == 1 && form->zoomMode == 0 ? 1 : 0;
        QMouseEvent move(QEvent::MouseMove, QPointF(at), area->mapToGlobal(QPointF(at)),
                         Qt::NoButton, held, Qt::NoModifier);
        QApplication::sendEvent(area, &move);
        return QStringLiteral("move to %1,%2").arg(at.x()).arg(at.y());
    }
    if (choice < 64) {  // a release
        const Qt::MouseButton button = anyButton();
        const QPoint at(coordinate(w), coordinate(h));
        QTest::mouseRelease(area, button, {}, at);
        held &= ~Qt::MouseButtons(button);
        return QStringLiteral("release %1").arg(button);
    }
    if (choice >= 64 && choice < 89)
        letGo();
    if (choice < 70) {
        QTest::mouseClick(form->SpeedButton1, Qt::LeftButton);
        return QStringLiteral("zoom mode");
    }
    if (choice < 73) {
        QTest::mouseClick(form->SpeedButton2, Qt::LeftButton);
        repaints = 1;
        return QStringLiteral("reset");
    }
    if (choice < 78) {
        QCheckBox* box = form->layerControls[random() % TForm1::kLayerCount].box;
        QTest::mouseClick(box, Qt::LeftButton);
        repaints = 1;
        return QStringLiteral("click %1").arg(box->objectName());
    }
    if (choice < 81) {  // wheel notches over the area or off it, one or a few, either way
        const QPoint at(coordinate(w), coordinate(h));
        const int notches = static_cast<int>(random() % 7) - 3;
        userInput::wheel(area, at, notches * QWheelEvent::DefaultDeltasPerStep);
        repaints = notches != 0 ? 1 : 0;
        return QStringLiteral("wheel %1 at %2,%3").arg(notches).arg(at.x()).arg(at.y());
    }
    if (choice < 86) {  // choose a curve by typing its name, in any letter case, or no name at all
        QComboBox* list = form->ComboBox1;
        const bool real = random() % 4 != 0;
        QString name = real ? list->itemText(static_cast<int>(random() % list->count()))
                            : QStringLiteral("no such curve");
        if (random() % 2)
            name = name.toUpper();
        userInput::typeIntoList(list, name);
        userInput::key(Qt::Key_Return);
        repaints = real ? 1 : 0;
        return QStringLiteral("choose %1").arg(name);
    }
    if (choice < 89) {
        QTest::mouseClick(form->Button1, Qt::LeftButton);
        if (random() % 2)
            form->helpWindow()->close();
        // The keyboard back to the main window, as the user's click on it gives it.
        form->activateWindow();
        if (!userInput::waitForActive(form.get()))
            return QStringLiteral("help (the main window never came back to the front)");
        return QStringLiteral("help");
    }
    if (choice < 95) {  // resize the window, now and then to very large or to its smallest
        const QSize canvasBefore(area->canvas().width(), area->canvas().height());
        QSize size(1 + static_cast<int>(random() % 900), 1 + static_cast<int>(random() % 900));
        if (random() % 6 == 0)
            size = QSize(1 + static_cast<int>(random() % kLargestSide),
                         1 + static_cast<int>(random() % kLargestSide));
        form->resize(size);
        QApplication::processEvents();
        const QSize canvasAfter(area->canvas().width(), area->canvas().height());
        repaints = canvasAfter != canvasBefore ? 1 : 0;
        return QStringLiteral("resize to %1x%2").arg(size.width()).arg(size.height());
    }
    // Drag the splitter's handle, collapsing the drawing area now and then.
    QSplitterHandle* handle = form->Splitter1->handle(1);
    const QSize canvasBefore(area->canvas().width(), area->canvas().height());
    const QPoint grip(handle->width() / 2, handle->height() / 2);
    const int by = random() % 5 == 0 ? -100000 : static_cast<int>(random() % 401) - 200;
    QTest::mousePress(handle, Qt::LeftButton, {}, grip);
    QMouseEvent move(QEvent::MouseMove, QPointF(grip + QPoint(0, by)),
                     handle->mapToGlobal(QPointF(grip + QPoint(0, by))), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(handle, &move);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, grip + QPoint(0, by));
    QApplication::processEvents();
    const QSize canvasAfter(area->canvas().width(), area->canvas().height());
    repaints = canvasAfter != canvasBefore ? 1 : 0;
    return QStringLiteral("splitter by %1").arg(by);
}

QString RandomActionsTest::where(int step, const QString& action) const
{
    return QStringLiteral("seed %1, step %2 (%3)").arg(seed).arg(step).arg(action);
}

void RandomActionsTest::checkInvariants(int step, const QString& action, int expectedRepaints)
{
    const QByteArray context = where(step, action).toLocal8Bit();
    const TForm1& f = *form;
    QVERIFY2(f.repaintCount == expectedRepaints,
             context + ": " + QByteArray::number(f.repaintCount) + " repaints, expected " +
                 QByteArray::number(expectedRepaints));
    QVERIFY2(f.zoomMode == 0 || f.zoomMode == 1, context);
    QVERIFY2(f.dragging == 0 || f.dragging == 1, context);
    QVERIFY2(f.currentCurve != nullptr, context);

    // The view: finite, and derived from the default window, the zoom and the pan.
    const qv_curve& c = *f.currentCurve;
    QVERIFY2(f.zoom > 0.0, context);
    QVERIFY2(finite(f.viewMin) && finite(f.viewMax) && finite(f.viewSize), context);
    QVERIFY2(finite(f.panOffset) && f.panOffset.z == 0.0, context);
    QVERIFY2(finite(f.pedalPoint) && f.pedalPoint.z == 0.0, context);
    QVERIFY2(f.viewSize.x == f.viewMax.x - f.viewMin.x, context);
    QVERIFY2(f.viewSize.y == f.viewMax.y - f.viewMin.y, context);
    const double axes[][5] = {
        {c.boxMin.x, c.boxMax.x, f.panOffset.x, f.viewMin.x, f.viewMax.x},
        {c.boxMin.y, c.boxMax.y, f.panOffset.y, f.viewMin.y, f.viewMax.y},
    };
    for (const auto& a : axes) {
        const double centre = (a[0] + a[1]) * 0.5 + a[2];
        const double half = (a[1] - a[0]) / (2.0 * f.zoom);
        // Both figures are rounded a few times on the way; the tolerance scales with them.
        const double tolerance = 1e-12 * (std::fabs(centre) + half + 1e-300);
        QVERIFY2(std::fabs((a[3] + a[4]) * 0.5 - centre) <= tolerance + half * 1e-12, context);
        QVERIFY2(std::fabs((a[4] - a[3]) * 0.5 - half) <= tolerance, context);
    }
    QVERIFY2(f.tMin == c.tMin && f.tMax == c.tMax && f.tStep == c.tStep, context);

    // The screen mapping is that of the drawing area's canvas.
    const RasterCanvas& shown = f.PaintBox1->canvas();
    QVERIFY2(f.screenSize.x == shown.width() && f.screenSize.y == -shown.height(), context);

    if (step % kFrameCheckInterval == 0 && shown.width() > 0 && shown.height() > 0) {
        RasterCanvas fresh(shown.width(), shown.height());
        renderPlot(*form, {&fresh, fresh.width(), fresh.height()}, f.checkedLayers());
        const size_t bytes = sizeof(std::uint32_t) * static_cast<size_t>(fresh.width()) *
                             static_cast<size_t>(fresh.height());
        QVERIFY2(std::memcmp(fresh.data(), shown.data(), bytes) == 0,
                 context + ": the frame on screen is not the plot pass's");
    }
}

QTEST_MAIN(RandomActionsTest)
#include "random_actions_test.moc"
