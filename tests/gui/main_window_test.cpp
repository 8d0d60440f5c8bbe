// The main window driven through real input events on its real controls.

#include <QAbstractItemView>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

#include "curves/typed_construction.h"
#include "files/raster_image.h"
#include "form_controls.h"
#include "gui/tform1.h"
#include "gui/unit2.h"
#include "render/layer_table.h"
#include "render/plot.h"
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

// The fourteen layer check boxes, the layer each one switches and a colour its layer draws for
// the circle with Q at its centre (none where that layer shows nothing particular).
struct LayerBox {
    const char* box;
    const char* layer;
    bool hasColour;
    Rgb colour;
};

const LayerBox kLayerBoxes[] = {
    {"CheckBox1", "curve", true, kWhite},
    {"CheckBox2", "normals", true, kNormalRed},
    {"CheckBox3", "tangents", true, kTangentCyan},
    {"CheckBox4", "pedal", true, kPedalYellow},
    {"CheckBox8", "inverse-pedal", true, kInversePedalOrange},
    {"CheckBox5", "doddle", true, kDoddleCyan},
    {"CheckBox6", "evolute", false, {}},
    {"CheckBox7", "tangent-evolute", false, {}},
    {"CheckBox9", "orthotomic", false, {}},
    {"CheckBox10", "caustic", false, {}},
    {"CheckBox11", "inverse", false, {}},
    {"CheckBox12", "involute", false, {}},
    {"CheckBox13", "parallel", false, {}},
    {"CheckBox14", "osculating", false, {}},
};

bool layerOn(const TForm1& form, const char* layer)
{
    return form.scene().layers.test(layerIndex(layer));
}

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

// Whether `shown` holds exactly what a fresh plot pass draws of `scene` at its size.
bool showsFreshPass(const Scene& scene, const RasterCanvas& shown)
{
    RasterCanvas fresh(shown.width(), shown.height());
    renderPlot(scene, {&fresh, fresh.width(), fresh.height()});
    return rasterImage(fresh) == rasterImage(shown);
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
// With the keyboard focus the area shows its one-pixel focus frame over its edge: then the pixels
// inside the frame, and the frame in the focus colour.
bool windowShowsCanvas(TForm1& form, const PaintBox& box)
{
    const QImage window = form.screen()->grabWindow(form.winId()).toImage();
    const QRect area(box.mapTo(&form, QPoint(0, 0)), box.size());
    const QImage shown = window.copy(area).convertToFormat(QImage::Format_RGB32);
    const QImage canvas = rasterImage(box.canvas()).convertToFormat(QImage::Format_RGB32);
    if (!box.hasFocus())
        return shown == canvas;
    const QRect inside = QRect(QPoint(0, 0), box.size()).adjusted(1, 1, -1, -1);
    const QRgb focus = box.palette().color(QPalette::Highlight).rgb();
    return shown.copy(inside) == canvas.copy(inside) && shown.pixel(0, 0) == focus &&
           shown.pixel(box.width() - 1, box.height() - 1) == focus;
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
    std::unique_ptr<FormControls> ui;
};

void MainWindowTest::init()
{
    form = std::make_unique<TForm1>();
    ui = std::make_unique<FormControls>(*form);
    QVERIFY2(ui->missing().isEmpty(), qPrintable(ui->missing().join(QStringLiteral(", "))));
    showWithArea(kArea);
    // Keystrokes go to the active window's focus widget.
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
}

void MainWindowTest::cleanup()
{
    ui.reset();
    form.reset();
}

void MainWindowTest::showWithArea(QSize area)
{
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    // Everything but the drawing area keeps its height: the menu bar, the strip, the row of the
    // associated curves and the status line.
    const int rest = form->height() - ui->PaintBox1->height();
    form->resize(area.width(), area.height() + rest);
    QTRY_COMPARE(ui->PaintBox1->size(), area);
}

void MainWindowTest::chooseByTyping(const QString& text)
{
    userInput::typeIntoList(ui->ComboBox1, text);
    QCOMPARE(userInput::focused(), ui->ComboBox1);
    userInput::key(Qt::Key_Return);
}

void MainWindowTest::startUp()
{
    // Before showing: the construction has selected the set's first curve and repainted once.
    TForm1 fresh;
    QCOMPARE(fresh.repaintCount(), 1);
    QCOMPARE(QString::fromLatin1(fresh.state().currentCurve()->name), QStringLiteral("Circle"));

    // The shown window: only "Curve" is checked, and the scene has exactly that layer on.
    const QList<QCheckBox*> boxes = form->findChildren<QCheckBox*>();
    QCOMPARE(boxes.size(), 14);
    for (const QCheckBox* box : boxes)
        QCOMPARE(box->isChecked(), box == ui->box("CheckBox1"));
    QCOMPARE(form->scene().layers, layersNamed({"curve"}));

    QCOMPARE(form->scene().zoom, 1.0);
    QCOMPARE(form->state().zoomMode, 0);
    QCOMPARE(ui->Memo1->toPlainText(), QStringLiteral("r = 1\ntheta = t"));
    QCOMPARE(ui->Memo2->toPlainText(), QStringLiteral("A Circle"));

    // The list: the Circle shown, the sixteen names in alphabetical order with letter case
    // ignored.
    QCOMPARE(ui->ComboBox1->currentText(), QStringLiteral("Circle"));
    QCOMPARE(ui->ComboBox1->itemText(ui->ComboBox1->currentIndex()), QStringLiteral("Circle"));
    QCOMPARE(ui->ComboBox1->count(), 16);
    QStringList items;
    for (int i = 0; i < ui->ComboBox1->count(); ++i)
        items << ui->ComboBox1->itemText(i);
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
    const RasterCanvas& canvas = ui->PaintBox1->canvas();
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
    const RasterCanvas& canvas = ui->PaintBox1->canvas();
    const bool wasOn = box->isChecked();

    for (const bool on : {!wasOn, wasOn}) {
        const int before = form->repaintCount();
        QTest::mouseClick(box, Qt::LeftButton);
        QCOMPARE(box->isChecked(), on);
        QCOMPARE(form->repaintCount(), before + 1);
        QCOMPARE(layerOn(*form, layer.layer), on);
        QCOMPARE(ui->layerAction(layer.layer)->isChecked(), on);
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
    // From the Circle, which the list names at start, the arrow key chooses the next item of the
    // sorted list.
    QTest::newRow("arrow key") << "key"
                               << ""
                               << "Clover"
                               << "r = sin(n * t) + m\ntheta = t";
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
    QTest::mouseClick(ui->box("CheckBox4"), Qt::LeftButton);
    QTest::mousePress(ui->PaintBox1, Qt::LeftButton, {}, QPoint(150, 450));
    QTest::mouseClick(ui->SpeedButton1, Qt::LeftButton);
    QTest::mousePress(ui->PaintBox1, Qt::RightButton, {}, QPoint(200, 200));
    QCOMPARE(form->state().zoomMode, 1);
    QVERIFY(form->scene().zoom != 1.0);
    const Point3 q = form->scene().pedalPoint;
    const int before = form->repaintCount();

    if (how == QLatin1String("type")) {
        chooseByTyping(input);
    } else if (how == QLatin1String("key")) {
        ui->ComboBox1->setFocus();
        QTest::keyClick(ui->ComboBox1, Qt::Key_Down);
    } else {
        ui->ComboBox1->showPopup();
        QAbstractItemView* list = ui->ComboBox1->view();
        const QModelIndex item = list->model()->index(ui->ComboBox1->findText(input), 0);
        list->scrollTo(item);
        const QPoint at = list->visualRect(item).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    }

    QCOMPARE(form->repaintCount(), before + 1);
    QCOMPARE(QString::fromLatin1(form->state().currentCurve()->name), curve);
    QCOMPARE(ui->ComboBox1->currentText(), curve);
    QCOMPARE(ui->Memo1->toPlainText(), formula);
    QCOMPARE(form->scene().zoom, 1.0);
    QCOMPARE(form->scene().panOffset.x, 0.0);
    QCOMPARE(form->scene().panOffset.y, 0.0);
    QCOMPARE(form->state().viewWindow().min.x, form->state().currentCurve()->boxMin.x);
    QCOMPARE(form->state().viewWindow().max.y, form->state().currentCurve()->boxMax.y);
    QCOMPARE(form->state().zoomMode, 0);
    QCOMPARE(form->scene().pedalPoint.x, q.x);
    QCOMPARE(form->scene().pedalPoint.y, q.y);
    QCOMPARE(form->state().dragging, 1);
    QVERIFY(ui->box("CheckBox4")->isChecked());
    QVERIFY(layerOn(*form, "pedal"));

    QTest::mouseRelease(ui->PaintBox1, Qt::LeftButton, {}, QPoint(150, 450));
    QTest::mouseRelease(ui->PaintBox1, Qt::RightButton, {}, QPoint(200, 200));
}

void MainWindowTest::descriptionLineBreaks()
{
    chooseByTyping(QStringLiteral("Wacky 1"));
    QCOMPARE(ui->Memo2->toPlainText(),
             QStringLiteral("I think this might be the witch of agnesi.\nI find this curve "
                            "interesting because the doddle and the pedal seem to line up more "
                            "than usual."));
    QCOMPARE(ui->Memo2->document()->blockCount(), 2);
}

void MainWindowTest::typingNeverChoosesOrAdds()
{
    const int before = form->repaintCount();
    chooseByTyping(QStringLiteral("Parabola"));
    userInput::type(QStringLiteral(" and more"));

    QCOMPARE(ui->ComboBox1->count(), 16);
    QCOMPARE(ui->ComboBox1->findText(QStringLiteral("Parabola")), -1);
    QCOMPARE(QString::fromLatin1(form->state().currentCurve()->name), QStringLiteral("Circle"));
    QCOMPARE(form->repaintCount(), before);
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
    QTest::mouseClick(ui->SpeedButton1, Qt::LeftButton);
    QTest::mousePress(ui->PaintBox1, Qt::LeftButton, {}, QPoint(450, 150));
    QTest::mouseRelease(ui->PaintBox1, Qt::LeftButton, {}, QPoint(450, 150));
    QVERIFY(form->scene().zoom != 1.0);
    QCOMPARE(form->state().zoomMode, 1);
    QVERIFY(ui->action("actionZoomMode")->isChecked());

    // Back in the field with the pointer; the keys go where the window system sends them.
    QTest::mouseClick(ui->ComboBox1->lineEdit(), Qt::LeftButton);
    QCOMPARE(userInput::focused(), ui->ComboBox1);
    if (!typed.isEmpty())
        userInput::typeIntoList(ui->ComboBox1, typed);
    const int before = form->repaintCount();
    userInput::key(enter, modifiers);

    QCOMPARE(form->repaintCount(), before + 1);
    QCOMPARE(form->scene().zoom, 1.0);
    QCOMPARE(form->scene().panOffset.x, 0.0);
    QCOMPARE(form->state().zoomMode, 0);
    QVERIFY(!ui->action("actionZoomMode")->isChecked());
    QCOMPARE(QString::fromLatin1(form->state().currentCurve()->name), QStringLiteral("Tangent"));
    QCOMPARE(ui->ComboBox1->currentText(), QStringLiteral("Tangent"));
}

void MainWindowTest::zoomModeToggleDoesNotRepaint()
{
    const int before = form->repaintCount();
    QTest::mouseClick(ui->SpeedButton1, Qt::LeftButton);
    QCOMPARE(form->state().zoomMode, 1);
    // The button shows the mode: pressed while it is on.
    QVERIFY(ui->SpeedButton1->isChecked());
    QTest::mouseClick(ui->SpeedButton1, Qt::LeftButton);
    QCOMPARE(form->state().zoomMode, 0);
    QVERIFY(!ui->SpeedButton1->isChecked());
    QCOMPARE(form->repaintCount(), before);
    QCOMPARE(form->scene().zoom, 1.0);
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

    QTest::mouseClick(ui->SpeedButton1, Qt::LeftButton);
    const Point3 q = form->scene().pedalPoint;
    const int before = form->repaintCount();
    QTest::mousePress(ui->PaintBox1, button, {}, QPoint(450, 150));
    QCOMPARE(form->repaintCount(), before + 1);
    QTest::mouseRelease(ui->PaintBox1, button, {}, QPoint(450, 150));
    QCOMPARE(form->repaintCount(), before + 1);

    QCOMPARE(form->scene().zoom, zoom);
    QVERIFY(std::fabs(form->scene().panOffset.x - pan) < kTolerance);
    QVERIFY(std::fabs(form->scene().panOffset.y - pan) < kTolerance);
    QCOMPARE(form->scene().panOffset.z, 0.0);
    for (const double v : {form->state().viewWindow().min.x, form->state().viewWindow().min.y})
        QVERIFY2(std::fabs(v - low) < kTolerance, qPrintable(QString::number(v, 'g', 17)));
    for (const double v : {form->state().viewWindow().max.x, form->state().viewWindow().max.y})
        QVERIFY2(std::fabs(v - high) < kTolerance, qPrintable(QString::number(v, 'g', 17)));
    QCOMPARE(form->state().zoomMode, 1);
    QCOMPARE(form->state().dragging, 0);
    QCOMPARE(form->scene().pedalPoint.x, q.x);
    QCOMPARE(form->scene().pedalPoint.y, q.y);
}

void MainWindowTest::doubleClickIsTwoPresses()
{
    QTest::mouseClick(ui->SpeedButton1, Qt::LeftButton);
    const int before = form->repaintCount();
    QTest::mouseClick(ui->PaintBox1, Qt::LeftButton, {}, QPoint(300, 300));
    QTest::mouseDClick(ui->PaintBox1, Qt::LeftButton, {}, QPoint(300, 300));
    QTest::mouseRelease(ui->PaintBox1, Qt::LeftButton, {}, QPoint(300, 300));
    QCOMPARE(form->scene().zoom, 1.25 * 1.25);
    QCOMPARE(form->repaintCount(), before + 2);
}

void MainWindowTest::dragMovesQ()
{
    int count = form->repaintCount();
    QTest::mousePress(ui->PaintBox1, Qt::LeftButton, {}, QPoint(150, 450));
    QCOMPARE(form->repaintCount(), ++count);
    QCOMPARE(form->state().dragging, 1);
    QCOMPARE(form->scene().pedalPoint.x, -1.5);
    QCOMPARE(form->scene().pedalPoint.y, -1.5);

    // Held, the pointer may leave the drawing area: Q follows it outside the view.
    QTest::mouseMove(ui->PaintBox1, QPoint(-60, 0));
    QCOMPARE(form->repaintCount(), ++count);
    QVERIFY(std::fabs(form->scene().pedalPoint.x - -3.6) < kTolerance);
    QCOMPARE(form->scene().pedalPoint.y, 3.0);
    QCOMPARE(form->scene().pedalPoint.z, 0.0);

    QTest::mouseRelease(ui->PaintBox1, Qt::LeftButton, {}, QPoint(-60, 0));
    QCOMPARE(form->repaintCount(), count);
    QCOMPARE(form->state().dragging, 0);

    // After the release moves do nothing until the next press.
    movePointer(ui->PaintBox1, QPoint(300, 300), Qt::NoButton);
    QCOMPARE(form->repaintCount(), count);
    QCOMPARE(form->scene().pedalPoint.y, 3.0);
}

void MainWindowTest::dragShowsEveryFrame()
{
    // Every layer on: the frames change in small scattered pieces, which are all the window gets.
    // (The axes and the legend have no box; they are no layer of the curve.)
    for (QCheckBox* box : ui->layerBoxes) {
        if (box != nullptr)
            box->setChecked(true);
    }
    QCOMPARE(form->scene().layers, allLayers());
    QTRY_VERIFY(windowShowsCanvas(*form, *ui->PaintBox1));
    QTest::mousePress(ui->PaintBox1, Qt::LeftButton, {}, QPoint(300, 300));
    for (int step = 1; step <= 40; ++step) {
        const QPoint at(300 + (step * 37) % 90 - 45, 300 + (step * 23) % 70 - 35);
        movePointer(ui->PaintBox1, at, Qt::LeftButton);
        if (step % 10 == 0) {
            // A grab between a frame and its paint paints elsewhere; the window still gets the
            // frame afterwards.
            ui->PaintBox1->grab();
        }
        if (step % 3 != 0)
            QTRY_VERIFY2(windowShowsCanvas(*form, *ui->PaintBox1),
                         qPrintable(QString("step %1").arg(step)));
    }
    QTest::mouseRelease(ui->PaintBox1, Qt::LeftButton, {}, QPoint(300, 300));
    QTRY_VERIFY(windowShowsCanvas(*form, *ui->PaintBox1));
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
        QTest::mouseClick(ui->SpeedButton1, Qt::LeftButton);
        QTest::mousePress(ui->PaintBox1, Qt::LeftButton, {}, QPoint(300, 300));
    }
    const Point3 q = form->scene().pedalPoint;
    const double zoom = form->scene().zoom;
    const Point3 pan = form->scene().panOffset;
    const int before = form->repaintCount();

    const Qt::MouseButtons held = zoomMode ? Qt::LeftButton : Qt::NoButton;
    for (const QPoint p : {QPoint(10, 10), QPoint(450, 150), QPoint(599, 599)})
        movePointer(ui->PaintBox1, p, held);

    QCOMPARE(form->repaintCount(), before);
    QCOMPARE(form->scene().pedalPoint.x, q.x);
    QCOMPARE(form->scene().pedalPoint.y, q.y);
    QCOMPARE(form->scene().zoom, zoom);
    QCOMPARE(form->scene().panOffset.x, pan.x);
    QCOMPARE(form->state().dragging, 0);
    if (zoomMode)
        QTest::mouseRelease(ui->PaintBox1, Qt::LeftButton, {}, QPoint(599, 599));
}

void MainWindowTest::resetRepaintsOnce()
{
    int count = form->repaintCount();
    QTest::mouseClick(ui->SpeedButton2, Qt::LeftButton);
    QCOMPARE(form->repaintCount(), ++count);
    QCOMPARE(form->state().viewWindow().min.x, -3.0);

    QTest::mouseClick(ui->SpeedButton1, Qt::LeftButton);
    QTest::mouseClick(ui->PaintBox1, Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseClick(ui->PaintBox1, Qt::LeftButton, {}, QPoint(100, 100));
    count += 2;
    QTest::mouseClick(ui->SpeedButton2, Qt::LeftButton);
    QCOMPARE(form->repaintCount(), ++count);
    QCOMPARE(form->state().zoomMode, 0);
    QCOMPARE(form->scene().zoom, 1.0);
    QCOMPARE(form->scene().panOffset.x, 0.0);
    QCOMPARE(form->scene().panOffset.y, 0.0);
    QCOMPARE(form->state().viewWindow().min.x, -3.0);
    QCOMPARE(form->state().viewWindow().max.y, 3.0);
}

void MainWindowTest::resizeRepaintsOnce()
{
    const int before = form->repaintCount();
    const QSize larger(form->width() + 40, form->height() + 30);
    form->resize(larger);
    QTRY_COMPARE(form->size(), larger);
    QCOMPARE(ui->PaintBox1->size(), kArea + QSize(40, 30));
    QCOMPARE(form->repaintCount(), before + 1);
    const RasterCanvas& canvas = ui->PaintBox1->canvas();
    QCOMPARE(canvas.width(), 640);
    QCOMPARE(canvas.height(), 630);
    QVERIFY(countPixels(canvas, kWhite) > 0);
    // The pass maps the view over the area as it is now.
    QVERIFY(showsFreshPass(form->scene(), canvas));

    // Moving the splitter resizes the drawing area too.
    ui->Splitter1->setSizes({500, ui->Splitter1->sizes().at(1) + 130});
    QCOMPARE(ui->PaintBox1->height(), 500);
    QCOMPARE(form->repaintCount(), before + 2);
    QCOMPARE(canvas.height(), 500);
    QVERIFY(showsFreshPass(form->scene(), canvas));
}

void MainWindowTest::helpWindowLifetime()
{
    QCOMPARE(form->helpWindow(), nullptr);
    QTest::mouseClick(ui->Button1, Qt::LeftButton);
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
    // The contents and a newcomer's sections (typing curves and constructions, the t-cursor,
    // scenes, keys), then the form's 31 lines as they were under a heading of their own, then a
    // section for each construction they leave out.
    const QTextDocument* document = help->Memo1->document();
    int first = 0;
    while (first < document->blockCount() &&
           document->findBlockByNumber(first).text() != QLatin1String("The first help"))
        ++first;
    first += 2;
    QVERIFY(document->blockCount() > first + 31);
    QCOMPARE(document->findBlockByNumber(first).text(), QStringLiteral("welcome ot vorbel."));
    QCOMPARE(document->findBlockByNumber(first + 30).text(),
             QStringLiteral("jem parrock 19991126"));
    const QString text = help->Memo1->toPlainText();
    const qsizetype original = text.indexOf(QLatin1String("jem parrock 19991126"));
    for (const char* heading :
         {"\nTyping curves\n", "\nConstructions\n", "\nThe t-cursor\n", "\nScenes\n", "\nKeys\n"}) {
        const qsizetype at = text.indexOf(QLatin1String(heading));
        QVERIFY2(at > 0 && at < original, heading);
    }
    for (const char* heading :
         {"Normals and Tangents:", "Tangent Evolute:", "Orthotomic:", "Caustic:", "Inverse:",
          "Involute:", "Parallels:", "Osculating Circle:", "\nHeavy pictures\n"}) {
        QVERIFY2(text.indexOf(QLatin1String(heading)) > original, heading);
    }
    // The constructions' section names each word a construction may read, as a word of its own,
    // and the file they are kept in.
    const int constructionsAt = text.indexOf(QLatin1String("\nConstructions\n"));
    QVERIFY(constructionsAt > 0);
    const QString constructions = text.mid(constructionsAt);
    for (const std::string_view name : kConstructionVocabulary) {
        const QString word = QString::fromLatin1(name.data(), static_cast<int>(name.size()));
        QVERIFY2(constructions.contains(QRegularExpression(QStringLiteral("\\b%1\\b").arg(word))),
                 qPrintable(word));
    }
    QVERIFY(constructions.contains(QLatin1String("constructions.txt")));
    // The functions are listed from the formula language's own table, the last ones added too.
    for (const char* function : {"sqrt", "atan2(y, x)", "hypot(x, y)", "max"})
        QVERIFY2(text.contains(QLatin1String(function)), function);
    QVERIFY(!text.contains(QLatin1String("%1")));
    QVERIFY(form->isEnabled());
    QVERIFY(!help->isModal());

    // The user widens it; a second press shows the same window as the user left it.
    help->resize(700, help->height());
    QTest::mouseClick(ui->Button1, Qt::LeftButton);
    QCOMPARE(form->helpWindow(), help.data());
    QCOMPARE(help->width(), 700);

    // Closing hides it; the next press shows it again.
    QSignalSpy destroyed(help.data(), &QObject::destroyed);
    QVERIFY(help->close());
    QVERIFY(!help->isVisible());
    QVERIFY(help != nullptr);
    QTest::mouseClick(ui->Button1, Qt::LeftButton);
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
