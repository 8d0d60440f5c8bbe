/*
 * Builds the row and carries values both ways. What the user does with a widget leaves as a
 * signal, and the window answers by calling the show methods, which put the scene's values into
 * the widgets with the value signals blocked, so that an update does not come back as a user's
 * change. The slider works in whole positions and is converted to and from t with the range of the
 * latest showT; until that first call it reports nothing.
 */
#include "gui/t_row.h"

#include <QBoxLayout>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>

#include <cmath>

#include "gui/field_undo.h"
#include "gui/number_field.h"

namespace {

// The slider's positions across the curve's range.
constexpr int kSliderSteps = 1000;
// Play's tick, milliseconds.
constexpr int kPlayTickMs = 40;

}  // namespace

TRow::TRow(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("tRow"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 2, 4, 2);
    outer->setSpacing(0);
    auto* row = new QHBoxLayout();
    outer->addLayout(row);
    auto* label = new QLabel(QStringLiteral("&t"), this);
    slider_ = new QSlider(Qt::Horizontal, this);
    slider_->setObjectName(QStringLiteral("tSlider"));
    slider_->setRange(0, kSliderSteps);
    slider_->setToolTip(QStringLiteral("The t-cursor's t, over the curve's range"));
    label->setBuddy(slider_);
    field_ = new NumberField(this);
    field_->setObjectName(QStringLiteral("tBox"));
    field_->setDecimals(6);
    // Without tracking, a number being typed moves t once, when it is committed, and not at each
    // keystroke.
    field_->setKeyboardTracking(false);
    field_->setToolTip(slider_->toolTip());
    leaveCommittedUndoToWindow(*field_);
    playButton_ = new QPushButton(QStringLiteral("Play"), this);
    playButton_->setObjectName(QStringLiteral("playButton"));
    playButton_->setCheckable(true);
    playButton_->setToolTip(QStringLiteral("Run t through its range and start again (Space in "
                                           "the drawing area)"));
    speedBox_ = new NumberField(this);
    speedBox_->setObjectName(QStringLiteral("speedBox"));
    // The range goes in before the value, which the box would clamp to the range then in force.
    speedBox_->setRange(kMinRunSeconds, kMaxRunSeconds);
    speedBox_->setValue(kDefaultRunSeconds);
    speedBox_->setSuffix(QStringLiteral(" s per run"));
    speedBox_->setToolTip(QStringLiteral("Seconds for one run of t through its range"));
    sliderTip_ = slider_->toolTip();
    playTip_ = playButton_->toolTip();
    readout_ = new QLabel(this);
    readout_->setObjectName(QStringLiteral("tReadout"));
    readout_->setToolTip(QStringLiteral("At P(t): t, the point P, the curvature \u03ba, the "
                                        "radius of curvature 1/\u03ba and the arc length s "
                                        "from the start of the range"));
    // One line whatever is read out: what does not fit is cut with an ellipsis rather than widen
    // the window or take a second line from the drawing area.
    readout_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    readout_->setFixedHeight(readout_->fontMetrics().height());
    // The label's resizes arrive in eventFilter, which cuts the text anew.
    readout_->installEventFilter(this);
    outer->addWidget(readout_);
    row->addWidget(label);
    row->addWidget(slider_, 1);
    row->addWidget(field_);
    row->addWidget(playButton_);
    row->addWidget(speedBox_);

    connect(slider_, &QSlider::valueChanged, this, [this](int position) {
        if (!sliderPlaced_)
            return;
        // Position 250 over a range from 0 to 2 gives 0 + 2 * 250 / 1000 = 0.5.
        emit tMoved(sliderRange_.low +
                    (sliderRange_.high - sliderRange_.low) * position / kSliderSteps);
    });
    connect(field_, &QDoubleSpinBox::valueChanged, this, &TRow::tMoved);
    // Unlike toggled, clicked is silent when setChecked is called, so showPlaying needs no
    // blocker.
    connect(playButton_, &QPushButton::clicked, this, &TRow::playToggled);
    connect(speedBox_, &QDoubleSpinBox::valueChanged, this, &TRow::runSecondsChanged);
    connect(field_, &NumberField::refused, this,
            [this](const QString& message) { emit refused(QStringLiteral("t"), message); });
    connect(speedBox_, &NumberField::refused, this, [this](const QString& message) {
        emit refused(QStringLiteral("Seconds per run"), message);
    });
    playTimer_.setInterval(kPlayTickMs);
    // Reports the nominal 0.04 s, not measured time: a late tick slows the run instead of making t
    // jump.
    connect(&playTimer_, &QTimer::timeout, this, [this] { emit ticked(kPlayTickMs / 1000.0); });
}

void TRow::showRange(const TRange& range, double step)
{
    // A narrower range can clamp the field's value, which would otherwise go out as tMoved.
    const QSignalBlocker block(field_);
    // Given again, the same range would lay out the row at every step of t.
    if (range.low != fieldRange_.low || range.high != fieldRange_.high) {
        field_->setRange(range.low, range.high);
        fieldRange_ = range;
    }
    if (field_->singleStep() != step)
        field_->setSingleStep(step);
}

void TRow::showT(double t, const TRange& range)
{
    const QSignalBlocker blockSlider(slider_);
    const QSignalBlocker blockField(field_);
    if (field_->value() != t)
        field_->setValue(t);
    sliderRange_ = range;
    sliderPlaced_ = true;
    const double span = range.high - range.low;
    // The inverse of the slider's handler, rounded to the nearest position: t = 0.5 over 0 to 2
    // gives 250. An empty range puts the slider at 0 instead of dividing by zero.
    slider_->setValue(
        span > 0.0 ? static_cast<int>(std::lround((t - range.low) / span * kSliderSteps)) : 0);
}

// Only t changes the button's face; a playing constant leaves it at Play but still needs the
// timer. A running timer is left alone, since start() would begin its interval again at every
// scene shown.
void TRow::showPlaying(const std::string& playing)
{
    const bool t = playing == kPlayT;
    playButton_->setChecked(t);
    playButton_->setText(t ? QStringLiteral("Pause") : QStringLiteral("Play"));
    if (playing.empty())
        playTimer_.stop();
    else if (!playTimer_.isActive())
        playTimer_.start();
}

void TRow::showRunSeconds(double seconds)
{
    if (speedBox_->value() == seconds)
        return;
    const QSignalBlocker block(speedBox_);
    speedBox_->setValue(seconds);
}

void TRow::showReadout(const QString& text)
{
    // The whole text is kept so that a wider label can show more of it again.
    readoutText_ = text;
    showElided();
}

void TRow::showElided()
{
    const QString shown =
        readout_->fontMetrics().elidedText(readoutText_, Qt::ElideRight, readout_->width());
    if (readout_->text() != shown)
        readout_->setText(shown);
}

bool TRow::eventFilter(QObject* watched, QEvent* event)
{
    // The label has its new width by now; the event still goes on to it.
    if (watched == readout_ && event->type() == QEvent::Resize)
        showElided();
    return QWidget::eventFilter(watched, event);
}

void TRow::showHasT(bool hasT)
{
    if (hasT == hasT_)
        return;
    hasT_ = hasT;
    const QString why =
        QStringLiteral("Not yet drawn for a curve given by an equation: it has no t");
    // The speed box stays enabled, because constants play at its pace too.
    for (QWidget* control : {static_cast<QWidget*>(slider_), static_cast<QWidget*>(field_)}) {
        control->setEnabled(hasT);
        control->setToolTip(hasT ? sliderTip_ : why);
    }
    playButton_->setEnabled(hasT);
    playButton_->setToolTip(hasT ? playTip_ : why);
}
