// The scene as the user keeps it: File > Save and Save As through their keys and Qt's file dialog,
// File > Open and a file dropped on the window, the title's mark of unsaved changes, the question
// before unsaved changes go, and Edit > Undo and Redo (Ctrl+Z, Ctrl+Shift+Z) over every kind of
// change the window makes.

#include <QDoubleSpinBox>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUrl>
#include <QWindow>
#include <QtTest>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "files/picture_export.h"
#include "files/scene_file.h"
#include "gui/curve_dialog.h"
#include "gui/tform1.h"
#include "render/layer_table.h"
#include "tests/gui/form_controls.h"
#include "tests/gui/user_input.h"

namespace {

// The form's own title, which a scene file's name follows.
const QString kFormTitle = QStringLiteral("Vor Bel     -   Jem Parrockx");

std::string readFile(const QString& path)
{
    std::ifstream in(path.toStdString(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool writeFile(const QString& path, const std::string& bytes)
{
    std::ofstream out(path.toStdString(), std::ios::binary);
    out << bytes;
    return static_cast<bool>(out);
}

// The title as the window system shows it: the mark of unsaved changes resolved.
QString shownTitle(const QWidget& window)
{
    return window.windowHandle()->title();
}

// Types `path` into the focused name field of the next file dialog and presses Return.
void answerFileDialog(const QString& path, QString* title = nullptr)
{
    userInput::onNextModal([=](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        QVERIFY(dialog != nullptr);
        QVERIFY(dialog->testOption(QFileDialog::DontUseNativeDialog));
        if (title != nullptr)
            *title = dialog->windowTitle();
        auto* field = qobject_cast<QLineEdit*>(userInput::focused());
        QVERIFY(field != nullptr);
        userInput::key(Qt::Key_A, Qt::ControlModifier);
        userInput::type(path);
        userInput::key(Qt::Key_Return);
    });
}

// Answers the next message box by the keyboard: Escape for Cancel, else Tab to the button and
// Space. Keeps the box's text.
void answerMessageBox(QMessageBox::StandardButton answer, QString* text = nullptr)
{
    userInput::onNextModal([=](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        QVERIFY(box != nullptr);
        if (text != nullptr)
            *text = box->text();
        if (answer == QMessageBox::Cancel) {
            userInput::key(Qt::Key_Escape);
            return;
        }
        QAbstractButton* button = box->button(answer);
        QVERIFY(button != nullptr);
        QVERIFY2(userInput::tabTo(button), "Tab never reaches the button");
        userInput::key(Qt::Key_Space);
    });
}

// Types `definition` into the curve dialog and presses Return.
void answerCurveDialog(const QString& definition)
{
    userInput::onNextModal([=](QWidget* modal) {
        auto* dialog = qobject_cast<CurveDialog*>(modal);
        QVERIFY(dialog != nullptr);
        userInput::key(Qt::Key_A, Qt::ControlModifier);
        userInput::type(definition);
        // The text is read off the window's thread: its finding comes when it is done.
        QTRY_VERIFY(!dialog->reading());
        userInput::key(Qt::Key_Return);
        if (dialog->isVisible())
            dialog->reject();
    });
}

// A file dragged from a file manager and let go over `target`.
void dropFile(QWidget* target, const QString& path)
{
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    QVERIFY(drop.isAccepted());
}

}  // namespace

class SceneCommandsTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void saveWritesWhatOpenBringsBack();
    void saveAsTakesTheSceneExtension();
    void badFileChangesNothing_data();
    void badFileChangesNothing();
    void titleMarksUnsavedChanges();
    void playAndItsSpeedMarkUnsavedChanges();
    void droppedFileOpens_data();
    void droppedFileOpens();
    void closingAsksAboutUnsavedChanges_data();
    void closingAsksAboutUnsavedChanges();
    void undoAndRedo_data();
    void undoAndRedo();
    void dragOfQIsOneStep();
    void typedCurveAddAndDeleteAreSteps();

private:
    // The focus on a control that leaves Ctrl+Z to the window, as the user clicks or tabs there.
    void focusAway();
    // A scene saved to `name` in the temporary folder after a few changes; returns its path.
    QString savedScene(const QString& name);
    void backToWindow();

    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<TForm1> form;
    std::unique_ptr<FormControls> ui;
};

void SceneCommandsTest::init()
{
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
    form = std::make_unique<TForm1>();
    ui = std::make_unique<FormControls>(*form);
    QVERIFY2(ui->missing().isEmpty(), qPrintable(ui->missing().join(QStringLiteral(", "))));
    QVERIFY(
        form->loadCurveFile(folder->filePath(QStringLiteral("curves.txt")).toStdString()).empty());
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    form->activateWindow();
    QVERIFY(userInput::waitForActive(form.get()));
}

void SceneCommandsTest::cleanup()
{
    ui.reset();
    form.reset();
    folder.reset();
}

void SceneCommandsTest::focusAway()
{
    QVERIFY(userInput::tabTo(ui->layerBox("curve")));
}

void SceneCommandsTest::backToWindow()
{
    form->activateWindow();
    QVERIFY(userInput::waitForActive(form.get()));
}

QString SceneCommandsTest::savedScene(const QString& name)
{
    const QString path = folder->filePath(name);
    QTest::mouseClick(ui->layerBox("pedal"), Qt::LeftButton);
    QTest::mouseClick(ui->PaintBox1, Qt::LeftButton, {}, QPoint(300, 150));
    userInput::key(Qt::Key_Plus);
    if (form->saveSceneTo(path).isEmpty())
        return path;
    return {};
}

void SceneCommandsTest::saveWritesWhatOpenBringsBack()
{
    // A scene of every kind of setting: a curve chosen, layers, Q, zoom, pan, k and d.
    userInput::typeIntoList(ui->ComboBox1, QStringLiteral("Cardiod"));
    userInput::key(Qt::Key_Return);
    QTest::mouseClick(ui->layerBox("pedal"), Qt::LeftButton);
    QTest::mouseClick(ui->layerBox("inverse"), Qt::LeftButton);
    QTest::mouseClick(ui->PaintBox1, Qt::LeftButton, {}, QPoint(300, 150));
    QTest::mouseClick(ui->SpeedButton1, Qt::LeftButton);
    QTest::mouseClick(ui->PaintBox1, Qt::LeftButton, {}, QPoint(100, 300));
    QTest::mouseClick(ui->SpeedButton1, Qt::LeftButton);
    QVERIFY(userInput::tabTo(ui->SpinEdit1));
    userInput::key(Qt::Key_A, Qt::ControlModifier);
    userInput::type(QStringLiteral("1.75"));
    QVERIFY(userInput::tabTo(ui->SpinEdit2));
    userInput::key(Qt::Key_A, Qt::ControlModifier);
    userInput::type(QStringLiteral("0.25"));
    focusAway();
    const Scene made = form->scene();
    QCOMPARE(made.inverseRadius, 1.75);
    QCOMPARE(made.offsetDistance, 0.25);
    QVERIFY(made.zoom != 1.0);

    // Ctrl+S without a scene file asks for a name.
    const QString path = folder->filePath(QStringLiteral("cardiod.vorbel"));
    QString dialogTitle;
    answerFileDialog(path, &dialogTitle);
    userInput::key(Qt::Key_S, Qt::ControlModifier);
    backToWindow();
    QCOMPARE(dialogTitle, QStringLiteral("Save Scene"));
    QVERIFY(QFile::exists(path));
    QCOMPARE(form->sceneFile(), path);
    QCOMPARE(readFile(path), sceneText(made));
    QCOMPARE(form->scene(), made);
    QCOMPARE(shownTitle(*form), kFormTitle + QStringLiteral(" \u2014 cardiod.vorbel"));

    // A fresh window opens it to the same scene.
    TForm1 other;
    QCOMPARE(other.openFile(path), QString());
    QCOMPARE(sceneText(other.scene()), sceneText(made));
    QCOMPARE(QString::fromLatin1(other.state().currentCurve()->name), QStringLiteral("Cardiod"));
    FormControls otherUi(other);
    for (std::size_t row = 0; row < kLayerCount; ++row)
        QVERIFY(otherUi.layerBoxes[row] == nullptr ||
                otherUi.layerBoxes[row]->isChecked() == made.layers.test(row));
    QCOMPARE(otherUi.SpinEdit1->value(), 1.75);
    QCOMPARE(otherUi.ComboBox1->currentText(), QStringLiteral("Cardiod"));

    // Changed and saved again with Ctrl+S: no dialog, the same file.
    QTest::mouseClick(ui->layerBox("pedal"), Qt::LeftButton);
    QVERIFY(form->isWindowModified());
    userInput::key(Qt::Key_S, Qt::ControlModifier);
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    QVERIFY(!form->isWindowModified());
    QCOMPARE(readFile(path), sceneText(form->scene()));
    QVERIFY(!form->scene().layers.test(layerIndex("pedal")));

    // The window's own scene changed back: opening brings the file's.
    userInput::key(Qt::Key_Minus);
    QVERIFY(form->scene() != made);
    QCOMPARE(form->openFile(path), QString());
    QCOMPARE(sceneText(form->scene()), readFile(path));
}

void SceneCommandsTest::saveAsTakesTheSceneExtension()
{
    const QString first = savedScene(QStringLiteral("first.vorbel"));
    QVERIFY(!first.isEmpty());
    QTest::mouseClick(ui->layerBox("normals"), Qt::LeftButton);

    // A name typed without an extension gets ".vorbel"; the new file becomes the window's.
    answerFileDialog(folder->filePath(QStringLiteral("second")));
    userInput::key(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    backToWindow();
    const QString second = folder->filePath(QStringLiteral("second.vorbel"));
    QCOMPARE(form->sceneFile(), second);
    QCOMPARE(readFile(second), sceneText(form->scene()));
    QVERIFY(!form->isWindowModified());
    // The first file keeps what was saved there.
    TForm1 other;
    QCOMPARE(other.openFile(first), QString());
    QVERIFY(!other.scene().layers.test(layerIndex("normals")));
}

void SceneCommandsTest::badFileChangesNothing_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("contents");  // none: no such file
    QTest::addColumn<QString>("reason");       // a part of the one line
    QTest::newRow("no such file") << "missing.vorbel" << QByteArray() << "cannot open";
    QTest::newRow("not a scene") << "notes.vorbel" << QByteArray("shopping: milk, bread\n")
                                 << "not a Vorbel scene";
    QTest::newRow("unknown curve")
        << "curve.vorbel" << QByteArray("vorbel-scene 1; curve = Nonesuch\n") << "Nonesuch";
    QTest::newRow("bad zoom") << "zoom.vorbel"
                              << QByteArray("vorbel-scene 1; curve = Circle; zoom = 0\n") << "zoom";
    QTest::newRow("item twice") << "twice.vorbel"
                                << QByteArray("vorbel-scene 1; zoom = 2; zoom = 3\n")
                                << "more than once";
    QTest::newRow("bad definition")
        << "define.vorbel" << QByteArray("vorbel-scene 1; define = \"x(t) = son(t); y(t) = t\"\n")
        << "son";
    QTest::newRow("picture without a scene")
        << "plain.svg" << QByteArray("<?xml version=\"1.0\"?><svg></svg>\n") << "without";
}

void SceneCommandsTest::badFileChangesNothing()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, contents);
    QFETCH(QString, reason);
    const QString path = folder->filePath(name);
    if (!contents.isEmpty())
        QVERIFY(writeFile(path, contents.toStdString()));
    // An opened scene with one step made since: all of it must stay.
    const QString opened = savedScene(QStringLiteral("kept.vorbel"));
    QVERIFY(!opened.isEmpty());
    QTest::mouseClick(ui->layerBox("evolute"), Qt::LeftButton);
    const Scene before = form->scene();
    QAction* undo = ui->action("actionUndo");
    const QString undoText = undo->text();
    const QString title = shownTitle(*form);
    const int repaints = form->repaintCount();

    const QString why = form->openFile(path);
    QVERIFY2(why.contains(reason), qPrintable(why));
    QVERIFY2(!why.contains(QLatin1Char('\n')), qPrintable(why));
    QCOMPARE(form->scene(), before);
    QCOMPARE(form->sceneFile(), opened);
    QCOMPARE(undo->text(), undoText);
    QCOMPARE(shownTitle(*form), title);
    QVERIFY(form->isWindowModified());
    QCOMPARE(form->repaintCount(), repaints);
    QVERIFY(ui->layerBox("evolute")->isChecked());

    // The one undo step there was is still the last.
    focusAway();
    userInput::key(Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(!form->scene().layers.test(layerIndex("evolute")));
    QVERIFY(!form->isWindowModified());
}

void SceneCommandsTest::titleMarksUnsavedChanges()
{
    QCOMPARE(shownTitle(*form), kFormTitle);
    // Without a scene file a change marks nothing.
    QTest::mouseClick(ui->layerBox("pedal"), Qt::LeftButton);
    QCOMPARE(shownTitle(*form), kFormTitle);

    const QString path = folder->filePath(QStringLiteral("marked.vorbel"));
    QVERIFY(writeFile(path, "vorbel-scene 1; curve = Sine; layers = curve,normals; zoom = 2\n"));
    QCOMPARE(form->openFile(path), QString());
    const QString clean = kFormTitle + QStringLiteral(" \u2014 marked.vorbel");
    QCOMPARE(shownTitle(*form), clean);
    QVERIFY(!form->isWindowModified());

    // A change marks it; undoing the change takes the mark away, redoing brings it back.
    QTest::mouseClick(ui->layerBox("tangents"), Qt::LeftButton);
    QVERIFY(form->isWindowModified());
    QCOMPARE(shownTitle(*form), clean + QLatin1Char('*'));
    userInput::key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(shownTitle(*form), clean);
    userInput::key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(shownTitle(*form), clean + QLatin1Char('*'));
    // Saving clears it.
    userInput::key(Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(shownTitle(*form), clean);
    QVERIFY(readFile(path).find("tangents") != std::string::npos);
    // Undoing past the save marks it again: the window no longer shows what the file holds.
    userInput::key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(shownTitle(*form), clean + QLatin1Char('*'));
}

void SceneCommandsTest::playAndItsSpeedMarkUnsavedChanges()
{
    // Play and its seconds per run are saved with the scene but make no undo step: they must
    // still mark the scene unsaved, or closing would lose them without a word.
    const QString path = folder->filePath(QStringLiteral("played.vorbel"));
    QVERIFY(writeFile(path, "vorbel-scene 1; curve = Circle; layers = curve\n"));
    QCOMPARE(form->openFile(path), QString());
    QVERIFY(!form->isWindowModified());
    auto* speed = form->findChild<QDoubleSpinBox*>(QStringLiteral("speedBox"));
    auto* play = form->findChild<QPushButton*>(QStringLiteral("playButton"));
    QVERIFY(speed != nullptr && play != nullptr);

    QVERIFY(userInput::tabTo(speed));
    userInput::key(Qt::Key_A, Qt::ControlModifier);
    userInput::type(QStringLiteral("4"));
    userInput::key(Qt::Key_Return);
    QCOMPARE(form->scene().animation.runSeconds, 4.0);
    QVERIFY(form->isWindowModified());
    userInput::key(Qt::Key_S, Qt::ControlModifier);
    QVERIFY(!form->isWindowModified());
    QVERIFY(readFile(path).find("4") != std::string::npos);

    // Play marks it; Pause, back to what the file says, takes the mark away, though t moved.
    QTest::mouseClick(play, Qt::LeftButton);
    QCOMPARE(form->scene().animation.playing, std::string(kPlayT));
    QVERIFY(form->isWindowModified());
    QTest::qWait(100);
    QTest::mouseClick(play, Qt::LeftButton);
    QVERIFY(form->scene().animation.playing.empty());
    // Switching the t-cursor on with Play was a step of its own.
    userInput::key(Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(!form->scene().tCursor);
    QVERIFY(!form->isWindowModified());

    // Asked when closing with only the speed changed.
    QVERIFY(userInput::tabTo(speed));
    userInput::key(Qt::Key_Up);
    QVERIFY(form->isWindowModified());
    QString question;
    answerMessageBox(QMessageBox::Discard, &question);
    userInput::key(Qt::Key_Q, Qt::ControlModifier);
    QVERIFY2(question.contains(QLatin1String("played.vorbel")), qPrintable(question));
}

void SceneCommandsTest::droppedFileOpens_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("becomesTheSceneFile");
    QTest::newRow("scene file") << "dropped.vorbel" << true;
    // A picture brings its scene back; Save then asks for a scene file.
    QTest::newRow("PNG picture") << "dropped.png" << false;
    QTest::newRow("SVG picture") << "dropped.svg" << false;
}

void SceneCommandsTest::droppedFileOpens()
{
    QFETCH(QString, name);
    QFETCH(bool, becomesTheSceneFile);
    // The scene to drop, written by a window of its own.
    TForm1 writer;
    ViewSetup setup;
    setup.curveIndex = writer.state().curveIndexByName("Lissajous");
    setup.zoom = 1.5;
    setup.qX = 0.25;
    setup.inverseRadius = 3.0;
    writer.applyView(setup, layersNamed({"curve", "doddle", "caustic"}));
    const QString path = folder->filePath(name);
    const std::string bytes = name.endsWith(QLatin1String(".vorbel")) ? sceneText(writer.scene())
                              : name.endsWith(QLatin1String(".png"))
                                  ? pngPicture(writer.scene(), 120, 90)
                                  : svgPicture(writer.scene(), 120, 90);
    QVERIFY(writeFile(path, bytes));

    dropFile(form.get(), path);
    QCOMPARE(sceneText(form->scene()), sceneText(writer.scene()));
    QCOMPARE(ui->ComboBox1->currentText(), QStringLiteral("lissajous"));
    QVERIFY(ui->layerBox("caustic")->isChecked());
    QCOMPARE(ui->SpinEdit1->value(), 3.0);
    QCOMPARE(form->sceneFile(), becomesTheSceneFile ? path : QString());
    // A scene file starts the history afresh: there is nothing before it to undo. A picture's
    // scene comes in as a step like any other.
    focusAway();
    userInput::key(Qt::Key_Z, Qt::ControlModifier);
    if (becomesTheSceneFile) {
        QCOMPARE(sceneText(form->scene()), sceneText(writer.scene()));
        QVERIFY(!ui->action("actionUndo")->isEnabled());
        return;
    }
    QCOMPARE(QString::fromLatin1(form->state().currentCurve()->name), QStringLiteral("Circle"));
    QCOMPARE(form->scene().layers, layersNamed({"curve"}));
}

void SceneCommandsTest::closingAsksAboutUnsavedChanges_data()
{
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::newRow("Cancel") << QMessageBox::Cancel;
    QTest::newRow("Discard") << QMessageBox::Discard;
    QTest::newRow("Save") << QMessageBox::Save;
}

void SceneCommandsTest::closingAsksAboutUnsavedChanges()
{
    QFETCH(QMessageBox::StandardButton, answer);
    const QString path = savedScene(QStringLiteral("open.vorbel"));
    QVERIFY(!path.isEmpty());
    const std::string saved = readFile(path);
    QTest::mouseClick(ui->layerBox("involute"), Qt::LeftButton);
    const Scene changed = form->scene();

    QString question;
    answerMessageBox(answer, &question);
    userInput::key(Qt::Key_Q, Qt::ControlModifier);
    QVERIFY2(question.contains(QLatin1String("open.vorbel")), qPrintable(question));
    QCOMPARE(form->isVisible(), answer == QMessageBox::Cancel);
    QCOMPARE(form->scene(), changed);
    QCOMPARE(readFile(path), answer == QMessageBox::Save ? sceneText(changed) : saved);
    if (answer != QMessageBox::Cancel)
        return;

    // Still open, still marked; asked again, the user lets the changes go.
    QVERIFY(form->isWindowModified());
    backToWindow();
    answerMessageBox(QMessageBox::Discard);
    userInput::key(Qt::Key_Q, Qt::ControlModifier);
    QVERIFY(!form->isVisible());
    QCOMPARE(readFile(path), saved);
}

void SceneCommandsTest::undoAndRedo_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("layer box") << "layer box";
    QTest::newRow("layer menu action") << "layer action";
    QTest::newRow("k typed") << "k";
    QTest::newRow("d stepped by arrows") << "d";
    QTest::newRow("curve typed into the list") << "curve";
    QTest::newRow("zoom in key") << "zoom";
    QTest::newRow("zoom click") << "zoom click";
    QTest::newRow("wheel notches") << "wheel";
    QTest::newRow("reset view") << "reset";
}

void SceneCommandsTest::undoAndRedo()
{
    QFETCH(QString, change);
    // Somewhere to come back to that is not the opening scene.
    QTest::mouseClick(ui->PaintBox1, Qt::LeftButton, {}, QPoint(100, 100));
    userInput::key(Qt::Key_Plus);
    const Scene before = form->scene();
    const int curves = ui->ComboBox1->count();
    // The list shows no name until a curve is chosen there.
    QString listBefore = ui->ComboBox1->currentText();

    if (change == QLatin1String("layer box")) {
        QTest::mouseClick(ui->layerBox("orthotomic"), Qt::LeftButton);
    } else if (change == QLatin1String("layer action")) {
        userInput::chooseFromMenu(ui->menuBar, ui->menu("menuLayers"),
                                  ui->layerAction("tangent-evolute"));
    } else if (change == QLatin1String("k")) {
        // Each keystroke that makes a number changes k; together they are one step.
        QVERIFY(userInput::tabTo(ui->SpinEdit1));
        userInput::key(Qt::Key_A, Qt::ControlModifier);
        userInput::type(QStringLiteral("2.25"));
        userInput::key(Qt::Key_Return);
        QCOMPARE(form->scene().inverseRadius, 2.25);
    } else if (change == QLatin1String("d")) {
        QVERIFY(userInput::tabTo(ui->SpinEdit2));
        for (int i = 0; i < 3; ++i)
            userInput::key(Qt::Key_Up);
        QCOMPARE(form->scene().offsetDistance, 0.8);
    } else if (change == QLatin1String("curve")) {
        userInput::typeIntoList(ui->ComboBox1, QStringLiteral("Clover"));
        userInput::key(Qt::Key_Return);
        QCOMPARE(QString::fromLatin1(form->state().currentCurve()->name), QStringLiteral("Clover"));
    } else if (change == QLatin1String("zoom")) {
        userInput::key(Qt::Key_Plus);
    } else if (change == QLatin1String("zoom click")) {
        QTest::mouseClick(ui->SpeedButton1, Qt::LeftButton);
        QTest::mouseClick(ui->PaintBox1, Qt::RightButton, {}, QPoint(400, 100));
        QTest::mouseClick(ui->SpeedButton1, Qt::LeftButton);
    } else if (change == QLatin1String("wheel")) {
        // Notches in a row are one step.
        for (int i = 0; i < 3; ++i)
            userInput::wheel(ui->PaintBox1, QPoint(200, 300), QWheelEvent::DefaultDeltasPerStep);
        QCOMPARE(form->scene().zoom, before.zoom * 1.25 * 1.25 * 1.25);
    } else {
        QTest::mouseClick(ui->SpeedButton2, Qt::LeftButton);
    }
    const Scene after = form->scene();
    const QString listAfter = ui->ComboBox1->currentText();
    QVERIFY(after != before);
    // Once the curve itself has changed, the list names the curve each step shows.
    if (after.curve != before.curve)
        listBefore = QString::fromLatin1(before.curve->name);
    focusAway();

    const auto showsScene = [&](const Scene& scene, const QString& listText) {
        QCOMPARE(form->scene(), scene);
        for (std::size_t row = 0; row < kLayerCount; ++row) {
            if (ui->layerBoxes[row] != nullptr)
                QCOMPARE(ui->layerBoxes[row]->isChecked(), scene.layers.test(row));
            QCOMPARE(ui->layerActions[row]->isChecked(), scene.layers.test(row));
        }
        QCOMPARE(ui->SpinEdit1->value(), scene.inverseRadius);
        QCOMPARE(ui->SpinEdit2->value(), scene.offsetDistance);
        QCOMPARE(ui->ComboBox1->currentText(), listText);
        QCOMPARE(ui->ComboBox1->count(), curves);
    };
    int repaints = form->repaintCount();
    userInput::key(Qt::Key_Z, Qt::ControlModifier);
    showsScene(before, listBefore);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(form->repaintCount(), ++repaints);
    userInput::key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    showsScene(after, listAfter);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(form->repaintCount(), ++repaints);
    // And back once more, through the Edit menu.
    userInput::chooseFromMenu(ui->menuBar, ui->menu("menuEdit"), ui->action("actionUndo"));
    showsScene(before, listBefore);
    if (QTest::currentTestFailed())
        return;
}

void SceneCommandsTest::dragOfQIsOneStep()
{
    const Point3 start = form->scene().pedalPoint;
    QTest::mousePress(ui->PaintBox1, Qt::LeftButton, {}, QPoint(100, 120));
    for (const QPoint at : {QPoint(120, 140), QPoint(160, 150), QPoint(200, 210)})
        QTest::mouseMove(ui->PaintBox1, at);
    QTest::mouseRelease(ui->PaintBox1, Qt::LeftButton, {}, QPoint(200, 210));
    const Point3 end = form->scene().pedalPoint;
    QVERIFY(end.x != start.x && end.y != start.y);

    userInput::key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(form->scene().pedalPoint.x, start.x);
    QCOMPARE(form->scene().pedalPoint.y, start.y);
    QVERIFY(!ui->action("actionUndo")->isEnabled());
    userInput::key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(form->scene().pedalPoint.x, end.x);
    QCOMPARE(form->scene().pedalPoint.y, end.y);

    // A press without a move puts Q under the pointer: a step too.
    QTest::mouseClick(ui->PaintBox1, Qt::LeftButton, {}, QPoint(300, 300));
    QVERIFY(form->scene().pedalPoint.x != end.x);
    userInput::key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(form->scene().pedalPoint.x, end.x);

    // An undo while Q is held ends the drag: the scene is the one before the undone step, and
    // the release makes no step of the drag's moves on top of it.
    QTest::mouseClick(ui->layerBox("pedal"), Qt::LeftButton);
    const Scene switched = form->scene();
    QTest::mousePress(ui->PaintBox1, Qt::LeftButton, {}, QPoint(50, 60));
    QTest::mouseMove(ui->PaintBox1, QPoint(70, 90));
    userInput::key(Qt::Key_Z, Qt::ControlModifier);
    QTest::mouseMove(ui->PaintBox1, QPoint(90, 120));
    QTest::mouseRelease(ui->PaintBox1, Qt::LeftButton, {}, QPoint(90, 120));
    QVERIFY(!form->scene().layers.test(layerIndex("pedal")));
    QCOMPARE(form->scene().pedalPoint.x, end.x);
    QVERIFY(ui->action("actionRedo")->isEnabled());
    userInput::key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(form->scene(), switched);
}

void SceneCommandsTest::typedCurveAddAndDeleteAreSteps()
{
    const QString curveFile = folder->filePath(QStringLiteral("curves.txt"));
    const int builtIns = ui->ComboBox1->count();
    QTest::mouseClick(ui->layerBox("pedal"), Qt::LeftButton);
    const Scene before = form->scene();

    // Added: listed, current, saved in the curve file.
    answerCurveDialog(QStringLiteral("r(t) = 1 + cos(4*t)/3; name = Flower"));
    userInput::key(Qt::Key_N, Qt::ControlModifier);
    backToWindow();
    QCOMPARE(ui->ComboBox1->count(), builtIns + 1);
    QCOMPARE(QString::fromLatin1(form->state().currentCurve()->name), QStringLiteral("Flower"));
    QCOMPARE(readFile(curveFile), std::string("r(t) = 1 + cos(4*t)/3; name = Flower\n"));
    QVERIFY(form->scene().layers.test(layerIndex("pedal")));

    // Undone: gone from the list and the file, the scene before it back.
    focusAway();
    userInput::key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(ui->ComboBox1->count(), builtIns);
    QCOMPARE(ui->ComboBox1->findText(QStringLiteral("Flower")), -1);
    QCOMPARE(readFile(curveFile), std::string());
    QCOMPARE(form->scene(), before);
    QVERIFY(!ui->action("actionDeleteCurve")->isEnabled());

    // Redone: back again.
    userInput::key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(ui->ComboBox1->count(), builtIns + 1);
    QCOMPARE(QString::fromLatin1(form->state().currentCurve()->name), QStringLiteral("Flower"));
    QCOMPARE(readFile(curveFile), std::string("r(t) = 1 + cos(4*t)/3; name = Flower\n"));

    // Deleted from the Curves menu, with no question: the first curve is current.
    userInput::key(Qt::Key_Plus);
    const Scene flower = form->scene();
    userInput::chooseFromMenu(ui->menuBar, ui->menu("menuCurves"), ui->action("actionDeleteCurve"));
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    QCOMPARE(ui->ComboBox1->findText(QStringLiteral("Flower")), -1);
    QCOMPARE(QString::fromLatin1(form->state().currentCurve()->name), QStringLiteral("Circle"));
    QCOMPARE(readFile(curveFile), std::string());

    // Undone: listed, saved and shown as it was, view and all.
    userInput::key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(ui->ComboBox1->count(), builtIns + 1);
    QCOMPARE(ui->ComboBox1->currentText(), QStringLiteral("Flower"));
    QCOMPARE(readFile(curveFile), std::string("r(t) = 1 + cos(4*t)/3; name = Flower\n"));
    QCOMPARE(QString::fromLatin1(form->state().currentCurve()->name), QStringLiteral("Flower"));
    QCOMPARE(form->state().currentIndex(), builtIns);
    QCOMPARE(form->scene().zoom, flower.zoom);
    QCOMPARE(form->scene().layers, flower.layers);
    QVERIFY(ui->action("actionDeleteCurve")->isEnabled());
}

QTEST_MAIN(SceneCommandsTest)
#include "scene_commands_test.moc"
