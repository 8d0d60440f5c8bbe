/*
 * Builds the sliders, fields and buttons for k, d and a typed curve's constants, and keeps them in
 * step with the values it is handed. showConstants takes the values, makes the rows again if the
 * names changed, and then sets every slider and field with signals blocked, so that only the
 * user's own moves are announced. Those moves go out as constantChanged and playAsked, and the
 * panel does not change the constants itself. Each row keeps its slider's range, which editRange
 * changes before showing the stored constants again. The k and d sliders are simpler: they write
 * straight into their fields, and showKD moves them back to match.
 */
#include "gui/constants_panel.h"

#include <QBoxLayout>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QSlider>
#include <QStringList>
#include <QToolButton>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <limits>

#include "gui/field_undo.h"
#include "gui/number_field.h"

namespace {

// The k and d sliders run over this part of their fields' range, in this many positions: the
// field still takes any value.
constexpr double kKDSliderMin = 0.01;
constexpr double kKDSliderMax = 10.0;
// With these limits one position is (10 - 0.01) / 999 = 0.01.
constexpr int kKDSliderSteps = 999;
// The most positions a constant's slider has; a finer step is taken as this many.
constexpr int kMaxConstantSteps = 100000;
// A constant's slider runs by default from -2|a| to 2|a| (-1 to 1 for a = 0) in this many steps.
constexpr int kConstantSteps = 400;
// The play button's face while its value is still, and while it runs.
const QString kPlaySymbol = QStringLiteral("\u25b6");
const QString kPauseSymbol = QStringLiteral("\u23f8");

// `value` written as the shortest text that reads back as the same double: the range dialog
// offers what the slider has, and takes it back unchanged.
QString exact(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

}  // namespace

ConstantsPanel::Range ConstantsPanel::defaultRange(double value)
{
    const double size = std::fabs(value);
    if (size == 0.0)
        return {-1.0, 1.0};
    // 4|a| is the whole span from -2|a| to 2|a|: for a = 3 the range is -6 to 6 and the span 12.
    // Testing the span, not just the ends, keeps high - low finite for the step and position sums.
    if (std::isfinite(4.0 * size))
        return {-2.0 * size, 2.0 * size};
    // So large that -2|a| .. 2|a| is no finite span: a quarter of the doubles' reach either side
    // of the value, within the doubles, which keeps the span, and each step, finite.
    const double reach = std::numeric_limits<double>::max() / 4.0;
    const double most = std::numeric_limits<double>::max();
    // For a value at the largest double, the sum overflows to infinity and min brings it back, so
    // the range runs from three quarters of that limit up to the limit itself.
    return {std::max(value - reach, -most), std::min(value + reach, most)};
}

ConstantsPanel::ConstantsPanel(QWidget& window, QWidget& above, QWidget& kdRow,
                               QDoubleSpinBox& kBox, QDoubleSpinBox& dBox)
    : QObject(&window)
    , window_(window)
    , above_(above)
{
    // The cast gives null when the row has no grid; the sliders are then made but placed in no
    // layout. The column is counted once, before either slider is added, since the first one would
    // raise the count and push the second a column further.
    auto* grid = qobject_cast<QGridLayout*>(kdRow.layout());
    // One column after the fields, for both.
    const int column = grid != nullptr ? grid->columnCount() : 0;
    const auto slider = [&](QDoubleSpinBox* box, const char* name, int row) {
        auto* made = new QSlider(Qt::Horizontal, &kdRow);
        made->setObjectName(QLatin1String(name));
        made->setRange(0, kKDSliderSteps);
        made->setMaximumWidth(120);
        made->setToolTip(box->toolTip().isEmpty()
                             ? QStringLiteral("From %1 to %2; the field takes any value")
                                   .arg(kKDSliderMin)
                                   .arg(kKDSliderMax)
                             : box->toolTip());
        if (grid != nullptr)
            grid->addWidget(made, row, column);
        // Position 0 gives 0.01, position 99 gives 0.01 + 9.99 * 99 / 999 = 1, and 999 gives 10.
        // The pointer is captured by value because the lambda's parameter is gone when the signal
        // comes; the field must live as long as the slider does.
        connect(made, &QSlider::valueChanged, this, [box](int position) {
            box->setValue(kKDSliderMin + (kKDSliderMax - kKDSliderMin) * position / kKDSliderSteps);
        });
        return made;
    };
    kSlider_ = slider(&kBox, "kSlider", 0);
    dSlider_ = slider(&dBox, "dSlider", 1);
}

void ConstantsPanel::showKD(double k, double d)
{
    const auto sliderAt = [](QSlider* slider, double value) {
        // Without the blocker the slider would write its rounded position back into the field:
        // 1.234 lies nearest position 122 and would become 1.23, and 50, held at the last
        // position, would become 10.
        const QSignalBlocker block(slider);
        const double position = (value - kKDSliderMin) / (kKDSliderMax - kKDSliderMin);
        slider->setValue(
            static_cast<int>(std::lround(std::clamp(position, 0.0, 1.0) * kKDSliderSteps)));
    };
    sliderAt(kSlider_, k);
    sliderAt(dSlider_, d);
}

// The rows are kept as long as the names and their order stay the same, so a mere change of value
// preserves the widgets in use and the ranges the user has set. A rebuild starts each slider from
// its default range again.
void ConstantsPanel::showConstants(const std::vector<qv_curve_typed::Constant>& constants)
{
    shown_ = constants;
    bool same = constants.size() == rows_.size();
    // Testing same first keeps rows_[i] within bounds when the counts differ, and ends the loop at
    // the first name that does not match.
    for (std::size_t i = 0; same && i < constants.size(); ++i)
        same = rows_[i].name == QString::fromStdString(constants[i].name);
    if (!same) {
        // The window grows by the row while it shows, so the drawing area keeps its size.
        int grown = 0;
        // The old height has to be read before the row is deleted.
        if (row_ != nullptr)
            grown -= row_->height();
        // This also destroys the sliders, fields and buttons inside, together with their
        // connections. The pointers in rows_ then lead nowhere, which is why it is cleared before
        // anything reads it. Deleting null does nothing.
        delete row_;
        row_ = nullptr;
        rows_.clear();
        if (!constants.empty()) {
            row_ = new QWidget(&window_);
            row_->setObjectName(QStringLiteral("constantsRow"));
            auto* grid = new QGridLayout(row_);
            grid->setContentsMargins(4, 0, 4, 0);
            for (const qv_curve_typed::Constant& constant : constants) {
                ConstantRow made;
                made.name = QString::fromStdString(constant.name);
                const Range defaults = defaultRange(constant.value);
                made.low = defaults.low;
                made.high = defaults.high;
                // For a = 3 this is 12 / 400 = 0.03. Next to the smallest doubles the quotient can
                // round to 0, which would make the position sums below divide by zero.
                made.step = (made.high - made.low) / kConstantSteps;
                // So small a range has no step that fine: it is one step.
                if (!(made.step > 0.0))
                    made.step = made.high - made.low;
                const int row = static_cast<int>(rows_.size());
                auto* label = new QLabel(made.name, row_);
                made.slider = new QSlider(Qt::Horizontal, row_);
                made.slider->setObjectName(QStringLiteral("constantSlider_") + made.name);
                made.box = new NumberField(row_);
                made.box->setObjectName(QStringLiteral("constantBox_") + made.name);
                made.box->setDecimals(6);
                // Any finite value, as a curve's definition and --set take it.
                made.box->setRange(-std::numeric_limits<double>::max(),
                                   std::numeric_limits<double>::max());
                // The field reports a value only once it is committed: typing 12.5 does not first
                // set the constant to 1 and then to 12.
                made.box->setKeyboardTracking(false);
                leaveCommittedUndoToWindow(*made.box);
                made.play = new QToolButton(row_);
                made.play->setObjectName(QStringLiteral("constantPlay_") + made.name);
                made.play->setCheckable(true);
                made.play->setText(kPlaySymbol);
                made.play->setToolTip(
                    QStringLiteral("Run %1 through the slider's range and start again, at the "
                                   "seconds per run of t; one value runs at a time")
                        .arg(made.name));
                // Not kept in ConstantRow, as nothing changes this button later; row_ owns it and
                // deletes it.
                auto* range = new QToolButton(row_);
                range->setObjectName(QStringLiteral("constantRange_") + made.name);
                range->setText(QStringLiteral("\u2026"));
                range->setToolTip(QStringLiteral("The slider's range and step"));
                label->setBuddy(made.slider);
                grid->addWidget(label, row, 0);
                grid->addWidget(made.slider, row, 1);
                grid->addWidget(made.box, row, 2);
                grid->addWidget(range, row, 3);
                grid->addWidget(made.play, row, 4);
                const QString name = made.name;
                // Taken before push_back, so it is this row's own place in rows_. The handlers
                // keep the index and not a pointer, because rows_ may move its elements as it
                // grows.
                const std::size_t index = rows_.size();
                // Reads the row when the slider moves, so a range set later by editRange applies
                // without a new connection. From -6 in steps of 0.03, position 300 gives 3.
                connect(made.slider, &QSlider::valueChanged, this, [this, index](int position) {
                    const ConstantRow& c = rows_[index];
                    emit constantChanged(c.name, c.low + position * c.step);
                });
                // The field's value is passed on as it is, even where it lies outside the slider's
                // range.
                connect(made.box, &QDoubleSpinBox::valueChanged, this,
                        [this, name](double value) { emit constantChanged(name, value); });
                connect(made.box, &NumberField::refused, this,
                        [this, name](const QString& message) { emit refused(name, message); });
                // The button is checkable, so on is its state after the click: the name asks for
                // playing, the empty string for a pause.
                connect(made.play, &QToolButton::clicked, this, [this, name](bool on) {
                    emit playAsked(on ? name.toStdString() : std::string());
                });
                connect(range, &QToolButton::clicked, this, [this, index] { editRange(index); });
                rows_.push_back(made);
            }
            // Under the row above it, before the status bar.
            auto* box = qobject_cast<QBoxLayout*>(window_.layout());
            // If above_ is not in the layout, indexOf gives -1 and the row goes in first. A layout
            // of another kind gets it appended; the window must have a layout by now.
            if (box != nullptr)
                box->insertWidget(box->indexOf(&above_) + 1, row_);
            else
                window_.layout()->addWidget(row_);
            // The size hint is used because the new row has not been laid out yet and its height()
            // would not say what it needs.
            grown += row_->sizeHint().height();
        }
        // The old and new heights are settled in one resize: a row of 30 pixels replaced by one of
        // 50 grows the window by 20.
        if (grown != 0)
            window_.resize(window_.width(), window_.height() + grown);
    }
    // Whether or not the rows were made again, rows_ and constants now match in number and order,
    // so one index serves both.
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        ConstantRow& c = rows_[i];
        const double value = constants[i].value;
        // Unblocked, these updates would go out as the user's own moves, and the slider's rounded
        // value would replace the exact one.
        const QSignalBlocker blockSlider(c.slider);
        const QSignalBlocker blockBox(c.box);
        // Rounding up gives a leftover part of a step its own position. Taking off 1e-9 keeps a
        // quotient that floating point lifts just above 400 from becoming 401.
        const int steps = static_cast<int>(std::clamp(std::ceil((c.high - c.low) / c.step - 1e-9),
                                                      1.0, static_cast<double>(kMaxConstantSteps)));
        // The range goes first, because setValue holds the value within the range in force.
        c.slider->setRange(0, steps);
        // With a range from -6 and a step of 0.03, the value 3 gives 9 / 0.03 = 300. A value
        // outside the range leaves the handle at the nearer end while the field shows the value
        // itself.
        c.slider->setValue(static_cast<int>(
            std::clamp(std::lround((value - c.low) / c.step), 0L, static_cast<long>(steps))));
        // A field that already holds the value is left alone, so its text is not rewritten.
        if (c.box->value() != value)
            c.box->setValue(value);
    }
}

void ConstantsPanel::showPlaying(const std::string& playing)
{
    // Newly made rows start with the play symbol, so this must follow a rebuild for a running
    // constant to show its pause symbol. A name that no row has, or an empty one, turns every
    // button off.
    for (const ConstantRow& c : rows_) {
        const bool on = c.name.toStdString() == playing;
        // No blocker is needed: setChecked does not send clicked, the only signal of this button
        // the panel listens to.
        c.play->setChecked(on);
        c.play->setText(on ? kPauseSymbol : kPlaySymbol);
    }
}

std::optional<ConstantsPanel::Range> ConstantsPanel::rangeOf(const std::string& name) const
{
    // Gives the range in force now, including one set through editRange.
    for (const ConstantRow& c : rows_) {
        if (c.name.toStdString() == name)
            return Range{c.low, c.high};
    }
    return std::nullopt;
}

void ConstantsPanel::editRange(std::size_t index)
{
    ConstantRow& c = rows_[index];
    bool accepted = false;
    const QString text = QInputDialog::getText(
        &window_, QStringLiteral("Slider of %1").arg(c.name),
        QStringLiteral("Range and step, as LOW .. HIGH, STEP:"), QLineEdit::Normal,
        QStringLiteral("%1 .. %2, %3").arg(exact(c.low), exact(c.high), exact(c.step)), &accepted);
    if (!accepted)
        return;
    // Splits at ".." or a comma with any spaces around it, so "-2 .. 2, 0.01" gives "-2", "2" and
    // "0.01"; a single dot stays part of its number.
    const QStringList fields = text.split(QRegularExpression(QStringLiteral("\\s*(\\.\\.|,)\\s*")));
    bool ok[3] = {false, false, false};
    // With any other count of fields nothing is indexed and the ok flags stay false, which leads
    // to the warning below.
    const double low = fields.size() == 3 ? fields[0].trimmed().toDouble(&ok[0]) : 0.0;
    const double high = fields.size() == 3 ? fields[1].trimmed().toDouble(&ok[1]) : 0.0;
    const double step = fields.size() == 3 ? fields[2].trimmed().toDouble(&ok[2]) : 0.0;
    // The comparisons are written as !(a < b) so that a NaN fails them too. The last test refuses
    // infinite ends and finite ones too far apart: -1e308 .. 1e308 has a span beyond the largest
    // double.
    if (!ok[0] || !ok[1] || !ok[2] || !(low < high) || !(step > 0.0) ||
        !std::isfinite(high - low)) {
        QMessageBox::warning(&window_, QStringLiteral("Slider of %1").arg(c.name),
                             QStringLiteral("Give LOW .. HIGH, STEP with LOW below HIGH and a "
                                            "step above 0, such as -2 .. 2, 0.01."));
        return;
    }
    c.low = low;
    c.high = high;
    // Raises a step that would need more than kMaxConstantSteps positions: 0 .. 1000 by 0.001
    // becomes a step of 0.01. Otherwise the cap on the positions would stop the slider at 100.
    c.step = std::max(step, (high - low) / kMaxConstantSteps);
    // The names are unchanged, so the rows and the new range survive and only the slider is set
    // again; the constant keeps its value. A copy is passed because showConstants assigns to
    // shown_ while it still reads its argument.
    showConstants(std::vector<qv_curve_typed::Constant>(shown_));
}
