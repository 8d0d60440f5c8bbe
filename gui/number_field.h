#pragma once

#include <QDoubleSpinBox>
#include <QString>

// A number field that takes exactly the numbers the command line takes (curves/number_text.h): C
// locale, a sign, an exponent, so that `1e-7`, `-2.5` and `1E3` mean what they mean in
// `--set a=...`. Every key typed stays in the field: text that is not yet a number (`1e`, `-`)
// is kept while it is typed, and text that is no number or lies outside the range when it is
// committed (Enter, or the focus leaving) is refused with a message beside the field
// (refused(), refusal()) and the field goes back to its value before that text was typed (with
// keyboard tracking, the numbers on the way to it were its value meanwhile). It never drops a
// character.
//
// The value is kept as typed, to the double: decimals() sets only how many decimals the field
// shows, and a value those decimals cannot show exactly is shown in full (the shortest text that
// reads back to it). It is a QDoubleSpinBox otherwise: valueChanged, editingFinished, setValue,
// value, setRange, setSingleStep and the arrows behave as there.
class NumberField : public QDoubleSpinBox {
    Q_OBJECT

public:
    explicit NumberField(QWidget* parent = nullptr);

    // The decimals shown for a value they show exactly (0 .. 17).
    void setDecimals(int decimals);
    int decimals() const { return shownDecimals_; }

    // The last refusal's message, or empty once a number was taken since.
    QString refusal() const { return refusal_; }

    // The value `text` (prefix and suffix included, spaces around the number allowed) stands
    // for, as the field reads it; an empty message when taken, or why not.
    QString read(const QString& text, double& value) const;

    QValidator::State validate(QString& text, int& pos) const override;
    double valueFromText(const QString& text) const override;
    QString textFromValue(double value) const override;
    void fixup(QString& text) const override;

signals:
    // Text committed that the field cannot take: the message says what and why.
    void refused(const QString& message);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // Refuses the text in the field with a message when it is not a number in range: before the
    // spin box puts its value back.
    void checkCommitted();

    int shownDecimals_ = 2;
    QString refusal_;
    // Whether keys changed the field since its last commit, and its value before them.
    bool editing_ = false;
    double beforeEdit_ = 0.0;
};
