#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QToolButton>
#include <QWidget>

#include "gui/paint_box.h"
#include "view/window_state.h"

class TForm2;

// The main window. Its state record (WindowState) and its controls (built from the form
// TForm1.ui, owned by their Qt parents) are its own members, under the names the record and the
// form give them. The window is a thin shell: every rule lives in the record and in the plot pass;
// the handlers only bind the controls to them.
class TForm1 : public QWidget, public WindowState {
    Q_OBJECT

public:
    explicit TForm1(QWidget* owner = nullptr);

    // --- Controls, in the form's declaration order ---------------------------------------------
    QWidget* Panel1 = nullptr;
    QSplitter* Splitter1 = nullptr;
    PaintBox* PaintBox1 = nullptr;
    QWidget* Panel2 = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QCheckBox* CheckBox5 = nullptr;
    QCheckBox* CheckBox6 = nullptr;
    QCheckBox* CheckBox4 = nullptr;
    QCheckBox* CheckBox3 = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QWidget* Panel3 = nullptr;
    QPlainTextEdit* Memo2 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QWidget* Panel4 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QPushButton* Button1 = nullptr;
    QCheckBox* CheckBox7 = nullptr;
    QCheckBox* CheckBox8 = nullptr;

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
