#pragma once

#include <QObject>
#include <QString>

#include <optional>
#include <string>
#include <vector>

#include "curves/typed_curve.h"

class NumberField;
class QDoubleSpinBox;
class QSlider;
class QToolButton;
class QWidget;

// The constants' panel: for each constant of a typed curve (`a = 3` in its definition) a row with
// a slider, a number field, a "…" button that sets the slider's range and step, and a play button;
// and the sliders of k and d beside their fields. It shows values it is given and says what the
// user moved; the window changes the scene.
class ConstantsPanel : public QObject {
    Q_OBJECT

public:
    // The constants' row goes into `window`'s layout under `above`, and the window grows by it
    // while it shows, so that the drawing area keeps its size. The sliders of k and d go into
    // `kdRow`'s grid, one column after the fields `kBox` and `dBox`, which they set.
    ConstantsPanel(QWidget& window, QWidget& above, QWidget& kdRow, QDoubleSpinBox& kBox,
                   QDoubleSpinBox& dBox);

    // The k and d sliders at these values (their fields show them already).
    void showKD(double k, double d);
    // One row per constant, made again when the names are not those shown; the values shown.
    void showConstants(const std::vector<qv_curve_typed::Constant>& constants);
    // The play buttons' faces for `playing` (what Animation::playing holds).
    void showPlaying(const std::string& playing);

    // The range of a constant's slider.
    struct Range {
        double low;
        double high;
    };
    // That of the constant named `name`, when it has a row.
    std::optional<Range> rangeOf(const std::string& name) const;
    // A slider's range for a constant of value `value` until the user sets another: from -2|a|
    // to 2|a| (-1 to 1 for a = 0), or, where that span is no finite double, the widest finite
    // range about the value that is; low < value < high unless the value is a limit of the doubles.
    static Range defaultRange(double value);

signals:
    // A constant's slider or field set it to `value`.
    void constantChanged(const QString& name, double value);
    // A constant's play button: `name` to play it, empty to pause.
    void playAsked(const std::string& what);
    // A constant's field refused the text committed into it, for the reason `message`.
    void refused(const QString& name, const QString& message);

private:
    // Asks for the range and step of the slider of constant `index`.
    void editRange(std::size_t index);

    struct ConstantRow {
        QString name;
        QSlider* slider = nullptr;
        NumberField* box = nullptr;
        QToolButton* play = nullptr;
        double low = -1.0;
        double high = 1.0;
        double step = 0.01;
    };

    QWidget& window_;
    QWidget& above_;
    QSlider* kSlider_ = nullptr;
    QSlider* dSlider_ = nullptr;
    std::vector<ConstantRow> rows_;
    // The constants shown with their values, for editRange to show them again.
    std::vector<qv_curve_typed::Constant> shown_;
    QWidget* row_ = nullptr;
};
