#pragma once

#include <QObject>
#include <QString>

#include <string>
#include <vector>

#include "view/scene.h"

class DefinitionReader;
class PaintBox;
class QAction;
class QMenu;
class QUndoStack;
class QWidget;
class StepTarget;
class WindowState;

// Editing what the user types: the Curves menu's New, Edit and Delete Curve and Keep these values,
// and the Layers menu's New, Edit and Delete Construction, with the file of constructions beside
// the curve file. A dialog previews a good definition in the drawing area while it is open; the
// preview is no step, and a cancel brings the scene back. What is accepted becomes one step of the
// undo stack, made on `steps`.
class DefinitionEditor : public QObject {
    Q_OBJECT

public:
    DefinitionEditor(QWidget& window, const PaintBox& area, WindowState& state,
                     QUndoStack& undoStack, StepTarget& steps, DefinitionReader& reader);

    // Adds the Curves menu's commands to `menu`; the window holds them too, for their shortcuts.
    void addCurveCommands(QMenu& menu);
    // Enables the commands that need a typed curve, or one with constants, shown.
    void showCommands();

    // Reads the file of constructions beside the curve file at `curveFilePath`: its constructions
    // join the scene, off. Keeps their problems (an unreadable file, bad lines).
    void loadConstructions(const std::string& curveFilePath);
    const std::vector<std::string>& constructionProblems() const { return constructionProblems_; }
    // The file of constructions as it is on the disk, with the lines of `before`'s constructions
    // that `after` has no more taken out and those it adds put in (an edit in place); says why
    // when it cannot be written.
    void keepConstructions(const std::vector<SceneConstruction>& before,
                           const std::vector<SceneConstruction>& after);

    void newCurve();
    void editCurve();
    void deleteCurve();
    // The typed curve in the list takes the constants shown.
    void keepConstantValues();
    void newConstruction();
    void editConstruction(std::size_t index);
    void deleteConstruction(std::size_t index);

signals:
    // A dialog's preview of a curve, or of a construction, is in the record's scene: to be shown.
    void curvePreviewed();
    void constructionPreviewed();
    // A dialog closed, the record's scene back as it was or changed by the step: to be shown.
    void curveDialogClosed();
    void constructionDialogClosed();
    // A message for the status line.
    void said(const QString& message);

private:
    // Runs the curve dialog on `definition`, for a new curve (replacing -1) or in place of the
    // typed curve at table entry `replacing`.
    void runCurveDialog(const QString& title, const QString& definition, int replacing);
    // Runs the dialog on `definition`, for a new construction (replacing -1) or in place of the
    // scene's construction `replacing`.
    void runConstructionDialog(const QString& title, const QString& definition, int replacing);
    // Places a dialog whose line previews in the drawing area where it leaves the picture in
    // sight: beside the window where the screen has room, else over the controls under the
    // drawing area; where neither fits, the window system places it.
    void placeBesidePicture(QWidget& dialog) const;

    QWidget& window_;
    const PaintBox& area_;
    WindowState& state_;
    QUndoStack& undoStack_;
    StepTarget& steps_;
    DefinitionReader& reader_;
    QAction* editCurveAction_ = nullptr;
    QAction* deleteCurveAction_ = nullptr;
    QAction* keepValuesAction_ = nullptr;
    // constructions.txt beside the curve file; empty until a curve file is loaded.
    std::string constructionFilePath_;
    std::vector<std::string> constructionProblems_;
};
