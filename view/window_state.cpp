#include "view/window_state.h"

#include <cctype>
#include <cmath>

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
    const int n = curveSet->count;
    resizeCurveTable(n);
    for (int i = 0; i < n; ++i)
        curveTable[i] = curveSet->curves[i].get();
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
    currentCurve = (index >= 0 && index < curveCount) ? curveTable[index] : nullptr;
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
