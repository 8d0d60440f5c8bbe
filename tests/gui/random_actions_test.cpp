// Long seeded sequences of random user actions on the real main window: presses, moves and
// releases with any button in and out of zoom mode, zoom clicks by the hundred, drags far outside
// the drawing area, wheel notches, curve choices typed into the list, resets, layer switches,
// undo and redo, "?", and resizes of the window and of the splitter from a collapsed drawing area
// to a very large one. After every step the window's record must be sound, its controls must
// show its scene and the repaint count must be what the handlers promise; every few steps the
// frame on screen must be exactly what a fresh plot pass draws.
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
#include "form_controls.h"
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
    std::unique_ptr<FormControls> ui;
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
    ui = std::make_unique<FormControls>(*form);
    QVERIFY2(ui->missing().isEmpty(), qPrintable(ui->missing().join(QStringLiteral(", "))));
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    form->activateWindow();
    QVERIFY(userInput::waitForActive(form.get()));

    for (int step = 0; step < steps; ++step) {
        int repaints = 0;
        const int before = form->repaintCount();
        const QString action = act(repaints);
        QApplication::processEvents();
        checkInvariants(step, action, before + repaints);
        if (QTest::currentTestFailed())
            return;
    }

    // Whatever happened, the reset brings back the curve's default window: the very window a
    // fresh selection of the curve shows.
    QTest::mouseClick(ui->SpeedButton2, Qt::LeftButton);
    QVERIFY2(form->state().currentCurve() != nullptr, qPrintable(where(steps, "reset")));
    WindowState fresh;
    fresh.loadCurves();
    fresh.makeCurrent(fresh.curveIndexByName(form->state().currentCurve()->name));
    const ViewWindow shown = form->state().viewWindow();
    const ViewWindow expected = fresh.viewWindow();
    for (const auto& [a, b] :
         {std::pair(&shown.min, &expected.min), std::pair(&shown.max, &expected.max),
          std::pair(&shown.size, &expected.size)})
        QVERIFY2(std::memcmp(a, b, sizeof(Point3)) == 0, qPrintable(where(steps, "reset")));
    QCOMPARE(form->scene().zoom, 1.0);

    QPointer<TForm2> help = form->helpWindow();
    ui.reset();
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
            QTest::mouseRelease(ui->PaintBox1, button, {}, QPoint(0, 0));
    }
    held = Qt::NoButton;
}

QString RandomActionsTest::act(int& repaints)
{
    PaintBox* area = ui->PaintBox1;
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
        repaints = form->state().dragging == 1 && form->state().zoomMode == 0 ? 1 : 0;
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
        QTest::mouseClick(ui->SpeedButton1, Qt::LeftButton);
        return QStringLiteral("zoom mode");
    }
    if (choice < 73) {
        QTest::mouseClick(ui->SpeedButton2, Qt::LeftButton);
        repaints = 1;
        return QStringLiteral("reset");
    }
    if (choice < 78) {
        QCheckBox* box = nullptr;
        while (box == nullptr)
            box = ui->layerBoxes[random() % kLayerCount];
        QTest::mouseClick(box, Qt::LeftButton);
        repaints = 1;
        return QStringLiteral("click %1").arg(box->objectName());
    }
    if (choice < 79) {  // Ctrl+Z or Ctrl+Shift+Z: a step back or forth, when there is one
        const bool back = random() % 3 != 0;
        // A text field keeps Ctrl+Z for its own text: the user tabs on to a check box first.
        if (!userInput::tabTo(ui->layerBox("curve"))) {
            repaints = -1;  // no count is -1: the step's check fails with this name
            return QStringLiteral("undo (Tab never reaches the Curve box)");
        }
        QAction* command = ui->action(back ? "actionUndo" : "actionRedo");
        repaints = command->isEnabled() ? 1 : 0;
        userInput::key(Qt::Key_Z,
                       back ? Qt::ControlModifier : Qt::ControlModifier | Qt::ShiftModifier);
        return back ? QStringLiteral("undo") : QStringLiteral("redo");
    }
    if (choice < 81) {  // wheel notches over the area or off it, one or a few, either way
        const QPoint at(coordinate(w), coordinate(h));
        const int notches = static_cast<int>(random() % 7) - 3;
        userInput::wheel(area, at, notches * QWheelEvent::DefaultDeltasPerStep);
        repaints = notches != 0 ? 1 : 0;
        return QStringLiteral("wheel %1 at %2,%3").arg(notches).arg(at.x()).arg(at.y());
    }
    if (choice < 86) {  // choose a curve by typing its name, in any letter case, or no name at all
        QComboBox* list = ui->ComboBox1;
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
        QTest::mouseClick(ui->Button1, Qt::LeftButton);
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
    QSplitterHandle* handle = ui->Splitter1->handle(1);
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
    QVERIFY2(f.repaintCount() == expectedRepaints,
             context + ": " + QByteArray::number(f.repaintCount()) + " repaints, expected " +
                 QByteArray::number(expectedRepaints));
    QVERIFY2(f.state().zoomMode == 0 || f.state().zoomMode == 1, context);
    QVERIFY2(f.state().dragging == 0 || f.state().dragging == 1, context);
    QVERIFY2(f.state().currentCurve() != nullptr, context);

    // The view: finite, and derived from the default window, the zoom and the pan.
    const qv_curve& c = *f.state().currentCurve();
    QVERIFY2(f.scene().zoom > 0.0, context);
    const ViewWindow view = f.state().viewWindow();
    QVERIFY2(finite(view.min) && finite(view.max) && finite(view.size), context);
    QVERIFY2(finite(f.scene().panOffset) && f.scene().panOffset.z == 0.0, context);
    QVERIFY2(finite(f.scene().pedalPoint) && f.scene().pedalPoint.z == 0.0, context);
    QVERIFY2(view.size.x == view.max.x - view.min.x, context);
    QVERIFY2(view.size.y == view.max.y - view.min.y, context);
    const double axes[][5] = {
        {c.boxMin.x, c.boxMax.x, f.scene().panOffset.x, view.min.x, view.max.x},
        {c.boxMin.y, c.boxMax.y, f.scene().panOffset.y, view.min.y, view.max.y},
    };
    for (const auto& a : axes) {
        const double centre = (a[0] + a[1]) * 0.5 + a[2];
        const double half = (a[1] - a[0]) / (2.0 * f.scene().zoom);
        // Both figures are rounded a few times on the way; the tolerance scales with them.
        const double tolerance = 1e-12 * (std::fabs(centre) + half + 1e-300);
        QVERIFY2(std::fabs((a[3] + a[4]) * 0.5 - centre) <= tolerance + half * 1e-12, context);
        QVERIFY2(std::fabs((a[4] - a[3]) * 0.5 - half) <= tolerance, context);
    }

    // The controls show the scene: each layer's box and menu action, k and d.
    for (std::size_t row = 0; row < kLayerCount; ++row) {
        QVERIFY2(ui->layerBoxes[row] == nullptr ||
                     ui->layerBoxes[row]->isChecked() == f.scene().layers.test(row),
                 context);
        QVERIFY2(ui->layerActions[row]->isChecked() == f.scene().layers.test(row), context);
    }
    QVERIFY2(ui->SpinEdit1->value() == f.scene().inverseRadius, context);
    QVERIFY2(ui->SpinEdit2->value() == f.scene().offsetDistance, context);

    const RasterCanvas& shown = ui->PaintBox1->canvas();
    if (step % kFrameCheckInterval == 0 && shown.width() > 0 && shown.height() > 0) {
        RasterCanvas fresh(shown.width(), shown.height());
        renderPlot(f.scene(), {&fresh, fresh.width(), fresh.height()});
        const size_t bytes = sizeof(std::uint32_t) * static_cast<size_t>(fresh.width()) *
                             static_cast<size_t>(fresh.height());
        QVERIFY2(std::memcmp(fresh.data(), shown.data(), bytes) == 0,
                 context + ": the frame on screen is not the plot pass's");
    }
}

QTEST_MAIN(RandomActionsTest)
#include "random_actions_test.moc"
