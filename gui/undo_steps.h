#pragma once

#include <QString>
#include <QUndoCommand>

#include <vector>

#include "view/scene.h"
#include "view/window_state.h"

// What an undo step acts on: the window that shows the scene, the typed curves and the file of
// constructions. The steps know the window only through this.
class StepTarget {
public:
    virtual ~StepTarget() = default;

    // The scene shown now.
    virtual const Scene& scene() const = 0;
    // Shows `scene`: the record takes it, the controls follow, and the plot is repainted.
    virtual void showScene(const Scene& scene) = 0;
    // Ends a drag of Q or of P under way, for an undo or redo that comes in the middle of it:
    // its release must not make a step from the scene the undo left behind.
    virtual void endDrag() = 0;
    // `scene` with the animation's run (what plays, and how fast) as it is now: Play, Pause and
    // the speed are no steps, so an undo or redo leaves them alone.
    virtual Scene keepingPlay(Scene scene) const = 0;
    // Makes a change of the typed curves, and says why it was not saved when it was not.
    virtual WindowState::CurveChange applyCurveEdit(const WindowState::CurveEdit& edit) = 0;
    // The file of constructions as it is on the disk, with the lines of `before`'s constructions
    // that `after` has no more taken out and those it adds put in.
    virtual void keepConstructions(const std::vector<SceneConstruction>& before,
                                   const std::vector<SceneConstruction>& after) = 0;
};

// One change of the scene: undone by showing the scene before it, redone by showing the one after.
// Consecutive changes of one merge kind (the steps of a spin box, the notches of the wheel) make
// one step.
class SceneStep : public QUndoCommand {
public:
    // `shown`: the window shows `after` already (the end of a drag), so the first redo, which the
    // push makes, has nothing to do.
    SceneStep(StepTarget& target, Scene before, Scene after, const QString& what, int mergeKind,
              bool shown = false);

    void undo() override;
    void redo() override;
    int id() const override { return mergeKind_ > 0 ? mergeKind_ : -1; }
    bool mergeWith(const QUndoCommand* other) override;

private:
    StepTarget& target_;
    Scene before_;
    Scene after_;
    int mergeKind_;
    bool shown_;
    bool fresh_ = true;
};

// One change of the typed curves (a curve added, edited or deleted), made to the curve file as it
// is on the disk each time it is done or undone, with the scenes before and after it.
class CurveStep : public QUndoCommand {
public:
    CurveStep(StepTarget& target, WindowState::CurveEdit edit, Scene before, const QString& what);

    void redo() override;
    void undo() override;

private:
    StepTarget& target_;
    WindowState::CurveEdit edit_;
    Scene before_;
    bool fresh_ = true;
};

// A typed construction added, edited or deleted: a change of the scene, undone and redone as
// SceneStep does it, that also takes the construction's line out of or into the file of
// constructions as it is on the disk each time.
class ConstructionStep : public QUndoCommand {
public:
    ConstructionStep(StepTarget& target, Scene before, Scene after, const QString& what);

    void redo() override;
    void undo() override;

private:
    StepTarget& target_;
    Scene before_;
    Scene after_;
    bool fresh_ = true;
};
