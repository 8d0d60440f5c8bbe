#pragma once

#include <QCursor>
#include <QString>
#include <QTimer>
#include <QUndoStack>
#include <QWidget>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "curves/typed_curve.h"
#include "files/scene_file.h"
#include "gui/definition_reader.h"
#include "gui/frame_renderer.h"
#include "gui/paint_box.h"
#include "gui/undo_steps.h"
#include "render/frame_cache.h"
#include "render/layers/osculating.h"
#include "view/scene.h"
#include "view/view_setup.h"
#include "view/window_state.h"

class ConstantsPanel;
class DefinitionEditor;
class LayerStrip;
class NumberField;
class QAction;
class QComboBox;
class QKeyEvent;
class QLabel;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class QToolButton;
class SceneDocument;
class TForm2;
class TRow;

// The main window. It owns the window's record (WindowState, with the scene it shows) and an undo
// stack of the scene's changes; every change of the scene goes through the stack. The controls
// are built from the form TForm1.ui and owned by their Qt parents; they keep the form's names as
// their object names. The window binds the drawing area, the curve list, the view's commands and
// the status line itself, and leaves the rest to its rooms: the layer strip, the t row with Play,
// the constants' panel, the scene document and the editor of typed curves and constructions. The
// rooms show what the window gives them and signal what the user did; the window changes the
// scene.
class TForm1 : public QWidget, private StepTarget {
    Q_OBJECT

public:
    explicit TForm1(QWidget* owner = nullptr);
    ~TForm1() override;

    // The record and the scene shown.
    const WindowState& state() const { return state_; }
    const Scene& scene() const override { return state_.scene; }
    // Plot passes run so far.
    int repaintCount() const { return repaintCount_; }
    // The help window, none until the first press of "?"; owned by this window.
    TForm2* helpWindow() const { return helpWindow_; }
    // The scene file shown, or empty when none has been opened or saved.
    QString sceneFile() const;

    // Reads the user's typed curves from `path`, saves every later change there, follows the file
    // for changes made elsewhere, and lists them with the built-ins. Returns the problems of the
    // file (an unreadable file, bad lines), which the caller shows. The constructions of the file
    // of constructions beside it (curves/curve_file.h) join the scene, off.
    std::vector<std::string> loadCurveFile(const std::string& path);
    // The problems of that file of constructions, as loadCurveFile last found them.
    const std::vector<std::string>& constructionProblems() const;
    // Shows a view given on the command line: its curve, Q, zoom, pan, k and d, and exactly the
    // layers `layers` on. Repaints once.
    void applyView(const ViewSetup& setup, const LayerSet& layers);
    // The same with the curve given itself (one whose constants --set changed).
    void applyView(const ViewSetup& setup, const LayerSet& layers,
                   std::shared_ptr<const qv_curve> curve);
    // Puts Equal Scales as the user last left it in View > Equal Scales (kept in the settings;
    // off at first), with no step to undo: for a window that opens on no view or scene of its own.
    void useRememberedEqualScales();
    // Shrinks the window, down to its minimum size, and moves it so that it lies inside the
    // available area of its screen (at a large scale factor the form is taller than the screen).
    void fitIntoScreen();
    // Selects the curve of that name (letter case ignored) if there is one; repaints in any case.
    void selectCurveByName(const char* name);
    // Opens a scene file, whose scene starts the window's history afresh, or a PNG or SVG picture
    // that carries a scene, as one step that can be undone. Returns why it could not, one line,
    // having changed nothing.
    QString openFile(const QString& path);
    // Opens a scene file as openFile does, read and parsed off the window's thread: the window
    // shows and answers meanwhile, and the scene comes in when read (a scene of a long typed
    // curve takes seconds). Why it could not, sceneRefused says.
    void openFileWhenRead(const QString& path);
    // Writes the scene to `path` (a scene file), which becomes the window's scene file. Returns
    // why it could not.
    QString saveSceneTo(const QString& path);
    // Writes the picture of the view as it is now to `path`: PNG, SVG or TikZ (.tex) by the
    // extension, letter case ignored; a PNG or SVG `scale` times as large, for print. Returns why
    // it could not, or an empty string.
    QString exportPictureTo(const QString& path, int scale = 1);
    // The status line's text: the pointer's world point (while it is over the drawing area), Q,
    // the zoom, zoom mode and, with its layer on, the osculating circle's t and radius.
    QString statusText() const;

signals:
    // The scene file given to openFileWhenRead could not be opened: why, one line.
    void sceneRefused(const QString& why);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // --- What the undo steps act on -----------------------------------------------------------
    void showScene(const Scene& scene) override;
    void endDrag() override;
    Scene keepingPlay(Scene scene) const override;
    WindowState::CurveChange applyCurveEdit(const WindowState::CurveEdit& edit) override;
    void keepConstructions(const std::vector<SceneConstruction>& before,
                           const std::vector<SceneConstruction>& after) override;

    // --- The drawing area ---------------------------------------------------------------------
    void pressArea(Qt::MouseButton button, int X, int Y);
    void moveOverArea(int X, int Y);
    void releaseArea(Qt::MouseButton button, int X, int Y);
    void leaveArea();
    // `notches` whole wheel notches over pixel (X, Y): positive away from the user (zoom in).
    void turnWheel(int X, int Y, int notches);
    // A key pressed while the drawing area has the focus; whether it was one of its keys.
    bool areaKey(const QKeyEvent& key);
    // Puts t at the curve point nearest the pointer at (X, Y); whether the scene changed.
    bool moveTToPointer(int X, int Y);

    // --- Commands -----------------------------------------------------------------------------
    // The curve chosen from the list, or with Enter on its name.
    void chooseCurve();
    void showHelp();
    void showAbout();
    void toggleZoomMode();
    void setZoomMode(bool on);
    void resetView();
    void zoomIn();
    void zoomOut();
    void changeK(double value);
    void changeD(double value);
    void setFineDrawing(bool on);
    void setTCursor(bool on);
    void setQFollowsT(bool on);
    void setEqualScales(bool on);
    void setTheme(Theme theme);
    void setLineWidth(int width);
    // View > Place Q: asks for Q's coordinates.
    void placeQ();
    // Layer `row` of the layer table switched on or off by its box or its menu action.
    void switchLayer(std::size_t row, bool on);
    void switchConstruction(std::size_t index, bool on);
    // The t slider or number field moved the cursor to `t`.
    void moveT(double t);
    // A constant's slider or field set it to `value`.
    void changeConstant(const QString& name, double value);
    // After the curve's constants moved from those of `before`: the zoom and pan that show the
    // world `before` showed.
    void keepViewOf(const Scene& before);
    // Runs `what` (t, a constant's name) alone, or nothing when empty; no step of the undo stack.
    void play(const std::string& what);
    void setRunSeconds(double seconds);
    // A tick of Play, `seconds` after the last.
    void playTick(double seconds);
    // Moves the constant that plays on by `fraction` of its slider's range; false when the curve
    // shown has no such constant.
    bool playConstant(double fraction);
    // A scene a file held, opened afresh or as one step named `what`; or, reloaded, shown as one
    // step when it differs.
    void showOpened(const SceneReading& reading, const QString& what, bool afresh);
    void showReloaded(const SceneReading& reading, const QString& what);
    void reloadTypedCurves();

    // --- The scene ----------------------------------------------------------------------------
    // Makes what a handler did to the record's scene, starting from `before`, one step of the
    // undo stack named `what`; consecutive steps of the same `mergeKind` (> 0) make one. Repaints.
    void commitScene(const Scene& before, const QString& what, int mergeKind = 0);
    // Brings the curve list, the memos, the layer switches, k and d in step with the scene.
    void showSceneControls();
    // Selects entry `index` of the curve table, as one step; repaints.
    void chooseCurveAt(int index);
    // The play toggles and the timer in step with the scene's animation.
    void showPlaying();
    // The t slider and field show the scene's t.
    void showTPosition();
    // A scene or view without constructions of its own keeps the window's, switched off, so
    // that the Layers menu keeps offering them.
    void keepConstructionsOff(std::vector<SceneConstruction> constructions);

    // --- Own routines -------------------------------------------------------------------------
    // Builds the built-in curve set, lists its names in the combo box and selects its first curve.
    void loadCurveSet();
    // Clears the drawing area and draws the scene; only what Q moved, while only Q moved.
    void repaintPlot();
    // Fills the list with every curve's name and shows the scene's curve and its texts.
    void refreshCurveList();
    // Selects the scene's curve in the list (or puts its name in the field, for a curve the list
    // does not hold).
    void showCurveInList();
    // Shows the scene's curve's formula and description, and enables the commands that need a
    // typed curve.
    void showCurveTexts();
    void buildMenus();
    // Brings the Zoom Mode action, the drawing area's cursor and the status line in step with
    // the record's zoom mode.
    void showZoomMode();
    void showStatus();
    // Says in the status line why the number field named `field` refused what was typed into it.
    void showRefusal(const QString& field, const QString& message);
    // The drawing area's size now, in device pixels.
    AreaSize areaSize() const;

    WindowState state_;
    QUndoStack undoStack_;
    // The scene at the press that started a drag of Q: the drag is one step.
    Scene dragStart_;
    // Typed curves were changed while their file could not be read: they go when Vorbel closes.
    bool curvesUnsaved_ = false;
    // The constants of each typed curve of the list, by name, as they were moved when another
    // curve was chosen: choosing the curve again brings them back while the window is open.
    std::map<std::string, std::vector<qv_curve_typed::Constant>> movedConstants_;
    int repaintCount_ = 0;

    // --- Rooms, owned by this window as their Qt parent -----------------------------------------
    LayerStrip* layerStrip_ = nullptr;
    TRow* tRow_ = nullptr;
    ConstantsPanel* constants_ = nullptr;
    SceneDocument* document_ = nullptr;
    DefinitionEditor* editor_ = nullptr;

    // --- Controls (the form's object names in comments) -----------------------------------------
    PaintBox* drawingArea_ = nullptr;            // PaintBox1
    QToolButton* zoomButton_ = nullptr;          // SpeedButton1, the magnifying glass
    QToolButton* resetButton_ = nullptr;         // SpeedButton2, "1:1"
    QPushButton* helpButton_ = nullptr;          // Button1, "?"
    QComboBox* curveList_ = nullptr;             // ComboBox1
    QPlainTextEdit* formulaMemo_ = nullptr;      // Memo1
    QPlainTextEdit* descriptionMemo_ = nullptr;  // Memo2
    NumberField* inverseRadiusBox_ = nullptr;    // SpinEdit1, k
    NumberField* offsetBox_ = nullptr;           // SpinEdit2, d
    QWidget* associatedRow_ = nullptr;           // Panel5

    QMenuBar* menuBar_ = nullptr;
    QAction* zoomModeAction_ = nullptr;
    QAction* fineAction_ = nullptr;
    QAction* tCursorAction_ = nullptr;
    QAction* qFollowsAction_ = nullptr;
    QAction* equalScalesAction_ = nullptr;
    // View > Theme's Dark and Light.
    QAction* themeActions_[2] = {};
    // View > Line Width's 1, 2 and 3 pixels.
    QAction* lineWidthActions_[kMaxLineWidth - kMinLineWidth + 1] = {};
    QStatusBar* statusBar_ = nullptr;
    QLabel* statusLine_ = nullptr;

    TForm2* helpWindow_ = nullptr;
    // Every frame of the drawing area goes through it: a drag redraws only what Q moves, and a
    // heavy frame is drawn off the window's thread.
    FrameRenderer* frames_ = nullptr;
    // Reads what is typed into the curve and construction dialogs, off this thread.
    DefinitionReader* reader_ = nullptr;
    // A drag of P along the curve (Shift held at the press) and the scene it started from: one
    // undo step.
    bool draggingT_ = false;
    Scene tDragStart_;
    // A change of t by keys, slider or Play is being shown: the readouts follow at a reading pace.
    bool tMoving_ = false;
    // The focus is leaving the curve box: what the box makes of its field then is no choice.
    bool leavingCurveList_ = false;
    // Shows the status line once the drag has moved Q for a moment (see repaintPlot).
    QTimer statusDue_;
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
