#pragma once

#include <QCursor>
#include <QFileSystemWatcher>
#include <QString>
#include <QTimer>
#include <QUndoStack>
#include <QWidget>

#include <string>
#include <vector>

#include "curves/typed_curve.h"
#include "files/scene_file.h"
#include "gui/definition_reader.h"
#include "gui/frame_renderer.h"
#include "gui/paint_box.h"
#include "render/frame_cache.h"
#include "render/layers/osculating.h"
#include "view/scene.h"
#include "view/view_setup.h"
#include "view/window_state.h"

class QAction;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class QSlider;
class QStatusBar;
class QToolButton;
class TForm2;

// The main window. It owns the window's record (WindowState, with the scene it shows) and an undo
// stack of the scene's changes; the controls, built from the form TForm1.ui and owned by their Qt
// parents, are private members named by their role, which keep the form's names as their object
// names. Every rule lives in the record, the plot pass and the scene files; the handlers only
// bind the controls to them, and every change of the scene goes through the undo stack.
class TForm1 : public QWidget {
    Q_OBJECT

public:
    explicit TForm1(QWidget* owner = nullptr);
    ~TForm1() override;

    // The record and the scene shown.
    const WindowState& state() const { return state_; }
    const Scene& scene() const { return state_.scene; }
    // Plot passes run so far.
    int repaintCount() const { return repaintCount_; }
    // The help window, none until the first press of "?"; owned by this window.
    TForm2* helpWindow() const { return helpWindow_; }
    // The scene file shown, or empty when none has been opened or saved.
    QString sceneFile() const { return sceneFile_; }

    // Reads the user's typed curves from `path`, saves every later change there, follows the file
    // for changes made elsewhere, and lists them with the built-ins. Returns the problems of the
    // file (an unreadable file, bad lines), which the caller shows. The constructions of the file
    // of constructions beside it (curves/curve_file.h) join the scene, off.
    std::vector<std::string> loadCurveFile(const std::string& path);
    // The problems of that file of constructions, as loadCurveFile last found them.
    const std::vector<std::string>& constructionProblems() const { return constructionProblems_; }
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
    // Opens a scene file, or a PNG or SVG picture that carries a scene, as one step that can be
    // undone. Returns why it could not, one line, having changed nothing.
    QString openFile(const QString& path);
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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    friend class SceneStep;
    friend class CurveStep;
    friend class ConstructionStep;

    // --- Event handlers, bound to the controls by the constructor -----------------------------
    void PaintBox1Paint();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void PaintBox1MouseDown(Qt::MouseButton button, int X, int Y);
    void PaintBox1MouseMove(int X, int Y);
    void PaintBox1MouseUp(Qt::MouseButton button, int X, int Y);
    void PaintBox1MouseLeave();
    // `notches` whole wheel notches over pixel (X, Y): positive away from the user (zoom in).
    void PaintBox1MouseWheel(int X, int Y, int notches);
    void ComboBox1Change();
    void Button1Click();
    void SpinEdit1Change(double value);
    void SpinEdit2Change(double value);
    // Layer `row` of the layer table switched on or off by its box or its menu action.
    void switchLayer(std::size_t row, bool on);

    // --- Menu commands ------------------------------------------------------------------------
    void openScene();
    void openRecentScene(const QString& path);
    void saveScene();
    void saveSceneAs();
    // Asks for a file name (PNG, SVG or TikZ by its extension) and writes the picture there.
    void exportPicture();
    // Puts the picture on the clipboard, as an image and as PNG bytes.
    void copyPicture();
    void zoomModeTriggered(bool on);
    void fineDrawingTriggered(bool on);
    // View > Place Q: asks for Q's coordinates.
    void placeQ();
    // View > Construction at t: the t-cursor on or off.
    void tCursorTriggered(bool on);
    // The t slider or number field moved the cursor to `t`.
    void tChanged(double t);
    // Play and Pause: t runs through its range, a run every `speed` seconds, and starts again.
    void playTriggered(bool on);
    // Runs `what` (t, a constant's name) alone, or nothing when empty; no step of the undo stack.
    void play(const std::string& what);
    // Brings the play toggles and the timer in step with the scene's animation.
    void showPlaying();
    // `scene` with the animation's run (what plays, and how fast) as it is now: Play, Pause and
    // the speed are no steps, so an undo or redo leaves them alone.
    Scene keepingPlay(Scene scene) const;
    // Moves the constant that plays on by `fraction` of its slider's range; false when the curve
    // shown has no such constant.
    bool playConstant(double fraction);
    void playTick();
    // Puts t at the curve point nearest the pointer at (X, Y); whether the scene changed.
    bool moveTToPointer(int X, int Y);
    // A key pressed while the drawing area has the focus; whether it was one of its keys.
    bool areaKey(const QKeyEvent& key);
    void equalScalesTriggered(bool on);
    void themeTriggered(Theme theme);
    void lineWidthTriggered(int width);
    void zoomIn();
    void zoomOut();
    void showAbout();
    // The Curves menu's commands: a new typed curve, the current one edited, or deleted. The
    // dialog previews a good definition in the drawing area; cancelling brings back the view.
    void newCurve();
    void editCurve();
    void deleteCurve();
    // The Layers menu's typed constructions (render/typed_layers.h): a new one typed in the curve
    // dialog, with its live error and preview; one edited, deleted or switched. Each is one step
    // of the undo stack, and the first three are kept in the file of constructions.
    void newConstruction();
    void editConstruction(std::size_t index);
    void deleteConstruction(std::size_t index);
    void switchConstruction(std::size_t index, bool on);
    // Runs the dialog on `definition`, for a new construction (replacing -1) or in place of the
    // scene's construction `replacing`.
    void runConstructionDialog(const QString& title, const QString& definition, int replacing);
    // Shows a good construction of the scene's curve in the drawing area, in place of the scene's
    // construction `replacing`, or added.
    void previewConstruction(const Scene& before, const std::string& definition, int replacing);
    // A scene or view without constructions of its own keeps the window's, switched off, so
    // that the Layers menu keeps offering them.
    void keepConstructionsOff(std::vector<SceneConstruction> constructions);
    // The Layers menu's entries of the scene's constructions, made again when they change.
    void showConstructionActions();
    // The file of constructions as it is on the disk, with the lines of `before`'s constructions
    // that `after` has no more taken out and those it adds put in (an edit in place); says why
    // when it cannot be written.
    void keepConstructions(const std::vector<SceneConstruction>& before,
                           const std::vector<SceneConstruction>& after);

    // --- The scene ----------------------------------------------------------------------------
    // Makes what a handler did to the record's scene, starting from `before`, one step of the
    // undo stack named `what`; consecutive steps of the same `mergeKind` (> 0) make one. Repaints.
    void commitScene(const Scene& before, const QString& what, int mergeKind = 0);
    // Shows `scene`: the record takes it, the controls follow, and the plot is repainted.
    void showScene(const Scene& scene);
    // Ends a drag of Q under way, for an undo or redo that comes in the middle of it: its
    // release must not make a step from the scene the undo left behind.
    void endDrag();
    // Brings the curve list, the memos, the layer switches, k and d in step with the scene.
    void showSceneControls();
    // Selects entry `index` of the curve table, as one step; repaints.
    void chooseCurve(int index);
    // Makes a change of the typed curves, and says why it was not saved when it was not.
    WindowState::CurveChange applyCurveEdit(const WindowState::CurveEdit& edit);
    // The file's name in the title, the mark of unsaved changes, and the recent files.
    void showSceneFile();
    void rememberRecent(const QString& path);
    void refreshRecentMenu();
    // Whether the scene file's unsaved changes may go: asks the user. True without a file.
    bool maySceneGo();
    // The t slider and field show the scene's t.
    void showTPosition();
    // Whether the scene differs from the scene file's: an undoable change, or a change of what
    // Play runs or of its speed. Where Play has moved t or a constant to is not counted: it moves
    // by itself.
    bool sceneUnsaved() const;
    // The scene as it is now is the scene file's.
    void markSceneSaved();
    // A file followed for changes made elsewhere changed on the disk.
    void fileChangedOnDisk(const QString& path);
    void watchFile(const QString& path);

    // --- Own routines -------------------------------------------------------------------------
    // Builds the built-in curve set, lists its names in the combo box and selects its first curve.
    void loadCurveSet();
    // Clears the drawing area and draws the scene; only what Q moved, while only Q moved.
    void repaintPlot();
    // Runs the curve dialog on `definition`, for a new curve (replacing -1) or in place of the
    // typed curve at table entry `replacing`.
    void runCurveDialog(const QString& title, const QString& definition, int replacing);
    // Places a dialog whose line previews in the drawing area where it leaves the picture in
    // sight: beside the window where the screen has room, else over the controls under the
    // drawing area; where neither fits, the window system places it.
    void placeBesidePicture(QWidget& dialog) const;
    // Shows the curve of a good definition as the current curve, without adding it; else returns
    // its error.
    std::string previewDefinition(ParsedDefinition parsed);
    // Fills the list with every curve's name and shows the scene's curve and its texts.
    void refreshCurveList();
    // Selects the scene's curve in the list (or puts its name in the field, for a curve the list
    // does not hold).
    void showCurveInList();
    // Shows the scene's curve's formula and description, and enables the commands that need a
    // typed curve.
    void showCurveTexts();
    void buildMenus();
    void bindLayerControls();
    // Brings the Zoom Mode action, the drawing area's cursor and the status line in step with
    // the record's zoom mode.
    void showZoomMode();
    void showStatus();
    // Builds the row of the t-cursor under the drawing area: its slider, number field, Play and
    // speed.
    void buildTRow();
    // Gives k and d each a slider beside its number field.
    void buildKDSliders();
    // Makes one slider per constant of the scene's curve when its constants are not those shown,
    // and shows their values.
    void showConstantSliders();
    // A constant's slider or field set it to `value`.
    void constantChanged(const QString& name, double value);
    // Asks for the range and step of constant slider `index`.
    void editConstantRange(std::size_t index);
    // Curves > Keep these values: the typed curve in the list takes the constants shown.
    void keepConstantValues();
    // The drawing area's size now, in device pixels.
    AreaSize areaSize() const;

    WindowState state_;
    QUndoStack undoStack_;
    // The scene at the press that started a drag of Q: the drag is one step.
    Scene dragStart_;
    QString sceneFile_;
    // What Play runs and its seconds per run, as the scene file last opened or saved has them:
    // they change without an undo step, so the undo stack's clean state does not tell.
    std::string savedPlaying_;
    double savedRunSeconds_ = kDefaultRunSeconds;
    // The form's own title, which a scene file's name follows.
    QString formTitle_;
    QFileSystemWatcher watcher_;
    // Typed curves were changed while their file could not be read: they go when Vorbel closes.
    bool curvesUnsaved_ = false;
    int repaintCount_ = 0;

    // --- Controls (the form's object names in comments) -----------------------------------------
    PaintBox* drawingArea_ = nullptr;             // PaintBox1
    QToolButton* zoomButton_ = nullptr;           // SpeedButton1, the magnifying glass
    QToolButton* resetButton_ = nullptr;          // SpeedButton2, "1:1"
    QPushButton* helpButton_ = nullptr;           // Button1, "?"
    QComboBox* curveList_ = nullptr;              // ComboBox1
    QPlainTextEdit* formulaMemo_ = nullptr;       // Memo1
    QPlainTextEdit* descriptionMemo_ = nullptr;   // Memo2
    QDoubleSpinBox* inverseRadiusBox_ = nullptr;  // SpinEdit1, k
    QDoubleSpinBox* offsetBox_ = nullptr;         // SpinEdit2, d
    QWidget* associatedRow_ = nullptr;            // Panel5
    // Each layer's check box in the form (none for a layer the form has no box for) and its
    // action in the Layers menu, by row of the layer table.
    QCheckBox* layerBoxes_[kLayerCount] = {};
    QAction* layerActions_[kLayerCount] = {};

    QMenuBar* menuBar_ = nullptr;
    QMenu* recentMenu_ = nullptr;
    // The Layers menu, the action its constructions' entries go before, and its submenus of Edit
    // and Delete Construction; the constructions the entries show.
    QMenu* layersMenu_ = nullptr;
    QAction* constructionsEnd_ = nullptr;
    QMenu* editConstructionMenu_ = nullptr;
    QMenu* deleteConstructionMenu_ = nullptr;
    std::vector<QAction*> constructionActions_;
    std::vector<SceneConstruction> shownConstructions_;
    bool constructionsShown_ = false;
    // The theme their swatches are in.
    Theme constructionsTheme_ = Theme::Dark;
    // constructions.txt beside the curve file; empty until a curve file is loaded.
    std::string constructionFilePath_;
    std::vector<std::string> constructionProblems_;
    QAction* editCurveAction_ = nullptr;
    QAction* deleteCurveAction_ = nullptr;
    QAction* zoomModeAction_ = nullptr;
    QAction* fineAction_ = nullptr;
    QWidget* tRow_ = nullptr;
    QSlider* tSlider_ = nullptr;
    QDoubleSpinBox* tBox_ = nullptr;
    // The range the t field was last given (the field keeps it rounded to its decimals).
    TRange shownTRange_ = {1.0, 0.0};
    QPushButton* playButton_ = nullptr;
    QDoubleSpinBox* speedBox_ = nullptr;  // seconds per run
    // The readouts of the cursor point: t, P, κ, 1/κ and s.
    QLabel* tReadout_ = nullptr;
    QAction* tCursorAction_ = nullptr;
    QAction* qFollowsAction_ = nullptr;
    QAction* keepValuesAction_ = nullptr;
    QSlider* kSlider_ = nullptr;
    QSlider* dSlider_ = nullptr;
    // The constants' sliders: each constant's name, slider, field and the slider's range and step.
    struct ConstantSlider {
        QString name;
        QSlider* slider = nullptr;
        QDoubleSpinBox* box = nullptr;
        QToolButton* play = nullptr;
        double low = -1.0;
        double high = 1.0;
        double step = 0.01;
    };
    std::vector<ConstantSlider> constantSliders_;
    QWidget* constantsRow_ = nullptr;
    QTimer playTimer_;
    // A drag of P along the curve (Shift held at the press) and the scene it started from: one
    // undo step.
    bool draggingT_ = false;
    Scene tDragStart_;
    // A change of t by keys, slider or Play is being shown: the readouts follow at a reading pace.
    bool tMoving_ = false;
    QAction* equalScalesAction_ = nullptr;
    // View > Theme's Dark and Light.
    QAction* themeActions_[2] = {};
    // View > Line Width's 1, 2 and 3 pixels.
    QAction* lineWidthActions_[kMaxLineWidth - kMinLineWidth + 1] = {};
    // The theme the swatches and tooltips show.
    Theme shownTheme_ = Theme::Dark;
    QStatusBar* statusBar_ = nullptr;
    QLabel* statusLine_ = nullptr;

    TForm2* helpWindow_ = nullptr;
    // Every frame of the drawing area goes through it: a drag redraws only what Q moves, and a
    // heavy frame is drawn off the window's thread.
    FrameRenderer* frames_ = nullptr;
    // Reads what is typed into the curve and construction dialogs, off this thread.
    DefinitionReader* reader_ = nullptr;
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
