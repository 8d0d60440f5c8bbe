#include "gui/undo_steps.h"

#include <utility>

#include "curves/typed_curve.h"

SceneStep::SceneStep(StepTarget& target, Scene before, Scene after, const QString& what,
                     int mergeKind, bool shown)
    : QUndoCommand(what)
    , target_(target)
    , before_(std::move(before))
    , after_(std::move(after))
    , mergeKind_(mergeKind)
    , shown_(shown)
{}

void SceneStep::undo()
{
    target_.endDrag();
    target_.showScene(target_.keepingPlay(before_));
}

void SceneStep::redo()
{
    // The push's own redo comes with the change, in the middle of a drag or not.
    if (!fresh_)
        target_.endDrag();
    fresh_ = false;
    if (!shown_)
        target_.showScene(target_.keepingPlay(after_));
    shown_ = false;
}

bool SceneStep::mergeWith(const QUndoCommand* other)
{
    if (other->id() != id())
        return false;
    after_ = static_cast<const SceneStep*>(other)->after_;
    return true;
}

CurveStep::CurveStep(StepTarget& target, WindowState::CurveEdit edit, Scene before,
                     const QString& what)
    : QUndoCommand(what)
    , target_(target)
    , edit_(std::move(edit))
    , before_(std::move(before))
{}

void CurveStep::redo()
{
    if (!fresh_)
        target_.endDrag();
    fresh_ = false;
    if (!target_.applyCurveEdit(edit_).done) {
        // Nothing changed (the file no longer holds the line, say): not a step.
        setObsolete(true);
        return;
    }
    target_.showScene(target_.scene());
}

void CurveStep::undo()
{
    target_.endDrag();
    target_.applyCurveEdit(edit_.reversed());
    // A curve deleted or edited comes back as a new curve of the same definition: the scene
    // before shows that one.
    Scene scene = before_;
    const auto* typed = dynamic_cast<const qv_curve_typed*>(scene.curve.get());
    if (typed != nullptr && typed->definition == edit_.remove && !edit_.remove.empty())
        scene.curve = target_.scene().curve;
    target_.showScene(scene);
}

ConstructionStep::ConstructionStep(StepTarget& target, Scene before, Scene after,
                                   const QString& what)
    : QUndoCommand(what)
    , target_(target)
    , before_(std::move(before))
    , after_(std::move(after))
{}

void ConstructionStep::redo()
{
    if (!fresh_)
        target_.endDrag();
    fresh_ = false;
    target_.showScene(target_.keepingPlay(after_));
    target_.keepConstructions(before_.constructions, after_.constructions);
}

void ConstructionStep::undo()
{
    target_.endDrag();
    target_.showScene(target_.keepingPlay(before_));
    target_.keepConstructions(after_.constructions, before_.constructions);
}
