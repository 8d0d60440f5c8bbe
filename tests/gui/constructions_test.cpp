// The Layers menu's typed constructions as a user works them: New Construction by its shortcut
// and the keyboard in the dialog, with its live error; Edit and Delete; undo and redo by their
// keys; and the file of constructions beside the curve file.
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <fstream>
#include <memory>
#include <sstream>

#include "curves/typed_construction.h"
#include "gui/curve_dialog.h"
#include "gui/tform1.h"
#include "tests/gui/form_controls.h"
#include "tests/gui/user_input.h"

namespace {

// One definition of each kind: the first gives a point only, the second also a direction (dx, dy)
// and so a line whose envelope is drawn. The program writes definitions to its file as typed, so
// the tests compare the file's text with these very strings.
constexpr char kCentres[] = "name = Centres; x = px - nx/kappa; y = py - ny/kappa";
constexpr char kEnvelope[] = "name = Normals' envelope; x = px; y = py; dx = nx; dy = ny";

// Reads in binary, so line ends are compared as they were written. A file that does not exist
// reads as an empty string too; a test that cares about the difference has to ask QFile::exists.
std::string readFile(const QString& path)
{
    std::ifstream in(path.toStdString(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Types `definition` over the dialog's text, keeps the error shown for it, then presses `finish`
// (Return: OK, Escape: cancel).
void answerDialog(const QString& definition, Qt::Key finish, QString* error = nullptr)
{
    // This only arms the answer, so it has to be called before the action that opens the dialog.
    // The lambda copies its captures because it runs after this function has returned; `error` is
    // copied as a pointer, so the caller's string must still exist by then.
    userInput::onNextModal([=](QWidget* modal) {
        auto* dialog = qobject_cast<CurveDialog*>(modal);
        QVERIFY(dialog != nullptr);
        QCOMPARE(userInput::focused(), dialog->field());
        // Selects the whole text first, so that typing replaces the definition an Edit dialog
        // opens with instead of adding to it.
        userInput::key(Qt::Key_A, Qt::ControlModifier);
        userInput::type(definition);
        // The text is read off the window's thread: its finding comes when it is done.
        QTRY_VERIFY(!dialog->reading());
        if (error != nullptr)
            *error = dialog->errorLabel()->text();
        userInput::key(finish);
        // Return leaves the dialog open when the definition is refused. Closing it here ends its
        // modal loop; otherwise the test would wait in it for ever.
        if (dialog->isVisible())
            dialog->reject();
    });
}

// Shortcuts reach the active window, and a closed dialog may leave the form inactive for a moment,
// so the next key has to wait for this.
void backToWindow(TForm1& form)
{
    form.activateWindow();
    QVERIFY(userInput::waitForActive(&form));
}

}  // namespace

// Qt Test runs each private slot as a test, with init before it and cleanup after it; the helpers
// are therefore kept out of that section. A test calls start itself, which leaves it room to put
// files into the folder before the window reads them.
class ConstructionsTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void addEditDeleteAndUndo();
    void badConstructionShowsItsErrorAndAddsNothing();
    void dialogExplainsConstructionsNotCurves();
    void fileBesideTheCurvesIsReadAtStartWithItsBadLinesKept();

private:
    QString file(const char* name) const { return folder->filePath(QLatin1String(name)); }
    void start();
    void newConstruction(const QString& definition, Qt::Key finish, QString* error = nullptr);

    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<TForm1> form;
    std::unique_ptr<FormControls> ui;
};

void ConstructionsTest::init()
{
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
}

void ConstructionsTest::start()
{
    form = std::make_unique<TForm1>();
    ui = std::make_unique<FormControls>(*form);
    // No test writes curves.txt, and loading it must still report no error. Its path matters all
    // the same: the constructions file is read and written beside it, so this keeps the test
    // inside the temporary folder.
    QVERIFY(form->loadCurveFile(file("curves.txt").toStdString()).empty());
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    form->activateWindow();
    QVERIFY(userInput::waitForActive(form.get()));
}

void ConstructionsTest::cleanup()
{
    // The controls were made from the form, so they go before it, and the folder goes last, once
    // no window is left to use its files.
    ui.reset();
    form.reset();
    folder.reset();
}

void ConstructionsTest::newConstruction(const QString& definition, Qt::Key finish, QString* error)
{
    // The answer is armed before the shortcut, which opens the dialog that takes it.
    answerDialog(definition, finish, error);
    userInput::key(Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    backToWindow(*form);
}

// Makes three changes (add, edit, delete), undoes them one at a time and redoes the first. The
// scene goes from Centres to the envelope to empty, then back through the envelope and Centres to
// empty, and ends with Centres. The file is compared after each step, because undo and redo must
// rewrite it as well as the scene.
void ConstructionsTest::addEditDeleteAndUndo()
{
    start();
    newConstruction(QLatin1String(kCentres), Qt::Key_Return);
    QCOMPARE(form->scene().constructions.size(), std::size_t{1});
    QVERIFY(form->scene().constructions[0].on);
    // The actions are numbered from 1, so actionConstruction_1 belongs to constructions[0].
    QAction* shown = form->findChild<QAction*>(QStringLiteral("actionConstruction_1"));
    QVERIFY(shown != nullptr);
    QCOMPARE(shown->text(), QStringLiteral("Centres"));
    QVERIFY(shown->isChecked());
    QVERIFY(!shown->icon().isNull());
    QCOMPARE(readFile(file("constructions.txt")), std::string(kCentres) + "\n");

    answerDialog(QLatin1String(kEnvelope), Qt::Key_Return);
    form->findChild<QAction*>(QStringLiteral("actionEditConstruction_1"))->trigger();
    backToWindow(*form);
    QCOMPARE(form->scene().constructions[0].definition, std::string(kEnvelope));
    QCOMPARE(readFile(file("constructions.txt")), std::string(kEnvelope) + "\n");

    form->findChild<QAction*>(QStringLiteral("actionDeleteConstruction_1"))->trigger();
    QVERIFY(form->scene().constructions.empty());
    // Looks through the menu's own actions, since findChild would also find one that has left the
    // menu but is still a child of the form.
    for (const QAction* action : ui->menu("menuLayers")->actions())
        QVERIFY(action->objectName() != QStringLiteral("actionConstruction_1"));
    QCOMPARE(readFile(file("constructions.txt")), std::string());

    userInput::key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(form->scene().constructions.size(), std::size_t{1});
    QCOMPARE(form->scene().constructions[0].definition, std::string(kEnvelope));
    QCOMPARE(readFile(file("constructions.txt")), std::string(kEnvelope) + "\n");
    userInput::key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(form->scene().constructions[0].definition, std::string(kCentres));
    QCOMPARE(readFile(file("constructions.txt")), std::string(kCentres) + "\n");
    userInput::key(Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(form->scene().constructions.empty());
    QCOMPARE(readFile(file("constructions.txt")), std::string());
    userInput::key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(form->scene().constructions.size(), std::size_t{1});
    QCOMPARE(readFile(file("constructions.txt")), std::string(kCentres) + "\n");
}

// Covers three ways to add nothing: a text that does not parse, one that parses but has no point
// on the curve, and a good one cancelled with Escape. The file must not even be created, as it is
// first written when a construction is really added.
void ConstructionsTest::badConstructionShowsItsErrorAndAddsNothing()
{
    start();
    QString error;
    newConstruction(QStringLiteral("x = px +; y = py"), Qt::Key_Return, &error);
    QVERIFY2(error.startsWith(QStringLiteral("column 9: ")), qPrintable(error));
    newConstruction(QStringLiteral("x = 1/0; y = 0"), Qt::Key_Return, &error);
    QVERIFY2(error.contains(QStringLiteral("no point")), qPrintable(error));
    newConstruction(QLatin1String(kCentres), Qt::Key_Escape);
    QVERIFY(form->scene().constructions.empty());
    QVERIFY(!QFile::exists(file("constructions.txt")));
}

void ConstructionsTest::dialogExplainsConstructionsNotCurves()
{
    start();
    QString explanation;
    userInput::onNextModal([&](QWidget* modal) {
        for (const QLabel* label : modal->findChildren<QLabel*>())
            explanation += label->text() + QLatin1Char('\n');
        userInput::key(Qt::Key_Escape);
    });
    userInput::key(Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    backToWindow(*form);
    // The two kinds and each word a construction may read; nothing of a curve's own items.
    QVERIFY2(explanation.contains(QLatin1String("dx = ...; dy = ...")), qPrintable(explanation));
    // The word boundaries keep a short name from passing merely because a longer word contains it.
    // The length is passed along because a string_view need not end in a null character.
    for (const std::string_view name : kConstructionVocabulary) {
        const QString word = QString::fromLatin1(name.data(), static_cast<int>(name.size()));
        QVERIFY2(explanation.contains(QRegularExpression(QStringLiteral("\\b%1\\b").arg(word))),
                 qPrintable(word));
    }
    QVERIFY2(!explanation.contains(QLatin1String("x(t) =")), qPrintable(explanation));
}

void ConstructionsTest::fileBesideTheCurvesIsReadAtStartWithItsBadLinesKept()
{
    {
        std::ofstream out(file("constructions.txt").toStdString(), std::ios::binary);
        out << "# mine\n" << kCentres << "\nx = px +; y = py\n";
    }
    start();
    QCOMPARE(form->constructionProblems(),
             std::vector<std::string>{"line 3, column 9: the formula ends too early: expected a "
                                      "number, a name or \"(\""});
    QCOMPARE(form->scene().constructions.size(), std::size_t{1});
    // A construction read from the file starts switched off, unlike one added in the dialog, so
    // triggering its action turns it on.
    QVERIFY(!form->scene().constructions[0].on);
    QAction* shown = form->findChild<QAction*>(QStringLiteral("actionConstruction_1"));
    QVERIFY(shown != nullptr);
    shown->trigger();
    QVERIFY(form->scene().constructions[0].on);
    newConstruction(QLatin1String(kEnvelope), Qt::Key_Return);
    // Adding rewrites the file with the comment and the unreadable line still in their places and
    // the new definition at the end. Centres is on by now, but its line is unchanged: the file
    // does not record what is shown.
    QCOMPARE(readFile(file("constructions.txt")),
             "# mine\n" + std::string(kCentres) + "\nx = px +; y = py\n" + kEnvelope + "\n");
}

// The Q_OBJECT class is defined in a .cpp file, so moc's output for it has to be included here,
// after the class.
QTEST_MAIN(ConstructionsTest)
#include "constructions_test.moc"
