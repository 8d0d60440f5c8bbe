#include "view/window_state.h"

#include <cctype>
#include <cmath>

#include "curves/copy_text.h"
#include "curves/qv_curveList1.h"

WindowState::WindowState() = default;

WindowState::~WindowState()
{
    clearCurveTable();
    currentCurve = nullptr;
    curveSet.reset();
}

void WindowState::loadCurves()
{
    curveSet = std::make_unique<qv_curveList1>();
    rebuildCurveTable();
}

void WindowState::rebuildCurveTable()
{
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
        const int ca = std::tolower(static_cast<unsigned char>(*a));
        const int cb = std::tolower(static_cast<unsigned char>(*b));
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

void WindowState::makeCurrent(int index)
{
    makeCurrentCurve((index >= 0 && index < curveCount) ? curveTable[index] : nullptr);
}

void WindowState::makeCurrentCurve(qv_curve* curve)
{
    currentCurve = curve;
    if (currentCurve == nullptr)
        return;
    zoomMode = 0;
    setZoom(1.0);
    setPanOffset(0.0, 0.0);
    tMin = currentCurve->tMin;
    tMax = currentCurve->tMax;
    tStep = currentCurve->tStep;
}

namespace {

bool isFinite(const Point3& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

}  // namespace

bool WindowState::recomputeView(double newZoom, const Point3& newPan)
{
    // The order of these steps fixes the rounding of every stored figure: keep it.
    Point3 low = currentCurve->boxMin;
    Point3 high = currentCurve->boxMax;
    Point3 size = high - low;
    Point3 centre = 0.5 * (high + low);
    const double divisor = newZoom * 2.0;
    const Point3 half = size / divisor;
    centre = newPan + centre;
    low = centre - half;
    high = half + centre;
    size = high - low;

    // Hundreds of zoom-out clicks, or a pan to the end of the double range, would make the window
    // overflow; a window that is not finite could never be mapped back from a pixel, and the next
    // zoom click would pan to not-a-number. Such a request is ignored, like a zoom of 0.
    if (!isFinite(low) || !isFinite(high) || !isFinite(size))
        return false;
    zoom = newZoom;
    panOffset = newPan;
    viewMin = low;
    viewMax = high;
    viewSize = size;
    return true;
}

void WindowState::setZoom(double factor)
{
    if (factor == 0.0)
        return;
    if (currentCurve == nullptr) {
        zoom = factor;
        return;
    }
    recomputeView(factor, panOffset);
}

void WindowState::setPanOffset(double x, double y)
{
    const Point3 pan = {x, y, 0.0};
    if (currentCurve == nullptr || zoom == 0.0) {
        panOffset = pan;
        return;
    }
    recomputeView(zoom, pan);
}

void WindowState::setScreen(int width, int height)
{
    screenMin = {0, height, 0};
    screenMax = {width, 0, 0};
    screenSize = {screenMax.x - screenMin.x, screenMax.y - screenMin.y, 0};
    scale.x = static_cast<double>(screenSize.x) / viewSize.x;
    scale.y = static_cast<double>(screenSize.y) / viewSize.y;
    // screenSize.z is always 0, so is the z scale (also when a collapsed view has no z extent).
    scale.z = 0.0;
}

void WindowState::startPass(int width, int height, const LayerSwitches& switches)
{
    setScreen(width, height);
    static_cast<LayerSwitches&>(*this) = switches;
}

ScreenMapping WindowState::screenMapping() const
{
    return {viewMin, viewSize, screenMin, screenSize, scale};
}

void WindowState::pixelToWorld(int X, int Y, double& x, double& y) const
{
    const Point3 world = screenMapping().toWorld(X, Y);
    x = world.x;
    y = world.y;
}

void WindowState::toggleZoomMode()
{
    zoomMode = zoomMode == 0 ? 1 : 0;
}

void WindowState::resetView()
{
    zoomMode = 0;
    setZoom(1.0);
    setPanOffset(0.0, 0.0);
}

void WindowState::mouseDown(MouseButton button, int X, int Y)
{
    if (zoomMode == 1) {
        double x = 0.0;
        double y = 0.0;
        if (button == MouseButton::Left)
            setZoom(zoom * kZoomInFactor);
        else if (button == MouseButton::Right)
            setZoom(zoom * kZoomOutFactor);
        pixelToWorld(X, Y, x, y);
        // The pan offset becomes the clicked world point itself, not its distance from the
        // default window's centre: the window's own rule, so a click on a curve whose default
        // window is off the origin moves the view by that window's centre as well.
        setPanOffset(x, y);
    } else {
        dragging = 1;
        moveQ(X, Y);
    }
}

void WindowState::wheelZoom(int X, int Y, double factor)
{
    if (currentCurve == nullptr || !(factor > 0.0) || !std::isfinite(factor))
        return;
    double x = 0.0;
    double y = 0.0;
    pixelToWorld(X, Y, x, y);
    if (!std::isfinite(x) || !std::isfinite(y))
        return;
    const double oldZoom = zoom;
    const Point3 oldPan = panOffset;
    // Zoom about the centre first, then pan by however far the pointed world point moved: the
    // pixel keeps its world point up to rounding. The screen rectangle of the last pass stays.
    if (!recomputeView(zoom * factor, panOffset))
        return;
    double movedX = 0.0;
    double movedY = 0.0;
    pixelToWorld(X, Y, movedX, movedY);
    const Point3 pan = {oldPan.x + (x - movedX), oldPan.y + (y - movedY), 0.0};
    if (!recomputeView(zoom, pan))
        recomputeView(oldZoom, oldPan);
}

bool WindowState::mouseMove(int X, int Y)
{
    if (zoomMode == 1 || dragging == 0)
        return false;
    moveQ(X, Y);
    return true;
}

void WindowState::moveQ(int X, int Y)
{
    double x = 0.0;
    double y = 0.0;
    pixelToWorld(X, Y, x, y);
    // A pointer far outside a window zoomed out to the end of the double range maps beyond it;
    // Q stays where it was rather than becoming infinite.
    if (!std::isfinite(x) || !std::isfinite(y))
        return;
    pedalPoint.x = x;
    pedalPoint.y = y;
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
        for (int i = 0; i < curveCount; ++i) {
            if (curveTable[i] != &curve && sameNameIgnoringCase(curveTable[i]->name, name))
                return true;
        }
        return false;
    };
    std::string name = wanted;
    std::vector<std::string> tried;
    while (taken(name)) {
        tried.push_back(name);
        name = uniqueCurveName(wanted, tried);
    }
    copyText(curve.name, name.c_str(), kMaxCurveNameBytes);
}

std::string WindowState::saveTypedCurves() const
{
    if (curveFilePath.empty())
        return {};
    const std::string why = saveCurveFile(curveFilePath, curveFile);
    return why.empty() ? why : "could not save the curves to " + curveFilePath + ": " + why;
}

std::vector<std::string> WindowState::loadTypedCurves(const std::string& path, CurveSaving saving)
{
    CurveFileContents contents = loadCurveFile(path);
    std::vector<std::string> problems;
    if (!contents.error.empty()) {
        // An unreadable file is never saved over: nothing of it must be lost.
        problems.push_back(contents.error);
        return problems;
    }
    for (const CurveFileProblem& problem : contents.problems)
        problems.push_back(path + ": " + problem.text());
    curveFile = std::move(contents.file);
    curveFilePath = saving == CurveSaving::OnEveryChange ? path : std::string();
    typedCurves = std::move(contents.curves);
    rebuildCurveTable();
    for (LoadedCurve& loaded : typedCurves)
        nameApart(*loaded.curve);
    return problems;
}

const qv_curve_typed* WindowState::typedCurveAt(int index) const
{
    const int builtIn = curveSet ? curveSet->count : 0;
    const int k = index - builtIn;
    if (index < 0 || k < 0 || k >= static_cast<int>(typedCurves.size()))
        return nullptr;
    return typedCurves[static_cast<std::size_t>(k)].curve.get();
}

WindowState::CurveChange WindowState::defineTypedCurve(std::string_view definition, int replacing)
{
    const int builtIn = curveSet ? curveSet->count : 0;
    const bool replace = replacing >= 0;
    if (replace && typedCurveAt(replacing) == nullptr)
        return {false, "only typed curves can be edited"};
    const std::size_t k = replace ? static_cast<std::size_t>(replacing - builtIn) : 0;
    ParsedDefinition parsed = replace
                                  ? replaceDefinition(curveFile, typedCurves[k].line, definition)
                                  : addDefinition(curveFile, definition);
    if (!parsed.curve)
        return {false, parsed.error.text()};

    qv_curve* shown = parsed.curve.get();
    if (replace) {
        typedCurves[k].curve = std::move(parsed.curve);
    } else {
        typedCurves.push_back({curveFile.lines.size() - 1, std::move(parsed.curve)});
    }
    rebuildCurveTable();
    nameApart(*shown);
    for (int i = 0; i < curveCount; ++i) {
        if (curveTable[i] == shown)
            makeCurrent(i);
    }
    return {true, saveTypedCurves()};
}

WindowState::CurveChange WindowState::deleteTypedCurve(int index)
{
    const int builtIn = curveSet ? curveSet->count : 0;
    if (typedCurveAt(index) == nullptr)
        return {false, "only typed curves can be deleted"};
    const std::size_t k = static_cast<std::size_t>(index - builtIn);
    const bool wasCurrent = currentCurve == typedCurves[k].curve.get();
    const std::size_t line = typedCurves[k].line;
    removeLine(curveFile, line);
    typedCurves.erase(typedCurves.begin() + static_cast<std::ptrdiff_t>(k));
    for (LoadedCurve& loaded : typedCurves) {
        if (loaded.line > line)
            --loaded.line;
    }
    if (wasCurrent)
        currentCurve = nullptr;
    rebuildCurveTable();
    if (wasCurrent)
        makeCurrent(0);
    return {true, saveTypedCurves()};
}
