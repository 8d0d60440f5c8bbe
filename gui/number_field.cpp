#include "gui/number_field.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolTip>

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "curves/number_text.h"

namespace {

// The spin box rounds every value to its decimals: the most it allows, so that it keeps a value
// as it was typed.
constexpr int kKeptDecimals =
    std::numeric_limits<double>::max_exponent10 + std::numeric_limits<double>::digits10;
// The most decimals a field shows in fixed notation.
constexpr int kMostShownDecimals = 17;

// `value` in fixed notation with `decimals` decimals, C locale; empty when that is no exact
// picture of it.
QString fixedExactly(double value, int decimals)
{
    // Past this, fixed notation is a long row of digits, most of them noise of the binary.
    constexpr double kLargestFixed = 1e15;
    if (!(std::fabs(value) < kLargestFixed))
        return {};
    std::array<char, 400> buffer{};
    const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                         std::chars_format::fixed, decimals);
    if (ec != std::errc())
        return {};
    double back = 0.0;
    if (!parseNumber(std::string_view(buffer.data(), end - buffer.data()), back).empty() ||
        back != value)
        return {};
    return QString::fromLatin1(buffer.data(), static_cast<int>(end - buffer.data()));
}

// The shortest text that reads back to `value`, C locale.
QString shortest(double value)
{
    std::array<char, 64> buffer{};
    const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    if (ec != std::errc())
        return {};
    return QString::fromLatin1(buffer.data(), static_cast<int>(end - buffer.data()));
}

}  // namespace

NumberField::NumberField(QWidget* parent)
    : QDoubleSpinBox(parent)
{
    QDoubleSpinBox::setDecimals(kKeptDecimals);
}

void NumberField::setDecimals(int decimals)
{
    shownDecimals_ = qBound(0, decimals, kMostShownDecimals);
    lineEdit()->setText(textFromValue(value()));
}

QString NumberField::read(const QString& text, double& value) const
{
    QString number = text;
    if (!prefix().isEmpty() && number.startsWith(prefix()))
        number.remove(0, prefix().size());
    if (!suffix().isEmpty() && number.endsWith(suffix()))
        number.chop(suffix().size());
    number = number.trimmed();
    const QByteArray bytes = number.toUtf8();
    double read = 0.0;
    const std::string why = parseNumber(std::string_view(bytes.constData(), bytes.size()), read);
    if (!why.empty())
        return QString::fromStdString(why) +
               QStringLiteral(": type a number such as 2.5, -0.75 or 1e-3");
    if (read < minimum() || read > maximum())
        return QStringLiteral("%1 is outside this field's range, %2 to %3")
            .arg(number, shortest(minimum()), shortest(maximum()));
    value = read;
    return {};
}

QValidator::State NumberField::validate(QString& text, int& pos) const
{
    Q_UNUSED(pos);
    double value = 0.0;
    // Never Invalid: the line edit would drop the key just typed, and `1e308` become 1308.
    return read(text, value).isEmpty() ? QValidator::Acceptable : QValidator::Intermediate;
}

double NumberField::valueFromText(const QString& text) const
{
    double read = value();
    this->read(text, read);
    return read;
}

QString NumberField::textFromValue(double value) const
{
    const QString fixed = fixedExactly(value, shownDecimals_);
    return fixed.isEmpty() ? shortest(value) : fixed;
}

void NumberField::fixup(QString& text) const
{
    // Text that is no number stays as it is: the spin box puts the value back and the refusal
    // says why.
    Q_UNUSED(text);
}

void NumberField::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        checkCommitted();
    } else if (!editing_) {
        // The first key of an edit: with keyboard tracking, the numbers on the way (the 1e30 of
        // 1e308) become the value, and a refusal goes back to this one.
        editing_ = true;
        beforeEdit_ = value();
    }
    QDoubleSpinBox::keyPressEvent(event);
}

void NumberField::focusOutEvent(QFocusEvent* event)
{
    checkCommitted();
    QDoubleSpinBox::focusOutEvent(event);
}

void NumberField::checkCommitted()
{
    const bool edited = editing_;
    editing_ = false;
    double value = 0.0;
    const QString why = read(lineEdit()->text(), value);
    refusal_ = why;
    if (why.isEmpty()) {
        QToolTip::hideText();
        return;
    }
    if (edited)
        setValue(beforeEdit_);
    QToolTip::showText(mapToGlobal(QPoint(0, height())), why, this);
    Q_EMIT refused(why);
}
