// The Curves menu as a user works it: New, Edit and Delete through their shortcuts and the
// keyboard in the dialog, the list, and the curve file behind them.
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

#include <fstream>
#include <memory>
#include <sstream>

#include "curves/implicit_curve.h"
#include "gui/curve_dialog.h"
#include "gui/tform1.h"
#include "tests/gui/form_controls.h"
#include "tests/gui/user_input.h"

namespace {

std::string readFile(const QString& path)
{
    std::ifstream in(path.toStdString(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Types `definition` over the dialog's text, keeps the error shown for it, then presses `finish`
// (Return: OK, Escape: cancel).
void answerCurveDialog(const QString& definition, Qt::Key finish, QString* error = nullptr)
{
    userInput::onNextModal([=](QWidget* modal) {
        auto* dialog = qobject_cast<CurveDialog*>(modal);
        QVERIFY(dialog != nullptr);
        QCOMPARE(userInput::focused(), dialog->field());
        userInput::key(Qt::Key_A, Qt::ControlModifier);
        userInput::type(definition);
        // The text is read off the window's thread: its finding comes when it is done.
        QTRY_VERIFY(!dialog->reading());
        if (error != nullptr)
            *error = dialog->errorLabel()->text();
        userInput::key(finish);
        // A dialog that refuses Return stays open: close it so the test goes on.
        if (dialog->isVisible())
            dialog->reject();
    });
}

}  // namespace

class TypedCurvesTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void newCurveIsListedChosenAndSaved();
    void badDefinitionShowsItsErrorAndChangesNothing();
    void cancelBringsBackTheCurveAndItsView();
    void editKeepsThePlaceAndDeleteFallsBackToTheFirstCurve();
    void typedCurveIsChosenByTypingItsName();
    void builtInsCannotBeEditedOrDeleted();
    void theFileIsReadAgainWhenAnotherProgramChangesIt();
    void equationIsListedDrawnAndDisablesTheLayersOfT();

private:
    QString curveFile() const { return folder->filePath(QStringLiteral("curves.txt")); }
    void addCurve(const QString& definition);

    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<TForm1> form;
    std::unique_ptr<FormControls> ui;
};

void TypedCurvesTest::init()
{
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
    form = std::make_unique<TForm1>();
    ui = std::make_unique<FormControls>(*form);
    QVERIFY2(ui->missing().isEmpty(), qPrintable(ui->missing().join(QStringLiteral(", "))));
    QVERIFY(form->loadCurveFile(curveFile().toStdString()).empty());
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    form->activateWindow();
    QVERIFY(userInput::waitForActive(form.get()));
}

void TypedCurvesTest::cleanup()
{
    ui.reset();
    form.reset();
    folder.reset();
}

// The window has the keyboard again once the dialog is gone, as a window manager gives it back.
void backToWindow(TForm1& form)
{
    form.activateWindow();
    QVERIFY(userInput::waitForActive(&form));
}

// Ctrl+N, the dialog answered with `definition` and `finish`, and back to the window.
void runNewCurve(TForm1& form, const QString& definition, Qt::Key finish, QString* error = nullptr)
{
    answerCurveDialog(definition, finish, error);
    userInput::key(Qt::Key_N, Qt::ControlModifier);
    backToWindow(form);
}

void TypedCurvesTest::addCurve(const QString& definition)
{
    runNewCurve(*form, definition, Qt::Key_Return);
}

void TypedCurvesTest::newCurveIsListedChosenAndSaved()
{
    const int before = ui->ComboBox1->count();
    addCurve(QStringLiteral("a = 3; b = 2; x(t) = a*cos(t); y(t) = b*sin(t); name = Ellipse"));
    QCOMPARE(ui->ComboBox1->count(), before + 1);
    QCOMPARE(ui->ComboBox1->currentText(), QStringLiteral("Ellipse"));
    QCOMPARE(QString::fromLatin1(form->state().currentCurve()->name), QStringLiteral("Ellipse"));
    QVERIFY(ui->Memo1->toPlainText().contains(QStringLiteral("x = a*cos(t)")));
    QVERIFY(ui->action("actionEditCurve")->isEnabled());
    QCOMPARE(readFile(curveFile()),
             std::string("a = 3; b = 2; x(t) = a*cos(t); y(t) = b*sin(t); name = Ellipse\n"));
}

void TypedCurvesTest::badDefinitionShowsItsErrorAndChangesNothing()
{
    const int before = ui->ComboBox1->count();
    const qv_curve* current = form->state().currentCurve();
    QString error;
    runNewCurve(*form, QStringLiteral("x(t) = son(t); y(t) = t"), Qt::Key_Return, &error);
    QCOMPARE(error, QStringLiteral("column 8: unknown function \"son\""));
    QCOMPARE(ui->ComboBox1->count(), before);
    QCOMPARE(form->state().currentCurve(), current);
    QVERIFY(!QFile::exists(curveFile()));
}

void TypedCurvesTest::cancelBringsBackTheCurveAndItsView()
{
    ViewSetup zoomedIn;
    zoomedIn.zoom = 2.5;
    zoomedIn.panX = 0.5;
    zoomedIn.panY = -0.25;
    form->applyView(zoomedIn, form->scene().layers);
    const qv_curve* current = form->state().currentCurve();
    runNewCurve(*form, QStringLiteral("r(t) = 2 + cos(5*t)"), Qt::Key_Escape);
    QCOMPARE(form->state().currentCurve(), current);
    QCOMPARE(form->scene().zoom, 2.5);
    QCOMPARE(form->scene().panOffset.x, 0.5);
    QCOMPARE(form->scene().panOffset.y, -0.25);
    QCOMPARE(form->state().curveCount, 16);
}

void TypedCurvesTest::editKeepsThePlaceAndDeleteFallsBackToTheFirstCurve()
{
    addCurve(QStringLiteral("r(t) = 1 + t/10; name = Spiral A"));
    addCurve(QStringLiteral("r(t) = 2; name = Two"));
    form->selectCurveByName("Spiral A");
    answerCurveDialog(QStringLiteral("r(t) = 1 + t/5; name = Spiral B"), Qt::Key_Return);
    ui->action("actionEditCurve")->trigger();
    backToWindow(*form);
    QCOMPARE(QString::fromLatin1(form->state().curveTable[16]->name), QStringLiteral("Spiral B"));
    QCOMPARE(ui->ComboBox1->findText(QStringLiteral("Spiral A")), -1);
    QCOMPARE(readFile(curveFile()),
             std::string("r(t) = 1 + t/5; name = Spiral B\nr(t) = 2; name = Two\n"));

    ui->action("actionDeleteCurve")->trigger();
    QCOMPARE(QString::fromLatin1(form->state().currentCurve()->name), QStringLiteral("Circle"));
    QCOMPARE(ui->ComboBox1->findText(QStringLiteral("Spiral B")), -1);
    QCOMPARE(readFile(curveFile()), std::string("r(t) = 2; name = Two\n"));
}

void TypedCurvesTest::typedCurveIsChosenByTypingItsName()
{
    addCurve(QStringLiteral("r(t) = 2; name = Two"));
    form->selectCurveByName("Circle");
    userInput::typeIntoList(ui->ComboBox1, QStringLiteral("two"));
    userInput::key(Qt::Key_Return);
    QCOMPARE(QString::fromLatin1(form->state().currentCurve()->name), QStringLiteral("Two"));
    // Typing a name never adds one.
    userInput::typeIntoList(ui->ComboBox1, QStringLiteral("Three"));
    userInput::key(Qt::Key_Return);
    QCOMPARE(form->state().curveCount, 17);
}

void TypedCurvesTest::builtInsCannotBeEditedOrDeleted()
{
    QVERIFY(!ui->action("actionEditCurve")->isEnabled());
    QVERIFY(!ui->action("actionDeleteCurve")->isEnabled());
    QCOMPARE(form->state().curveCount, 16);
}

void TypedCurvesTest::theFileIsReadAgainWhenAnotherProgramChangesIt()
{
    addCurve(QStringLiteral("r(t) = 1 + t/5; name = Spiral"));
    const int spiral = form->state().curveIndexByName("Spiral");
    QVERIFY(spiral >= 0);
    const qv_curve* kept = form->state().curveTable[spiral];
    // Another file saved in the folder leaves the curve file as it was: its curves stay.
    {
        std::ofstream beside(folder->filePath(QStringLiteral("beside.txt")).toStdString());
        beside << "not a curve\n";
    }
    // The curve file written by another program is read again, and keeps the curve it still
    // holds.
    {
        std::ofstream out(curveFile().toStdString(), std::ios::app);
        out << "r(t) = 2; name = Other\n";
    }
    QTRY_VERIFY(form->state().curveIndexByName("Other") >= 0);
    QCOMPARE(form->state().curveTable[form->state().curveIndexByName("Spiral")], kept);
}

// The pixels of the picture shown in the curve's colour (dark theme).
int curvePixels(const RasterCanvas& canvas)
{
    const Rgb curve = kLayers[layerIndex("curve")].color;
    int count = 0;
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x)
            count += canvas.pixel(x, y) == curve;
    return count;
}

void TypedCurvesTest::equationIsListedDrawnAndDisablesTheLayersOfT()
{
    // A bad equation shows its fault at its column and adds nothing.
    const int before = ui->ComboBox1->count();
    QString error;
    runNewCurve(*form, QStringLiteral("x^2 + y^2 = t"), Qt::Key_Return, &error);
    QVERIFY2(error.startsWith(QStringLiteral("column 13: ")), qPrintable(error));
    QCOMPARE(ui->ComboBox1->count(), before);

    QVERIFY(ui->layerBox("pedal")->isEnabled());
    const QString folium =
        QStringLiteral("x^3 + y^3 = 3a x y; a = 1; window = -3 .. 3, -3 .. 3; name = Folium");
    addCurve(folium);
    QCOMPARE(ui->ComboBox1->count(), before + 1);
    QCOMPARE(ui->ComboBox1->currentText(), QStringLiteral("Folium"));
    QVERIFY(dynamic_cast<const qv_curve_implicit*>(form->state().currentCurve()) != nullptr);
    QCOMPARE(readFile(curveFile()), folium.toStdString() + "\n");
    QTRY_VERIFY(curvePixels(ui->PaintBox1->canvas()) > 100);
    QVERIFY(!ui->statusLine->text().contains(QStringLiteral("No real point")));

    // The layers built from points of t cannot be switched on, and say why; the curve can.
    QVERIFY(ui->layerBox("curve")->isEnabled());
    for (const char* layer : {"pedal", "normals", "evolute"}) {
        QVERIFY2(!ui->layerBox(layer)->isEnabled(), layer);
        QCOMPARE(ui->layerBox(layer)->toolTip(),
                 QStringLiteral("Not yet drawn for a curve given by an equation"));
    }
    QVERIFY(!ui->action("actionConstructionAtT")->isEnabled());
    QVERIFY(!form->findChild<QWidget*>(QStringLiteral("playButton"))->isEnabled());

    // An equation with no real point draws nothing, and the status line says so.
    addCurve(QStringLiteral("x^2 + y^2 = -1; name = Nowhere"));
    QCOMPARE(ui->ComboBox1->currentText(), QStringLiteral("Nowhere"));
    QTRY_VERIFY(
        ui->statusLine->text().contains(QStringLiteral("No real point of the curve in view")));
    QCOMPARE(curvePixels(ui->PaintBox1->canvas()), 0);

    // Back on a curve of t, every switch works again.
    userInput::typeIntoList(ui->ComboBox1, QStringLiteral("Circle"));
    userInput::key(Qt::Key_Return);
    QCOMPARE(QString::fromLatin1(form->state().currentCurve()->name), QStringLiteral("Circle"));
    QVERIFY(ui->layerBox("pedal")->isEnabled());
    QVERIFY(ui->action("actionConstructionAtT")->isEnabled());
}

QTEST_MAIN(TypedCurvesTest)
#include "typed_curves_test.moc"
