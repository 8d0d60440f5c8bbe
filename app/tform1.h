#pragma once

#include <QWidget>

#include "app/window_state.h"
#include "ui_TForm1.h"

class TForm2;

// The main window. Its state record (WindowState) and its controls (from the form TForm1.ui) are
// its own members, under the names the record and the form give them. The window is a thin shell:
// every rule lives in the record and in the plot pass; the handlers only bind the controls to them.
class TForm1 : public QWidget, public WindowState, public Ui::TForm1 {
    Q_OBJECT

public:
    explicit TForm1(QWidget* owner = nullptr);

    // --- Event handlers, bound to the controls by the constructor -----------------------------
    void PaintBox1Paint();
    void CheckBox1Click();
    void CheckBox2Click();
    // Bound to "Tangents", "Pedal", "Inverse Pedal", "Doddle", "Evolute" and "Tangent Evolute".
    void CheckBox3Click();
    void SpeedButton1Click();
    void PaintBox1MouseDown(Qt::MouseButton button, int X, int Y);
    void SpeedButton2Click();
    void PaintBox1MouseMove(int X, int Y);
    void PaintBox1MouseUp(Qt::MouseButton button, int X, int Y);
    void ComboBox1Change();
    void Button1Click();

    // --- Own routines -------------------------------------------------------------------------
    // Builds the built-in curve set, lists its names in the combo box and selects its first curve.
    void loadCurveSet();
    // Selects the curve of that name (letter case ignored) if there is one; repaints in any case.
    void selectCurveByName(const char* name);
    // Selects entry `index` of the curve table and shows its formula and description; no repaint.
    void selectCurve(int index);
    // Clears the drawing area and runs one plot pass with the layers the check boxes switch on.
    void repaintPlot();

    // The help window, none until the first press of "?"; owned by this window.
    TForm2* helpWindow() const { return helpWindow_; }

    // Plot passes run so far.
    int repaintCount = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TForm2* helpWindow_ = nullptr;
};
