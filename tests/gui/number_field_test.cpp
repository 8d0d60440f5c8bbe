// The number field as a user types into it: every key stays, a committed number is taken to the
// double in the C locale whatever the desktop's language, and anything else is refused in words
// while the field keeps its value.
#include <QLineEdit>
#include <QLocale>
#include <QSignalSpy>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWidget>
#include <QtTest>

#include <cfloat>
#include <memory>

#include "gui/number_field.h"
#include "tests/gui/user_input.h"

namespace {

// Every refused entry must leave this value. It is exact in binary and shows as 1.250000 with the
// window's six decimals.
constexpr double kStart = 1.25;

// A window holding the field and a line edit after it, for the focus to leave to.
struct FieldWindow {
    // The widgets belong to `window`, which deletes them when the struct goes out of scope;
    // `field` and `other` are plain pointers to them. The field is created first, so Tab leads
    // from it to the line edit.
    FieldWindow()
    {
        auto* layout = new QVBoxLayout(&window);
        field = new NumberField(&window);
        other = new QLineEdit(&window);
        layout->addWidget(field);
        layout->addWidget(other);
        // Narrower than the doubles on purpose: 1e308 is a valid double and still out of this
        // range, which gives the cases a number to be refused.
        field->setRange(-1e300, 1e300);
        field->setDecimals(6);
        field->setValue(kStart);
        window.show();
        window.activateWindow();
    }

    QWidget window;
    NumberField* field = nullptr;
    QLineEdit* other = nullptr;
};

}  // namespace

// There is no init() here: each case builds its own FieldWindow on the stack. A function ending in
// _data fills a table, and the case of the same name runs once for each row.
class NumberFieldTest : public QObject {
    Q_OBJECT

private slots:
    void typedNumbersAreTakenExactly_data();
    void typedNumbersAreTakenExactly();
    void focusLeavingRefusesAsEnterDoes();
    void aDesktopLanguageWithACommaChangesNothing();
    void valuesShowWithTheirDecimalsOrInFull_data();
    void valuesShowWithTheirDecimalsOrInFull();
    void arrowsStepAsASpinBoxDoes();
};

void NumberFieldTest::typedNumbersAreTakenExactly_data()
{
    QTest::addColumn<QString>("typed");
    // The range is set to -maximum .. maximum for the row.
    QTest::addColumn<double>("maximum");
    // NaN: refused, the value stays kStart.
    QTest::addColumn<double>("taken");

    // NaN can serve as the mark because no row expects it as a value. It is unequal to itself, so
    // the case has to ask with qIsNaN.
    const double refused = qQNaN();
    QTest::newRow("decimal") << "2.5" << 1e300 << 2.5;
    QTest::newRow("negative") << "-0.75" << 1e300 << -0.75;
    QTest::newRow("exponent") << "2.5E-3" << 1e300 << 0.0025;
    QTest::newRow("tiny") << "1e-7" << 1e300 << 1e-7;
    QTest::newRow("tenth, to the double") << "0.1" << 1e300 << 0.1;
    // Seventeen significant digits are enough to tell any two doubles apart, so none may be
    // dropped on the way.
    QTest::newRow("seventeen digits") << "0.12345678901234567" << 1e300 << 0.12345678901234567;
    QTest::newRow("exponent with a sign") << "1e+5" << 1e300 << 1e5;
    QTest::newRow("spaces around") << " 3 " << 1e300 << 3.0;
    // The largest double is about 1.8e308: 1e308 fits below it, and 1e309 two rows down overflows.
    // The row between them has the same text as this one and is refused by the range alone.
    QTest::newRow("1e308 in range") << "1e308" << DBL_MAX << 1e308;
    QTest::newRow("1e308 past the range") << "1e308" << 1e300 << refused;
    QTest::newRow("past the doubles") << "1e309" << DBL_MAX << refused;
    QTest::newRow("comma") << "1,5" << 1e300 << refused;
    // Stricter than the C library: strtod would take this plus sign, and also inf and 0x10 below.
    QTest::newRow("plus sign") << "+2" << 1e300 << refused;
    QTest::newRow("exponent unfinished") << "1e" << 1e300 << refused;
    QTest::newRow("letters") << "abc" << 1e300 << refused;
    QTest::newRow("infinity") << "inf" << 1e300 << refused;
    QTest::newRow("hexadecimal") << "0x10" << 1e300 << refused;
    QTest::newRow("two points") << "1.2.3" << 1e300 << refused;
}

void NumberFieldTest::typedNumbersAreTakenExactly()
{
    QFETCH(QString, typed);
    QFETCH(double, maximum);
    QFETCH(double, taken);

    FieldWindow w;
    w.field->setRange(-maximum, maximum);
    // Set again after the range, so every row starts from the same value.
    w.field->setValue(kStart);
    QVERIFY(userInput::waitForActive(&w.window));
    QTest::mouseClick(w.field->findChild<QLineEdit*>(), Qt::LeftButton);
    // The click lands on the inner line edit, but the focus counts as the field's own.
    QCOMPARE(userInput::focused(), w.field);
    // The spies start after the setup, so they hold only what typing causes.
    QSignalSpy changed(w.field, &NumberField::valueChanged);
    QSignalSpy refusals(w.field, &NumberField::refused);

    userInput::key(Qt::Key_A, Qt::ControlModifier);
    userInput::type(typed);
    // Every key typed is in the field, a number or not yet one.
    QCOMPARE(w.field->text(), typed);
    userInput::key(Qt::Key_Return);

    if (qIsNaN(taken)) {
        QCOMPARE(w.field->value(), kStart);
        // One entry, one refusal. The method, the signal and the tooltip must all carry the same
        // words, and these quote the entry without its outer spaces.
        QCOMPARE(refusals.count(), 1);
        QVERIFY(w.field->refusal().contains(typed.trimmed()));
        QCOMPARE(refusals.first().first().toString(), w.field->refusal());
        QVERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), w.field->refusal());
        QCOMPARE(w.field->text(), QStringLiteral("1.250000"));
        // Numbers on the way (the 1e30 of 1e308) are taken while typed; the refusal goes back.
        QVERIFY(changed.isEmpty() || changed.last().first().toDouble() == kStart);
    } else {
        QCOMPARE(w.field->value(), taken);
        QVERIFY(w.field->refusal().isEmpty());
        QCOMPARE(refusals.count(), 0);
        QVERIFY(!changed.isEmpty());
        // Only the last signal is compared, because typing 2.5 may already report 2 on the way.
        QCOMPARE(changed.last().first().toDouble(), taken);
    }
}

void NumberFieldTest::focusLeavingRefusesAsEnterDoes()
{
    FieldWindow w;
    QVERIFY(userInput::waitForActive(&w.window));
    QTest::mouseClick(w.field->findChild<QLineEdit*>(), Qt::LeftButton);
    QSignalSpy refusals(w.field, &NumberField::refused);
    QSignalSpy finished(w.field, &NumberField::editingFinished);

    userInput::key(Qt::Key_A, Qt::ControlModifier);
    userInput::type(QStringLiteral("1e308"));
    // No Return is pressed: Tab takes the focus away, and that alone commits the entry.
    QVERIFY(userInput::tabTo(w.other));
    QCOMPARE(refusals.count(), 1);
    QCOMPARE(w.field->value(), kStart);
    // A refused entry still ends the editing, and does so once.
    QCOMPARE(finished.count(), 1);

    // A number taken afterwards clears the refusal.
    QTest::mouseClick(w.field->findChild<QLineEdit*>(), Qt::LeftButton);
    userInput::key(Qt::Key_A, Qt::ControlModifier);
    userInput::type(QStringLiteral("-4e2"));
    QVERIFY(userInput::tabTo(w.other));
    QCOMPARE(w.field->value(), -400.0);
    QVERIFY(w.field->refusal().isEmpty());
    // Still the one from the first entry: taking -400 adds none.
    QCOMPARE(refusals.count(), 1);
}

void NumberFieldTest::aDesktopLanguageWithACommaChangesNothing()
{
    const QLocale before;
    // Widgets pick up the default locale when they are built, so it is changed before the window
    // exists.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // Runs on every way out, also when a failed check returns early, so no later case starts in
    // German. `before` is declared earlier and is still there when the guard refers to it.
    const auto restore = qScopeGuard([&] { QLocale::setDefault(before); });

    FieldWindow w;
    QCOMPARE(w.field->text(), QStringLiteral("1.250000"));
    QVERIFY(userInput::waitForActive(&w.window));
    QTest::mouseClick(w.field->findChild<QLineEdit*>(), Qt::LeftButton);
    userInput::key(Qt::Key_A, Qt::ControlModifier);
    // In German this is how two and a half is written, so a field that followed the desktop would
    // take it.
    userInput::type(QStringLiteral("2,5"));
    userInput::key(Qt::Key_Return);
    QCOMPARE(w.field->value(), kStart);
    QVERIFY(!w.field->refusal().isEmpty());
    userInput::key(Qt::Key_A, Qt::ControlModifier);
    userInput::type(QStringLiteral("2.5"));
    userInput::key(Qt::Key_Return);
    QCOMPARE(w.field->value(), 2.5);
}

void NumberFieldTest::valuesShowWithTheirDecimalsOrInFull_data()
{
    QTest::addColumn<int>("decimals");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("shown");

    // Padded with zeros to the set decimals, as long as that loses nothing.
    QTest::newRow("fits the decimals") << 3 << 2.5 << "2.500";
    QTest::newRow("no decimals") << 0 << -7.0 << "-7";
    // Two decimals would round 0.125 to another number, so the digits go past the setting.
    QTest::newRow("more digits than decimals") << 2 << 0.125 << "0.125";
    // Six decimals would show this as 0.000000.
    QTest::newRow("tiny") << 6 << 1e-7 << "1e-07";
    QTest::newRow("huge") << 6 << 1e300 << "1e+300";
    QTest::newRow("a third") << 4 << 1.0 / 3.0 << "0.3333333333333333";
}

void NumberFieldTest::valuesShowWithTheirDecimalsOrInFull()
{
    QFETCH(int, decimals);
    QFETCH(double, value);
    QFETCH(QString, shown);

    FieldWindow w;
    w.field->setDecimals(decimals);
    w.field->setValue(value);
    // The setting itself stays as given, even where the text shows more digits.
    QCOMPARE(w.field->decimals(), decimals);
    QCOMPARE(w.field->value(), value);
    QCOMPARE(w.field->text(), shown);
    // What it shows reads back to its value.
    double back = 0.0;
    // read() returns the refusal, empty when the text is a number, and puts the number into
    // `back`.
    QVERIFY(w.field->read(shown, back).isEmpty());
    QCOMPARE(back, value);
}

void NumberFieldTest::arrowsStepAsASpinBoxDoes()
{
    FieldWindow w;
    w.field->setSingleStep(0.5);
    w.field->setRange(0.0, 2.0);
    QVERIFY(userInput::waitForActive(&w.window));
    QTest::mouseClick(w.field->findChild<QLineEdit*>(), Qt::LeftButton);
    QSignalSpy changed(w.field, &NumberField::valueChanged);
    // From 1.25 by 0.5 to 1.75. The next press would reach 2.25 and stops at the maximum 2.0, and
    // the third changes nothing.
    userInput::key(Qt::Key_Up);
    QCOMPARE(w.field->value(), 1.75);
    userInput::key(Qt::Key_Up);
    userInput::key(Qt::Key_Up);
    QCOMPARE(w.field->value(), 2.0);
    userInput::key(Qt::Key_Down);
    QCOMPARE(w.field->value(), 1.5);
    // Four presses, three changes: 1.75, 2.0 and 1.5. The press at the maximum sends no signal.
    QCOMPARE(changed.count(), 3);
}

QTEST_MAIN(NumberFieldTest)
#include "number_field_test.moc"
