// The main window driven through real input events on its real controls.

#include <QAbstractItemView>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QTextBlock>
#include <QtTest>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

#include "gui/raster_image.h"
#include "gui/tform1.h"
#include "gui/unit2.h"
#include "user_input.h"

namespace {

constexpr Rgb kGrey = {128, 128, 128};
constexpr Rgb kWhite = {255, 255, 255};
constexpr Rgb kNormalRed = {240, 0, 0};
constexpr Rgb kTangentCyan = {0, 255, 255};
constexpr Rgb kPedalYellow = {255, 255, 0};
constexpr Rgb kInversePedalOrange = {255, 204, 0};
constexpr Rgb kDoddleCyan = {0, 255, 255};

// The drawing area of the pointer figures.
const QSize kArea(600, 600);
// The figures below are reached through a few rounded operations.
constexpr double kTolerance = 1e-12;

using Switch = std::int32_t WindowState::*;

// The fourteen layer check boxes, the switch each one feeds and a colour its layer draws for the
// circle with Q at its centre (none where that layer shows nothing particular).
struct LayerBox {
    const char* box;
    Switch field;
    bool hasColour;
    Rgb colour;
};

const LayerBox kLayerBoxes[] = {
    {"CheckBox1", &WindowState::showCurve, true, kWhite},
    {"CheckBox2", &WindowState::showNormals, true, kNormalRed},
    {"CheckBox3", &WindowState::showTangents, true, kTangentCyan},
    {"CheckBox4", &WindowState::showPedal, true, kPedalYellow},
    {"CheckBox8", &WindowState::showInversePedal, true, kInversePedalOrange},
    {"CheckBox5", &WindowState::showDoddle, true, kDoddleCyan},
    {"CheckBox6", &WindowState::showEvolute, false, {}},
    {"CheckBox7", &WindowState::showTangentEvolute, false, {}},
    {"CheckBox9", &WindowState::showOrthotomic, false, {}},
    {"CheckBox10", &WindowState::showCaustic, false, {}},
    {"CheckBox11", &WindowState::showInverse, false, {}},
    {"CheckBox12", &WindowState::showInvolute, false, {}},
    {"CheckBox13", &WindowState::showParallel, false, {}},
    {"CheckBox14", &WindowState::showOsculating, false, {}},
};

int countPixels(const RasterCanvas& canvas, Rgb colour)
{
    int n = 0;
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            if (canvas.pixel(x, y) == colour)
                ++n;
        }
    }
    return n;
}

// A pointer move over the widget with `held` buttons down, as the window system delivers it.
void movePointer(QWidget* widget, QPoint position, Qt::MouseButtons held)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(position), widget->mapToGlobal(QPointF(position)),
                     Qt::NoButton, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

// Whether the window, as the window system holds it, shows the drawing area's canvas in every
// pixel of the area.
bool windowShowsCanvas(TForm1& form)
{
    const QImage window = form.screen()->grabWindow(form.winId()).toImage();
    const QRect area(form.PaintBox1->mapTo(&form, QPoint(0, 0)), form.PaintBox1->size());
    return window.copy(area).convertToFormat(QImage::Format_RGB32) ==
           rasterImage(form.PaintBox1->canvas());
}

}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startUp();
    void layerSwitchRepaintsOnce_data();
    void layerSwitchRepaintsOnce();
    void curveChoice_data();
    void curveChoice();
    void descriptionLineBreaks();
    void typingNeverChoosesOrAdds();
    void enterOnTheCurrentCurvesNameResetsIt_data();
    void enterOnTheCurrentCurvesNameResetsIt();
    void zoomModeToggleDoesNotRepaint();
    void zoomClick_data();
    void zoomClick();
    void doubleClickIsTwoPresses();
    void dragMovesQ();
    void dragShowsEveryFrame();
    void idleMovesDoNothing_data();
    void idleMovesDoNothing();
    void resetRepaintsOnce();
    void resizeRepaintsOnce();
    void helpWindowLifetime();

private:
    // Shows the window with a drawing area of exactly `area` pixels.
    void showWithArea(QSize area);
    void chooseByTyping(const QString& text);

    std::unique_ptr<TForm1> form;
};

void MainWindowTest::init()
{
    form = std::make_unique<TForm1>();
    showWithArea(kArea);
    // Keystrokes go to the active window's focus widget.
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
}

void MainWindowTest::cleanup()
{
    form.reset();
}

void MainWindowTest::showWithArea(QSize area)
{
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    // Everything but the drawing area keeps its height: the menu bar, the strip, the row of the
    // associated curves and the status line.
    const int rest = form->height() - form->PaintBox1->height();
    form->resize(area.width(), area.height() + rest);
    QTRY_COMPARE(form->PaintBox1->size(), area);
}

void MainWindowTest::chooseByTyping(const QString& text)
{
    userInput::typeIntoList(form->ComboBox1, text);
    QCOMPARE(userInput::focused(), form->ComboBox1);
    userInput::key(Qt::Key_Return);
}

void MainWindowTest::startUp()
{
    // Before showing: the construction has selected the set's first curve and repainted once.
    TForm1 fresh;
    QCOMPARE(fresh.repaintCount, 1);
    QCOMPARE(QString::fromLatin1(fresh.currentCurve->name), QStringLiteral("Circle"));

    // The shown window: only "Curve" is checked and the pass took the switches from the boxes.
    const QList<QCheckBox*> boxes = form->findChildren<QCheckBox*>();
    QCOMPARE(boxes.size(), 14);
    for (const QCheckBox* box : boxes)
        QCOMPARE(box->isChecked(), box == form->CheckBox1);
    QCOMPARE(form->showCurve, 1);
    QCOMPARE(form->showNormals, 0);
    QCOMPARE(form->showTangents, 0);

    QCOMPARE(form->zoom, 1.0);
    QCOMPARE(form->zoomMode, 0);
    QCOMPARE(form->Memo1->toPlainText(), QStringLiteral("r = 1\ntheta = t"));
    QCOMPARE(form->Memo2->toPlainText(), QStringLiteral("A Circle"));

    // The list: no item chosen, empty edit field, the sixteen names in alphabetical order with
    // letter case ignored.
    QCOMPARE(form->ComboBox1->currentIndex(), -1);
    QCOMPARE(form->ComboBox1->currentText(), QString());
    QCOMPARE(form->ComboBox1->count(), 16);
    QStringList items;
    for (int i = 0; i < form->ComboBox1->count(); ++i)
        items << form->ComboBox1->itemText(i);
    QStringList sorted = items;
    std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    QCOMPARE(items, sorted);
    const auto line = items.indexOf(QStringLiteral("Line"));
    QCOMPARE(items.indexOf(QStringLiteral("lissajous")), line + 1);
    QCOMPARE(items.indexOf(QStringLiteral("Polynomial (5th degree)")), line + 2);

    // The frame: the unit circle in white on grey through the window -3..3, which puts it at
    // 100 pixels around the centre of the 600 x 600 area.
    const RasterCanvas& canvas = form->PaintBox1->canvas();
    QCOMPARE(canvas.width(), kArea.width());
    QCOMPARE(canvas.height(), kArea.height());
    const int white = countPixels(canvas, kWhite);
    QCOMPARE(countPixels(canvas, kGrey) + white, kArea.width() * kArea.height());
    QVERIFY2(white > 500, qPrintable(QString::number(white)));
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            if (canvas.pixel(x, y) != kWhite)
                continue;
            const double r = std::hypot(x - 300.0, y - 300.0);
            QVERIFY2(std::fabs(r - 100.0) < 2.0,
                     qPrintable(QStringLiteral("(%1, %2)").arg(x).arg(y)));
        }
    }
}

void MainWindowTest::layerSwitchRepaintsOnce_data()
{
    QTest::addColumn<int>("row");
    for (int i = 0; i < int(std::size(kLayerBoxes)); ++i)
        QTest::newRow(kLayerBoxes[i].box) << i;
}

void MainWindowTest::layerSwitchRepaintsOnce()
{
    QFETCH(int, row);
    const LayerBox& layer = kLayerBoxes[row];
    QCheckBox* box = form->findChild<QCheckBox*>(QString::fromLatin1(layer.box));
    QVERIFY(box != nullptr);
    const RasterCanvas& canvas = form->PaintBox1->canvas();
    const bool wasOn = box->isChecked();

    for (const bool on : {!wasOn, wasOn}) {
        const int before = form->repaintCount;
        QTest::mouseClick(box, Qt::LeftButton);
        QCOMPARE(box->isChecked(), on);
        QCOMPARE(form->repaintCount, before + 1);
        QCOMPARE(form.get()->*layer.field, on ? 1 : 0);
        if (layer.hasColour)
            QCOMPARE(countPixels(canvas, layer.colour) > 0, on);
    }
}

void MainWindowTest::curveChoice_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("curve");
    QTest::addColumn<QString>("formula");

    QTest::newRow("typed name") << "type"
                                << "Line"
                                << "Line"
                                << "x = t\ny = 0";
    QTest::newRow("typed in other case") << "type"
                                         << "SINE"
                                         << "Sine"
                                         << "x = t\ny= sin(t)";
    QTest::newRow("same curve again") << "type"
                                      << "Circle"
                                      << "Circle"
                                      << "r = 1\ntheta = t";
    // From no chosen item, the arrow key chooses the first item of the sorted list.
    QTest::newRow("arrow key") << "key"
                               << ""
                               << "Cardiod"
                               << "r = 2 * (1 + cos(a*theta))\ntheta = t";
    QTest::newRow("click in the list") << "popup"
                                       << "Tangent"
                                       << "Tangent"
                                       << "x = t\ny = tan(t)";
}

void MainWindowTest::curveChoice()
{
    QFETCH(QString, how);
    QFETCH(QString, input);
    QFETCH(QString, curve);
    QFETCH(QString, formula);

    // A state to keep: Pedal on, Q placed and still held, zoomed in with zoom mode on.
    QTest::mouseClick(form->CheckBox4, Qt::LeftButton);
    QTest::mousePress(form->PaintBox1, Qt::LeftButton, {}, QPoint(150, 450));
    QTest::mouseClick(form->SpeedButton1, Qt::LeftButton);
    QTest::mousePress(form->PaintBox1, Qt::RightButton, {}, QPoint(200, 200));
    QCOMPARE(form->zoomMode, 1);
    QVERIFY(form->zoom != 1.0);
    const Point3 q = form->pedalPoint;
    const int before = form->repaintCount;

    if (how == QLatin1String("type")) {
        chooseByTyping(input);
    } else if (how == QLatin1String("key")) {
        form->ComboBox1->setFocus();
        QTest::keyClick(form->ComboBox1, Qt::Key_Down);
    } else {
        form->ComboBox1->showPopup();
        QAbstractItemView* list = form->ComboBox1->view();
        const QModelIndex item = list->model()->index(form->ComboBox1->findText(input), 0);
        list->scrollTo(item);
        const QPoint at = list->visualRect(item).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    }

    QCOMPARE(form->repaintCount, before + 1);
    QCOMPARE(QString::fromLatin1(form->currentCurve->name), curve);
    QCOMPARE(form->ComboBox1->currentText(), curve);
    QCOMPARE(form->Memo1->toPlainText(), formula);
    QCOMPARE(form->zoom, 1.0);
    QCOMPARE(form->panOffset.x, 0.0);
    QCOMPARE(form->panOffset.y, 0.0);
    QCOMPARE(form->viewMin.x, form->currentCurve->boxMin.x);
    QCOMPARE(form->viewMax.y, form->currentCurve->boxMax.y);
    QCOMPARE(form->tMin, form->currentCurve->tMin);
    QCOMPARE(form->zoomMode, 0);
    QCOMPARE(form->pedalPoint.x, q.x);
    QCOMPARE(form->pedalPoint.y, q.y);
    QCOMPARE(form->dragging, 1);
    QVERIFY(form->CheckBox4->isChecked());
    QCOMPARE(form->showPedal, 1);

    QTest::mouseRelease(form->PaintBox1, Qt::LeftButton, {}, QPoint(150, 450));
    QTest::mouseRelease(form->PaintBox1, Qt::RightButton, {}, QPoint(200, 200));
}

void MainWindowTest::descriptionLineBreaks()
{
    chooseByTyping(QStringLiteral("Wacky 1"));
    QCOMPARE(form->Memo2->toPlainText(),
             QStringLiteral("I think this might be the witch of agnesi.\nI find this curve "
                            "interesting because the doddle and the pedal seem to line up more "
                            "than usual."));
    QCOMPARE(form->Memo2->document()->blockCount(), 2);
}

void MainWindowTest::typingNeverChoosesOrAdds()
{
    const int before = form->repaintCount;
    chooseByTyping(QStringLiteral("Parabola"));
    userInput::type(QStringLiteral(" and more"));

    QCOMPARE(form->ComboBox1->count(), 16);
    QCOMPARE(form->ComboBox1->findText(QStringLiteral("Parabola")), -1);
    QCOMPARE(QString::fromLatin1(form->currentCurve->name), QStringLiteral("Circle"));
    QCOMPARE(form->repaintCount, before);
}

void MainWindowTest::enterOnTheCurrentCurvesNameResetsIt_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<Qt::Key>("enter");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    // The field already shows "Tangent": Enter alone, or the name typed over it exactly.
    QTest::newRow("Return alone") << QString() << Qt::Key_Return << Qt::KeyboardModifiers();
    QTest::newRow("keypad Enter alone")
        << QString() << Qt::Key_Enter << Qt::KeyboardModifiers(Qt::KeypadModifier);
    QTest::newRow("exact name typed again")
        << QStringLiteral("Tangent") << Qt::Key_Return << Qt::KeyboardModifiers();
    QTest::newRow("name in other case")
        << QStringLiteral("tangent") << Qt::Key_Return << Qt::KeyboardModifiers();
}

void MainWindowTest::enterOnTheCurrentCurvesNameResetsIt()
{
    QFETCH(QString, typed);
    QFETCH(Qt::Key, enter);
    QFETCH(Qt::KeyboardModifiers, modifiers);

    chooseByTyping(QStringLiteral("Tangent"));
    QTest::mouseClick(form->SpeedButton1, Qt::LeftButton);
    QTest::mousePress(form->PaintBox1, Qt::LeftButton, {}, QPoint(450, 150));
    QTest::mouseRelease(form->PaintBox1, Qt::LeftButton, {}, QPoint(450, 150));
    QVERIFY(form->zoom != 1.0);
    QCOMPARE(form->zoomMode, 1);
    QVERIFY(form->actionZoomMode->isChecked());

    // Back in the field with the pointer; the keys go where the window system sends them.
    QTest::mouseClick(form->ComboBox1->lineEdit(), Qt::LeftButton);
    QCOMPARE(userInput::focused(), form->ComboBox1);
    if (!typed.isEmpty())
        userInput::typeIntoList(form->ComboBox1, typed);
    const int before = form->repaintCount;
    userInput::key(enter, modifiers);

    QCOMPARE(form->repaintCount, before + 1);
    QCOMPARE(form->zoom, 1.0);
    QCOMPARE(form->panOffset.x, 0.0);
    QCOMPARE(form->zoomMode, 0);
    QVERIFY(!form->actionZoomMode->isChecked());
    QCOMPARE(QString::fromLatin1(form->currentCurve->name), QStringLiteral("Tangent"));
    QCOMPARE(form->ComboBox1->currentText(), QStringLiteral("Tangent"));
}

void MainWindowTest::zoomModeToggleDoesNotRepaint()
{
    const int before = form->repaintCount;
    QTest::mouseClick(form->SpeedButton1, Qt::LeftButton);
    QCOMPARE(form->zoomMode, 1);
    QVERIFY(!form->SpeedButton1->isChecked());
    QTest::mouseClick(form->SpeedButton1, Qt::LeftButton);
    QCOMPARE(form->zoomMode, 0);
    QCOMPARE(form->repaintCount, before);
    QCOMPARE(form->zoom, 1.0);
}

void MainWindowTest::zoomClick_data()
{
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<double>("pan");
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");

    // A press at (450, 150) of the 600 x 600 area over the window -3..3 of "Circle".
    QTest::newRow("left zooms in") << Qt::LeftButton << 1.25 << 1.2 << -1.2 << 3.6;
    QTest::newRow("right zooms out")
        << Qt::RightButton << 0.6666666666666666 << 2.25 << -2.25 << 6.75;
    QTest::newRow("middle only pans") << Qt::MiddleButton << 1.0 << 1.5 << -1.5 << 4.5;
}

void MainWindowTest::zoomClick()
{
    QFETCH(Qt::MouseButton, button);
    QFETCH(double, zoom);
    QFETCH(double, pan);
    QFETCH(double, low);
    QFETCH(double, high);

    QTest::mouseClick(form->SpeedButton1, Qt::LeftButton);
    const Point3 q = form->pedalPoint;
    const int before = form->repaintCount;
    QTest::mousePress(form->PaintBox1, button, {}, QPoint(450, 150));
    QCOMPARE(form->repaintCount, before + 1);
    QTest::mouseRelease(form->PaintBox1, button, {}, QPoint(450, 150));
    QCOMPARE(form->repaintCount, before + 1);

    QCOMPARE(form->zoom, zoom);
    QVERIFY(std::fabs(form->panOffset.x - pan) < kTolerance);
    QVERIFY(std::fabs(form->panOffset.y - pan) < kTolerance);
    QCOMPARE(form->panOffset.z, 0.0);
    for (const double v : {form->viewMin.x, form->viewMin.y})
        QVERIFY2(std::fabs(v - low) < kTolerance, qPrintable(QString::number(v, 'g', 17)));
    for (const double v : {form->viewMax.x, form->viewMax.y})
        QVERIFY2(std::fabs(v - high) < kTolerance, qPrintable(QString::number(v, 'g', 17)));
    QCOMPARE(form->zoomMode, 1);
    QCOMPARE(form->dragging, 0);
    QCOMPARE(form->pedalPoint.x, q.x);
    QCOMPARE(form->pedalPoint.y, q.y);
}

void MainWindowTest::doubleClickIsTwoPresses()
{
    QTest::mouseClick(form->SpeedButton1, Qt::LeftButton);
    const int before = form->repaintCount;
    QTest::mouseClick(form->PaintBox1, Qt::LeftButton, {}, QPoint(300, 300));
    QTest::mouseDClick(form->PaintBox1, Qt::LeftButton, {}, QPoint(300, 300));
    QTest::mouseRelease(form->PaintBox1, Qt::LeftButton, {}, QPoint(300, 300));
    QCOMPARE(form->zoom, 1.25 * 1.25);
    QCOMPARE(form->repaintCount, before + 2);
}

void MainWindowTest::dragMovesQ()
{
    int count = form->repaintCount;
    QTest::mousePress(form->PaintBox1, Qt::LeftButton, {}, QPoint(150, 450));
    QCOMPARE(form->repaintCount, ++count);
    QCOMPARE(form->dragging, 1);
    QCOMPARE(form->pedalPoint.x, -1.5);
    QCOMPARE(form->pedalPoint.y, -1.5);

    // Held, the pointer may leave the drawing area: Q follows it outside the view.
    QTest::mouseMove(form->PaintBox1, QPoint(-60, 0));
    QCOMPARE(form->repaintCount, ++count);
    QVERIFY(std::fabs(form->pedalPoint.x - -3.6) < kTolerance);
    QCOMPARE(form->pedalPoint.y, 3.0);
    QCOMPARE(form->pedalPoint.z, 0.0);

    QTest::mouseRelease(form->PaintBox1, Qt::LeftButton, {}, QPoint(-60, 0));
    QCOMPARE(form->repaintCount, count);
    QCOMPARE(form->dragging, 0);

    // After the release moves do nothing until the next press.
    movePointer(form->PaintBox1, QPoint(300, 300), Qt::NoButton);
    QCOMPARE(form->repaintCount, count);
    QCOMPARE(form->pedalPoint.y, 3.0);
}

void MainWindowTest::dragShowsEveryFrame()
{
    // Every layer on: the frames change in small scattered pieces, which are all the window gets.
    for (const TForm1::LayerControl& layer : form->layerControls)
        layer.box->setChecked(true);
    QTRY_VERIFY(windowShowsCanvas(*form));
    QTest::mousePress(form->PaintBox1, Qt::LeftButton, {}, QPoint(300, 300));
    for (int step = 1; step <= 40; ++step) {
        const QPoint at(300 + (step * 37) % 90 - 45, 300 + (step * 23) % 70 - 35);
        movePointer(form->PaintBox1, at, Qt::LeftButton);
        if (step % 10 == 0) {
            // A grab between a frame and its paint paints elsewhere; the window still gets the
            // frame afterwards.
            form->PaintBox1->grab();
        }
        if (step % 3 != 0)
            QTRY_VERIFY2(windowShowsCanvas(*form), qPrintable(QString("step %1").arg(step)));
    }
    QTest::mouseRelease(form->PaintBox1, Qt::LeftButton, {}, QPoint(300, 300));
    QTRY_VERIFY(windowShowsCanvas(*form));
}

void MainWindowTest::idleMovesDoNothing_data()
{
    QTest::addColumn<bool>("zoomMode");
    QTest::newRow("no press") << false;
    QTest::newRow("button held in zoom mode") << true;
}

void MainWindowTest::idleMovesDoNothing()
{
    QFETCH(bool, zoomMode);
    if (zoomMode) {
        QTest::mouseClick(form->SpeedButton1, Qt::LeftButton);
        QTest::mousePress(form->PaintBox1, Qt::LeftButton, {}, QPoint(300, 300));
    }
    const Point3 q = form->pedalPoint;
    const double zoom = form->zoom;
    const Point3 pan = form->panOffset;
    const int before = form->repaintCount;

    const Qt::MouseButtons held = zoomMode ? Qt::LeftButton : Qt::NoButton;
    for (const QPoint p : {QPoint(10, 10), QPoint(450, 150), QPoint(599, 599)})
        movePointer(form->PaintBox1, p, held);

    QCOMPARE(form->repaintCount, before);
    QCOMPARE(form->pedalPoint.x, q.x);
    QCOMPARE(form->pedalPoint.y, q.y);
    QCOMPARE(form->zoom, zoom);
    QCOMPARE(form->panOffset.x, pan.x);
    QCOMPARE(form->dragging, 0);
    if (zoomMode)
        QTest::mouseRelease(form->PaintBox1, Qt::LeftButton, {}, QPoint(599, 599));
}

void MainWindowTest::resetRepaintsOnce()
{
    int count = form->repaintCount;
    QTest::mouseClick(form->SpeedButton2, Qt::LeftButton);
    QCOMPARE(form->repaintCount, ++count);
    QCOMPARE(form->viewMin.x, -3.0);

    QTest::mouseClick(form->SpeedButton1, Qt::LeftButton);
    QTest::mouseClick(form->PaintBox1, Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseClick(form->PaintBox1, Qt::LeftButton, {}, QPoint(100, 100));
    count += 2;
    QTest::mouseClick(form->SpeedButton2, Qt::LeftButton);
    QCOMPARE(form->repaintCount, ++count);
    QCOMPARE(form->zoomMode, 0);
    QCOMPARE(form->zoom, 1.0);
    QCOMPARE(form->panOffset.x, 0.0);
    QCOMPARE(form->panOffset.y, 0.0);
    QCOMPARE(form->viewMin.x, -3.0);
    QCOMPARE(form->viewMax.y, 3.0);
}

void MainWindowTest::resizeRepaintsOnce()
{
    const int before = form->repaintCount;
    const QSize larger(form->width() + 40, form->height() + 30);
    form->resize(larger);
    QTRY_COMPARE(form->size(), larger);
    QCOMPARE(form->PaintBox1->size(), kArea + QSize(40, 30));
    QCOMPARE(form->repaintCount, before + 1);
    const RasterCanvas& canvas = form->PaintBox1->canvas();
    QCOMPARE(canvas.width(), 640);
    QCOMPARE(canvas.height(), 630);
    QCOMPARE(form->screenSize.x, 640);
    QCOMPARE(form->screenSize.y, -630);
    QVERIFY(countPixels(canvas, kWhite) > 0);

    // Moving the splitter resizes the drawing area too.
    form->Splitter1->setSizes({500, form->Splitter1->sizes().at(1) + 130});
    QCOMPARE(form->PaintBox1->height(), 500);
    QCOMPARE(form->repaintCount, before + 2);
    QCOMPARE(form->screenSize.y, -500);
}

void MainWindowTest::helpWindowLifetime()
{
    QCOMPARE(form->helpWindow(), nullptr);
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    QPointer<TForm2> help = form->helpWindow();
    QVERIFY(help != nullptr);
    QCOMPARE(help->parent(), form.get());
    QVERIFY(help->isWindow());
    QVERIFY(help->isVisible());
    // The form's width, or the screen's where that is narrower.
    const int available = form->screen()->availableGeometry().width();
    QCOMPARE(help->width(), qMin(1284, available));
    QVERIFY(help->width() > 300);
    QCOMPARE(help->windowTitle(), QStringLiteral("oxwxe"));
    QVERIFY(help->Memo1->isReadOnly());
    QCOMPARE(help->Memo1->document()->blockCount(), 31);
    QCOMPARE(help->Memo1->document()->findBlockByNumber(0).text(),
             QStringLiteral("welcome ot vorbel."));
    QCOMPARE(help->Memo1->document()->findBlockByNumber(30).text(),
             QStringLiteral("jem parrock 19991126"));
    QVERIFY(form->isEnabled());
    QVERIFY(!help->isModal());

    // The user widens it; a second press shows the same window as the user left it.
    help->resize(700, help->height());
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    QCOMPARE(form->helpWindow(), help.data());
    QCOMPARE(help->width(), 700);

    // Closing hides it; the next press shows it again.
    QSignalSpy destroyed(help.data(), &QObject::destroyed);
    QVERIFY(help->close());
    QVERIFY(!help->isVisible());
    QVERIFY(help != nullptr);
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    QCOMPARE(form->helpWindow(), help.data());
    QVERIFY(help->isVisible());
    QCOMPARE(form->findChildren<TForm2*>().size(), 1);

    // It goes with the main window, once.
    form.reset();
    QVERIFY(help == nullptr);
    QCOMPARE(destroyed.count(), 1);
}

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
