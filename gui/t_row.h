#pragma once

#include <QTimer>
#include <QWidget>

#include <string>

#include "view/scene.h"

class NumberField;
class QLabel;
class QPushButton;
class QSlider;

// The row of the t-cursor under the drawing area: t's slider and number field over the curve's
// range, Play and Pause, the seconds per run, and the readouts at P(t) under them. It owns the
// play timer, which ticks while anything plays, t or a constant. It shows what it is given and
// says what the user did; the window changes the scene.
class TRow : public QWidget {
    Q_OBJECT

public:
    explicit TRow(QWidget* parent);

    // The range of t the field takes and its arrows' step.
    void showRange(const TRange& range, double step);
    // The slider and field at `t`, the slider over `range`.
    void showT(double t, const TRange& range);
    // Play's face for `playing` (what Animation::playing holds); the timer runs while anything
    // plays.
    void showPlaying(const std::string& playing);
    void showRunSeconds(double seconds);
    void showReadout(const QString& text);
    // Whether the curve shown has a parameter t: a curve given by an equation has none, and then
    // the slider, the field and Play are disabled, their tooltips saying why.
    void showHasT(bool hasT);

    // The readout's whole text, which the row shows cut to its width.
    QString readout() const { return readoutText_; }

signals:
    // The slider or the field moved t.
    void tMoved(double t);
    // Play (on) or Pause (off) pressed.
    void playToggled(bool on);
    void runSecondsChanged(double seconds);
    // A tick of the play timer, `seconds` after the last.
    void ticked(double seconds);
    // The field named `field` refused the text committed into it, for the reason `message`.
    void refused(const QString& field, const QString& message);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The readout's text cut to the label's width.
    void showElided();

    QSlider* slider_ = nullptr;
    NumberField* field_ = nullptr;
    QPushButton* playButton_ = nullptr;
    NumberField* speedBox_ = nullptr;
    // The readouts of the cursor point: t, P, κ, 1/κ and s.
    QLabel* readout_ = nullptr;
    QString readoutText_;
    QTimer playTimer_;
    // The range the field was last given (the field keeps it rounded to its decimals), and the
    // one the slider runs over; none before the first curve.
    TRange fieldRange_ = {1.0, 0.0};
    TRange sliderRange_ = {1.0, 0.0};
    bool sliderPlaced_ = false;
    // The tooltips of the slider (and field) and of Play while t is there to move.
    QString sliderTip_;
    QString playTip_;
    bool hasT_ = true;
};
