#include "gui/definition_editor.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QUndoStack>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <memory>

#include "curves/curve_file.h"
#include "curves/implicit_curve.h"
#include "curves/typed_construction.h"
#include "curves/typed_curve.h"
#include "gui/curve_dialog.h"
#include "gui/definition_reader.h"
#include "gui/paint_box.h"
#include "gui/undo_steps.h"
#include "render/typed_layers.h"
#include "view/window_state.h"

namespace {

// Room left for the window manager's frame round a window, which is not known before the window
// is shown (pixels).
constexpr int kFrameAllowance = 40;

// Why `definition` is no construction that the curve named `curveName` can have (its typed
// form `curve`, or null when it has none) for the constants `constants`; "" when it is one. Reads
// only its arguments, so the dialog's reader runs it off the window's thread; a construction's
// parse forms no derivative, so it takes no turn at GiNaC.
std::string constructionError(const std::string& definition,
                              const std::shared_ptr<const qv_curve_typed>& curve,
                              const std::string& curveName, const ConstructionScene& constants)
{
    const ParsedConstruction parsed = parseConstruction(definition);
    if (parsed.construction == nullptr)
        return parsed.error.text();
    if (curve == nullptr)
        return "the curve shown has no formulas a construction can read";
    const ConstructionBinding bound = bindConstruction(parsed.construction, curve, constants);
    if (bound.evaluator == nullptr)
        return bound.error.text();
    if (!hasDefinedPoint(*bound.evaluator))
        return noDefinedPointMessage(curveName);
    return {};
}

}  // namespace

DefinitionEditor::DefinitionEditor(QWidget& window, const PaintBox& area, WindowState& state,
                                   QUndoStack& undoStack, StepTarget& steps,
                                   DefinitionReader& reader)
    : QObject(&window)
    , window_(window)
    , area_(area)
    , state_(state)
    , undoStack_(undoStack)
    , steps_(steps)
    , reader_(reader)
{}

void DefinitionEditor::addCurveCommands(QMenu& menu)
{
    const auto command = [this, &menu](const QString& text, const char* objectName,
                                       const QKeySequence& keys, auto handler) {
        QAction* action = menu.addAction(text);
        action->setObjectName(QLatin1String(objectName));
        action->setShortcut(keys);
        connect(action, &QAction::triggered, this, handler);
        window_.addAction(action);
        return action;
    };
    command(QStringLiteral("&New Curve\u2026"), "actionNewCurve", QKeySequence::New,
            &DefinitionEditor::newCurve);
    editCurveAction_ = command(QStringLiteral("&Edit Curve\u2026"), "actionEditCurve",
                               QKeySequence(), &DefinitionEditor::editCurve);
    deleteCurveAction_ = command(QStringLiteral("&Delete Curve"), "actionDeleteCurve",
                                 QKeySequence(), &DefinitionEditor::deleteCurve);
    keepValuesAction_ = command(QStringLiteral("&Keep these values"), "actionKeepValues",
                                QKeySequence(), &DefinitionEditor::keepConstantValues);
    keepValuesAction_->setToolTip(
        QStringLiteral("Write the constants' values shown into the curve's definition"));
    keepValuesAction_->setEnabled(false);
    editCurveAction_->setEnabled(false);
    deleteCurveAction_->setEnabled(false);
}

void DefinitionEditor::showCommands()
{
    // Built-in curves are neither edited nor deleted.
    const bool listed = state_.listedDefinitionAt(state_.currentIndex()) != nullptr;
    editCurveAction_->setEnabled(listed);
    deleteCurveAction_->setEnabled(listed);
    const qv_curve* shown = state_.currentCurve();
    const auto* constants = shown != nullptr ? constantsOf(*shown) : nullptr;
    keepValuesAction_->setEnabled(constants != nullptr && !constants->empty());
}

void DefinitionEditor::loadConstructions(const std::string& curveFilePath)
{
    constructionFilePath_ = constructionFilePath(curveFilePath);
    const ConstructionFileContents constructions = loadConstructionFile(constructionFilePath_);
    constructionProblems_.clear();
    if (!constructions.error.empty())
        constructionProblems_.push_back(constructions.error);
    for (const CurveFileProblem& problem : constructions.problems)
        constructionProblems_.push_back(problem.text());
    for (const LoadedConstruction& loaded : constructions.constructions)
        state_.scene.constructions.push_back({loaded.construction->definition, false});
}

void DefinitionEditor::placeBesidePicture(QWidget& dialog) const
{
    dialog.adjustSize();
    const QRect screenArea = window_.screen()->availableGeometry();
    const QRect main = window_.frameGeometry();
    const int wide = dialog.width() + kFrameAllowance;
    const int high = dialog.height() + kFrameAllowance;
    if (main.right() + wide <= screenArea.right()) {
        dialog.move(main.right() + 1, main.top());
    } else if (main.left() - wide >= screenArea.left()) {
        dialog.move(main.left() - wide, main.top());
    } else {
        // Over the controls under the drawing area, centred on the window and kept on the screen.
        const int below = area_.mapToGlobal(QPoint(0, area_.height())).y() + 1;
        if (below + high <= screenArea.bottom()) {
            const int left = main.center().x() - wide / 2;
            dialog.move(std::max(screenArea.left(), std::min(left, screenArea.right() - wide)),
                        below);
        }
    }
}

void DefinitionEditor::runCurveDialog(const QString& title, const QString& definition,
                                      int replacing)
{
    const Scene before = state_.scene;
    CurveDialog dialog(&window_, CurveDialog::Kind::Curve, title, definition, reader_,
                       [this](const std::string& text) -> std::function<std::string()> {
                           // On the reader's thread: the parse, its derivatives and programs.
                           // A typed curve or an equation, as the curve file reads it.
                           auto parsed = std::make_shared<ParsedCurve>(parseCurveOrEquation(text));
                           return [this, parsed]() -> std::string {
                               if (!parsed->curve)
                                   return parsed->error.text();
                               // Shown as the current curve, without adding it, and with equal
                               // scales: a 3 by 2 ellipse is no circle.
                               state_.makeCurrentCurve(
                                   std::shared_ptr<const qv_curve>(std::move(parsed->curve)));
                               state_.scene.equalScales = true;
                               emit curvePreviewed();
                               return {};
                           };
                       });
    placeBesidePicture(dialog);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // The preview is no step: the scene before it is where the step starts, or where a cancel
    // goes back to.
    state_.scene = before;
    if (accepted) {
        const std::string* replaced =
            replacing >= 0 ? state_.listedDefinitionAt(replacing) : nullptr;
        WindowState::CurveEdit edit{replaced != nullptr ? *replaced : std::string(),
                                    dialog.definition().toStdString()};
        undoStack_.push(new CurveStep(steps_, std::move(edit), before,
                                      replacing >= 0 ? QStringLiteral("Edit Curve")
                                                     : QStringLiteral("New Curve")));
    }
    emit curveDialogClosed();
}

void DefinitionEditor::newCurve()
{
    runCurveDialog(QStringLiteral("New Curve"),
                   QStringLiteral("x(t) = cos(3*t); y(t) = sin(2*t); name = My curve"), -1);
}

void DefinitionEditor::editCurve()
{
    const int index = state_.currentIndex();
    const std::string* definition = state_.listedDefinitionAt(index);
    if (definition == nullptr)
        return;
    runCurveDialog(QStringLiteral("Edit Curve"), QString::fromStdString(*definition), index);
}

void DefinitionEditor::deleteCurve()
{
    const int index = state_.currentIndex();
    const std::string* definition = state_.listedDefinitionAt(index);
    if (definition == nullptr)
        return;
    // Undo brings it back, so nothing is asked.
    undoStack_.push(new CurveStep(
        steps_, {*definition, std::string()}, state_.scene,
        QStringLiteral("Delete %1").arg(QString::fromLatin1(state_.curveTable[index]->name))));
}

void DefinitionEditor::keepConstantValues()
{
    const qv_curve* shown = state_.currentCurve();
    const std::string* shownDefinition = shown != nullptr ? definitionOf(*shown) : nullptr;
    if (shownDefinition == nullptr)
        return;
    // The list's curve of the same name is the one whose constants were moved.
    for (int i = 0; i < state_.curveCount; ++i) {
        const std::string* listed = state_.listedDefinitionAt(i);
        if (listed == nullptr || std::string_view(state_.curveTable[i]->name) != shown->name)
            continue;
        if (*listed == *shownDefinition)
            return;
        undoStack_.push(new CurveStep(steps_, {*listed, *shownDefinition}, state_.scene,
                                      QStringLiteral("Keep these values")));
        return;
    }
    emit said(QStringLiteral("The curve is not in the list: New Curve adds it"));
}

void DefinitionEditor::runConstructionDialog(const QString& title, const QString& definition,
                                             int replacing)
{
    const Scene before = state_.scene;
    // What a construction is built on stays for the dialog: found here once, as the window's
    // thread parses a built-in's formulas; the reader's thread gets it as a value.
    const std::shared_ptr<const qv_curve_typed> curve = constructionCurveOf(before);
    const std::string curveName = before.curve != nullptr ? before.curve->name : std::string();
    const ConstructionScene constants{before.pedalPoint, before.inverseRadius,
                                      before.offsetDistance};
    CurveDialog dialog(
        &window_, CurveDialog::Kind::Construction, title, definition, reader_,
        [this, &before, replacing, curve, curveName,
         constants](const std::string& text) -> std::function<std::string()> {
            // On the reader's thread: only the copies above and the text are read there; `this`
            // and `before` only in the answer, on the window's thread while the dialog is open.
            std::string why = constructionError(text, curve, curveName, constants);
            return [this, &before, replacing, text, why = std::move(why)] {
                if (why.empty()) {
                    // Shown in place of the scene's construction `replacing`, or added.
                    state_.scene = before;
                    if (replacing >= 0)
                        state_.scene.constructions[static_cast<std::size_t>(replacing)] = {text,
                                                                                           true};
                    else
                        state_.scene.constructions.push_back({text, true});
                    emit constructionPreviewed();
                }
                return why;
            };
        });
    placeBesidePicture(dialog);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // The preview is no step: the scene before it is where the step starts, or where a cancel
    // goes back to.
    state_.scene = before;
    if (accepted) {
        Scene after = before;
        const SceneConstruction made{dialog.definition().toStdString(), true};
        if (replacing >= 0)
            after.constructions[static_cast<std::size_t>(replacing)] = made;
        else
            after.constructions.push_back(made);
        undoStack_.push(new ConstructionStep(steps_, before, after, title));
    }
    emit constructionDialogClosed();
}

void DefinitionEditor::newConstruction()
{
    runConstructionDialog(
        QStringLiteral("New Construction"),
        QStringLiteral("name = Centres of curvature; x = px - nx/kappa; y = py - ny/kappa"), -1);
}

void DefinitionEditor::editConstruction(std::size_t index)
{
    if (index >= state_.scene.constructions.size())
        return;
    runConstructionDialog(QStringLiteral("Edit Construction"),
                          QString::fromStdString(state_.scene.constructions[index].definition),
                          static_cast<int>(index));
}

void DefinitionEditor::deleteConstruction(std::size_t index)
{
    if (index >= state_.scene.constructions.size())
        return;
    Scene after = state_.scene;
    after.constructions.erase(after.constructions.begin() + static_cast<std::ptrdiff_t>(index));
    // Undo brings it back, so nothing is asked.
    undoStack_.push(
        new ConstructionStep(steps_, state_.scene, after, QStringLiteral("Delete Construction")));
}

void DefinitionEditor::keepConstructions(const std::vector<SceneConstruction>& before,
                                         const std::vector<SceneConstruction>& after)
{
    if (constructionFilePath_.empty())
        return;
    const auto lines = [](const std::vector<SceneConstruction>& from,
                          const std::vector<SceneConstruction>& without) {
        std::vector<std::string> out;
        for (const SceneConstruction& c : from) {
            const bool kept =
                std::any_of(without.begin(), without.end(), [&](const SceneConstruction& other) {
                    return other.definition == c.definition;
                });
            if (!kept)
                out.push_back(c.definition);
        }
        return out;
    };
    const std::vector<std::string> removed = lines(before, after);
    const std::vector<std::string> added = lines(after, before);
    if (removed.empty() && added.empty())
        return;
    ConstructionFileContents contents = loadConstructionFile(constructionFilePath_);
    std::string why = contents.error;
    if (why.empty()) {
        CurveFile& file = contents.file;
        const auto lineOf = [&](const std::string& text) {
            for (std::size_t i = 0; i < file.lines.size(); ++i) {
                if (file.lines[i].kind == CurveLineKind::Definition && file.lines[i].text == text)
                    return static_cast<long>(i);
            }
            return -1L;
        };
        if (removed.size() == 1 && added.size() == 1 && lineOf(removed[0]) >= 0) {
            // An edit stays on its line.
            replaceConstruction(file, static_cast<std::size_t>(lineOf(removed[0])), added[0]);
        } else {
            for (const std::string& line : removed) {
                if (const long at = lineOf(line); at >= 0)
                    removeLine(file, static_cast<std::size_t>(at));
            }
            for (const std::string& line : added) {
                if (lineOf(line) < 0)
                    addConstruction(file, line);
            }
        }
        why = saveCurveFile(constructionFilePath_, file);
    }
    if (!why.empty())
        QMessageBox::warning(&window_, QStringLiteral("Vorbel"),
                             QStringLiteral("The constructions could not be kept: %1")
                                 .arg(QString::fromStdString(why)));
}
