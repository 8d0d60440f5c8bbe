// The t-cursor, the constants' sliders and the drawing area's keys, driven through real input on
// the real window: keys go to the focused widget, sliders are dragged with the pointer.

#include <QFile>
#include <QSlider>
#include <QStyle>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <memory>

#include "curves/typed_curve.h"
#include "form_controls.h"
#include "gui/raster_image.h"
#include "gui/tform1.h"
#include "user_input.h"

namespace {

// The drawing area of these cases (pixels): the circle's window of 6 x 6 world units at 100
// pixels a unit.
const QSize kArea(600, 600);
constexpr double kTolerance = 1e-9;

// Drags `slider`'s handle with the pointer from where it stands to `fraction` of the groove.
void dragSlider(QSlider* slider, double fraction)
{
    const int y = slider->height() / 2;
    const int handle = slider->style()->pixelMetric(QStyle::PM_SliderLength, nullptr, slider);
    const int travel = slider->width() - handle;
    const auto xOf = [&](double part) { return handle / 2 + static_cast<int>(part * travel); };
    const double now = static_cast<double>(slider->value() - slider->minimum()) /
                       (slider->maximum() - slider->minimum());
    const QPoint from(xOf(now), y);
    const QPoint to(xOf(fraction), y);
    QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, from);
    QMouseEvent move(QEvent::MouseMove, QPointF(to), slider->mapToGlobal(QPointF(to)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(slider, &move);
    QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, to);
}

}  // namespace

class MotionTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void tabAndClickFocusTheAreaWhichShowsAFrame();
    void arrowsMoveQByAPixelAndShiftByTen();
    void bracketsStepTAndControlTShowsTheConstruction();
    void tSliderAndShiftDragMoveT();
    void spacePlaysAndPausesHolds();
    void constantSliderChangesTheCurveAndKeepWritesIt();

private:
    void showWithArea();
    // A copy of the frame the drawing area holds now.
    QImage picture() const { return rasterImage(ui->PaintBox1->canvas()).copy(); }

    std::unique_ptr<TForm1> form;
    std::unique_ptr<FormControls> ui;
    QTemporaryDir config;
};

void MotionTest::init()
{
    // One typed curve with a constant in the user's curve file.
    const QString curves = config.path() + QStringLiteral("/curves.txt");
    QFile file(curves);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("a = 1; x(t) = a*cos(t); y(t) = sin(t); name = Oval\n");
    file.close();
    form = std::make_unique<TForm1>();
    form->loadCurveFile(curves.toStdString());
    ui = std::make_unique<FormControls>(*form);
    QVERIFY2(ui->missing().isEmpty(), qPrintable(ui->missing().join(QStringLiteral(", "))));
    showWithArea();
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
}

void MotionTest::cleanup()
{
    ui.reset();
    form.reset();
}

void MotionTest::showWithArea()
{
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    form->resize(form->size() + kArea - ui->PaintBox1->size());
    QVERIFY(QTest::qWaitFor([&] { return ui->PaintBox1->size() == kArea; }));
}

void MotionTest::tabAndClickFocusTheAreaWhichShowsAFrame()
{
    ui->ComboBox1->setFocus();
    QVERIFY(userInput::tabTo(ui->PaintBox1));
    QVERIFY(ui->PaintBox1->hasFocus());
    // The frame is the widget's, in the focus colour: the picture underneath is the plot's own.
    const QImage shown = ui->PaintBox1->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb highlight = ui->PaintBox1->palette().color(QPalette::Highlight).rgb();
    QCOMPARE(shown.pixel(0, 0), highlight);
    QCOMPARE(shown.pixel(kArea.width() - 1, kArea.height() / 2), highlight);
    QCOMPARE(shown.pixel(kArea.width() / 2, kArea.height() - 1), highlight);
    QVERIFY(picture().pixel(0, 0) != highlight);
    QCOMPARE(shown.copy(1, 1, kArea.width() - 2, kArea.height() - 2),
             picture()
                 .convertToFormat(QImage::Format_RGB32)
                 .copy(1, 1, kArea.width() - 2, kArea.height() - 2));

    // A click elsewhere takes the focus, and the frame goes; a click on the area brings it back
    // and still moves Q.
    QTest::mouseClick(ui->SpinEdit1, Qt::LeftButton);
    QVERIFY(!ui->PaintBox1->hasFocus());
    const QImage plain = ui->PaintBox1->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QVERIFY(plain.pixel(0, 0) != highlight);
    QTest::mouseClick(ui->PaintBox1, Qt::LeftButton, Qt::NoModifier, QPoint(400, 200));
    QVERIFY(ui->PaintBox1->hasFocus());
    QVERIFY(std::fabs(form->scene().pedalPoint.x - 1.0) < kTolerance);
    QVERIFY(std::fabs(form->scene().pedalPoint.y - 1.0) < kTolerance);
}

void MotionTest::arrowsMoveQByAPixelAndShiftByTen()
{
    QTest::mouseClick(ui->PaintBox1, Qt::LeftButton, Qt::NoModifier, QPoint(300, 300));
    QVERIFY(ui->PaintBox1->hasFocus());
    const Point3 start = form->scene().pedalPoint;
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        double dx, dy;  // world units: 100 pixels a unit, y upward
    } cases[] = {
        {Qt::Key_Right, Qt::NoModifier, 0.01, 0.0},
        {Qt::Key_Up, Qt::NoModifier, 0.0, 0.01},
        {Qt::Key_Left, Qt::ShiftModifier, -0.1, 0.0},
        {Qt::Key_Down, Qt::ShiftModifier, 0.0, -0.1},
    };
    Point3 expected = start;
    for (const auto& c : cases) {
        userInput::key(c.key, c.modifiers);
        expected.x += c.dx;
        expected.y += c.dy;
        QVERIFY(std::fabs(form->scene().pedalPoint.x - expected.x) < kTolerance);
        QVERIFY(std::fabs(form->scene().pedalPoint.y - expected.y) < kTolerance);
    }
    // + zooms about the centre while the area has the focus.
    userInput::key(Qt::Key_Plus);
    QCOMPARE(form->scene().zoom, 1.25);
}

void MotionTest::bracketsStepTAndControlTShowsTheConstruction()
{
    ui->layerBox("pedal")->click();
    QTest::mouseClick(ui->PaintBox1, Qt::LeftButton, Qt::NoModifier, QPoint(330, 300));
    const QImage before = picture();
    QVERIFY(!form->scene().tCursor);
    userInput::key(Qt::Key_T, Qt::ControlModifier);
    QVERIFY(form->scene().tCursor);
    QVERIFY(ui->action("actionConstructionAtT")->isChecked());
    QVERIFY(picture() != before);
    const double step = form->scene().curve->tStep;
    const double t0 = form->scene().t;
    userInput::key(Qt::Key_BracketRight);
    QCOMPARE(form->scene().t, t0 + step);
    const QImage stepped = picture();
    userInput::key(Qt::Key_BracketLeft);
    QCOMPARE(form->scene().t, t0 + step - step);
    QVERIFY(picture() != stepped);
    userInput::key(Qt::Key_BracketRight, Qt::ShiftModifier);
    QVERIFY(std::fabs(form->scene().t - (t0 + 10 * step)) < kTolerance);
    auto* readout = form->findChild<QLabel*>(QStringLiteral("tReadout"));
    QVERIFY(readout != nullptr);
    QVERIFY2(readout->text().contains(QStringLiteral("\u03ba = 1  1/\u03ba = 1")),
             qPrintable(readout->text()));
    // Off again, the picture is the one without the construction.
    userInput::key(Qt::Key_T, Qt::ControlModifier);
    QVERIFY(!form->scene().tCursor);
    QCOMPARE(picture(), before);
}

void MotionTest::tSliderAndShiftDragMoveT()
{
    auto* slider = form->findChild<QSlider*>(QStringLiteral("tSlider"));
    QVERIFY(slider != nullptr);
    dragSlider(slider, 0.75);
    QVERIFY(form->scene().tCursor);
    const TRange range = tRangeOf(*form->scene().curve);
    QVERIFY(form->scene().t > range.low + 0.5 * (range.high - range.low));
    // Shift held, a drag on the area puts t at the curve point nearest the pointer: (1, 0) of the
    // circle, at t = 0 or a whole turn from it.
    QTest::mousePress(ui->PaintBox1, Qt::LeftButton, Qt::ShiftModifier, QPoint(400, 300));
    QTest::mouseRelease(ui->PaintBox1, Qt::LeftButton, Qt::ShiftModifier, QPoint(400, 300));
    const double turns = form->scene().t / (2.0 * kCurvePi);
    QVERIFY2(std::fabs(turns - std::round(turns)) < 1e-9, qPrintable(QString::number(turns)));
    QCOMPARE(form->scene().pedalPoint.x, 0.0);
}

void MotionTest::spacePlaysAndPausesHolds()
{
    QTest::mouseClick(ui->PaintBox1, Qt::LeftButton, Qt::NoModifier, QPoint(300, 300));
    auto* play = form->findChild<QPushButton*>(QStringLiteral("playButton"));
    QVERIFY(play != nullptr);
    userInput::key(Qt::Key_Space);
    QVERIFY(play->isChecked());
    const double t0 = form->scene().t;
    QVERIFY(QTest::qWaitFor([&] { return form->scene().t != t0; }));
    userInput::key(Qt::Key_Space);
    QVERIFY(!play->isChecked());
    const double held = form->scene().t;
    QTest::qWait(200);
    QCOMPARE(form->scene().t, held);
}

void MotionTest::constantSliderChangesTheCurveAndKeepWritesIt()
{
    QVERIFY(form->findChild<QWidget*>(QStringLiteral("constantsRow")) == nullptr);
    userInput::typeIntoList(ui->ComboBox1, QStringLiteral("Oval"));
    userInput::key(Qt::Key_Return);
    QCOMPARE(QString::fromLatin1(form->scene().curve->name), QStringLiteral("Oval"));
    auto* slider = form->findChild<QSlider*>(QStringLiteral("constantSlider_a"));
    QVERIFY(slider != nullptr);
    // The default range is -2|a| .. 2|a|: a at the middle of the groove.
    QCOMPARE(slider->value(), slider->maximum() * 3 / 4);
    const QImage before = picture();
    dragSlider(slider, 0.95);
    const auto* typed = dynamic_cast<const qv_curve_typed*>(form->scene().curve.get());
    QVERIFY(typed != nullptr);
    QVERIFY(typed->constants.at(0).value > 1.5);
    QVERIFY(picture() != before);
    const int listed = form->state().curveCount - 1;
    QVERIFY(form->state().typedCurveAt(listed)->definition != typed->definition);
    form->findChild<QAction*>(QStringLiteral("actionKeepValues"))->trigger();
    QCOMPARE(form->state().typedCurveAt(form->state().curveCount - 1)->definition,
             typed->definition);
}

QTEST_MAIN(MotionTest)
#include "motion_test.moc"
