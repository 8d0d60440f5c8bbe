/*
 * Keeps the state behind a plot window: the table of curves, the user's typed curves with the file
 * that holds them, and the scene that the pointer, the wheel, the t-cursor and the constants
 * change. An edit of the typed curves rereads the file, changes a line of it, brings the curve
 * list and the table into step, selects a curve and saves. The table holds bare pointers into the
 * built-in set and the typed list, so it has to be rebuilt whenever either changes. Zoom and pan
 * are stored through moveView, which refuses a view that is not finite.
 */
#include "view/window_state.h"

#include <cctype>
#include <cmath>

#include "curves/copy_text.h"
#include "curves/qv_curveList1.h"

WindowState::WindowState() = default;

WindowState::~WindowState()
{
    // The table's pointers own nothing, so they go before the curves they point at. A scene copied
    // elsewhere still holds its curve through its own shared pointer.
    clearCurveTable();
    scene.curve.reset();
    curveSet.reset();
}

void WindowState::loadCurves()
{
    curveSet = std::make_shared<qv_curveList1>();
    rebuildCurveTable();
}

void WindowState::rebuildCurveTable()
{
    // Built-ins take the first indexes and typed curves follow in list order: with 40 built-ins,
    // typed curve 2 is entry 42. sharedCurve, typedCurveAt and listedDefinitionAt undo this same
    // sum, so the order must change in all of them together.
    const int builtIn = curveSet ? curveSet->count : 0;
    resizeCurveTable(builtIn + static_cast<int>(typedCurves.size()));
    for (int i = 0; i < builtIn; ++i)
        curveTable[i] = curveSet->curves[i].get();
    for (std::size_t k = 0; k < typedCurves.size(); ++k)
        curveTable[builtIn + static_cast<int>(k)] = typedCurves[k].curve.get();
}

void WindowState::resizeCurveTable(int n)
{
    curveTable.reset();
    curveCount = 0;
    // For n of 0 the table stays null with a count of 0, so loops bounded by curveCount do not
    // touch it. A new array starts with null entries.
    if (n > 0) {
        curveTable = std::make_unique<qv_curve*[]>(static_cast<size_t>(n));
        curveCount = n;
    }
}

void WindowState::clearCurveTable()
{
    resizeCurveTable(0);
}

namespace {

bool equalIgnoringCase(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        // The cast matters where char is signed: tolower is undefined for a negative value other
        // than EOF, which a non-ASCII byte would give.
        const int ca = std::tolower(static_cast<unsigned char>(*a));
        const int cb = std::tolower(static_cast<unsigned char>(*b));
        // Tested before the end of the string: when one name is shorter, its closing 0 differs
        // from the other's character, so the loop stops without reading past either.
        if (ca != cb)
            return false;
        if (ca == 0)
            return true;
    }
}

}  // namespace

int WindowState::curveIndexByName(const char* name) const
{
    for (int i = 0; i < curveCount; ++i) {
        if (curveTable[i] != nullptr && equalIgnoringCase(name, curveTable[i]->name))
            return i;
    }
    return -1;
}

std::shared_ptr<const qv_curve> WindowState::sharedCurve(int index) const
{
    if (index < 0 || index >= curveCount || curveTable[index] == nullptr)
        return nullptr;
    const int builtIn = curveSet ? curveSet->count : 0;
    if (index < builtIn)
        // The built-ins live as long as their set: a scene that keeps one keeps the set.
        return std::shared_ptr<const qv_curve>(curveSet, curveTable[index]);
    const auto typed = static_cast<std::size_t>(index - builtIn);
    if (typed < typedCurves.size() && typedCurves[typed].curve.get() == curveTable[index])
        return typedCurves[typed].curve;
    // An entry the record does not own (a table filled by hand): its owner keeps it alive.
    return std::shared_ptr<const qv_curve>(std::shared_ptr<const qv_curve>(), curveTable[index]);
}

int WindowState::currentIndex() const
{
    // Curves are compared by address, not by name or definition. The curve setConstant puts in the
    // scene is a new object outside the table, so it gives -1.
    for (int i = 0; i < curveCount; ++i) {
        if (curveTable[i] != nullptr && curveTable[i] == currentCurve())
            return i;
    }
    return -1;
}

void WindowState::makeCurrent(int index)
{
    makeCurrentCurve(sharedCurve(index));
}

void WindowState::makeCurrentCurve(std::shared_ptr<const qv_curve> curve)
{
    scene.curve = std::move(curve);
    // Without a curve the scene draws nothing, and t, zoom and pan keep their old values.
    if (scene.curve == nullptr)
        return;
    // The t-cursor stays on the new curve: at the start of its range when t lies outside it.
    if (!tRangeOf(*scene.curve).contains(scene.t))
        scene.t = scene.curve->tMin;
    zoomMode = 0;
    setZoom(1.0);
    setPanOffset(0.0, 0.0);
}

// Stores zoom and pan together or not at all, and returns whether it did. Without a curve there is
// no window to check, so the values are taken as they come.
bool WindowState::moveView(double newZoom, const Point3& newPan)
{
    // Hundreds of zoom-out clicks, or a pan to the end of the double range, would make the window
    // overflow; a window that is not finite could never be mapped back from a pixel, and the next
    // zoom click would pan to not-a-number. Such a request is ignored, like a zoom of 0.
    if (scene.curve != nullptr && !isFinite(viewWindowOf(*scene.curve, newZoom, newPan)))
        return false;
    scene.zoom = newZoom;
    scene.panOffset = newPan;
    return true;
}

void WindowState::setZoom(double factor)
{
    // The view's half-extent is divided by the zoom, so 0 has no window.
    if (factor == 0.0)
        return;
    moveView(factor, scene.panOffset);
}

void WindowState::setPanOffset(double x, double y)
{
    moveView(scene.zoom, {x, y, 0.0});
}

ScreenMapping WindowState::screenMapping(int width, int height) const
{
    return screenMappingOf(scene, width, height);
}

void WindowState::toggleZoomMode()
{
    // In mode 0 a press or drag moves Q; in mode 1 a click zooms and pans, and pointer moves are
    // ignored.
    zoomMode = zoomMode == 0 ? 1 : 0;
}

void WindowState::resetView()
{
    zoomMode = 0;
    setZoom(1.0);
    setPanOffset(0.0, 0.0);
}

void WindowState::mouseDown(const AreaSize& area, MouseButton button, int X, int Y)
{
    // A button that is neither left nor right leaves the zoom alone, but the view still pans to
    // the clicked point.
    if (zoomMode == 1) {
        if (button == MouseButton::Left)
            setZoom(scene.zoom * kZoomInFactor);
        else if (button == MouseButton::Right)
            setZoom(scene.zoom * kZoomOutFactor);
        // The pan offset becomes the clicked world point itself, in the window just zoomed, not
        // its distance from the default window's centre: the window's own rule, so a click on a
        // curve whose default window is off the origin moves the view by that window's centre as
        // well.
        const Point3 clicked = screenMapping(area.width, area.height).toWorld(X, Y);
        setPanOffset(clicked.x, clicked.y);
    } else {
        // From here mouseMove carries Q along until mouseUp; the press itself already puts Q under
        // the pointer.
        dragging = 1;
        moveQ(area, X, Y);
    }
}

void WindowState::wheelZoom(const AreaSize& area, int X, int Y, double factor)
{
    // Written as !(factor > 0.0) so that a not-a-number factor is turned away along with 0 and
    // negative ones.
    if (currentCurve() == nullptr || !(factor > 0.0) || !std::isfinite(factor))
        return;
    const Point3 pointed = screenMapping(area.width, area.height).toWorld(X, Y);
    if (!std::isfinite(pointed.x) || !std::isfinite(pointed.y))
        return;
    const double oldZoom = scene.zoom;
    const Point3 oldPan = scene.panOffset;
    // Zoom about the centre first, then pan by however far the pointed world point moved: the
    // pixel keeps its world point up to rounding.
    if (!moveView(scene.zoom * factor, scene.panOffset))
        return;
    // For example, a window from -1 to 1 over 100 pixels has 0.5 at pixel 75. A factor of 2
    // shrinks it to -0.5 to 0.5, where pixel 75 shows 0.25; adding the difference of 0.25 to the
    // pan gives -0.25 to 0.75, and pixel 75 shows 0.5 again.
    const Point3 moved = screenMapping(area.width, area.height).toWorld(X, Y);
    const Point3 pan = {oldPan.x + (pointed.x - moved.x), oldPan.y + (pointed.y - moved.y), 0.0};
    // The zoom has already been stored, so a refused pan must take it back too, or the pointed
    // spot would slip away.
    if (!moveView(scene.zoom, pan))
        moveView(oldZoom, oldPan);
}

bool WindowState::mouseMove(const AreaSize& area, int X, int Y)
{
    // The result tells whether the move belonged to a drag, not whether Q changed: it is true even
    // when moveQ leaves Q in place.
    if (zoomMode == 1 || dragging == 0)
        return false;
    moveQ(area, X, Y);
    return true;
}

void WindowState::moveQ(const AreaSize& area, int X, int Y)
{
    const Point3 world = screenMapping(area.width, area.height).toWorld(X, Y);
    // A pointer far outside a window zoomed out to the end of the double range maps beyond it;
    // Q stays where it was rather than becoming infinite.
    if (!std::isfinite(world.x) || !std::isfinite(world.y))
        return;
    scene.pedalPoint.x = world.x;
    scene.pedalPoint.y = world.y;
}

void WindowState::mouseUp()
{
    dragging = 0;
}

namespace {

bool sameNameIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

}  // namespace

void WindowState::nameApart(qv_curve& curve) const
{
    const std::string wanted = curve.name;
    const auto taken = [&](std::string_view name) {
        // The curve must already be in the table and is skipped by its address, or it would clash
        // with its own name. Entries are read without a null check, so the table must be freshly
        // rebuilt.
        for (int i = 0; i < curveCount; ++i) {
            if (curveTable[i] != &curve && sameNameIgnoringCase(curveTable[i]->name, name))
                return true;
        }
        return false;
    };
    std::string name = wanted;
    std::vector<std::string> tried;
    // Refused names pile up in `tried`, so that uniqueCurveName is told of them all when asked for
    // another.
    while (taken(name)) {
        tried.push_back(name);
        name = uniqueCurveName(wanted, tried);
    }
    copyText(curve.name, name.c_str(), kMaxCurveNameBytes);
}

// An empty result means the file was saved or there is none to save to; otherwise it is the
// message for the user.
std::string WindowState::saveTypedCurves() const
{
    if (curveFilePath.empty())
        return {};
    if (curveFileUnreadable_)
        return curveFilePath + " could not be read, so Vorbel does not write over it: this change "
                               "lasts only until Vorbel closes";
    const std::string why = saveCurveFile(curveFilePath, curveFile);
    return why.empty() ? why : "could not save the curves to " + curveFilePath + ": " + why;
}

void WindowState::adoptCurves(CurveFileContents contents)
{
    // A curve whose definition is unchanged keeps its old object. The scene's pointer then still
    // matches the table, and currentIndex goes on finding the current curve after a reread.
    for (LoadedCurve& loaded : contents.curves) {
        for (const LoadedCurve& old : typedCurves) {
            if (*definitionOf(*old.curve) == *definitionOf(*loaded.curve)) {
                loaded.curve = old.curve;
                break;
            }
        }
    }
    curveFile = std::move(contents.file);
    typedCurves = std::move(contents.curves);
    // The assignment above may have freed curves the table still points at, so it is rebuilt
    // before nameApart reads through it.
    rebuildCurveTable();
    // Of two curves with the same name the earlier is renamed, since it is checked while the later
    // still has that name; the later one then finds it free.
    for (LoadedCurve& loaded : typedCurves)
        nameApart(*loaded.curve);
}

std::vector<std::string> WindowState::loadTypedCurves(const std::string& path, CurveSaving saving)
{
    // When changes are not to be saved the path stays empty, which also makes saveTypedCurves and
    // reloadTypedCurves do nothing.
    curveFilePath = saving == CurveSaving::OnEveryChange ? path : std::string();
    curveFileUnreadable_ = false;
    CurveFileContents contents = loadCurveFile(path);
    if (!contents.error.empty()) {
        // An unreadable file is never saved over: nothing of it must be lost.
        curveFileUnreadable_ = true;
        return {contents.error};
    }
    // The messages are collected before the contents are moved into adoptCurves.
    std::vector<std::string> problems;
    for (const CurveFileProblem& problem : contents.problems)
        problems.push_back(path + ": " + problem.text());
    adoptCurves(std::move(contents));
    return problems;
}

std::vector<std::string> WindowState::reloadTypedCurves()
{
    if (curveFilePath.empty())
        return {};
    CurveFileContents contents = loadCurveFile(curveFilePath);
    // A failed read leaves the curves and the unreadable mark as they were; a good one clears the
    // mark, so saving can resume.
    if (!contents.error.empty())
        return {contents.error};
    curveFileUnreadable_ = false;
    std::vector<std::string> problems;
    for (const CurveFileProblem& problem : contents.problems)
        problems.push_back(curveFilePath + ": " + problem.text());
    adoptCurves(std::move(contents));
    return problems;
}

const qv_curve_typed* WindowState::typedCurveAt(int index) const
{
    const int builtIn = curveSet ? curveSet->count : 0;
    const int k = index - builtIn;
    if (index < 0 || k < 0 || k >= static_cast<int>(typedCurves.size()))
        return nullptr;
    // A listed curve of another class gives null here, though listedDefinitionAt still looks up
    // its definition.
    return dynamic_cast<const qv_curve_typed*>(
        typedCurves[static_cast<std::size_t>(k)].curve.get());
}

const std::string* WindowState::listedDefinitionAt(int index) const
{
    const int builtIn = curveSet ? curveSet->count : 0;
    const int k = index - builtIn;
    if (index < 0 || k < 0 || k >= static_cast<int>(typedCurves.size()))
        return nullptr;
    return definitionOf(*typedCurves[static_cast<std::size_t>(k)].curve);
}

WindowState::CurveChange WindowState::editTypedCurves(const CurveEdit& edit)
{
    // `add` alone appends a line, `remove` alone deletes one, and both together replace a line
    // where it stands. The line to remove is found by its text, because its number may have
    // shifted since the file was last read.
    if (edit.remove.empty() && edit.add.empty())
        return {false, "nothing to change"};
    // The file as it is now: lines written since by hand or by another window stay.
    if (!curveFilePath.empty()) {
        CurveFileContents contents = loadCurveFile(curveFilePath);
        if (contents.error.empty()) {
            curveFileUnreadable_ = false;
            adoptCurves(std::move(contents));
        } else {
            curveFileUnreadable_ = true;
        }
    }

    // One past the last line stands for no line: it marks a failed search below, and when nothing
    // is removed it matches no loaded curve.
    std::size_t line = curveFile.lines.size();
    if (!edit.remove.empty()) {
        for (std::size_t i = 0; i < curveFile.lines.size(); ++i) {
            if (curveFile.lines[i].kind == CurveLineKind::Definition &&
                curveFile.lines[i].text == edit.remove) {
                line = i;
                break;
            }
        }
        if (line == curveFile.lines.size())
            return {false, "that curve is no longer in " +
                               (curveFilePath.empty() ? std::string("the list") : curveFilePath)};
    }

    // Worked out before the list changes, while the curve on the edited line can still be compared
    // with the scene's.
    bool wasCurrent = false;
    for (const LoadedCurve& loaded : typedCurves)
        wasCurrent = wasCurrent || (loaded.line == line && loaded.curve.get() == currentCurve());
    std::shared_ptr<qv_curve> added;
    if (!edit.add.empty()) {
        ParsedCurve parsed = edit.remove.empty() ? addDefinition(curveFile, edit.add)
                                                 : replaceDefinition(curveFile, line, edit.add);
        if (!parsed.curve)
            return {false, parsed.error.text()};
        added = std::move(parsed.curve);
    } else {
        removeLine(curveFile, line);
    }

    // The table's curves follow the lines: the file was just read, so every good definition line
    // has its curve, and only the edited line changes.
    if (edit.remove.empty()) {
        typedCurves.push_back({curveFile.lines.size() - 1, added});
    } else {
        for (auto it = typedCurves.begin(); it != typedCurves.end(); ++it) {
            if (it->line != line)
                continue;
            if (added)
                it->curve = added;
            else
                typedCurves.erase(it);
            // Leaving at once is required after erase, which makes `it` invalid.
            break;
        }
        if (!added) {
            for (LoadedCurve& loaded : typedCurves) {
                if (loaded.line > line)
                    --loaded.line;
            }
        }
    }
    // Needed before nameApart and makeCurrent, which both read the table.
    rebuildCurveTable();
    if (added) {
        nameApart(*added);
        for (int i = 0; i < curveCount; ++i) {
            if (curveTable[i] == added.get())
                makeCurrent(i);
        }
    } else if (wasCurrent) {
        // The scene's shared pointer has kept the deleted curve alive until now. If the table is
        // empty, index 0 gives no curve and the scene draws nothing.
        makeCurrent(0);
    }
    // The change counts as made even if saving fails; the text then carries the reason.
    return {true, saveTypedCurves()};
}

WindowState::CurveChange WindowState::defineTypedCurve(std::string_view definition, int replacing)
{
    const std::string* replaced = replacing >= 0 ? listedDefinitionAt(replacing) : nullptr;
    if (replacing >= 0 && replaced == nullptr)
        return {false, "only typed curves can be edited"};
    // The old definition is passed as a copy, because rereading the file during the edit may free
    // the curve its text came from.
    return editTypedCurves({replaced ? *replaced : std::string(), std::string(definition)});
}

WindowState::CurveChange WindowState::deleteTypedCurve(int index)
{
    const std::string* deleted = listedDefinitionAt(index);
    if (deleted == nullptr)
        return {false, "only typed curves can be deleted"};
    return editTypedCurves({*deleted, std::string()});
}

void WindowState::setT(double t)
{
    if (scene.curve == nullptr || !std::isfinite(t))
        return;
    const TRange range = tRangeOf(*scene.curve);
    // A t outside the range stops at the nearer end: in a range from 0 to 6, a t of 7 becomes 6.
    // The cursor is switched on even if it was off.
    scene.t = std::fmin(std::fmax(t, range.low), range.high);
    scene.tCursor = true;
    if (scene.animation.qFollowsT) {
        Point3 p = scene.pedalPoint;
        scene.curve->point(scene.t, p);
        // Where the curve has no finite point, t still moves but Q stays behind.
        if (std::isfinite(p.x) && std::isfinite(p.y))
            scene.pedalPoint = {p.x, p.y, 0.0};
    }
}

void WindowState::stepT(int steps)
{
    if (scene.curve == nullptr)
        return;
    // setT clamps, so steps stop at the ends of the range, whereas playT starts again from the low
    // end.
    setT(scene.t + steps * scene.curve->tStep);
}

void WindowState::playT(double fraction)
{
    if (scene.curve == nullptr)
        return;
    const TRange range = tRangeOf(*scene.curve);
    setT(runOn(scene.t, range.low, range.high, fraction));
}

void WindowState::moveQByPixels(const AreaSize& area, int dx, int dy)
{
    if (scene.curve == nullptr)
        return;
    const Point3 scale = screenMapping(area.width, area.height).scale();
    // scale.y is negative, so a positive dy lowers Q: at -50 pixels per unit, 10 pixels down is
    // -0.2. A collapsed area has a scale of 0, and the division gives a value the check below
    // rejects.
    const Point3 moved = {scene.pedalPoint.x + dx / scale.x, scene.pedalPoint.y + dy / scale.y,
                          scene.pedalPoint.z};
    if (std::isfinite(moved.x) && std::isfinite(moved.y))
        scene.pedalPoint = moved;
}

WindowState::CurveChange WindowState::setConstant(std::string_view name, double value)
{
    if (scene.curve == nullptr || constantsOf(*scene.curve) == nullptr)
        return {false, "only typed curves have constants"};
    ParsedCurve parsed = curveWithConstantOf(*scene.curve, name, value);
    if (!parsed.curve)
        return {false, parsed.error.text()};
    const Point3 pan = scene.panOffset;
    const double zoom = scene.zoom;
    // The new curve lives in the scene alone: the table, the typed list and the file keep the old
    // definition. It is stored directly because makeCurrentCurve would reset the zoom and pan.
    scene.curve = std::shared_ptr<const qv_curve>(std::move(parsed.curve));
    // The new constant may have changed the curve's range, so t is checked against it again.
    if (!tRangeOf(*scene.curve).contains(scene.t))
        scene.t = scene.curve->tMin;
    // The new curve's own window may differ: the zoom and pan stay when its view is finite.
    if (!moveView(zoom, pan))
        moveView(1.0, Point3());
    return {true, {}};
}
