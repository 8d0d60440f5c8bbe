#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include <array>
#include <cstddef>
#include <iterator>

#include "gui/paint_box.h"
#include "render/frame_cache.h"
#include "render/osculating.h"
#include "view/layer_switches.h"
#include "view/view_setup.h"
#include "view/window_state.h"

class QAction;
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
    // The row under the strip: the six associated curves and their parameters k and d.
    QWidget* Panel5 = nullptr;
    QCheckBox* CheckBox9 = nullptr;   // "Orthotomic"
    QCheckBox* CheckBox10 = nullptr;  // "Caustic"
    QCheckBox* CheckBox11 = nullptr;  // "Inverse"
    QCheckBox* CheckBox12 = nullptr;  // "Involute"
    QCheckBox* CheckBox13 = nullptr;  // "Parallels"
    QCheckBox* CheckBox14 = nullptr;  // "Osculating Circle"
    QLabel* Label1 = nullptr;
    QDoubleSpinBox* SpinEdit1 = nullptr;  // k, the inverse's radius
    QLabel* Label2 = nullptr;
    QDoubleSpinBox* SpinEdit2 = nullptr;  // d, the parallels' distance

    // --- Menus and status line, built by the constructor --------------------------------------
    QMenuBar* menuBar = nullptr;
    QMenu* menuFile = nullptr;
    QMenu* menuView = nullptr;
    // The typed curves: new, edit and delete.
    QMenu* menuCurves = nullptr;
    QAction* actionNewCurve = nullptr;
    QAction* actionEditCurve = nullptr;
    QAction* actionDeleteCurve = nullptr;
    QMenu* menuLayers = nullptr;
    QMenu* menuHelp = nullptr;
    QAction* actionExportPicture = nullptr;
    QAction* actionCopyPicture = nullptr;
    QAction* actionQuit = nullptr;
    QAction* actionZoomMode = nullptr;
    QAction* actionZoomIn = nullptr;
    QAction* actionZoomOut = nullptr;
    QAction* actionResetView = nullptr;
    QAction* actionConstructions = nullptr;
    QAction* actionAbout = nullptr;
    QStatusBar* statusBar = nullptr;
    QLabel* statusLine = nullptr;

    // A layer's check box, its name in kLayerNames and its action in the Layers menu.
    struct LayerControl {
        QCheckBox* box;
        const char* name;
        QAction* action;
    };
    static constexpr std::size_t kLayerCount = std::size(kLayerNames);
    // All fourteen, in the order of the Layers menu: the strip's eight, then the row's six.
    std::array<LayerControl, kLayerCount> layerControls{};

    // --- Event handlers, bound to the controls by the constructor -----------------------------
    void PaintBox1Paint();
    void CheckBox1Click();
    void CheckBox2Click();
    // Bound to every other layer check box.
    void CheckBox3Click();
    void SpeedButton1Click();
    void PaintBox1MouseDown(Qt::MouseButton button, int X, int Y);
    void SpeedButton2Click();
    void PaintBox1MouseMove(int X, int Y);
    void PaintBox1MouseUp(Qt::MouseButton button, int X, int Y);
    void PaintBox1MouseLeave();
    // `notches` whole wheel notches over pixel (X, Y): positive away from the user (zoom in).
    void PaintBox1MouseWheel(int X, int Y, int notches);
    void ComboBox1Change();
    void Button1Click();
    void SpinEdit1Change(double value);
    void SpinEdit2Change(double value);

    // --- Menu commands ------------------------------------------------------------------------
    // Asks for a file name (PNG or SVG by its extension) and writes the picture there.
    void exportPicture();
    // Writes the picture of the view as it is now to `path`: PNG or SVG by the extension, letter
    // case ignored. Returns why it could not, or an empty string.
    QString exportPictureTo(const QString& path);
    // Puts the picture on the clipboard, as an image and as PNG bytes.
    void copyPicture();
    void zoomModeTriggered(bool on);
    void zoomIn();
    void zoomOut();
    void showAbout();

    // --- Own routines -------------------------------------------------------------------------
    // Builds the built-in curve set, lists its names in the combo box and selects its first curve.
    void loadCurveSet();
    // Selects the curve of that name (letter case ignored) if there is one; repaints in any case.
    void selectCurveByName(const char* name);
    // Selects entry `index` of the curve table and shows its formula and description; no repaint.
    void selectCurve(int index);
    // Clears the drawing area and runs one plot pass with the layers the check boxes switch on.
    void repaintPlot();
    // Reads the user's typed curves from `path`, saves every later change there, and lists them
    // with the built-ins. Returns the problems of the file (an unreadable file, bad lines), which
    // the caller shows; bad lines stay in the file as they were.
    std::vector<std::string> loadCurveFile(const std::string& path);
    // The Curves menu's commands: a new typed curve, the current one edited, or deleted. The
    // dialog previews a good definition in the drawing area; cancelling brings back the view.
    void newCurve();
    void editCurve();
    void deleteCurve();
    // The switches the layer check boxes give.
    LayerSwitches checkedLayers() const;
    // Shows a view given on the command line: its curve, Q, zoom, pan, k and d, and exactly the
    // layers `layers` checked. Repaints once.
    void applyView(const ViewSetup& setup, const LayerSwitches& layers);
    // The status line's text: the pointer's world point (while it is over the drawing area), Q,
    // the zoom, zoom mode and, with its layer on, the osculating circle's t and radius.
    QString statusText() const;

    // The help window, none until the first press of "?"; owned by this window.
    TForm2* helpWindow() const { return helpWindow_; }

    // Plot passes run so far.
    int repaintCount = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Runs the curve dialog on `definition`, for a new curve (replacing -1) or in place of the
    // typed curve at table entry `replacing`.
    void runCurveDialog(const QString& title, const QString& definition, int replacing);
    // Shows a good definition as the current curve, without adding it; else returns its error.
    std::string previewDefinition(const std::string& definition);
    // Fills the list with every curve's name, shows the current one and its texts, and enables
    // the commands that need a typed curve.
    void refreshCurveList();
    // The table entry of the current curve, or -1.
    int currentIndex() const;
    void buildMenus();
    void buildLayerControls();
    // Brings the Zoom Mode action, the drawing area's cursor and the status line in step with
    // the record's zoom mode.
    void showZoomMode();
    void showStatus();

    TForm2* helpWindow_ = nullptr;
    // Every frame of the drawing area goes through it: a drag redraws only what Q moves.
    FrameCache frameCache_;
    // Shows the status line once the drag has moved Q for a moment (see repaintPlot).
    QTimer statusDue_;
    // The typed curve the curve dialog shows while it is open.
    std::unique_ptr<qv_curve_typed> previewCurve_;
    QCursor zoomCursor_;
    // The osculating circle at the curve point nearest Q, for the status line, and whether a pass
    // since it was found may have moved it.
    OsculatingCircle osculating_;
    bool osculatingDue_ = true;
    // The last pointer position over the drawing area (device pixels), while it is there.
    bool pointerInside_ = false;
    int pointerX_ = 0;
    int pointerY_ = 0;
};
