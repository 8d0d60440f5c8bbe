#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "curves/curve_file.h"
#include "curves/point3.h"
#include "curves/qv_curve.h"
#include "curves/qv_curveList.h"
#include "view/layer_switches.h"
#include "view/screen_mapping.h"

enum class MouseButton { Left, Right, Middle };

// Zoom factors of one zoom click: in, and out by the double nearest 2/3.
constexpr double kZoomInFactor = 1.25;
constexpr double kZoomOutFactor = 0.6666666666666666;

// The main window's own record: the curve table, the view window and the screen mapping, the
// pointer modes, the layer switches (the LayerSwitches it is made of) and the point Q. Every rule
// that changes it lives here, once, with no user-interface code: the desktop window, the render
// tool and the tests all call these.
//
// The view window is derived from the current curve's default window [boxMin, boxMax], `zoom` and
// `panOffset`: its centre is the default window's centre + panOffset, its half-extent
// (boxMax - boxMin) / (2 zoom) per axis. World y grows upward on the screen.
class WindowState : public LayerSwitches {
public:
    WindowState();
    ~WindowState();

    WindowState(const WindowState&) = delete;
    WindowState& operator=(const WindowState&) = delete;

    // --- The curve table ---------------------------------------------------------------------
    // Builds the built-in curve set (owned in curveSet) and copies its curve pointers, then those
    // of the typed curves, into curveTable. Does not select a curve.
    void loadCurves();
    // Releases the table's storage and makes n empty entries (none when n <= 0). The curves
    // themselves are not touched: the set owns them.
    void resizeCurveTable(int n);
    void clearCurveTable();
    // The index of the first curve whose name equals `name` with letter case ignored, or -1.
    int curveIndexByName(const char* name) const;
    // Makes entry `index` current, switches zoom mode off, shows the curve's default window and
    // copies its parameter range. An index outside the table leaves no current curve. Does not
    // repaint.
    void makeCurrent(int index);
    // The same for a curve that need not be in the table (a typed curve being previewed); the
    // caller keeps it alive while it is current.
    void makeCurrentCurve(qv_curve* curve);

    // --- Typed curves ------------------------------------------------------------------------
    // The user's typed curves follow the built-ins in the table, in the order of their lines in
    // the curve file; each is named apart from every other curve, letter case ignored ("Name (2)"
    // when its name is taken). Every change rebuilds the table and, once a file path is set,
    // saves the file atomically: a failed save leaves the old file whole and is reported.
    struct CurveChange {
        bool done = false;    // the table changed
        std::string message;  // why nothing changed, or why the save failed; else empty
    };
    enum class CurveSaving { OnEveryChange, Never };
    // Reads the curve file at `path` (none yet reads as empty) and, unless told never to, keeps
    // it as the file to save to. Returns one message per problem: an unreadable file, or each bad
    // line, which stays in the file as it was.
    std::vector<std::string> loadTypedCurves(const std::string& path,
                                             CurveSaving saving = CurveSaving::OnEveryChange);
    // Parses `definition`; when it is good, adds it as a new typed curve, or puts it in place of
    // the typed curve at table entry `replacing` (-1: none), and makes it current. A bad
    // definition, or a `replacing` that is no typed curve, changes nothing.
    CurveChange defineTypedCurve(std::string_view definition, int replacing = -1);
    // Removes the typed curve at table entry `index`; the first curve becomes current when it was.
    CurveChange deleteTypedCurve(int index);
    // The typed curve at table entry `index`, or null for a built-in or no entry.
    const qv_curve_typed* typedCurveAt(int index) const;

    // --- The view ----------------------------------------------------------------------------
    // Sets `zoom` and recomputes the view window. A factor of exactly 0 is ignored, and so is one
    // whose window would not be finite (zoomed out past the double range). Needs a current curve
    // (without one only the field changes).
    void setZoom(double factor);
    // panOffset := (x, y, 0), then the view is recomputed with the current zoom; ignored when that
    // window would not be finite. Before the first curve selection only the field changes.
    void setPanOffset(double x, double y);
    // The screen rectangle and scale of a pass over a width x height drawing area (pixels).
    void setScreen(int width, int height);
    // What a plot pass stores before its layers run, all in this one call: the screen mapping of
    // its width x height drawing area and the switches it takes from the check boxes. The layers
    // then only read the record.
    void startPass(int width, int height, const LayerSwitches& switches);
    // The view window in force now over the screen rectangle of the last pass.
    ScreenMapping screenMapping() const;
    // The world x and y of pixel (X, Y) of the drawing area (origin top left, y downward), by
    // screenMapping(): with the screen rectangle of the last pass and the view window in force now.
    void pixelToWorld(int X, int Y, double& x, double& y) const;

    // --- The pointer -------------------------------------------------------------------------
    // The state changes of the pointer handlers. The caller repaints where the comment says so.
    void toggleZoomMode();  // no repaint
    void resetView();       // then repaint
    // In zoom mode: zoom in (left), out (right) or not at all (middle), then centre the view on
    // the world point under the pointer. Otherwise: start a drag and put Q under the pointer.
    // Either way, then repaint.
    void mouseDown(MouseButton button, int X, int Y);
    // Moves Q with the pointer while a drag is under way outside zoom mode. Returns true when it
    // did, and then the caller repaints; otherwise nothing changed.
    bool mouseMove(int X, int Y);
    void mouseUp();  // no repaint
    // One notch of the mouse wheel over pixel (X, Y): zoom by `factor` (> 0) about the world point
    // under that pixel, which stays under it. Refused as a whole, changing nothing, when the new
    // window would not be finite or the point under the pixel is not. Then repaint.
    void wheelZoom(int X, int Y, double factor);

    // --- The record, in declaration order ----------------------------------------------------
    qv_curve* currentCurve = nullptr;
    std::unique_ptr<qv_curve*[]> curveTable;
    std::int32_t curveCount = 0;
    std::unique_ptr<qv_curveList> curveSet;
    // The typed curves and the file they are kept in (no path: never saved).
    CurveFile curveFile;
    std::string curveFilePath;
    std::vector<LoadedCurve> typedCurves;
    Point3 viewMin;
    Point3 viewMax;
    Point3 viewSize;
    PixelPoint3 screenMin;
    PixelPoint3 screenMax;
    PixelPoint3 screenSize;
    Point3 scale;
    double tMin = 0.0;
    double tMax = 0.0;
    double tStep = 0.0;
    double zoom = 0.0;
    Point3 panOffset;
    std::int32_t zoomMode = 0;
    // The eight layer switches showCurve ... showTangentEvolute come from LayerSwitches.
    double tangentLength = 1.0;
    double normalLength = 0.5;
    Point3 pedalPoint;
    std::int32_t dragging = 0;
    // The radius k of the circle about Q that the inverse curve inverts in (world units, > 0).
    double inverseRadius = 1.0;
    // The distance d of the parallel curves from the curve (world units, > 0).
    double offsetDistance = 0.5;

private:
    // curveTable := the built-ins, then the typed curves; the current curve stays current.
    void rebuildCurveTable();
    // Gives `curve` a name no other curve in the table has, letter case ignored.
    void nameApart(qv_curve& curve) const;
    // Saves the curve file when it has a path; the reason it failed, or empty.
    std::string saveTypedCurves() const;
    // Derives the view window from the current curve's default window, `newZoom` and `newPan`, and
    // commits all of them when the window is finite. Returns whether it did.
    bool recomputeView(double newZoom, const Point3& newPan);
    // Q := the world point under pixel (X, Y), when that point is finite.
    void moveQ(int X, int Y);
};
