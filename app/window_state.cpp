/*
 * Keeps the state behind the plot: the curve set with a table of pointers into it, the selected
 * curve, the visible world rectangle, the pixel rectangle and the drag of the pedal point.
 * Selecting, zooming and panning all pass through setZoom, which rebuilds the view from the
 * curve's box. setScreen has to run again after a view change to refresh the scales, and before
 * mouse input, since pixelToWorld reads both rectangles.
 */
#include "window_state.h"

#include <cctype>

#include "curves/qv_curveList1.h"

WindowState::WindowState() = default;

WindowState::~WindowState()
{
    // The table borrows its pointers from curveSet, so they are dropped before the curves they
    // point to are destroyed.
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
        // The array form of make_unique zeroes the entries, so a slot stays null until filled;
        // curveIndexByName skips such slots.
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
        // The cast keeps characters above 127 from reaching tolower as negative values, for which
        // its behaviour is undefined.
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

void WindowState::selectCurve(int index)
{
    // An index out of range, such as the -1 of a failed name search, deselects the curve and
    // leaves zoom, view and t range as they were.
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

void WindowState::setZoom(double factor)
{
    if (factor == 0.0)
        return;
    zoom = factor;
    if (currentCurve == nullptr)
        return;

    // The order of these steps fixes the rounding of every stored figure: keep it.
    viewMin = currentCurve->boxMin;
    viewMax = currentCurve->boxMax;
    viewSize = {viewMax.x - viewMin.x, viewMax.y - viewMin.y, viewMax.z - viewMin.z};
    Point3 centre = {(viewMax.x + viewMin.x) * 0.5, (viewMax.y + viewMin.y) * 0.5,
                     (viewMax.z + viewMin.z) * 0.5};
    // For a box from -2 to 2, zoom 2 and no pan, the divisor is 4 and half is 1, so the view runs
    // from -1 to 1.
    const double divisor = zoom * 2.0;
    const Point3 half = {viewSize.x / divisor, viewSize.y / divisor, viewSize.z / divisor};
    centre = {panOffset.x + centre.x, panOffset.y + centre.y, panOffset.z + centre.z};
    viewMin = {centre.x - half.x, centre.y - half.y, centre.z - half.z};
    viewMax = {half.x + centre.x, half.y + centre.y, half.z + centre.z};
    viewSize = {viewMax.x - viewMin.x, viewMax.y - viewMin.y, viewMax.z - viewMin.z};
}

void WindowState::setPanOffset(double x, double y)
{
    panOffset = {x, y, 0.0};
    setZoom(zoom);
}

void WindowState::setScreen(int width, int height)
{
    // Pixel y grows downwards, so the minimum is the bottom edge and screenSize.y is negative: at
    // height 400, Y = 100 gives -300 / -400, or 0.75 of the view's height above viewMin.y.
    screenMin = {0, height, 0};
    screenMax = {width, 0, 0};
    screenSize = {screenMax.x - screenMin.x, screenMax.y - screenMin.y, 0};
    scale.x = static_cast<double>(screenSize.x) / viewSize.x;
    scale.y = static_cast<double>(screenSize.y) / viewSize.y;
    // screenSize.z is always 0, so is the z scale (also when a collapsed view has no z extent).
    scale.z = 0.0;
}

void WindowState::pixelToWorld(int X, int Y, double& x, double& y) const
{
    // The pixel differences are taken in 64 bits: a pointer far outside the drawing area must not
    // overflow them.
    const std::int64_t dx = static_cast<std::int64_t>(X) - screenMin.x;
    const std::int64_t dy = static_cast<std::int64_t>(Y) - screenMin.y;
    x = screenSize.x == 0 ? viewMin.x
                          : static_cast<double>(dx) / screenSize.x * viewSize.x + viewMin.x;
    y = screenSize.y == 0 ? viewMin.y
                          : static_cast<double>(dy) / screenSize.y * viewSize.y + viewMin.y;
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
    double x = 0.0;
    double y = 0.0;
    if (zoomMode == 1) {
        if (button == MouseButton::Left)
            setZoom(zoom * kZoomInFactor);
        else if (button == MouseButton::Right)
            setZoom(zoom * kZoomOutFactor);
        // Mapped after setZoom, so the pixel is read through the already zoomed view.
        pixelToWorld(X, Y, x, y);
        setPanOffset(x, y);
    } else {
        dragging = 1;
        pixelToWorld(X, Y, x, y);
        pedalPoint.x = x;
        pedalPoint.y = y;
    }
}

bool WindowState::mouseMove(int X, int Y)
{
    // True tells the caller that pedalPoint changed.
    if (zoomMode == 1 || dragging == 0)
        return false;
    pixelToWorld(X, Y, pedalPoint.x, pedalPoint.y);
    return true;
}

void WindowState::mouseUp()
{
    dragging = 0;
}
