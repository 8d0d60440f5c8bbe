// The t-cursor, the constants' sliders and the drawing area's keys, driven through real input on
// the real window: keys go to the focused widget, sliders are dragged with the pointer.

#include <QFile>
#include <QInputDialog>
#include <QMessageBox>
#include <QSlider>
#include <QStyle>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <memory>

#include "curves/typed_curve.h"
#include "files/raster_image.h"
#include "form_controls.h"
#include "gui/tform1.h"
#include "user_input.h"

namespace {

// The drawing area of these cases (pixels): the circle's window of 6 x 6 world units at 100
// pixels a unit.
const QSize kArea(600, 600);
// Absolute slack for world coordinates reached through pixel arithmetic or repeated sums, such as
// 0.01 added and 0.1 taken away. QCOMPARE on doubles is relative and leaves no room beside an
// expected 0, so coordinates that may be 0 are compared with this instead.
constexpr double kTolerance = 1e-9;

// Drags `slider`'s handle with the pointer from where it stands to `fraction` of the groove.
void dragSlider(QSlider* slider, double fraction)
{
    const int y = slider->height() / 2;
    // The style decides how wide the handle is, and its centre can travel only the groove's width
    // less one handle. With a width of 200 and a handle of 20, travel is 180, and part 0.75 puts
    // the centre at 10 + 135 = 145.
    const int handle = slider->style()->pixelMetric(QStyle::PM_SliderLength, nullptr, slider);
    const int travel = slider->width() - handle;
    const auto xOf = [&](double part) { return handle / 2 + static_cast<int>(part * travel); };
    // The handle has to be grabbed where it stands now: value 4 in a range 0 .. 8 gives 0.5. The
    // slider's range must not be empty, since this divides by it.
    const double now = static_cast<double>(slider->value() - slider->minimum()) /
                       (slider->maximum() - slider->minimum());
    const QPoint from(xOf(now), y);
    const QPoint to(xOf(fraction), y);
    QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, from);
    // A move changes no button, so the event's button is NoButton, while the held left button is
    // listed in its buttons. That makes it a drag and not a hover.
    QMouseEvent move(QEvent::MouseMove, QPointF(to), slider->mapToGlobal(QPointF(to)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers before it returns and leaves the event with the caller, so `move` can
    // live on the stack and the slider has followed the pointer before the release.
    QApplication::sendEvent(slider, &move);
    QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, to);
}

// Types `text` over the field of the next input dialog and presses Return. With `refusal`, the
// message box that refuses the entry is answered with Return, and its text kept there.
void answerInputDialog(const QString& text, QString* refusal = nullptr)
{
    // Callers arm this first and open the dialog afterwards. The lambda copies `text` and the
    // pointer `refusal`, so it does not depend on this call's locals, but the string behind
    // `refusal` must still exist when the message box comes up.
    userInput::onNextModal([=](QWidget* modal) {
        // A failed check here returns from the lambda alone: the failure is recorded and no keys
        // are sent to the wrong kind of dialog.
        QVERIFY(qobject_cast<QInputDialog*>(modal) != nullptr);
        if (refusal != nullptr) {
            // The handler for the message box has to be in place before the Return below, which is
            // the key that brings the box up.
            userInput::onNextModal([=](QWidget* box) {
                auto* message = qobject_cast<QMessageBox*>(box);
                QVERIFY(message != nullptr);
                *refusal = message->text();
                userInput::key(Qt::Key_Return);
            });
        }
        // Selecting everything first makes the typed text replace what the field was filled with
        // instead of adding to it.
        userInput::key(Qt::Key_A, Qt::ControlModifier);
        userInput::type(text);
        userInput::key(Qt::Key_Return);
    });
}

// The value of the shown typed curve's first constant.
double firstConstant(const TForm1& form)
{
    // The cast gives null for a curve that is not a typed one. That case and a curve without
    // constants both return NaN, which equals no number, so a comparison with an expected value
    // fails instead of a null pointer being followed.
    const auto* typed = dynamic_cast<const qv_curve_typed*>(form.scene().curve.get());
    return typed != nullptr && !typed->constants.empty() ? typed->constants.front().value
                                                         : std::nan("");
}

}  // namespace

// Qt Test runs init() and cleanup() around each case, so the cases share no window and can run in
// any order or alone. Only the temporary directory lasts from case to case.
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
    void aConstantPlaysAloneWithoutUndoSteps();
    void theRangeDialogSetsAConstantSliderAndRefusesABadRange();
    void placeQTakesTypedCoordinatesAndRefusesABadEntry();
    void qFollowsTPutsQAtPAndTheBracketsTakeItAlong();
    void theAnimationIsSavedAndOpened();

private:
    void showWithArea();
    // Picks the typed curve Oval, whose constant a is 1, by typing its name into the list.
    void chooseOval();
    // A copy of the frame the drawing area holds now.
    QImage picture() const { return rasterImage(ui->PaintBox1->canvas()).copy(); }

    std::unique_ptr<TForm1> form;
    // Built from *form and declared after it, so it is also destroyed before it.
    std::unique_ptr<FormControls> ui;
    QTemporaryDir config;
};

void MotionTest::init()
{
    // One typed curve with a constant in the user's curve file.
    const QString curves = config.path() + QStringLiteral("/curves.txt");
    QFile file(curves);
    // WriteOnly truncates: the directory is shared by the cases, and each one starts from this
    // single line whatever an earlier case left in the file.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("a = 1; x(t) = a*cos(t); y(t) = sin(t); name = Oval\n");
    // Closing flushes the line to disk, which has to happen before the form reads the file by its
    // path.
    file.close();
    form = std::make_unique<TForm1>();
    form->loadCurveFile(curves.toStdString());
    ui = std::make_unique<FormControls>(*form);
    // Checked before the first use of a control, so a control that was not found is reported by
    // name.
    QVERIFY2(ui->missing().isEmpty(), qPrintable(ui->missing().join(QStringLiteral(", "))));
    showWithArea();
    form->activateWindow();
    // Key presses go to the focused widget, and a widget has the focus only in an active window.
    // Without this wait the first keys of a case could be lost.
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
}

void MotionTest::cleanup()
{
    // `ui` was built from the form, so it goes first.
    ui.reset();
    form.reset();
}

void MotionTest::showWithArea()
{
    // The area's size is known only once the layout has run, so the window is shown before it is
    // measured.
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    // The window changes by what the area lacks. With a window of 900 x 700 and an area of 640 x
    // 560 the difference is (-40, +40), and the window becomes 860 x 740. The pixel positions in
    // the cases rely on the exact 600 x 600.
    form->resize(form->size() + kArea - ui->PaintBox1->size());
    QVERIFY(QTest::qWaitFor([&] { return ui->PaintBox1->size() == kArea; }));
}

void MotionTest::tabAndClickFocusTheAreaWhichShowsAFrame()
{
    // The focus starts on another control, so the area can only get it through Tab.
    ui->ComboBox1->setFocus();
    QVERIFY(userInput::tabTo(ui->PaintBox1));
    QVERIFY(ui->PaintBox1->hasFocus());
    // The frame is the widget's, in the focus colour: the picture underneath is the plot's own.
    const QImage shown = ui->PaintBox1->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb highlight = ui->PaintBox1->palette().color(QPalette::Highlight).rgb();
    // One point each on the corner, the right edge and the bottom edge. Both sides are opaque
    // 32-bit colours, so they compare directly.
    QCOMPARE(shown.pixel(0, 0), highlight);
    QCOMPARE(shown.pixel(kArea.width() - 1, kArea.height() / 2), highlight);
    QCOMPARE(shown.pixel(kArea.width() / 2, kArea.height() - 1), highlight);
    QVERIFY(picture().pixel(0, 0) != highlight);
    // Everything inside the outermost pixel matches the canvas, so the frame is exactly one pixel
    // wide and covers nothing else.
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
    // Pixel (400, 200) is 100 right of the centre (300, 300) and 100 above it: Q goes to (1, 1),
    // as world y grows upward and pixel y downward.
    QTest::mouseClick(ui->PaintBox1, Qt::LeftButton, Qt::NoModifier, QPoint(400, 200));
    QVERIFY(ui->PaintBox1->hasFocus());
    QVERIFY(std::fabs(form->scene().pedalPoint.x - 1.0) < kTolerance);
    QVERIFY(std::fabs(form->scene().pedalPoint.y - 1.0) < kTolerance);
}

void MotionTest::arrowsMoveQByAPixelAndShiftByTen()
{
    // The click gives the area the focus and puts Q at the centre, so the arrows start from a
    // known place.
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
    // Expected values add up over the cases, as Q is not put back in between. After all four keys
    // Q is 0.09 left of the start and 0.09 below it.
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
    // Zooming comes last because the steps above count on 100 pixels a unit.
    QCOMPARE(form->scene().zoom, 1.25);
}

void MotionTest::bracketsStepTAndControlTShowsTheConstruction()
{
    ui->layerBox("pedal")->click();
    QTest::mouseClick(ui->PaintBox1, Qt::LeftButton, Qt::NoModifier, QPoint(330, 300));
    // Kept for the comparison at the end, so the layer and Q are set before it and not touched
    // after it.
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
    // Written as the same sums the keys make, since t0 + step - step need not round back to t0
    // exactly.
    QCOMPARE(form->scene().t, t0 + step - step);
    QVERIFY(picture() != stepped);
    userInput::key(Qt::Key_BracketRight, Qt::ShiftModifier);
    // The left bracket brought t back to about t0, so ten steps with Shift are counted from there.
    // The tolerance allows for rounding in either way of adding them.
    QVERIFY(std::fabs(form->scene().t - (t0 + 10 * step)) < kTolerance);
    auto* readout = form->findChild<QLabel*>(QStringLiteral("tReadout"));
    QVERIFY(readout != nullptr);
    // A circle of radius 1 has curvature 1 and radius of curvature 1 at every t, so the readout is
    // known without knowing t.
    QVERIFY2(readout->text().contains(QStringLiteral("\u03ba = 1  1/\u03ba = 1")),
             qPrintable(readout->text()));
    // Off again, the picture is the one without the construction.
    userInput::key(Qt::Key_T, Qt::ControlModifier);
    QVERIFY(!form->scene().tCursor);
    // By now t stands ten steps from where `before` was taken. Equal pictures therefore also show
    // that nothing drawn depends on t while the cursor is off.
    QCOMPARE(picture(), before);
}

void MotionTest::tSliderAndShiftDragMoveT()
{
    auto* slider = form->findChild<QSlider*>(QStringLiteral("tSlider"));
    QVERIFY(slider != nullptr);
    dragSlider(slider, 0.75);
    // Nobody pressed Ctrl+T here: moving the slider switches the cursor on by itself.
    QVERIFY(form->scene().tCursor);
    const TRange range = tRangeOf(*form->scene().curve);
    // Only past the middle is asked for, as the handle lands on a whole pixel and a whole slider
    // step near 0.75.
    QVERIFY(form->scene().t > range.low + 0.5 * (range.high - range.low));
    // Shift held, a drag on the area puts t at the curve point nearest the pointer: (1, 0) of the
    // circle, at t = 0 or a whole turn from it.
    QTest::mousePress(ui->PaintBox1, Qt::LeftButton, Qt::ShiftModifier, QPoint(400, 300));
    QTest::mouseRelease(ui->PaintBox1, Qt::LeftButton, Qt::ShiftModifier, QPoint(400, 300));
    const double turns = form->scene().t / (2.0 * kCurvePi);
    QVERIFY2(std::fabs(turns - std::round(turns)) < 1e-9, qPrintable(QString::number(turns)));
    // Q did not move. The same click without Shift would have set its x to 1.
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
    // The wait runs the event loop, so the animation can advance. It ends at the first change of t
    // or fails on its timeout.
    QVERIFY(QTest::qWaitFor([&] { return form->scene().t != t0; }));
    userInput::key(Qt::Key_Space);
    QVERIFY(!play->isChecked());
    const double held = form->scene().t;
    // Events still run during these 200 ms, so an animation that had not really stopped would
    // change t.
    QTest::qWait(200);
    QCOMPARE(form->scene().t, held);
}

void MotionTest::constantSliderChangesTheCurveAndKeepWritesIt()
{
    // Null means that the row does not exist yet, not just that it is hidden. It comes with a
    // curve that has constants.
    QVERIFY(form->findChild<QWidget*>(QStringLiteral("constantsRow")) == nullptr);
    userInput::typeIntoList(ui->ComboBox1, QStringLiteral("Oval"));
    userInput::key(Qt::Key_Return);
    QCOMPARE(QString::fromLatin1(form->scene().curve->name), QStringLiteral("Oval"));
    auto* slider = form->findChild<QSlider*>(QStringLiteral("constantSlider_a"));
    QVERIFY(slider != nullptr);
    // The default range is -2|a| .. 2|a|: a at the middle of the groove.
    QCOMPARE(slider->value(), slider->maximum() * 3 / 4);
    const QImage before = picture();
    // The groove runs from -2 to 2 with 1 at three quarters of it. At 0.95 the constant is about
    // -2 + 0.95 * 4 = 1.8, and the check below for more than 1.5 leaves room for pixel rounding.
    dragSlider(slider, 0.95);
    const auto* typed = dynamic_cast<const qv_curve_typed*>(form->scene().curve.get());
    QVERIFY(typed != nullptr);
    QVERIFY(typed->constants.at(0).value > 1.5);
    QVERIFY(picture() != before);
    // The curve from the user's file is the last in the list. The slider changes the curve in the
    // scene alone, so the listed definition differs from it until the action keeps the values.
    const int listed = form->state().curveCount - 1;
    QVERIFY(form->state().typedCurveAt(listed)->definition != typed->definition);
    form->findChild<QAction*>(QStringLiteral("actionKeepValues"))->trigger();
    QCOMPARE(form->state().typedCurveAt(form->state().curveCount - 1)->definition,
             typed->definition);
}

void MotionTest::chooseOval()
{
    userInput::typeIntoList(ui->ComboBox1, QStringLiteral("Oval"));
    userInput::key(Qt::Key_Return);
    // A failure here returns from this helper only. It is recorded, but the calling case goes on
    // to its next line.
    QCOMPARE(QString::fromLatin1(form->scene().curve->name), QStringLiteral("Oval"));
}

void MotionTest::aConstantPlaysAloneWithoutUndoSteps()
{
    chooseOval();
    auto* constantPlay = form->findChild<QToolButton*>(QStringLiteral("constantPlay_a"));
    auto* play = form->findChild<QPushButton*>(QStringLiteral("playButton"));
    QVERIFY(constantPlay != nullptr && play != nullptr);
    QAction* undo = ui->action("actionUndo");
    // The undo action's text is compared before and after playing: a step recorded by the
    // animation would show up in it.
    const QString lastStep = undo->text();
    const QImage before = picture();
    QTest::mouseClick(constantPlay, Qt::LeftButton);
    QVERIFY(constantPlay->isChecked());
    QCOMPARE(form->scene().animation.playing, std::string("a"));
    // The file gives a = 1, so any other value means the animation has moved it.
    QVERIFY(QTest::qWaitFor([&] { return firstConstant(*form) != 1.0; }));
    QVERIFY(picture() != before);
    QVERIFY(!form->scene().tCursor);
    QCOMPARE(undo->text(), lastStep);

    // Play of t takes over: one value runs at a time.
    QTest::mouseClick(play, Qt::LeftButton);
    QVERIFY(play->isChecked());
    QVERIFY(!constantPlay->isChecked());
    // Read after t has taken over. While the wait below sees t move, the constant must stay at
    // this value.
    const double held = firstConstant(*form);
    const double t0 = form->scene().t;
    QVERIFY(QTest::qWaitFor([&] { return form->scene().t != t0; }));
    QCOMPARE(firstConstant(*form), held);
    QTest::mouseClick(play, Qt::LeftButton);
    // An empty name stands for nothing playing, so a second click on the button stops t without
    // handing back to the constant.
    QVERIFY(form->scene().animation.playing.empty());
    QVERIFY(!play->isChecked());
}

void MotionTest::theRangeDialogSetsAConstantSliderAndRefusesABadRange()
{
    chooseOval();
    auto* slider = form->findChild<QSlider*>(QStringLiteral("constantSlider_a"));
    auto* range = form->findChild<QToolButton*>(QStringLiteral("constantRange_a"));
    QVERIFY(slider != nullptr && range != nullptr);
    // Low, high and step. The slider counts whole steps: (3 - -1) / 0.5 = 8, hence the maximum of
    // 8 below.
    answerInputDialog(QStringLiteral("-1 .. 3, 0.5"));
    QTest::mouseClick(range, Qt::LeftButton);
    QCOMPARE(slider->maximum(), 8);
    QCOMPARE(slider->value(), 4);  // a = 1, four steps of 0.5 above -1
    dragSlider(slider, 1.0);
    // Position 8 is -1 + 8 * 0.5 = 3. All these numbers are exact in binary, so no rounding
    // enters.
    QCOMPARE(firstConstant(*form), 3.0);

    QString refusal;
    // Low is above high. The refusal must leave both the range and the position from the first
    // entry as they were.
    answerInputDialog(QStringLiteral("3 .. 1, 0.5"), &refusal);
    QTest::mouseClick(range, Qt::LeftButton);
    QVERIFY2(refusal.contains(QStringLiteral("LOW below HIGH")), qPrintable(refusal));
    QCOMPARE(slider->maximum(), 8);
    QCOMPARE(slider->value(), 8);
}

void MotionTest::placeQTakesTypedCoordinatesAndRefusesABadEntry()
{
    QMenu* view = ui->menu("menuView");
    QAction* place = ui->action("actionPlaceQ");
    // Both numbers are exact in binary and reach Q as typed, without going through pixels, so they
    // are compared without kTolerance.
    answerInputDialog(QStringLiteral("1.5, -0.25"));
    userInput::chooseFromMenu(ui->menuBar, view, place);
    QCOMPARE(form->scene().pedalPoint.x, 1.5);
    QCOMPARE(form->scene().pedalPoint.y, -0.25);

    QString refusal;
    // One number where two are needed. Q has to keep both coordinates of the entry before, not
    // take the new x alone.
    answerInputDialog(QStringLiteral("1.5"), &refusal);
    userInput::chooseFromMenu(ui->menuBar, view, place);
    QVERIFY2(refusal.contains(QStringLiteral("two numbers")), qPrintable(refusal));
    QCOMPARE(form->scene().pedalPoint.x, 1.5);
    QCOMPARE(form->scene().pedalPoint.y, -0.25);
}

void MotionTest::qFollowsTPutsQAtPAndTheBracketsTakeItAlong()
{
    const auto qIsAtP = [&] {
        Point3 p;
        form->scene().curve->point(form->scene().t, p);
        // Exact equality is meant: Q has to be the very point the curve gives for the present t,
        // not one near it.
        return form->scene().pedalPoint.x == p.x && form->scene().pedalPoint.y == p.y;
    };
    // The centre of the circle is on no point of the curve, so Q starts away from P whatever t is.
    QTest::mouseClick(ui->PaintBox1, Qt::LeftButton, Qt::NoModifier, QPoint(300, 300));
    userInput::key(Qt::Key_T, Qt::ControlModifier);
    userInput::key(Qt::Key_BracketRight, Qt::ShiftModifier);
    QVERIFY(!qIsAtP());
    QAction* follows = ui->action("actionQFollowsT");
    userInput::chooseFromMenu(ui->menuBar, ui->menu("menuView"), follows);
    QVERIFY(follows->isChecked());
    QVERIFY(form->scene().animation.qFollowsT);
    // Q jumps to P as soon as the action is switched on, before t changes again.
    QVERIFY(qIsAtP());
    // The brackets only work while the area has the focus, so it is fetched back after the menu.
    QVERIFY(userInput::tabTo(ui->PaintBox1));
    const double t0 = form->scene().t;
    userInput::key(Qt::Key_BracketRight);
    QVERIFY(form->scene().t > t0);
    QVERIFY(qIsAtP());
    // Off again, Q stays where t leaves it.
    userInput::chooseFromMenu(ui->menuBar, ui->menu("menuView"), follows);
    QVERIFY(!form->scene().animation.qFollowsT);
    const Point3 left = form->scene().pedalPoint;
    QVERIFY(userInput::tabTo(ui->PaintBox1));
    // The same key that took Q along above now moves t alone.
    userInput::key(Qt::Key_BracketRight);
    QCOMPARE(form->scene().pedalPoint.x, left.x);
    QCOMPARE(form->scene().pedalPoint.y, left.y);
}

void MotionTest::theAnimationIsSavedAndOpened()
{
    auto* speed = form->findChild<QDoubleSpinBox*>(QStringLiteral("speedBox"));
    auto* play = form->findChild<QPushButton*>(QStringLiteral("playButton"));
    QVERIFY(speed != nullptr && play != nullptr);
    QVERIFY(userInput::tabTo(speed));
    userInput::key(Qt::Key_A, Qt::ControlModifier);
    userInput::type(QStringLiteral("4"));
    // No Return was pressed: the speed counts while it is typed.
    QCOMPARE(form->scene().animation.runSeconds, 4.0);
    userInput::chooseFromMenu(ui->menuBar, ui->menu("menuView"), ui->action("actionQFollowsT"));
    // Started before saving, so that the file records a running animation.
    QTest::mouseClick(play, Qt::LeftButton);
    const QString path = config.path() + QStringLiteral("/playing.vorbel");
    // An empty string means success. Otherwise the comparison prints the message that came back.
    QCOMPARE(form->saveSceneTo(path), QString());
    QTest::mouseClick(play, Qt::LeftButton);

    // A fresh window opens it playing, at that speed, with Q on P(t).
    TForm1 other;
    QCOMPARE(other.openFile(path), QString());
    QCOMPARE(other.scene().animation.playing, std::string(kPlayT));
    QVERIFY(other.findChild<QPushButton*>(QStringLiteral("playButton"))->isChecked());
    QCOMPARE(other.findChild<QDoubleSpinBox*>(QStringLiteral("speedBox"))->value(), 4.0);
    QVERIFY(other.findChild<QAction*>(QStringLiteral("actionQFollowsT"))->isChecked());
    const double t0 = other.scene().t;
    QVERIFY(QTest::qWaitFor([&] { return other.scene().t != t0; }));
    // No events run between reading t and reading Q, so the timer cannot step in between and the
    // two belong together.
    Point3 p;
    other.scene().curve->point(other.scene().t, p);
    QCOMPARE(other.scene().pedalPoint.x, p.x);
}

// Supplies main() with a QApplication. The class with Q_OBJECT is declared in a .cpp, so its moc
// output is included below, after the declaration.
QTEST_MAIN(MotionTest)
#include "motion_test.moc"
