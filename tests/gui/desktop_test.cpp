// The window's desktop conventions and the faults a new user met, driven as the user drives them:
// clicks and wheel turns on the widget under the pointer, keys to the widget that has the focus,
// menus opened and chosen with the pointer.

#include <QAbstractItemView>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "canvas/raster_canvas.h"
#include "files/picture_export.h"
#include "files/raster_image.h"
#include "form_controls.h"
#include "gui/command_line.h"
#include "gui/tform1.h"
#include "gui/unit2.h"
#include "render/layer_table.h"
#include "render/layers/osculating.h"
#include "render/plot.h"
#include "user_input.h"

namespace {

// The layers' pens in the dark theme, from their rows.
constexpr Rgb kCurveColor = kLayers[layerIndex("curve")].color;
// The lookup by name runs at compile time. An index outside the table would not compile in a
// constant expression, so these colours cannot be read from past the rows.
constexpr Rgb kPedalColor = kLayers[layerIndex("pedal")].color;

// The drawing area and the window when they open (pixels).
const QSize kOpeningArea(475, 455);
constexpr int kOpeningWindowWidth = 475;
// The height of Splitter1 alone, which holds the drawing area and the strip of controls. The menu
// bar, Panel5, tRow and the status bar come on top of it, as windowGrowsOnlyByTheNewBars adds them
// up.
constexpr int kFormHeight = 577;
// The help window's width in its form.
constexpr int kHelpFormWidth = 1284;
// The figures below are reached through a few rounded operations.
constexpr double kTolerance = 1e-12;

// copy() makes a deep copy, so the result keeps the pixels of this moment when the canvas is drawn
// again. The wheel test relies on this: it takes the opening picture, zooms in and out, and
// compares the two.
QImage shownImage(const PaintBox& box)
{
    return rasterImage(box.canvas()).copy();
}

// The world point under pixel (x, y) of the drawing area as it is now.
Point3 worldAt(const TForm1& form, const PaintBox& box, int x, int y)
{
    // The mapping is built anew at each call from the state and the canvas size. Calling this
    // before and after a zoom with the same pixel therefore tells whether the world point under
    // the pointer has moved.
    return form.state().screenMapping(box.canvas().width(), box.canvas().height()).toWorld(x, y);
}

// The text comes by value, so the caller's string keeps its mnemonic marks: "&Curves" goes in and
// "Curves" comes out. It strips every ampersand, so a caption with a literal "&&" would lose both.
QString plain(QString text)
{
    return text.remove(QLatin1Char('&'));
}

}  // namespace

// QtTest runs the private slots as tests, calling init before and cleanup after each test function
// and each of its data rows. A slot whose name ends in _data is not a test: it fills the table of
// rows for the slot named without that ending, which reads its row with QFETCH. Since every row
// gets a new window, a test may leave zoom mode, layers and pan as they are. What outlives the
// window, such as QSettings, the clipboard and the caret's flash time, has to be handled by the
// test that touches it.
class DesktopTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    // The window as it opens.
    void windowGrowsOnlyByTheNewBars();
    void stripControlsKeepTheirPlaces_data();
    void stripControlsKeepTheirPlaces();
    void windowCannotShrinkAwayTheDrawingAreaOrControls();

    // The faults.
    void helpWindowOpensAtItsFormsWidth();
    void helpWindowComesBackAsItWasLeft();
    void enterPressesTheFocusedButton_data();
    void enterPressesTheFocusedButton();
    void focusedMemoShowsItsCaret_data();
    void focusedMemoShowsItsCaret();
    void magnifierStaysPressedWhileZoomModeIsOn();
    void unknownCurveNameIsReportedOnTheStatusLine();
    void layersMenuShowsACheckBoxBesideEachSwatch();

    // The menus.
    void menuBarHoldsTheMenus();
    void viewCommands_data();
    void viewCommands();
    void zoomModeActionFollowsTheRecord_data();
    void zoomModeActionFollowsTheRecord();
    void equalScalesDrawTheCircleRoundAndAreRemembered();
    void lightThemeFromTheMenuAndBack();
    void layerActionsAndBoxesMoveTogether_data();
    void layerActionsAndBoxesMoveTogether();
    void exportPicture_data();
    void exportPicture();
    void exportRefusesAnUnknownExtension();
    void exportKeepsItsScaleAndHidesItForTikz();
    void copyPicture();
    void copyInATextFieldCopiesText();
    void aboutNamesTheVersion();
    void quitClosesTheWindow();

    // The row of the associated curves.
    void newLayerBoxes_data();
    void newLayerBoxes();
    void parameterBoxes_data();
    void parameterBoxes();

    // The pointer.
    void wheelZoomsAboutThePointer();
    void wheelAddsUpFineSteps();
    void statusLine();
    void zoomCursor();
    void tooltips();

    // The command line.
    void commandLineView();

private:
    // Declared before ui, which is built on *form: members are destroyed in reverse order, so the
    // controls' table goes before the window even when cleanup has not run.
    std::unique_ptr<TForm1> form;
    std::unique_ptr<FormControls> ui;
};

// Builds the window, finds its controls and gives it the keyboard. A check that fails here makes
// QtTest skip the test function for this row, so the tests can use ui's members and send keys
// without checking the set-up again.
void DesktopTest::init()
{
    form = std::make_unique<TForm1>();
    ui = std::make_unique<FormControls>(*form);
    // Comes before the window is shown, because the tests use the members of ui directly. The
    // message lists the names that were not found.
    QVERIFY2(ui->missing().isEmpty(), qPrintable(ui->missing().join(QStringLiteral(", "))));
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    form->activateWindow();
    // Keys go to the widget that has the focus, and a window has none until it is active. Without
    // this wait the first key of a test could go nowhere.
    QVERIFY(userInput::waitForActive(form.get()));
    QVERIFY(userInput::focused() != nullptr);
}

void DesktopTest::cleanup()
{
    // In this order because ui was built on the window that the next line destroys.
    ui.reset();
    form.reset();
}

// Checks that the bars are stacked without gap or overlap and that the splitter keeps its height
// of 577, so the bars are paid for by a taller window and not by a smaller drawing area.
void DesktopTest::windowGrowsOnlyByTheNewBars()
{
    QCOMPARE(ui->PaintBox1->size(), kOpeningArea);
    QCOMPARE(form->width(), kOpeningWindowWidth);
    // The t-cursor's row lies between the associated curves and the status bar.
    const QWidget* tRow = form->findChild<QWidget*>(QStringLiteral("tRow"));
    QVERIFY(tRow != nullptr);
    QCOMPARE(form->height(), kFormHeight + ui->menuBar->height() + ui->Panel5->height() +
                                 tRow->height() + ui->statusBar->height());
    QCOMPARE(ui->menuBar->geometry().top(), 0);
    QCOMPARE(ui->Splitter1->geometry().top(), ui->menuBar->height());
    QCOMPARE(ui->Splitter1->height(), kFormHeight);
    // QRect::bottom() is the last row inside the rectangle, top + height - 1, hence the + 1. With
    // a menu bar 22 pixels high the splitter covers rows 22 to 598 and Panel5 starts at 599.
    QCOMPARE(ui->Panel5->geometry().top(), ui->Splitter1->geometry().bottom() + 1);
    QCOMPARE(ui->statusBar->geometry().bottom(), form->height() - 1);
}

// The rows fit together: Panel2 and Panel3 are 201 + 274 = 475 pixels wide, the window's opening
// width, and Memo1 ends at 21 + 33 = 54, where Memo2 starts and runs to 114, the panels' height. A
// change to one row usually means a change to its neighbour.
void DesktopTest::stripControlsKeepTheirPlaces_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QRect>("geometry");
    // Where the form puts them, within their panels. Check boxes may be wider than in the form
    // where the font's substitute is wider.
    QTest::newRow("SpeedButton1") << "SpeedButton1" << QRect(168, 4, 25, 25);
    QTest::newRow("SpeedButton2") << "SpeedButton2" << QRect(168, 28, 25, 25);
    QTest::newRow("Button1") << "Button1" << QRect(0, 96, 17, 17);
    QTest::newRow("ComboBox1") << "ComboBox1" << QRect(0, 1, 274, 21);
    // A width of 0 marks a control whose width is not compared; its position and height still are.
    QTest::newRow("CheckBox1") << "CheckBox1" << QRect(2, 2, 0, 17);
    QTest::newRow("CheckBox3") << "CheckBox3" << QRect(2, 34, 0, 17);
    QTest::newRow("CheckBox4") << "CheckBox4" << QRect(74, 2, 0, 17);
    QTest::newRow("CheckBox7") << "CheckBox7" << QRect(74, 66, 0, 17);
    QTest::newRow("Panel2") << "Panel2" << QRect(0, 0, 201, 114);
    QTest::newRow("Panel3") << "Panel3" << QRect(201, 0, 274, 114);
    QTest::newRow("Memo1") << "Memo1" << QRect(0, 21, 274, 33);
    QTest::newRow("Memo2") << "Memo2" << QRect(0, 54, 274, 60);
}

void DesktopTest::stripControlsKeepTheirPlaces()
{
    QFETCH(QString, control);
    QFETCH(QRect, geometry);
    const QWidget* widget = form->findChild<QWidget*>(control);
    QVERIFY(widget != nullptr);
    // pos() is relative to the parent widget, which is why the table gives places within the
    // panels and not within the window.
    QCOMPARE(widget->pos(), geometry.topLeft());
    QCOMPARE(widget->height(), geometry.height());
    if (geometry.width() > 0)
        QCOMPARE(widget->width(), geometry.width());
}

void DesktopTest::helpWindowOpensAtItsFormsWidth()
{
    // The offscreen screen is narrower than the form: the window takes the screen's width.
    const int available = form->screen()->availableGeometry().width();
    QTest::mouseClick(ui->Button1, Qt::LeftButton);
    TForm2* help = form->helpWindow();
    QVERIFY(help != nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(help));
    // The smaller of the two widths: a screen 800 pixels wide gives 800, one 1920 pixels wide
    // gives 1284. Taking the width from the screen lets the test run on either.
    QCOMPARE(help->width(), qMin(kHelpFormWidth, available));
    // The text wraps at whole words, not at every letter.
    QVERIFY(help->Memo1->document()->findBlockByNumber(0).layout()->lineCount() == 1);
}

// Leaves the help window in a state unlike its opening one, closes it, reopens it and compares
// geometry, splitter and text. Each value is read back after it is set, since the widgets may
// adjust what they are asked for.
void DesktopTest::helpWindowComesBackAsItWasLeft()
{
    QTest::mouseClick(ui->Button1, Qt::LeftButton);
    // A QPointer turns null if the window is destroyed, so closing the help window cannot leave
    // this test with a dangling pointer.
    QPointer<TForm2> help = form->helpWindow();
    QVERIFY(userInput::waitForActive(help));
    // The user moves and sizes the window, moves the splitter and scrolls the text. (The
    // offscreen platform has no window manager to move it; the end-to-end test moves it as one.)
    const QRect placed(123, 45, 520, 380);
    help->setGeometry(placed);
    help->Splitter1->setSizes({60, 300});
    // setSizes shares out the space there is, so the sizes that result may differ from 60 and 300.
    // The comparison after reopening needs the real ones.
    const QList<int> splitter = help->Splitter1->sizes();
    QScrollBar* scroll = help->Memo1->verticalScrollBar();
    scroll->setValue(scroll->maximum() / 2);
    const int scrolled = scroll->value();
    // Proves that the text is long enough to scroll. With a text that fits the window the position
    // would stay 0, and finding the same top line later would prove nothing.
    QVERIFY(scrolled > 0);
    const QString topLine = help->Memo1->cursorForPosition(QPoint(0, 0)).block().text();

    // Escape closes it; "?" brings it back.
    QVERIFY(userInput::focused() != nullptr && userInput::focused()->window() == help);
    // The key goes to the focused widget, so the check above makes sure that this is inside the
    // help window. Otherwise Escape would be sent to the main window.
    userInput::key(Qt::Key_Escape);
    QVERIFY(!help->isVisible());
    QTest::mouseClick(ui->Button1, Qt::LeftButton);
    // The same object must come back, not a new window with the old measurements copied to it.
    QCOMPARE(form->helpWindow(), help.data());
    QVERIFY(QTest::qWaitForWindowExposed(help));
    QCOMPARE(help->geometry(), placed);
    QCOMPARE(help->Splitter1->sizes(), splitter);
    // The same line of the text at the top: the text lays its paragraphs out as it shows them,
    // so the scroll bar's count of lines above it may differ.
    QCOMPARE(help->Memo1->cursorForPosition(QPoint(0, 0)).block().text(), topLine);

    // F1 is the same as "?" and leaves it where it is.
    form->activateWindow();
    // The main window has to be active again before F1, so that the key is pressed there and not
    // in the help window.
    QVERIFY(userInput::waitForActive(form.get()));
    userInput::key(Qt::Key_F1);
    QCOMPARE(help->geometry(), placed);
    QVERIFY(help->isVisible());
}

// Three buttons by three keys, nine rows. The names are given as plain C strings, which QTestData
// stores as QString, matching the column's type.
void DesktopTest::enterPressesTheFocusedButton_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    for (const char* name : {"Button1", "SpeedButton1", "SpeedButton2"}) {
        QTest::addRow("Return on %s", name) << name << Qt::Key_Return << Qt::KeyboardModifiers();
        // A real keypad Enter arrives with KeypadModifier set, so a handler that compares the
        // modifiers strictly would miss it. The row sends the key as the hardware does.
        QTest::addRow("keypad Enter on %s", name)
            << name << Qt::Key_Enter << Qt::KeyboardModifiers(Qt::KeypadModifier);
        QTest::addRow("Space on %s", name) << name << Qt::Key_Space << Qt::KeyboardModifiers();
    }
}

// Each button has its own proof that it was pressed: the help window is visible, zoom mode is on
// without a repaint, or the pan is back at 0 with exactly one repaint.
void DesktopTest::enterPressesTheFocusedButton()
{
    QFETCH(QString, button);
    QFETCH(Qt::Key, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QAbstractButton* target = form->findChild<QAbstractButton*>(button);
    QVERIFY(target != nullptr);
    // Pan first, so the reset has something to undo.
    QTest::mouseClick(ui->SpeedButton1, Qt::LeftButton);
    // The middle click pans because zoom mode was switched on just before. The next click switches
    // the mode off again, so that a later press of SpeedButton1 has to turn it from 0 to 1.
    QTest::mouseClick(ui->PaintBox1, Qt::MiddleButton, {}, QPoint(400, 100));
    QTest::mouseClick(ui->SpeedButton1, Qt::LeftButton);
    QVERIFY(form->scene().panOffset.x != 0.0);

    QVERIFY2(userInput::tabTo(target), "Tab never reaches the button");
    // Counted after the clicks and the tabbing, so the difference is the work of the one key press
    // below.
    const int before = form->repaintCount();
    userInput::key(key, modifiers);
    if (target == ui->Button1) {
        QVERIFY(form->helpWindow() != nullptr && form->helpWindow()->isVisible());
    } else if (target == ui->SpeedButton1) {
        QCOMPARE(form->state().zoomMode, 1);
        QCOMPARE(form->repaintCount(), before);
    } else {
        QCOMPARE(form->scene().panOffset.x, 0.0);
        QCOMPARE(form->repaintCount(), before + 1);
    }
}

void DesktopTest::focusedMemoShowsItsCaret_data()
{
    QTest::addColumn<QString>("memo");
    QTest::newRow("formula") << "Memo1";
    QTest::newRow("description") << "Memo2";
    // A marker for the test's own branch, not the name of a widget: this text lives in the help
    // window and is not looked up by name.
    QTest::newRow("help text") << "help";
}

// Grabs the memo with and without the focus and requires the pictures to differ, then drives the
// caret by keyboard. The two branches take the pictures in opposite order, since the help text has
// the focus from the start while the strip's memos gain it by Tab.
void DesktopTest::focusedMemoShowsItsCaret()
{
    QFETCH(QString, memo);
    // A caret that does not blink: what the screen shows does not depend on the moment.
    QApplication::setCursorFlashTime(0);
    QPlainTextEdit* target = nullptr;
    QImage unfocused;
    if (memo == QLatin1String("help")) {
        // The text is the help window's one control: it has the focus while the window is active.
        QTest::mouseClick(ui->Button1, Qt::LeftButton);
        target = form->helpWindow()->Memo1;
        QVERIFY(userInput::waitForActive(form->helpWindow()));
        QCOMPARE(userInput::focused(), target);
        const QImage focused = target->grab().toImage();
        form->activateWindow();
        QVERIFY(userInput::waitForActive(form.get()));
        unfocused = target->grab().toImage();
        QVERIFY2(focused != unfocused, "the focused text looks as it does without the focus");
        form->helpWindow()->activateWindow();
        // Gives the focus back to the help text, because the keyboard part below is shared by both
        // branches and sends its keys to whatever has the focus.
        QVERIFY(userInput::waitForActive(form->helpWindow()));
    } else {
        target = form->findChild<QPlainTextEdit*>(memo);
        QVERIFY(target != nullptr);
        unfocused = target->grab().toImage();
        QVERIFY2(userInput::tabTo(target), "Tab never reaches the memo");
        QVERIFY2(target->grab().toImage() != unfocused,
                 "the focused memo looks as it does without the focus");
    }
    QCOMPARE(userInput::focused(), target);
    // A text that cannot be edited shows a caret and takes the cursor keys when this flag is set;
    // being selectable by mouse is not enough.
    QVERIFY(target->textInteractionFlags().testFlag(Qt::TextSelectableByKeyboard));

    // The keyboard moves the caret and selects; the text stays as it is.
    const QString text = target->toPlainText();
    const int start = target->textCursor().position();
    userInput::key(Qt::Key_End, Qt::ControlModifier);
    QVERIFY(target->textCursor().position() > start);
    // Selects from the end back to the start, so the whole text is selected when the "x" is typed.
    // An editable memo would then be left with "x" alone, which the comparison of the texts would
    // catch.
    userInput::key(Qt::Key_Home, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(target->textCursor().hasSelection());
    userInput::type(QStringLiteral("x"));
    QCOMPARE(target->toPlainText(), text);
    // The flash time belongs to the whole application, not to one window, so it is set to a
    // blinking value again for the tests that follow.
    QApplication::setCursorFlashTime(1000);
}

// Menu titles and items are compared as ordered lists without their mnemonics, so an added,
// missing or moved entry fails. The shortcuts are read from the actions and not pressed.
void DesktopTest::menuBarHoldsTheMenus()
{
    QStringList titles;
    for (QAction* action : ui->menuBar->actions())
        titles << plain(action->text());
    QCOMPARE(titles, QStringList({"File", "Edit", "View", "Curves", "Layers", "Help"}));
    // Compares the raw title, since the lists above and below drop the ampersand and would not
    // notice a lost mnemonic.
    QCOMPARE(ui->menu("menuCurves")->title(), QStringLiteral("&Curves"));
    QStringList curveCommands;
    for (QAction* action : ui->menu("menuCurves")->actions())
        curveCommands << plain(action->text());
    QCOMPARE(curveCommands, QStringList({"New Curve\u2026", "Edit Curve\u2026", "Delete Curve",
                                         "Keep these values"}));

    // A menu opens under the pointer and closes with Escape.
    QTest::mouseClick(ui->menuBar, Qt::LeftButton, {},
                      ui->menuBar->actionGeometry(ui->menu("menuHelp")->menuAction()).center());
    QVERIFY(ui->menu("menuHelp")->isVisible());
    QStringList items;
    for (QAction* action : ui->menu("menuHelp")->actions())
        items << plain(action->text());
    QCOMPARE(items, QStringList({"Constructions", "About Vorbel"}));
    userInput::key(Qt::Key_Escape);
    QVERIFY(!ui->menu("menuHelp")->isVisible());
    form->activateWindow();
    // Waits until the main window has the keyboard again after the menu was closed.
    QVERIFY(userInput::waitForActive(form.get()));

    // A new command with a shortcut gets its row here. The loop below stops at the first row that
    // differs.
    const struct {
        QAction* action;
        QKeySequence keys;
    } shortcuts[] = {
        {ui->action("actionOpen"), QKeySequence(QStringLiteral("Ctrl+O"))},
        {ui->action("actionSave"), QKeySequence(QStringLiteral("Ctrl+S"))},
        {ui->action("actionSaveAs"), QKeySequence(QStringLiteral("Ctrl+Shift+S"))},
        {ui->action("actionUndo"), QKeySequence(QStringLiteral("Ctrl+Z"))},
        {ui->action("actionRedo"), QKeySequence(QStringLiteral("Ctrl+Shift+Z"))},
        {ui->action("actionExportPicture"), QKeySequence(QStringLiteral("Ctrl+E"))},
        {ui->action("actionCopyPicture"), QKeySequence(QStringLiteral("Ctrl+C"))},
        {ui->action("actionQuit"), QKeySequence(QStringLiteral("Ctrl+Q"))},
        {ui->action("actionZoomIn"), QKeySequence(QStringLiteral("+"))},
        {ui->action("actionZoomOut"), QKeySequence(QStringLiteral("-"))},
        {ui->action("actionResetView"), QKeySequence(QStringLiteral("Ctrl+0"))},
        {ui->action("actionConstructions"), QKeySequence(QStringLiteral("F1"))},
    };
    for (const auto& s : shortcuts)
        QCOMPARE(s.action->shortcut(), s.keys);
}

// Six rows: each of the three commands by its key and by the menu. The two steps are not
// reciprocals, 1.25 times 0.666... being 0.8333 and not 1, so neither expected zoom can be worked
// out from the other.
void DesktopTest::viewCommands_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("byMenu");
    QTest::addColumn<double>("zoom");
    for (const bool byMenu : {false, true}) {
        const char* how = byMenu ? "menu" : "key";
        QTest::addRow("zoom in by %s", how) << "in" << byMenu << 1.25;
        QTest::addRow("zoom out by %s", how) << "out" << byMenu << 0.6666666666666666;
        QTest::addRow("reset by %s", how) << "reset" << byMenu << 1.0;
    }
}

// The key and the menu entry must have the same effect: one repaint and the expected zoom. What
// tells the commands apart is the rest of the view, which reset clears and the two zoom steps
// leave alone.
void DesktopTest::viewCommands()
{
    QFETCH(QString, command);
    QFETCH(bool, byMenu);
    QFETCH(double, zoom);
    // Panned away from the default window, zoom mode on.
    QTest::mouseClick(ui->SpeedButton1, Qt::LeftButton);
    QTest::mouseClick(ui->PaintBox1, Qt::MiddleButton, {}, QPoint(300, 100));
    // Taken by value, so it still holds the old pan when the command has changed the scene.
    const Point3 pan = form->scene().panOffset;
    // The reset row checks that y returns to 0, which means something just because y is not 0
    // here.
    QVERIFY(pan.y != 0.0);
    // Keys go to whatever has the focus; a check box has it here.
    QVERIFY(userInput::tabTo(ui->box("CheckBox4")));
    // Taken after the clicks and the tabbing above, so that one more repaint can be put down to
    // the command itself.
    const int before = form->repaintCount();

    QAction* action = command == QLatin1String("in")    ? ui->action("actionZoomIn")
                      : command == QLatin1String("out") ? ui->action("actionZoomOut")
                                                        : ui->action("actionResetView");
    if (byMenu) {
        userInput::chooseFromMenu(ui->menuBar, ui->menu("menuView"), action);
    } else if (command == QLatin1String("in")) {
        userInput::key(Qt::Key_Plus);
    } else if (command == QLatin1String("out")) {
        userInput::key(Qt::Key_Minus);
    } else {
        userInput::key(Qt::Key_0, Qt::ControlModifier);
    }

    QCOMPARE(form->repaintCount(), before + 1);
    QCOMPARE(form->scene().zoom, zoom);
    if (command == QLatin1String("reset")) {
        QCOMPARE(form->scene().panOffset.y, 0.0);
        QCOMPARE(form->state().zoomMode, 0);
        QVERIFY(!ui->action("actionZoomMode")->isChecked());
    } else {
        // About the centre: the pan stays, and with it the view's centre; zoom mode stays on.
        QCOMPARE(form->scene().panOffset.x, pan.x);
        QCOMPARE(form->scene().panOffset.y, pan.y);
        QCOMPARE(form->state().zoomMode, 1);
    }
}

// Each row is one way of leaving zoom mode. The menu action must be unchecked after every one,
// including those that do not go through the action.
void DesktopTest::zoomModeActionFollowsTheRecord_data()
{
    QTest::addColumn<QString>("off");
    QTest::newRow("speed button") << "speed button";
    QTest::newRow("menu") << "menu";
    QTest::newRow("reset") << "reset";
    QTest::newRow("curve choice") << "curve choice";
}

// Zoom mode has one record, the state's zoomMode, and the check mark has to agree with it however
// it was changed. Turning it on must not repaint, as the picture is the same in both modes.
void DesktopTest::zoomModeActionFollowsTheRecord()
{
    QFETCH(QString, off);
    QVERIFY(ui->action("actionZoomMode")->isCheckable());
    QVERIFY(!ui->action("actionZoomMode")->isChecked());
    // On by the menu, without a repaint.
    const int before = form->repaintCount();
    userInput::chooseFromMenu(ui->menuBar, ui->menu("menuView"), ui->action("actionZoomMode"));
    QCOMPARE(form->state().zoomMode, 1);
    QVERIFY(ui->action("actionZoomMode")->isChecked());
    QCOMPARE(form->repaintCount(), before);

    if (off == QLatin1String("speed button")) {
        QTest::mouseClick(ui->SpeedButton1, Qt::LeftButton);
    } else if (off == QLatin1String("menu")) {
        userInput::chooseFromMenu(ui->menuBar, ui->menu("menuView"), ui->action("actionZoomMode"));
    } else if (off == QLatin1String("reset")) {
        QTest::mouseClick(ui->SpeedButton2, Qt::LeftButton);
    } else {
        // Choosing another curve leaves zoom mode too. The name is compared afterwards, so a
        // choice that did not take place cannot pass for one that did.
        userInput::typeIntoList(ui->ComboBox1, QStringLiteral("Sine"));
        userInput::key(Qt::Key_Return);
        QCOMPARE(QString::fromLatin1(form->state().currentCurve()->name), QStringLiteral("Sine"));
    }
    QCOMPARE(form->state().zoomMode, 0);
    QVERIFY(!ui->action("actionZoomMode")->isChecked());
}

// Asks for a window far too small and checks that the minimum sizes hold, then walks through the
// child widgets to see that no control is cut off.
void DesktopTest::windowCannotShrinkAwayTheDrawingAreaOrControls()
{
    form->resize(40, 40);
    // The new size may arrive with later events, so the condition is tried repeatedly while the
    // event loop runs. An immediate check could still see the 40 pixels asked for.
    QTRY_VERIFY(form->width() > 40);
    QVERIFY(ui->PaintBox1->width() >= 160);
    QVERIFY(ui->PaintBox1->height() >= 120);
    // Every control lies whole inside the window.
    const QRect inside = form->rect();
    for (QWidget* control : form->findChildren<QWidget*>()) {
        // Skips widgets hidden in the form, separate windows and menus, none of which take room in
        // it. Of the rest it keeps buttons, check boxes among them as they are QAbstractButtons,
        // combo boxes and number boxes.
        if (!control->isVisibleTo(form.get()) || control->isWindow() ||
            qobject_cast<QMenu*>(control) != nullptr ||
            !(qobject_cast<QAbstractButton*>(control) || qobject_cast<QComboBox*>(control) ||
              qobject_cast<QDoubleSpinBox*>(control)))
            continue;
        // geometry() would be relative to the control's own panel. mapTo gives the place in the
        // window's coordinates, where it can be compared with the window's rectangle.
        const QRect placed(control->mapTo(form.get(), QPoint(0, 0)), control->size());
        QVERIFY2(inside.contains(placed), qPrintable(control->objectName()));
    }
}

// The button's pressed look is a display of zoomMode, not a state of its own, so it is checked
// after changes made with the button, with the menu and with the reset.
void DesktopTest::magnifierStaysPressedWhileZoomModeIsOn()
{
    QVERIFY(!ui->SpeedButton1->isChecked());
    QTest::mouseClick(ui->SpeedButton1, Qt::LeftButton);
    QCOMPARE(form->state().zoomMode, 1);
    QVERIFY(ui->SpeedButton1->isChecked());
    QTest::mouseClick(ui->SpeedButton1, Qt::LeftButton);
    QVERIFY(!ui->SpeedButton1->isChecked());
    // Whatever switches the mode, the button follows: the menu, and 1:1, which leaves it.
    userInput::chooseFromMenu(ui->menuBar, ui->menu("menuView"), ui->action("actionZoomMode"));
    QVERIFY(ui->SpeedButton1->isChecked());
    QTest::mouseClick(ui->SpeedButton2, Qt::LeftButton);
    QCOMPARE(form->state().zoomMode, 0);
    QVERIFY(!ui->SpeedButton1->isChecked());
}

// Grabs the Pedal row of the open menu with the layer off and on, finds the swatch by its colour
// and requires the differing pixels to lie clear of it.
void DesktopTest::layersMenuShowsACheckBoxBesideEachSwatch()
{
    QMenu* layers = ui->menu("menuLayers");
    QAction* pedal = ui->layerAction("pedal");
    QVERIFY(!pedal->isChecked());
    // The Pedal row of the open menu, as the user sees it.
    const auto shownRow = [&] {
        // Opens the menu anew for each picture and closes it again below, so both pictures are
        // taken in the same way and the menu is shut when chooseFromMenu needs to open it.
        QTest::mouseClick(ui->menuBar, Qt::LeftButton, {},
                          ui->menuBar->actionGeometry(layers->menuAction()).center());
        const QImage row = layers->grab(layers->actionGeometry(pedal)).toImage();
        layers->close();
        return row.convertToFormat(QImage::Format_RGB32);
    };
    const QImage off = shownRow();
    userInput::chooseFromMenu(ui->menuBar, layers, pedal);
    QVERIFY(pedal->isChecked());
    const QImage on = shownRow();
    QCOMPARE(on.size(), off.size());

    // The swatch (the pedal's yellow) is in the row both ways, in the same place...
    const QColor swatch(kPedalColor.r, kPedalColor.g, kPedalColor.b);
    QRect swatchBox;
    // Scans column by column and stops at the first column without the colour once the swatch has
    // begun, so the same yellow further right is not joined to it. If columns 20 to 31 hold the
    // colour in rows 5 to 16, the box is 12 by 12 pixels.
    for (int x = 0; x < on.width(); ++x) {
        QRect column;
        for (int y = 0; y < on.height(); ++y) {
            if (on.pixelColor(x, y) == swatch)
                column |= QRect(x, y, 1, 1);
        }
        if (column.isEmpty() && !swatchBox.isEmpty())
            break;
        swatchBox |= column;
    }
    // Guards the search itself: an empty box, or one that has spread over the row, would make the
    // comparison below meaningless.
    QVERIFY(swatchBox.width() >= 6 && swatchBox.width() <= 16);
    QCOMPARE(off.pixelColor(swatchBox.center()), swatch);
    // ... and what the check changes lies outside it: the check box's mark, not a frame round the
    // swatch.
    int changed = 0;
    for (int y = 0; y < on.height(); ++y) {
        for (int x = 0; x < on.width(); ++x) {
            if (on.pixel(x, y) == off.pixel(x, y))
                continue;
            ++changed;
            // The margin of 2 pixels on each side also rules out a thin frame drawn just round the
            // swatch.
            QVERIFY2(!swatchBox.adjusted(-2, -2, 2, 2).contains(QPoint(x, y)),
                     qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
        }
    }
    // Without this, two equal pictures would pass, since the loop above checks just the pixels
    // that differ.
    QVERIFY(changed > 5);
}

void DesktopTest::unknownCurveNameIsReportedOnTheStatusLine()
{
    const int curves = form->state().curveCount;
    // Kept as a pointer, so the comparison after the unknown name asks for the very same curve and
    // not for an equal one.
    const qv_curve* shown = form->state().currentCurve();
    userInput::typeIntoList(ui->ComboBox1, QStringLiteral("Astroid"));
    userInput::key(Qt::Key_Return);
    QCOMPARE(form->state().curveCount, curves);
    QCOMPARE(form->state().currentCurve(), shown);
    QVERIFY2(ui->statusBar->currentMessage().contains(QLatin1String("no curve named")),
             qPrintable(ui->statusBar->currentMessage()));
    QVERIFY(ui->statusBar->currentMessage().contains(QLatin1String("Astroid")));
    // A name the list has, in any letter case, is chosen and not reported.
    ui->statusBar->clearMessage();
    // The message was cleared just before, so a status line that is empty afterwards shows that
    // nothing was reported this time.
    userInput::typeIntoList(ui->ComboBox1, QStringLiteral("sine"));
    userInput::key(Qt::Key_Return);
    QCOMPARE(QString::fromLatin1(form->state().currentCurve()->name), QStringLiteral("Sine"));
    QCOMPARE(ui->statusBar->currentMessage(), QString());
}

// Goes through the submenu by pointer, checks the scene, the canvas and the layer's tooltips and
// swatch for the light colours, then undoes the step and checks that the dark ones are back.
void DesktopTest::lightThemeFromTheMenuAndBack()
{
    QMenu* view = ui->menu("menuView");
    QMenu* themes = ui->menu("menuTheme");
    QAction* light = ui->action("actionTheme_light");
    QVERIFY(ui->action("actionTheme_dark")->isChecked());
    QTest::mouseClick(ui->menuBar, Qt::LeftButton, {},
                      ui->menuBar->actionGeometry(view->menuAction()).center());
    QVERIFY(view->isVisible());
    QTest::mouseClick(view, Qt::LeftButton, {},
                      view->actionGeometry(themes->menuAction()).center());
    // A submenu may open after a short delay, so the test waits for it before clicking at a place
    // inside it.
    QTRY_VERIFY(themes->isVisible());
    QTest::mouseClick(themes, Qt::LeftButton, {}, themes->actionGeometry(light).center());
    QCOMPARE(form->scene().theme, Theme::Light);
    QVERIFY(light->isChecked());
    // A white background, the curve black; the Layers menu names the colours drawn.
    QCOMPARE(ui->PaintBox1->canvas().pixel(0, 0), (Rgb{255, 255, 255}));
    QVERIFY(ui->layerAction("curve")->toolTip().contains(QLatin1String("black")));
    QVERIFY(ui->layerBox("curve")->toolTip().contains(QLatin1String("black")));
    // The icon is drawn at 12 by 12 pixels and read at (6, 6), in the middle, where a border round
    // the swatch does not matter.
    const QImage swatch = ui->layerAction("curve")->icon().pixmap(12, 12).toImage();
    QCOMPARE(swatch.pixelColor(6, 6), QColor(0, 0, 0));

    // One step to undo.
    userInput::chooseFromMenu(ui->menuBar, ui->menu("menuEdit"), ui->action("actionUndo"));
    QCOMPARE(form->scene().theme, Theme::Dark);
    QVERIFY(ui->action("actionTheme_dark")->isChecked());
    QCOMPARE(ui->PaintBox1->canvas().pixel(0, 0), kBackgroundGray);
    QVERIFY(ui->layerAction("curve")->toolTip().contains(QLatin1String("white")));
}

// Measures the drawn circle instead of trusting the flag. The stored setting is removed before and
// after, since QSettings outlives the window and would carry the choice from one test to another.
void DesktopTest::equalScalesDrawTheCircleRoundAndAreRemembered()
{
    QSettings().remove(QStringLiteral("equalScales"));
    // A wide drawing area: the circle's square window is stretched across it.
    form->resize(1000, form->height());
    // At least 200 pixels wider than high, so with unequal scales the circle would be a clear
    // ellipse and fail the measurements below.
    QTRY_VERIFY(ui->PaintBox1->canvas().width() > ui->PaintBox1->canvas().height() + 200);
    QAction* action = ui->action("actionEqualScales");
    QVERIFY(action->isCheckable());
    QVERIFY(!action->isChecked());
    userInput::chooseFromMenu(ui->menuBar, ui->menu("menuView"), action);
    QVERIFY(form->scene().equalScales);
    QVERIFY(action->isChecked());

    // The unit circle's white pixels span as many columns as rows, a third of the shorter side
    // (the circle's window is 6 units across), give or take the truncation of each end to whole
    // pixels.
    const RasterCanvas& shown = ui->PaintBox1->canvas();
    // The bounds start inside out, so the first curve pixel sets all four. If no pixel has the
    // curve's colour they stay that way, the span comes out negative and the checks fail.
    int left = shown.width(), right = -1, top = shown.height(), bottom = -1;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            if (shown.pixel(x, y) != kCurveColor)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    // The circle is 2 units across in a window of 6, hence the third. With a shorter side of 455
    // pixels this is 151.67, so a span of 150 to 153 pixels passes.
    const double across = std::min(shown.width(), shown.height()) / 3.0;
    QVERIFY2(std::abs(right - left + 1 - across) <= 2.0, qPrintable(QString::number(right - left)));
    QVERIFY2(std::abs(bottom - top + 1 - across) <= 2.0, qPrintable(QString::number(bottom - top)));
    QVERIFY(std::abs((right - left) - (bottom - top)) <= 1);

    // A zoom click keeps the scales equal.
    QTest::mouseClick(ui->SpeedButton1, Qt::LeftButton);
    QTest::mouseClick(ui->PaintBox1, Qt::LeftButton, {}, QPoint(40, 40));
    // Pixel rows count downwards while y grows upwards, so the y scale is negative and is negated
    // before the ratio is taken. Equal scales give a ratio of 1.
    const ScreenMapping mapping = form->state().screenMapping(shown.width(), shown.height());
    QVERIFY(std::abs(mapping.scale().x / -mapping.scale().y - 1.0) < kTolerance);

    // The choice outlives the window: the next one that opens on no view of its own has it.
    TForm1 next;
    // A new window does not take up the remembered choice by itself. It has to be asked to with
    // the next call, so a window opened on a view of its own can leave it out.
    QVERIFY(!next.scene().equalScales);
    next.useRememberedEqualScales();
    QVERIFY(next.scene().equalScales);
    QSettings().remove(QStringLiteral("equalScales"));
}

void DesktopTest::layerActionsAndBoxesMoveTogether_data()
{
    QTest::addColumn<int>("row");
    // The points have an entry in the menu alone.
    for (int i = 0; i < int(kLayerCount); ++i) {
        // One row for each layer that is built from the curve, apart from the points. A layer
        // added to kLayers with that flag is tested here without a change, and needs a check box
        // to pass.
        if (kLayers[i].builtFromCurve && i != int(layerIndex("points")))
            QTest::newRow(kLayers[i].name) << i;
    }
}

// One row number indexes the layer table, the boxes, the actions and the scene's LayerSet alike.
// The test changes the layer by menu, by box and by undo, and compares all its displays after
// each.
void DesktopTest::layerActionsAndBoxesMoveTogether()
{
    QFETCH(int, row);
    // The menu lists the layers in the strip's order; the box names its layer.
    QCheckBox* box = ui->layerBoxes[row];
    QAction* action = ui->layerActions[row];
    QVERIFY(box != nullptr && action != nullptr);
    QCOMPARE(box->property("layer").toString(), QLatin1String(kLayers[row].name));
    QVERIFY(ui->menu("menuLayers")->actions().contains(action));
    QVERIFY(action->isCheckable());
    // Layers that are on at the start and layers that are off go through the same steps, so
    // everything below is stated relative to this value.
    const bool wasOn = box->isChecked();
    QCOMPARE(action->isChecked(), wasOn);
    QCOMPARE(form->scene().layers.test(row), wasOn);

    // The action's swatch is the layer's colour; its text is the box's caption.
    const Rgb colour = kLayers[row].color;
    const QImage swatch = action->icon().pixmap(12, 12).toImage();
    QCOMPARE(swatch.pixelColor(6, 6), QColor(colour.r, colour.g, colour.b));
    QCOMPARE(action->text(), box->text());

    // By the menu: the box follows, one repaint, the scene's layer; no other layer moves.
    const LayerSet others = form->scene().layers;
    int before = form->repaintCount();
    userInput::chooseFromMenu(ui->menuBar, ui->menu("menuLayers"), action);
    QCOMPARE(box->isChecked(), !wasOn);
    QCOMPARE(action->isChecked(), !wasOn);
    QCOMPARE(form->repaintCount(), before + 1);
    // The flip is done on a temporary copy, so others keeps the set from before the menu choice
    // and can be compared again once the box has switched the layer back.
    QCOMPARE(form->scene().layers, LayerSet(others).flip(row));

    // By the box: the menu follows.
    before = form->repaintCount();
    QTest::mouseClick(box, Qt::LeftButton);
    QCOMPARE(action->isChecked(), wasOn);
    QCOMPARE(form->repaintCount(), before + 1);
    QCOMPARE(form->scene().layers, others);

    // By undo: both follow the scene back.
    userInput::key(Qt::Key_Z, Qt::ControlModifier);
    // Undo takes back just the last step, the click on the box. The layer therefore returns to
    // what the menu choice had made it, the opposite of wasOn.
    QCOMPARE(form->scene().layers.test(row), !wasOn);
    QCOMPARE(box->isChecked(), !wasOn);
    QCOMPARE(action->isChecked(), !wasOn);
}

// The extension typed chooses the format in either letter case, and a name without one gets ".png"
// added. The written column is the name the file must have on disk.
void DesktopTest::exportPicture_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    QTest::addColumn<bool>("byMenu");
    QTest::newRow("PNG by Ctrl+E") << "picture.png"
                                   << "picture.png" << false;
    QTest::newRow("SVG by the menu") << "picture.svg"
                                     << "picture.svg" << true;
    QTest::newRow("extension in capitals") << "PICTURE.PNG"
                                           << "PICTURE.PNG" << false;
    QTest::newRow("no extension: PNG") << "picture"
                                       << "picture.png" << false;
}

// Exports through the dialog as a user would and reads the file back. The PNG must match the
// drawing area exactly; for SVG the test checks the frame of the document and its size.
void DesktopTest::exportPicture()
{
    QFETCH(QString, typed);
    QFETCH(QString, written);
    QFETCH(bool, byMenu);
    QTemporaryDir directory;
    QVERIFY(directory.isValid());
    // Something to see: the pedal for Q off the centre, zoomed in.
    QTest::mouseClick(ui->box("CheckBox4"), Qt::LeftButton);
    QTest::mouseClick(ui->PaintBox1, Qt::LeftButton, {}, QPoint(300, 150));
    userInput::key(Qt::Key_Plus);

    // Registered before the command that opens the dialog, because that command does not return
    // until the dialog has closed: the file is read right after it. A check that fails in here
    // leaves the handler alone, not the test function.
    userInput::onNextModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        QVERIFY(dialog != nullptr);
        // The native dialog of a platform has no Qt widgets that the test could reach with its
        // keys.
        QVERIFY(dialog->testOption(QFileDialog::DontUseNativeDialog));
        QVERIFY(qobject_cast<QLineEdit*>(userInput::focused()) != nullptr);
        // The full path is typed, so the file lands in the temporary directory whatever folder the
        // dialog shows.
        userInput::type(directory.filePath(typed));
        userInput::key(Qt::Key_Return);
    });
    if (byMenu)
        userInput::chooseFromMenu(ui->menuBar, ui->menu("menuFile"),
                                  ui->action("actionExportPicture"));
    else
        userInput::key(Qt::Key_E, Qt::ControlModifier);

    QFile file(directory.filePath(written));
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
    const QByteArray bytes = file.readAll();
    const int width = ui->PaintBox1->canvas().width();
    const int height = ui->PaintBox1->canvas().height();
    if (written.endsWith(QLatin1String(".svg"))) {
        QVERIFY(bytes.startsWith("<?xml"));
        QVERIFY(bytes.contains(
            QStringLiteral("width=\"%1\" height=\"%2\"").arg(width).arg(height).toLatin1()));
        QVERIFY(bytes.trimmed().endsWith("</svg>"));
    } else {
        // Exactly what the drawing area shows, pixel for pixel.
        QImage picture;
        QVERIFY(picture.loadFromData(bytes, "PNG"));
        // Both sides are brought to one format first, since images in different formats do not
        // compare as equal even when they look the same.
        QCOMPARE(picture.convertToFormat(QImage::Format_RGB32), shownImage(*ui->PaintBox1));
    }
}

// A refused name must produce a warning that tells which extensions are accepted, and must leave
// the directory empty, without even an empty file.
void DesktopTest::exportRefusesAnUnknownExtension()
{
    QTemporaryDir directory;
    QString warning;
    userInput::onNextModal([&](QWidget*) {
        userInput::type(directory.filePath(QStringLiteral("picture.jpg")));
        // The warning follows once the dialog has closed.
        userInput::onNextModal([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY(box != nullptr);
            warning = box->text();
            userInput::key(Qt::Key_Return);
        });
        // Pressed after the inner handler is registered, because this key closes the dialog and so
        // brings up the warning that the handler has to answer.
        userInput::key(Qt::Key_Return);
    });
    userInput::key(Qt::Key_E, Qt::ControlModifier);
    QVERIFY2(warning.contains(QLatin1String(".png")) && warning.contains(QLatin1String(".svg")),
             qPrintable(warning));
    QVERIFY(QDir(directory.path()).isEmpty());
}

// Exports once at 2x, then opens the dialog again to see that the scale was kept and that it
// appears just for types that use it. The stored scale is removed first, so the first dialog
// offers the default.
void DesktopTest::exportKeepsItsScaleAndHidesItForTikz()
{
    QSettings().remove(QStringLiteral("exportScale"));
    QTemporaryDir directory;
    QVERIFY(directory.isValid());
    // The scale box of the export dialog now open, and its label.
    const auto scaleOf = [](QWidget* dialog) {
        return std::pair(dialog->findChild<QComboBox*>(QStringLiteral("exportScale")),
                         dialog->findChild<QWidget*>(QStringLiteral("exportScaleLabel")));
    };

    // The first export: 1x offered; 2x chosen by its label's key, the name typed, Enter.
    QString firstOffered;
    userInput::onNextModal([&](QWidget* dialog) {
        const auto [scale, label] = scaleOf(dialog);
        QVERIFY(scale != nullptr && label != nullptr);
        QVERIFY(scale->isVisible() && label->isVisible());
        firstOffered = scale->currentText();
        // The name comes first, while the name field still has the focus. Alt+S then moves to the
        // scale box, Down goes from 1x to 2x and Return accepts the dialog.
        userInput::type(directory.filePath(QStringLiteral("twice.png")));
        userInput::key(Qt::Key_S, Qt::AltModifier);
        QCOMPARE(userInput::focused(), scale);
        userInput::key(Qt::Key_Down);
        userInput::key(Qt::Key_Return);
    });
    userInput::key(Qt::Key_E, Qt::ControlModifier);
    QCOMPARE(firstOffered, QStringLiteral("1x"));
    QImage picture;
    QVERIFY(picture.load(directory.filePath(QStringLiteral("twice.png")), "PNG"));
    // Twice as many pixels each way: an area of 475 x 455 gives a picture of 950 x 910.
    QCOMPARE(picture.size(),
             QSize(2 * ui->PaintBox1->canvas().width(), 2 * ui->PaintBox1->canvas().height()));
    // The offscreen platform leaves the keyboard with the closed dialog; a desktop gives it back.
    form->activateWindow();
    QVERIFY(userInput::waitForActive(form.get()));

    // The next export offers 2x again; choosing the TikZ type hides the scale, PNG shows it.
    QString offered;
    // Both flags start at the value that fails the test, so a handler that stops early or does not
    // run cannot pass.
    bool shownForTikz = true;
    bool shownForPng = false;
    userInput::onNextModal([&](QWidget* dialog) {
        const auto [scale, label] = scaleOf(dialog);
        QVERIFY(scale != nullptr && label != nullptr);
        offered = scale->currentText();
        auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        QVERIFY(types != nullptr);
        QVERIFY(userInput::tabTo(types));
        // End and Home pick the last and the first file type, so the test depends on TikZ being
        // last in the list and PNG first. The check on the next line guards the former.
        userInput::key(Qt::Key_End);
        QVERIFY(types->currentText().contains(QLatin1String("TikZ")));
        // Hidden means that both the box and its label are gone, so either one still visible
        // counts as shown. For PNG both have to be there.
        shownForTikz = scale->isVisible() || label->isVisible();
        userInput::key(Qt::Key_Home);
        shownForPng = scale->isVisible() && label->isVisible();
        // Leaves the dialog without exporting; this part is about what it offers.
        userInput::key(Qt::Key_Escape);
    });
    userInput::key(Qt::Key_E, Qt::ControlModifier);
    QCOMPARE(offered, QStringLiteral("2x"));
    QVERIFY(!shownForTikz);
    QVERIFY(shownForPng);
    QSettings().remove(QStringLiteral("exportScale"));
}

// Ctrl+C with the focus on a check box copies the picture. With the focus in a text field the same
// key copies text, which copyInATextFieldCopiesText covers.
void DesktopTest::copyPicture()
{
    QTest::mouseClick(ui->box("CheckBox2"), Qt::LeftButton);
    QVERIFY(userInput::tabTo(ui->box("CheckBox4")));
    // Emptied first, so that a picture left by an earlier copy cannot satisfy the checks. The
    // menu's turn below starts the same way.
    QGuiApplication::clipboard()->clear();
    userInput::key(Qt::Key_C, Qt::ControlModifier);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    QVERIFY(data != nullptr && data->hasImage());
    QCOMPARE(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32),
             shownImage(*ui->PaintBox1));
    QImage fromPng;
    // The picture is also offered as PNG data, for programs that ask for that type, and it must
    // hold the same pixels as the image.
    QVERIFY(fromPng.loadFromData(data->data(QStringLiteral("image/png")), "PNG"));
    QCOMPARE(fromPng.convertToFormat(QImage::Format_RGB32), shownImage(*ui->PaintBox1));

    // The menu does the same.
    QGuiApplication::clipboard()->clear();
    userInput::chooseFromMenu(ui->menuBar, ui->menu("menuFile"), ui->action("actionCopyPicture"));
    QCOMPARE(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32),
             shownImage(*ui->PaintBox1));
}

void DesktopTest::copyInATextFieldCopiesText()
{
    QVERIFY(userInput::tabTo(ui->Memo2));
    userInput::key(Qt::Key_A, Qt::ControlModifier);
    QGuiApplication::clipboard()->clear();
    userInput::key(Qt::Key_C, Qt::ControlModifier);
    // The formula memo and the window's picture shortcut must stay out of it: the focused field's
    // own text is what arrives, and no image with it.
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("A Circle"));
    QVERIFY(!QGuiApplication::clipboard()->mimeData()->hasImage());
}

void DesktopTest::aboutNamesTheVersion()
{
    QString title;
    QString text;
    // The box's texts are copied out while it is open and compared after it has closed, where a
    // failed check ends the test itself.
    userInput::onNextModal([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        QVERIFY(box != nullptr);
        title = box->windowTitle();
        text = box->text();
        userInput::key(Qt::Key_Escape);
    });
    userInput::chooseFromMenu(ui->menuBar, ui->menu("menuHelp"), ui->action("actionAbout"));
    QCOMPARE(title, QStringLiteral("About Vorbel"));
    // The version macro expands to a string literal that the compiler joins to "Vorbel ", so the
    // expected text follows the build's version.
    QVERIFY2(text.contains(QStringLiteral("Vorbel " VORBEL_VERSION)), qPrintable(text));
    QVERIFY(text.contains(QLatin1String("plane curves")));
}

// The help window is open as well, so quitting is tried with a second window on the screen and not
// just with the main one alone.
void DesktopTest::quitClosesTheWindow()
{
    QTest::mouseClick(ui->Button1, Qt::LeftButton);
    form->activateWindow();
    QVERIFY(userInput::waitForActive(form.get()));
    userInput::key(Qt::Key_Q, Qt::ControlModifier);
    QVERIFY(!form->isVisible());
}

// Pairs each check box with its layer's name in the table. The row "parallels" is called
// "parallel" there, so the label of a row is not always the name to look up.
void DesktopTest::newLayerBoxes_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("layer");
    QTest::newRow("orthotomic") << "CheckBox9"
                                << "orthotomic";
    QTest::newRow("caustic") << "CheckBox10"
                             << "caustic";
    QTest::newRow("inverse") << "CheckBox11"
                             << "inverse";
    QTest::newRow("involute") << "CheckBox12"
                              << "involute";
    QTest::newRow("parallels") << "CheckBox13"
                               << "parallel";
    QTest::newRow("osculating circle") << "CheckBox14"
                                       << "osculating";
}

void DesktopTest::newLayerBoxes()
{
    QFETCH(QString, box);
    QFETCH(QString, layer);
    QCheckBox* check = form->findChild<QCheckBox*>(box);
    QVERIFY(check != nullptr);
    QCOMPARE(check->parentWidget(), ui->Panel5);
    const std::size_t row = layerIndex(layer.toStdString());
    // Has to come before kLayers[row] is read below, so that a name the table does not have fails
    // here and does not index past its end.
    QVERIFY(row < kLayerCount);
    QCOMPARE(check->text(), QString::fromLatin1(kLayers[row].caption));
    QVERIFY(!check->isChecked());
    // The first click switches the layer on and the second off again, one repaint each. The space
    // bar below therefore starts from an unchecked box.
    for (const bool on : {true, false}) {
        const int before = form->repaintCount();
        QTest::mouseClick(check, Qt::LeftButton);
        QCOMPARE(check->isChecked(), on);
        QCOMPARE(form->repaintCount(), before + 1);
        QCOMPARE(form->scene().layers.test(row), on);
    }
    // The space bar switches a focused box too.
    QVERIFY(userInput::tabTo(check));
    userInput::key(Qt::Key_Space);
    QVERIFY(check->isChecked());
    QVERIFY(form->scene().layers.test(row));
}

void DesktopTest::parameterBoxes_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<double>("start");
    QTest::newRow("k") << "SpinEdit1" << 1.0;
    QTest::newRow("d") << "SpinEdit2" << 0.5;
}

// The same checks serve both number boxes. The box and the scene's field must show the same value
// after typing, stepping and refused input.
void DesktopTest::parameterBoxes()
{
    QFETCH(QString, box);
    QFETCH(double, start);
    QDoubleSpinBox* spin = form->findChild<QDoubleSpinBox*>(box);
    QVERIFY(spin != nullptr);
    // A pointer to member picks the scene's field once: SpinEdit1 goes with inverseRadius, the
    // other box with offsetDistance. The lambda below reads the field afresh at each call.
    double Scene::*field = spin == ui->SpinEdit1 ? &Scene::inverseRadius : &Scene::offsetDistance;
    const auto value = [&] { return form->scene().*field; };
    QCOMPARE(spin->value(), start);
    QCOMPARE(value(), start);

    // Typed: each keystroke that makes a number takes effect and repaints.
    QVERIFY(userInput::tabTo(spin));
    // Selects the old number, so that what is typed replaces it and is not inserted into it.
    userInput::key(Qt::Key_A, Qt::ControlModifier);
    int before = form->repaintCount();
    userInput::type(QStringLiteral("2.5"));
    userInput::key(Qt::Key_Return);
    QCOMPARE(value(), 2.5);
    // No exact count, because it depends on which of "2", "2." and "2.5" the box takes as a new
    // number. The arrow key further down makes one change and is held to one repaint.
    QVERIFY(form->repaintCount() > before);

    // The arrow key steps it.
    before = form->repaintCount();
    userInput::key(Qt::Key_Up);
    // One step is 0.1. QCOMPARE compares doubles with a small relative tolerance, so the rounding
    // of 2.5 + 0.1 does not matter.
    QCOMPARE(value(), 2.6);
    QCOMPARE(form->repaintCount(), before + 1);

    // Never 0 or less.
    userInput::key(Qt::Key_A, Qt::ControlModifier);
    userInput::type(QStringLiteral("0"));
    userInput::key(Qt::Key_Return);
    QVERIFY(value() > 0.0);
    userInput::key(Qt::Key_A, Qt::ControlModifier);
    userInput::type(QStringLiteral("-3"));
    userInput::key(Qt::Key_Return);
    QVERIFY(value() > 0.0);
    // Whatever the box makes of the refused number, the scene must hold the same value as the box
    // shows.
    QCOMPARE(value(), spin->value());
}

// Zooming with the wheel changes the zoom and the pan together, so that the world point under the
// pointer stays where it is. One wheel event means one repaint, however many notches it carries.
void DesktopTest::wheelZoomsAboutThePointer()
{
    const QPoint at(400, 120);
    const Point3 world = worldAt(*form, *ui->PaintBox1, at.x(), at.y());
    const QImage opening = shownImage(*ui->PaintBox1);
    const int before = form->repaintCount();

    userInput::wheel(ui->PaintBox1, at, QWheelEvent::DefaultDeltasPerStep);
    QCOMPARE(form->repaintCount(), before + 1);
    QCOMPARE(form->scene().zoom, 1.25);
    const Point3 after = worldAt(*form, *ui->PaintBox1, at.x(), at.y());
    // The point is computed through two different mappings, so it is held to the tolerance and not
    // to equality.
    QVERIFY(std::fabs(after.x - world.x) < kTolerance && std::fabs(after.y - world.y) < kTolerance);
    QVERIFY(shownImage(*ui->PaintBox1) != opening);
    QCOMPARE(form->state().zoomMode, 0);

    // A notch back: the picture as it was, pixel for pixel.
    userInput::wheel(ui->PaintBox1, at, -QWheelEvent::DefaultDeltasPerStep);
    QCOMPARE(form->repaintCount(), before + 2);
    QCOMPARE(form->scene().zoom, 1.0);
    QCOMPARE(shownImage(*ui->PaintBox1), opening);

    // Two notches at once, in zoom mode: the wheel zooms the same and leaves the mode on.
    QTest::mouseClick(ui->SpeedButton1, Qt::LeftButton);
    userInput::wheel(ui->PaintBox1, at, 2 * QWheelEvent::DefaultDeltasPerStep);
    // Two notches in one event multiply the zoom twice, 1.25 * 1.25 = 1.5625, with a single
    // repaint. The click on SpeedButton1 in between adds none, which is why the count is before +
    // 3.
    QCOMPARE(form->scene().zoom, 1.25 * 1.25);
    QCOMPARE(form->repaintCount(), before + 3);
    QCOMPARE(form->state().zoomMode, 1);
}

// A touchpad or fine wheel sends parts of a notch. A notch is 120 units, so each event here
// carries 30: after three the sum is 90 and nothing may happen, and the fourth completes the step.
void DesktopTest::wheelAddsUpFineSteps()
{
    const QPoint at(100, 300);
    const int before = form->repaintCount();
    for (int i = 0; i < 3; ++i) {
        userInput::wheel(ui->PaintBox1, at, QWheelEvent::DefaultDeltasPerStep / 4);
        QCOMPARE(form->repaintCount(), before);
        QCOMPARE(form->scene().zoom, 1.0);
    }
    userInput::wheel(ui->PaintBox1, at, QWheelEvent::DefaultDeltasPerStep / 4);
    QCOMPARE(form->repaintCount(), before + 1);
    QCOMPARE(form->scene().zoom, 1.25);
}

// Follows the status line through the actions that change it: the pointer, Q, zoom, zoom mode and
// the osculating circle. The expected numbers are formatted to four significant digits, as the
// line shows them.
void DesktopTest::statusLine()
{
    const QString opening = ui->statusLine->text();
    QVERIFY2(opening.contains(QLatin1String("Q (0, 0)")), qPrintable(opening));
    // The two spaces after the 1 matter: "zoom 1" alone would also be found in "zoom 1.25".
    QVERIFY(opening.contains(QLatin1String("zoom 1  ")));
    QVERIFY(opening.contains(QLatin1String("zoom mode off")));
    QVERIFY(!opening.contains(QLatin1String("osc.")));

    // The pointer over the 475 x 455 area of the window -3..3: its world point.
    QTest::mouseMove(ui->PaintBox1, QPoint(380, 91));
    // Pixel 380 is 0.8 of 475 and pixel 91 is 0.2 of 455, so the point is about (1.8, 1.8). Taking
    // it from the mapping avoids repeating its exact rounding here.
    const Point3 world = worldAt(*form, *ui->PaintBox1, 380, 91);
    const double x = world.x;
    const double y = world.y;
    const QString over = ui->statusLine->text();
    QVERIFY2(over.contains(QStringLiteral("x %1 y %2")
                               .arg(QString::number(x, 'g', 4), QString::number(y, 'g', 4))),
             qPrintable(over));

    // Q, the zoom and zoom mode as they change.
    QTest::mouseClick(ui->PaintBox1, Qt::LeftButton, {}, QPoint(380, 91));
    // Zoom mode goes on after the click that sets Q, because in zoom mode a left click on the
    // drawing area zooms.
    QTest::mouseClick(ui->SpeedButton1, Qt::LeftButton);
    userInput::wheel(ui->PaintBox1, QPoint(380, 91), QWheelEvent::DefaultDeltasPerStep);
    const QString changed = ui->statusLine->text();
    QVERIFY2(changed.contains(QStringLiteral("Q (%1, %2)")
                                  .arg(QString::number(x, 'g', 4), QString::number(y, 'g', 4))),
             qPrintable(changed));
    QVERIFY(changed.contains(QLatin1String("zoom 1.25")));
    QVERIFY(changed.contains(QLatin1String("zoom mode on")));

    // With the osculating circle on: its t and radius, or that there is none.
    QTest::mouseClick(ui->box("CheckBox14"), Qt::LeftButton);
    // Computed here from the same curve, range, step and Q as the window has now, so the expected
    // text follows the view and need not be written out as numbers.
    const OsculatingCircle circle =
        osculatingCircleNearest(*form->state().currentCurve(), form->state().currentCurve()->tMin,
                                form->state().currentCurve()->tMax,
                                form->state().currentCurve()->tStep, form->scene().pedalPoint);
    const QString osculating = ui->statusLine->text();
    if (circle.found)
        QVERIFY2(osculating.contains(QStringLiteral("osc. t %1 r %2")
                                         .arg(QString::number(circle.t, 'g', 4),
                                              QString::number(circle.radius, 'g', 4))),
                 qPrintable(osculating));
    else
        QVERIFY2(osculating.contains(QLatin1String("osc. none")), qPrintable(osculating));

    // All of it fits the window's opening width.
    QVERIFY2(ui->statusLine->fontMetrics().horizontalAdvance(osculating) <=
                 ui->statusLine->contentsRect().width(),
             qPrintable(osculating));

    // The pointer gone: no world point.
    QEvent leave(QEvent::Leave);
    // The event is sent straight to the drawing area, so the test does not depend on where the
    // pointer would go next.
    QApplication::sendEvent(ui->PaintBox1, &leave);
    QVERIFY(!ui->statusLine->text().contains(QLatin1String("x ")));
    // The line never widens the window.
    QCOMPARE(form->width(), kOpeningWindowWidth);
}

// BitmapCursor means that the cursor has a picture of its own, so the test asks for the pixmap as
// well as for the shape. Leaving the mode by the reset button must bring the arrow back.
void DesktopTest::zoomCursor()
{
    QCOMPARE(ui->PaintBox1->cursor().shape(), Qt::ArrowCursor);
    QTest::mouseClick(ui->SpeedButton1, Qt::LeftButton);
    QCOMPARE(ui->PaintBox1->cursor().shape(), Qt::BitmapCursor);
    QVERIFY(!ui->PaintBox1->cursor().pixmap().isNull());
    QTest::mouseClick(ui->SpeedButton2, Qt::LeftButton);
    QCOMPARE(ui->PaintBox1->cursor().shape(), Qt::ArrowCursor);
}

void DesktopTest::tooltips()
{
    QVERIFY(ui->SpeedButton1->toolTip().contains(QLatin1String("Zoom mode")));
    QVERIFY(ui->SpeedButton2->toolTip().contains(QLatin1String("Reset view")));
    // A QMenu does not show its actions' tooltips unless told to, so the colour names checked
    // below would otherwise be set but not seen.
    QVERIFY(ui->menu("menuLayers")->toolTipsVisible());
    for (std::size_t row = 0; row < kLayerCount; ++row) {
        const QString colour = QString::fromLatin1(kLayers[row].colorName);
        // A layer with an entry in the menu alone has a null box, which is skipped. Its action is
        // still checked on the next lines.
        QVERIFY2(ui->layerBoxes[row] == nullptr || ui->layerBoxes[row]->toolTip().contains(colour),
                 kLayers[row].name);
        QVERIFY2(ui->layerActions[row]->toolTip().contains(colour), kLayers[row].name);
    }
}

// Parses options, applies them to a second window before it is shown and checks that its controls
// agree. At the end the same options are drawn without a window, and both pictures must be equal.
void DesktopTest::commandLineView()
{
    WindowState curves;
    // The curves are loaded before parsing, since the parser is given them to find the one named.
    // "cardiod" in small letters has to find "Cardiod".
    curves.loadCurves();
    const CommandLine line = parseCommandLine(
        {"--curve", "cardiod", "--layers", "curve,pedal,parallel", "--q", "1,0", "--zoom", "2",
         "--pan", "0.5,-0.25", "--inverse-radius", "2", "--offset", "0.25"},
        curves);
    QCOMPARE(line.action, CommandLine::Action::Run);
    TForm1 window;
    FormControls windowUi(window);
    // Constructing the window may paint already, so the count is taken here. Applying the whole
    // view, curve, layers and numbers together, may then add just one repaint.
    const int constructed = window.repaintCount();
    window.applyView(line.setup, line.layers);
    QCOMPARE(window.repaintCount(), constructed + 1);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QCOMPARE(QString::fromLatin1(window.state().currentCurve()->name), QStringLiteral("Cardiod"));
    QCOMPARE(windowUi.ComboBox1->currentText(), QStringLiteral("Cardiod"));
    QVERIFY(windowUi.Memo1->toPlainText().startsWith(QLatin1String("r = 2")));
    QCOMPARE(window.scene().layers, line.layers);
    for (std::size_t row = 0; row < kLayerCount; ++row) {
        // The points are in the menu alone and have no box, so the pointer is tested first; the
        // action exists for each layer.
        if (windowUi.layerBoxes[row] != nullptr)
            QCOMPARE(windowUi.layerBoxes[row]->isChecked(), line.layers.test(row));
        QCOMPARE(windowUi.layerActions[row]->isChecked(), line.layers.test(row));
    }
    QCOMPARE(windowUi.SpinEdit1->value(), 2.0);
    QCOMPARE(windowUi.SpinEdit2->value(), 0.25);
    QCOMPARE(window.scene().zoom, 2.0);
    QCOMPARE(window.scene().panOffset.x, 0.5);
    QCOMPARE(window.scene().pedalPoint.x, 1.0);
    QVERIFY(windowUi.statusLine->text().contains(QLatin1String("Q (1, 0)")));

    // The picture is the one the render tool draws for the same options at the area's size.
    WindowState tool;
    tool.loadCurves();
    applyViewSetup(tool, line.setup);
    tool.scene.layers = line.layers;
    const RasterCanvas& shown = windowUi.PaintBox1->canvas();
    // Must have the size of the shown canvas, because the mapping from world to pixels depends on
    // it and another size would give another picture.
    RasterCanvas drawn(shown.width(), shown.height());
    renderPlot(tool.scene, {&drawn, drawn.width(), drawn.height()});
    QCOMPARE(rasterImage(shown), rasterImage(drawn));
}

// Supplies main() with the application object and runs the class's slots. The moc file is included
// after it because a class with Q_OBJECT that is defined in a source file needs its generated code
// in the same file to link.
QTEST_MAIN(DesktopTest)
#include "desktop_test.moc"
