// What a teacher does by accident or by habit while building a lesson, sent as real input to the
// window: stray clicks and an escaped drop-down in the curve box, undo and redo after opening a
// saved scene, Ctrl+Z straight after typing a value, a constant moved under a view that must stay,
// a narrow window with a long readout, curves switched and back, a bad scene on the command line,
// the help for a newcomer and the range of a huge constant. No path may lose a value the user set.

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <cmath>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>
#include <string>

#include "curves/typed_curve.h"
#include "files/raster_image.h"
#include "files/scene_file.h"
#include "gui/curve_dialog.h"
#include "gui/number_field.h"
#include "gui/start_problem.h"
#include "gui/tform1.h"
#include "gui/unit2.h"
#include "tests/gui/form_controls.h"
#include "tests/gui/user_input.h"
#include "view/screen_mapping.h"

namespace {

// The user's curve list holds an ellipse whose half-width a is 3, and curves whose constants are
// at the ends of the doubles.
const char* const kCurveFile = "a = 3; x(t) = a*cos(t); y(t) = 2*sin(t); name = Ellipse\n"
                               "a = 1e308; x(t) = cos(t) + 0*a; y(t) = sin(t); name = Huge\n"
                               "a = -1e308; x(t) = cos(t) + 0*a; y(t) = sin(t); name = Below\n"
                               "a = 1.7976931348623157e308; x(t) = cos(t) + 0*a; y(t) = sin(t); "
                               "name = Largest\n"
                               "a = 5e-324; x(t) = cos(t) + a; y(t) = sin(t); name = Tiny\n";

// The value of the shown typed curve's constant `name`, or NaN.
double constantOf(const TForm1& form, const std::string& name)
{
    const auto* typed = dynamic_cast<const qv_curve_typed*>(form.scene().curve.get());
    if (typed == nullptr)
        return std::nan("");
    for (const qv_curve_typed::Constant& constant : typed->constants) {
        if (constant.name == name)
            return constant.value;
    }
    return std::nan("");
}

// Clicks into `field`, selects its text, types `text` over it and presses Return.
void typeValue(QWidget* field, const QString& text)
{
    QTest::mouseClick(field, Qt::LeftButton);
    userInput::key(Qt::Key_A, Qt::ControlModifier);
    userInput::type(text);
    userInput::key(Qt::Key_Return);
}

}  // namespace

class TeacherSessionTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void onlyAChoiceChoosesACurve_data();
    void onlyAChoiceChoosesACurve();
    void anOpenedLessonUndoesToItsStartAndRedoesAll();
    void ctrlZUndoesACommittedValueInItsField_data();
    void ctrlZUndoesACommittedValueInItsField();
    void everyNumberFieldTakesTheCommandLinesNumbers_data();
    void everyNumberFieldTakesTheCommandLinesNumbers();
    void aMovingConstantKeepsTheView_data();
    void aMovingConstantKeepsTheView();
    void theNewCurvePreviewHasEqualScales();
    void theReadoutNeverTakesRoomFromThePicture();
    void theListNamesTheCurveShownAtStart();
    void switchingAwayAndBackKeepsMovedConstants();
    void helpOpensOnItsContents();
    void aBadSceneOnTheCommandLineShowsItsReason();
    void aLongSceneIsReadOffTheWindowsThreadAndOnlyWhenChanged();
    void theRangeDialogOffersFiniteDefaultsItTakes_data();
    void theRangeDialogOffersFiniteDefaultsItTakes();

private:
    // Chooses the Ellipse from the list by its name and Enter, and types a = 2.5 into its field.
    void ellipseWithAMoved();
    QAction* undoAction() const { return ui->action("actionUndo"); }
    // The step Edit > Undo names, or empty when there is none.
    QString undoName() const
    {
        QAction* undo = undoAction();
        return undo->isEnabled() ? undo->text().remove(QStringLiteral("&Undo")).trimmed()
                                 : QString();
    }

    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<TForm1> form;
    std::unique_ptr<FormControls> ui;
};

void TeacherSessionTest::init()
{
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
    const QString curves = folder->filePath(QStringLiteral("curves.txt"));
    QFile file(curves);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(kCurveFile);
    file.close();
    form = std::make_unique<TForm1>();
    QVERIFY(form->loadCurveFile(curves.toStdString()).empty());
    ui = std::make_unique<FormControls>(*form);
    QVERIFY2(ui->missing().isEmpty(), qPrintable(ui->missing().join(QStringLiteral(", "))));
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    form->activateWindow();
    QVERIFY(userInput::waitForActive(form.get()));
}

void TeacherSessionTest::cleanup()
{
    ui.reset();
    form.reset();
    folder.reset();
}

void TeacherSessionTest::ellipseWithAMoved()
{
    userInput::typeIntoList(ui->ComboBox1, QStringLiteral("Ellipse"));
    userInput::key(Qt::Key_Return);
    QCOMPARE(constantOf(*form, "a"), 3.0);
    auto* box = form->findChild<QDoubleSpinBox*>(QStringLiteral("constantBox_a"));
    QVERIFY(box != nullptr);
    typeValue(box, QStringLiteral("2.5"));
    QCOMPARE(constantOf(*form, "a"), 2.5);
    QCOMPARE(undoName(), QStringLiteral("Change a"));
}

void TeacherSessionTest::onlyAChoiceChoosesACurve_data()
{
    // What the user does in the curve box after moving a; the value of a after it.
    QTest::addColumn<QString>("what");
    QTest::addColumn<double>("a");
    QTest::newRow("a click into the name, then into the description") << "click away" << 2.5;
    QTest::newRow("a click into the name, then Tab") << "tab away" << 2.5;
    QTest::newRow("the drop-down opened and escaped") << "escape" << 2.5;
    QTest::newRow("Enter on the name chooses the listed curve") << "enter" << 3.0;
}

void TeacherSessionTest::onlyAChoiceChoosesACurve()
{
    QFETCH(QString, what);
    QFETCH(double, a);
    // The lesson as it was saved: the list's Ellipse with a moved, opened again.
    ellipseWithAMoved();
    const QString lesson = folder->filePath(QStringLiteral("lesson.vorbel"));
    QCOMPARE(form->saveSceneTo(lesson), QString());
    QCOMPARE(form->openFile(lesson), QString());
    QCOMPARE(constantOf(*form, "a"), 2.5);
    const QString lastStep = undoName();
    QComboBox* list = ui->ComboBox1;
    QTest::mouseClick(list->lineEdit(), Qt::LeftButton);
    QVERIFY(list->hasFocus());
    if (what == QLatin1String("click away")) {
        QTest::mouseClick(ui->Memo2->viewport(), Qt::LeftButton);
        QVERIFY(!list->hasFocus());
    } else if (what == QLatin1String("tab away")) {
        userInput::key(Qt::Key_Tab);
        QVERIFY(!list->hasFocus());
    } else if (what == QLatin1String("escape")) {
        userInput::key(Qt::Key_F4);
        QTRY_VERIFY(list->view()->isVisible());
        userInput::key(Qt::Key_Escape);
        QTRY_VERIFY(!list->view()->isVisible());
        QTest::mouseClick(ui->Memo2->viewport(), Qt::LeftButton);
    } else {
        userInput::key(Qt::Key_Return);
    }
    QCOMPARE(constantOf(*form, "a"), a);
    QCOMPARE(list->currentText(), QStringLiteral("Ellipse"));
    QCOMPARE(undoName(), a == 2.5 ? lastStep : QStringLiteral("Choose Ellipse"));
}

void TeacherSessionTest::anOpenedLessonUndoesToItsStartAndRedoesAll()
{
    // A lesson saved earlier: the Ellipse with a moved, the grid, the legend and the t-cursor.
    ellipseWithAMoved();
    userInput::chooseFromMenu(ui->menuBar, ui->menu("menuLayers"), ui->layerAction("grid"));
    userInput::chooseFromMenu(ui->menuBar, ui->menu("menuLayers"), ui->layerAction("legend"));
    userInput::key(Qt::Key_T, Qt::ControlModifier);
    QVERIFY(form->scene().tCursor);
    const QString lesson = folder->filePath(QStringLiteral("lesson.vorbel"));
    QCOMPARE(form->saveSceneTo(lesson), QString());
    const std::string saved = sceneText(form->scene());
    form.reset();
    ui.reset();

    // `vorbel lesson.vorbel`: the window opens the file before it shows.
    form = std::make_unique<TForm1>();
    QVERIFY(
        form->loadCurveFile(folder->filePath(QStringLiteral("curves.txt")).toStdString()).empty());
    QCOMPARE(form->openFile(lesson), QString());
    ui = std::make_unique<FormControls>(*form);
    form->show();
    form->activateWindow();
    QVERIFY(userInput::waitForActive(form.get()));
    QCOMPARE(sceneText(form->scene()), saved);
    QCOMPARE(undoName(), QString());
    // Files written into the lesson's folder, the lesson itself saved again as it is: nothing
    // the user can see changed, so nothing is there to undo.
    QCOMPARE(form->saveSceneTo(lesson), QString());
    QFile neighbour(folder->filePath(QStringLiteral("notes.txt")));
    QVERIFY(neighbour.open(QIODevice::WriteOnly));
    neighbour.write("for Monday\n");
    neighbour.close();
    QTest::qWait(300);
    QCOMPARE(undoName(), QString());
    QVERIFY(!form->isWindowModified());

    QTest::mouseClick(ui->layerBox("normals"), Qt::LeftButton);
    QTest::mouseClick(ui->layerBox("tangents"), Qt::LeftButton);
    const std::string ticked = sceneText(form->scene());
    for (int i = 0; i < 3; ++i)
        userInput::key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(sceneText(form->scene()), saved);
    QVERIFY(!ui->layerBox("normals")->isChecked());
    for (int i = 0; i < 2; ++i)
        userInput::key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(sceneText(form->scene()), ticked);
    QVERIFY(ui->layerBox("normals")->isChecked());
    QVERIFY(ui->layerBox("tangents")->isChecked());
    QVERIFY(!ui->action("actionRedo")->isEnabled());
}

void TeacherSessionTest::ctrlZUndoesACommittedValueInItsField_data()
{
    // The field by its object name, the value typed into it, and how to read that value back.
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("what");  // 0 k, 1 d, 2 t, 3 the constant a
    QTest::newRow("k") << "SpinEdit1"
                       << "1.5" << 0;
    QTest::newRow("d") << "SpinEdit2"
                       << "0.75" << 1;
    QTest::newRow("t") << "tBox"
                       << "1.25" << 2;
    QTest::newRow("a constant") << "constantBox_a"
                                << "2.5" << 3;
}

void TeacherSessionTest::ctrlZUndoesACommittedValueInItsField()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(int, what);
    userInput::typeIntoList(ui->ComboBox1, QStringLiteral("Ellipse"));
    userInput::key(Qt::Key_Return);
    userInput::key(Qt::Key_T, Qt::ControlModifier);
    const auto value = [&] {
        const Scene& scene = form->scene();
        return what == 0   ? scene.inverseRadius
               : what == 1 ? scene.offsetDistance
               : what == 2 ? scene.t
                           : constantOf(*form, "a");
    };
    const double before = value();
    auto* box = form->findChild<NumberField*>(field);
    QVERIFY(box != nullptr);
    typeValue(box, typed);
    QCOMPARE(value(), typed.toDouble());
    QVERIFY(box->hasFocus());
    userInput::key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(value(), before);
    QCOMPARE(box->value(), before);
    QVERIFY(box->hasFocus());
    userInput::key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(value(), typed.toDouble());
}

void TeacherSessionTest::everyNumberFieldTakesTheCommandLinesNumbers_data()
{
    // The field by its object name, the name the status line gives it, the text typed into it,
    // and the value it takes, or NaN where it refuses the text and keeps its value.
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("taken");
    const double refused = std::nan("");
    QTest::newRow("a constant at the top of the doubles") << "constantBox_a"
                                                          << "a"
                                                          << "1e308" << 1e308;
    QTest::newRow("a constant with a signed exponent") << "constantBox_a"
                                                       << "a"
                                                       << "-2.5E-3" << -2.5e-3;
    QTest::newRow("a constant with a decimal comma") << "constantBox_a"
                                                     << "a"
                                                     << "1,5" << refused;
    QTest::newRow("a constant past the doubles") << "constantBox_a"
                                                 << "a"
                                                 << "1e309" << refused;
    QTest::newRow("k with an exponent") << "SpinEdit1"
                                        << "k"
                                        << "15e-1" << 1.5;
    QTest::newRow("k with a decimal comma") << "SpinEdit1"
                                            << "k"
                                            << "1,5" << refused;
    QTest::newRow("k beyond its range") << "SpinEdit1"
                                        << "k"
                                        << "1e308" << refused;
    QTest::newRow("d below its range") << "SpinEdit2"
                                       << "d"
                                       << "-0.5" << refused;
    QTest::newRow("d with an exponent") << "SpinEdit2"
                                        << "d"
                                        << "2.5e-1" << 0.25;
    QTest::newRow("t with an exponent") << "tBox"
                                        << "t"
                                        << "125e-2" << 1.25;
    QTest::newRow("t as a word") << "tBox"
                                 << "t"
                                 << "pi" << refused;
    QTest::newRow("seconds per run") << "speedBox"
                                     << "Seconds per run"
                                     << "4e1" << 40.0;
    QTest::newRow("seconds per run with a comma") << "speedBox"
                                                  << "Seconds per run"
                                                  << "2,5" << refused;
}

void TeacherSessionTest::everyNumberFieldTakesTheCommandLinesNumbers()
{
    QFETCH(QString, field);
    QFETCH(QString, label);
    QFETCH(QString, typed);
    QFETCH(double, taken);
    userInput::typeIntoList(ui->ComboBox1, QStringLiteral("Ellipse"));
    userInput::key(Qt::Key_Return);
    userInput::key(Qt::Key_T, Qt::ControlModifier);
    const auto value = [&] {
        const Scene& scene = form->scene();
        return field == QLatin1String("SpinEdit1")   ? scene.inverseRadius
               : field == QLatin1String("SpinEdit2") ? scene.offsetDistance
               : field == QLatin1String("tBox")      ? scene.t
               : field == QLatin1String("speedBox")  ? scene.animation.runSeconds
                                                     : constantOf(*form, "a");
    };
    const double before = value();
    auto* box = form->findChild<NumberField*>(field);
    QVERIFY(box != nullptr);
    QTest::mouseClick(box, Qt::LeftButton);
    userInput::key(Qt::Key_A, Qt::ControlModifier);
    userInput::type(typed);
    // Every key typed stays, whatever it makes of the text.
    QCOMPARE(box->cleanText(), typed);
    userInput::key(Qt::Key_Return);
    const QString said = ui->statusBar->currentMessage();
    if (std::isnan(taken)) {
        QCOMPARE(value(), before);
        QCOMPARE(box->value(), before);
        QCOMPARE(box->cleanText(), box->textFromValue(before));
        QVERIFY2(said.startsWith(label + QStringLiteral(": ")), qPrintable(said));
        QVERIFY2(said.contains(typed), qPrintable(said));
        QCOMPARE(box->refusal(), said.mid(label.size() + 2));
    } else {
        QCOMPARE(value(), taken);
        QCOMPARE(box->value(), taken);
        QVERIFY2(said.isEmpty(), qPrintable(said));
        QVERIFY(box->refusal().isEmpty());
    }
    QVERIFY(box->hasFocus());
}

void TeacherSessionTest::aMovingConstantKeepsTheView_data()
{
    // How a moves from 3 to about 2.5, and whether Equal Scales is on.
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("equalScales");
    QTest::newRow("field, equal scales") << "field" << true;
    QTest::newRow("field") << "field" << false;
    QTest::newRow("slider, equal scales") << "slider" << true;
    QTest::newRow("play, equal scales") << "play" << true;
}

void TeacherSessionTest::aMovingConstantKeepsTheView()
{
    QFETCH(QString, how);
    QFETCH(bool, equalScales);
    userInput::typeIntoList(ui->ComboBox1, QStringLiteral("Ellipse"));
    userInput::key(Qt::Key_Return);
    if (equalScales)
        userInput::chooseFromMenu(ui->menuBar, ui->menu("menuView"),
                                  ui->action("actionEqualScales"));
    QCOMPARE(form->scene().equalScales, equalScales);
    // Somewhere of the user's own: zoomed in about a point off the centre.
    userInput::wheel(ui->PaintBox1, QPoint(300, 120), 120);
    const int width = ui->PaintBox1->canvas().width();
    const int height = ui->PaintBox1->canvas().height();
    const auto corners = [&] {
        const ScreenMapping mapping = form->state().screenMapping(width, height);
        return std::make_pair(mapping.toWorld(0, 0), mapping.toWorld(width, height));
    };
    const auto [topLeft, bottomRight] = corners();
    if (how == QLatin1String("field")) {
        typeValue(form->findChild<QDoubleSpinBox*>(QStringLiteral("constantBox_a")),
                  QStringLiteral("2.5"));
    } else if (how == QLatin1String("slider")) {
        auto* slider = form->findChild<QSlider*>(QStringLiteral("constantSlider_a"));
        QVERIFY(slider != nullptr);
        QTest::mouseClick(slider, Qt::LeftButton);
        userInput::key(Qt::Key_PageDown);
    } else {
        QTest::mouseClick(form->findChild<QToolButton*>(QStringLiteral("constantPlay_a")),
                          Qt::LeftButton);
        QTRY_VERIFY(constantOf(*form, "a") != 3.0);
        QTest::mouseClick(form->findChild<QToolButton*>(QStringLiteral("constantPlay_a")),
                          Qt::LeftButton);
    }
    QVERIFY(constantOf(*form, "a") != 3.0);
    const auto [movedTopLeft, movedBottomRight] = corners();
    // The same world under the same pixels: exactly with Equal Scales, along x without (the
    // ellipse's own window is wider than tall, so x fills the area).
    const double tolerance = 1e-9 * (bottomRight.x - topLeft.x);
    QVERIFY2(std::fabs(movedTopLeft.x - topLeft.x) < tolerance, qPrintable(how));
    QVERIFY(std::fabs(movedBottomRight.x - bottomRight.x) < tolerance);
    if (equalScales) {
        QVERIFY(std::fabs(movedTopLeft.y - topLeft.y) < tolerance);
        QVERIFY(std::fabs(movedBottomRight.y - bottomRight.y) < tolerance);
    }
    // 1:1 fits the curve as it is now.
    QTest::mouseClick(ui->SpeedButton2, Qt::LeftButton);
    QCOMPARE(form->scene().zoom, 1.0);
    QCOMPARE(form->scene().panOffset.x, 0.0);
    QCOMPARE(form->scene().panOffset.y, 0.0);
}

void TeacherSessionTest::theNewCurvePreviewHasEqualScales()
{
    // While the dialog previews a 3 by 2 ellipse, the curve's white pixels span 3 to 2.
    double ratio = 0.0;
    userInput::onNextModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<CurveDialog*>(modal);
        QVERIFY(dialog != nullptr);
        userInput::key(Qt::Key_A, Qt::ControlModifier);
        userInput::type(QStringLiteral("x(t) = 3*cos(t); y(t) = 2*sin(t); name = Wide"));
        QTRY_VERIFY(!dialog->reading());
        QTRY_VERIFY(QString::fromLatin1(form->scene().curve->name) == QLatin1String("Wide"));
        const QImage shown = rasterImage(ui->PaintBox1->canvas());
        int left = shown.width();
        int right = -1;
        int top = shown.height();
        int bottom = -1;
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                if (shown.pixel(x, y) != qRgb(255, 255, 255))
                    continue;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
        if (right > left && bottom > top)
            ratio = double(right - left) / double(bottom - top);
        dialog->reject();
    });
    userInput::key(Qt::Key_N, Qt::ControlModifier);
    QVERIFY2(std::fabs(ratio - 1.5) < 0.05, qPrintable(QString::number(ratio)));
    // Cancelled, the window's own scene is back, Equal Scales as it was.
    QVERIFY(!form->scene().equalScales);
}

void TeacherSessionTest::theReadoutNeverTakesRoomFromThePicture()
{
    userInput::typeIntoList(ui->ComboBox1, QStringLiteral("Ellipse"));
    userInput::key(Qt::Key_Return);
    userInput::key(Qt::Key_T, Qt::ControlModifier);
    auto* readout = form->findChild<QLabel*>(QStringLiteral("tReadout"));
    QVERIFY(readout != nullptr);
    const int areaHeight = ui->PaintBox1->height();
    const int readoutHeight = readout->height();
    // As narrow as the window goes, the readout's long line cannot fit.
    form->resize(form->minimumWidth(), form->height());
    QTRY_COMPARE(form->width(), form->minimumWidth());
    // A curve and a t whose readout has long figures, too long for the row.
    typeValue(form->findChild<QDoubleSpinBox*>(QStringLiteral("constantBox_a")),
              QStringLiteral("-123456.789"));
    const QString before = readout->text();
    typeValue(form->findChild<QDoubleSpinBox*>(QStringLiteral("tBox")),
              QStringLiteral("1.2345678"));
    QTRY_VERIFY(readout->text() != before);
    QCOMPARE(readout->height(), readoutHeight);
    QCOMPARE(ui->PaintBox1->height(), areaHeight);
    QVERIFY2(readout->text().endsWith(QChar(0x2026)), qPrintable(readout->text()));
    QVERIFY(readout->fontMetrics().horizontalAdvance(readout->text()) <= readout->width());
}

void TeacherSessionTest::theListNamesTheCurveShownAtStart()
{
    TForm1 fresh;
    FormControls freshUi(fresh);
    QCOMPARE(QString::fromLatin1(fresh.scene().curve->name), QStringLiteral("Circle"));
    QCOMPARE(freshUi.ComboBox1->currentText(), QStringLiteral("Circle"));
    // With the user's curves listed too.
    QCOMPARE(ui->ComboBox1->currentText(), QString::fromLatin1(form->scene().curve->name));
}

void TeacherSessionTest::switchingAwayAndBackKeepsMovedConstants()
{
    ellipseWithAMoved();
    for (const char* other : {"Circle", "Cardiod"}) {
        userInput::typeIntoList(ui->ComboBox1, QString::fromLatin1(other));
        userInput::key(Qt::Key_Return);
        QCOMPARE(QString::fromLatin1(form->scene().curve->name), QString::fromLatin1(other));
        userInput::typeIntoList(ui->ComboBox1, QStringLiteral("Ellipse"));
        userInput::key(Qt::Key_Return);
        QCOMPARE(constantOf(*form, "a"), 2.5);
        QCOMPARE(form->findChild<QDoubleSpinBox*>(QStringLiteral("constantBox_a"))->value(), 2.5);
    }
    // Undone, the curve before comes back, and redone the moved Ellipse again.
    QVERIFY(userInput::tabTo(ui->layerBox("curve")));
    userInput::key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(QString::fromLatin1(form->scene().curve->name), QStringLiteral("Cardiod"));
    userInput::key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(constantOf(*form, "a"), 2.5);
    // Choosing the shown Ellipse again brings the list's values.
    userInput::typeIntoList(ui->ComboBox1, QStringLiteral("Ellipse"));
    userInput::key(Qt::Key_Return);
    QCOMPARE(constantOf(*form, "a"), 3.0);
}

void TeacherSessionTest::helpOpensOnItsContents()
{
    userInput::key(Qt::Key_F1);
    TForm2* help = form->helpWindow();
    QVERIFY(help != nullptr);
    QVERIFY(userInput::waitForActive(help));
    // The form's own title.
    QCOMPARE(help->windowTitle(), QStringLiteral("oxwxe"));
    QPlainTextEdit* text = help->Memo1;
    const QTextDocument* document = text->document();
    QVERIFY(document->firstBlock().text().startsWith(QLatin1String("Contents")));
    const QStringList topics = {QStringLiteral("Typing curves"), QStringLiteral("Constructions"),
                                QStringLiteral("The t-cursor"), QStringLiteral("Scenes"),
                                QStringLiteral("Keys")};
    for (int i = 0; i < topics.size(); ++i)
        QCOMPARE(document->findBlockByNumber(i + 1).text().trimmed(), topics[i]);
    // The first help, word for word and with its slips, as a section of its own.
    const QString all = document->toPlainText();
    QVERIFY(all.contains(QLatin1String("\nThe first help\n\nwelcome ot vorbel.\n\nnext off, it's "
                                       "incomplete.\n")));
    QVERIFY(all.contains(QLatin1String("the Envelope of the Tangents of a curve is the cirve "
                                       "itself.")));

    // A click on a line of the contents shows its section from its heading; so does Enter.
    const auto firstShown = [text] { return text->cursorForPosition(QPoint(4, 4)).block().text(); };
    for (int i = 0; i < topics.size(); ++i) {
        // Back to the contents, as the user scrolls there.
        text->verticalScrollBar()->setValue(0);
        const QRect at = text->cursorRect(QTextCursor(document->findBlockByNumber(i + 1)));
        QTest::mouseClick(text->viewport(), Qt::LeftButton, {}, at.center() + QPoint(20, 0));
        QCOMPARE(firstShown(), topics[i]);
    }
    text->setFocus();
    text->moveCursor(QTextCursor::Start);
    userInput::key(Qt::Key_Down);
    userInput::key(Qt::Key_Return);
    QCOMPARE(firstShown(), topics[0]);
}

void TeacherSessionTest::theRangeDialogOffersFiniteDefaultsItTakes_data()
{
    QTest::addColumn<QString>("curve");
    QTest::addColumn<double>("a");
    QTest::newRow("1e308") << "Huge" << 1e308;
    QTest::newRow("-1e308") << "Below" << -1e308;
    QTest::newRow("the largest double") << "Largest" << std::numeric_limits<double>::max();
    QTest::newRow("the smallest double") << "Tiny" << std::numeric_limits<double>::denorm_min();
    QTest::newRow("3") << "Ellipse" << 3.0;
}

void TeacherSessionTest::theRangeDialogOffersFiniteDefaultsItTakes()
{
    QFETCH(QString, curve);
    QFETCH(double, a);
    userInput::typeIntoList(ui->ComboBox1, curve);
    userInput::key(Qt::Key_Return);
    QCOMPARE(constantOf(*form, "a"), a);
    QString offered;
    userInput::onNextModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QInputDialog*>(modal);
        QVERIFY(dialog != nullptr);
        offered = dialog->textValue();
        userInput::key(Qt::Key_Return);
    });
    // A refusal would come as a message box: it is noted and closed.
    bool refused = false;
    QTimer watch;
    watch.setInterval(20);
    connect(&watch, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            refused = true;
            box->reject();
        }
    });
    watch.start();
    QTest::mouseClick(form->findChild<QToolButton*>(QStringLiteral("constantRange_a")),
                      Qt::LeftButton);
    watch.stop();
    QVERIFY2(!refused, qPrintable(offered));
    // LOW .. HIGH, STEP: finite, about the value, a step above 0.
    const QStringList fields =
        offered.split(QRegularExpression(QStringLiteral("\\s*(\\.\\.|,)\\s*")));
    QCOMPARE(fields.size(), 3);
    bool read[3] = {};
    const double low = fields[0].toDouble(&read[0]);
    const double high = fields[1].toDouble(&read[1]);
    const double step = fields[2].toDouble(&read[2]);
    QVERIFY2(read[0] && read[1] && read[2], qPrintable(offered));
    QVERIFY2(std::isfinite(high - low) && low <= a && a <= high && step > 0.0 &&
                 std::isfinite(step),
             qPrintable(offered));
    // The slider moves the value, and keeps it finite.
    auto* slider = form->findChild<QSlider*>(QStringLiteral("constantSlider_a"));
    QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(2, slider->height() / 2));
    QVERIFY(constantOf(*form, "a") != a);
    QVERIFY(std::isfinite(constantOf(*form, "a")));
}

void TeacherSessionTest::aBadSceneOnTheCommandLineShowsItsReason()
{
    // The reason the program gives for a scene it refuses at start, as a file manager's double
    // click gives it: in a window, which a key closes.
    const QString path = folder->filePath(QStringLiteral("notes.vorbel"));
    QFile notes(path);
    QVERIFY(notes.open(QIODevice::WriteOnly));
    notes.write("shopping: milk, bread\n");
    notes.close();
    std::string text;
    const std::string why = sceneTextOfFile(path.toStdString(), text).empty()
                                ? readSceneText(text, form->state()).error
                                : sceneTextOfFile(path.toStdString(), text);
    QVERIFY(!why.empty());
    QString shown;
    QString title;
    userInput::onNextModal([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        QVERIFY(box != nullptr);
        shown = box->text();
        title = box->windowTitle();
        userInput::key(Qt::Key_Escape);
    });
    showStartProblem(QString::fromStdString(why));
    QCOMPARE(shown, QString::fromStdString(why));
    QCOMPARE(title, QStringLiteral("Vorbel"));
    QVERIFY(QApplication::activeModalWidget() == nullptr);
}

void TeacherSessionTest::aLongSceneIsReadOffTheWindowsThreadAndOnlyWhenChanged()
{
    // A lesson on a typed curve of a long definition, carried whole in the scene: a series of
    // two hundred terms.
    std::string series = "x(t) = cos(t)";
    for (int n = 2; n <= 200; ++n)
        series += " + cos(" + std::to_string(n) + "*t)/" + std::to_string(n * n);
    series += "; y(t) = sin(t); name = Series";
    const std::string lessonText =
        "vorbel-scene 1; define = \"" + series + "\"; layers = curve,evolute\n";
    const QString lesson = folder->filePath(QStringLiteral("series.vorbel"));
    const auto write = [](const QString& path, const std::string& text) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text.data(), static_cast<qint64>(text.size()));
    };
    write(lesson, lessonText);
    QObject* document = form->findChild<QObject*>(QStringLiteral("sceneDocument"));
    QVERIFY(document != nullptr);
    QSignalSpy reads(document, SIGNAL(readingStarted(QString)));
    const std::string before = sceneText(form->scene());

    // The window goes on showing its scene until the file is read, and says it is reading.
    form->openFileWhenRead(lesson);
    QCOMPARE(reads.count(), 1);
    QCOMPARE(sceneText(form->scene()), before);
    QVERIFY2(ui->statusBar->currentMessage().contains(QLatin1String("series.vorbel")),
             qPrintable(ui->statusBar->currentMessage()));
    QTRY_VERIFY(form->sceneFile() == QFileInfo(lesson).absoluteFilePath());
    const auto* typed = dynamic_cast<const qv_curve_typed*>(form->scene().curve.get());
    QVERIFY(typed != nullptr);
    QCOMPARE(typed->definition, series);
    QVERIFY(form->scene().layers.test(layerIndex("evolute")));
    QCOMPARE(undoName(), QString());
    QVERIFY(ui->statusBar->currentMessage().isEmpty());

    // Files written into its folder, the lesson saved again as it is among them, read nothing.
    write(folder->filePath(QStringLiteral("notes.txt")), "for Monday\n");
    QCOMPARE(form->saveSceneTo(lesson), QString());
    QTest::qWait(300);
    QCOMPARE(reads.count(), 1);
    QCOMPARE(undoName(), QString());

    // Changed elsewhere, it is read again, off the window's thread, and comes in as a step.
    std::string changed = sceneText(form->scene());
    const std::string evolute = "evolute";
    changed.replace(changed.find(evolute), evolute.size(), "normals");
    write(lesson, changed);
    QTRY_COMPARE(reads.count(), 2);
    QTRY_VERIFY(form->scene().layers.test(layerIndex("normals")));
    QVERIFY(!form->scene().layers.test(layerIndex("evolute")));
    QCOMPARE(undoName(), QStringLiteral("Reload series.vorbel"));
}

QTEST_MAIN(TeacherSessionTest)
#include "teacher_session_test.moc"
