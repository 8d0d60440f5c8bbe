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
#include "view/scene.h"
#include "view/screen_mapping.h"

enum class MouseButton { Left, Right, Middle };

// Zoom factors of one zoom click: in, and out by the double nearest 2/3.
constexpr double kZoomInFactor = 1.25;
constexpr double kZoomOutFactor = 0.6666666666666666;

// The window's record: the curve table with the user's typed curves, the scene the window shows,
// and the pointer modes. Every rule that changes them lives here, once, with no user-interface
// code: the desktop window, the render tool and the tests all call these.
//
// The view window is derived from the scene's curve's own window [boxMin, boxMax], its zoom and
// its pan (viewWindowOf). Pointer positions are pixels of the drawing area as it is now, given
// by its size: origin top left, y downward.
class WindowState {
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
    // The curve at table entry `index`, sharing its owner; none outside the table.
    std::shared_ptr<const qv_curve> sharedCurve(int index) const;
    // Makes entry `index` current, switches zoom mode off, shows the curve's default window.
    // An index outside the table leaves no current curve. Does not repaint.
    void makeCurrent(int index);
    // The same for a curve that need not be in the table (a typed curve being previewed).
    void makeCurrentCurve(std::shared_ptr<const qv_curve> curve);
    // The scene's curve, or null.
    const qv_curve* currentCurve() const { return scene.curve.get(); }
    // The table entry of the scene's curve, or -1.
    int currentIndex() const;

    // --- Typed curves ------------------------------------------------------------------------
    // The user's typed curves follow the built-ins in the table, in the order of their lines in
    // the curve file; each is named apart from every other curve, letter case ignored ("Name (2)"
    // when its name is taken). A change is made to the file as it is on the disk at that moment,
    // read again first, so that lines another program or another window wrote meanwhile stay;
    // then the table is rebuilt and the file saved atomically: a failed save leaves the old file
    // whole and is reported. A file that could not be read is never written over.
    struct CurveChange {
        bool done = false;    // the table changed
        std::string message;  // why nothing changed, or why the change was not saved; else empty
    };
    enum class CurveSaving { OnEveryChange, Never };
    // Reads the curve file at `path` (none yet reads as empty) and, unless told never to, keeps
    // it as the file to save to. Returns one message per problem: an unreadable file, or each bad
    // line, which stays in the file as it was.
    std::vector<std::string> loadTypedCurves(const std::string& path,
                                             CurveSaving saving = CurveSaving::OnEveryChange);
    // Reads the kept curve file again, after a change on the disk. A curve whose definition is
    // still there stays the same curve. Returns the problems as loadTypedCurves does.
    std::vector<std::string> reloadTypedCurves();
    // Whether the kept curve file could not be read, so that changes are not saved.
    bool curveFileUnreadable() const { return curveFileUnreadable_; }

    // One change of the typed curves, by the text of their lines: the first definition line that
    // reads exactly `remove` becomes `add`, or goes when `add` is empty; with `remove` empty, `add`
    // is appended. Its reverse undoes it.
    struct CurveEdit {
        std::string remove;
        std::string add;

        CurveEdit reversed() const { return {add, remove}; }
    };
    // Makes the edit; a definition `add` that does not parse, or a `remove` that no line reads,
    // changes nothing. The curve `add` made becomes current; when the current curve went, the
    // first curve does.
    CurveChange editTypedCurves(const CurveEdit& edit);
    // Parses `definition`; when it is good, adds it as a new typed curve, or puts it in place of
    // the typed curve at table entry `replacing` (-1: none), and makes it current. A bad
    // definition, or a `replacing` that is no typed curve, changes nothing.
    CurveChange defineTypedCurve(std::string_view definition, int replacing = -1);
    // Removes the typed curve at table entry `index`; the first curve becomes current when it was.
    CurveChange deleteTypedCurve(int index);
    // The typed curve at table entry `index`, or null for a built-in or no entry.
    const qv_curve_typed* typedCurveAt(int index) const;
    // The definition of the listed curve at `index`, a typed curve or an equation; null for a
    // built-in or no curve.
    const std::string* listedDefinitionAt(int index) const;

    // --- The view ----------------------------------------------------------------------------
    // Sets the scene's zoom. A factor of exactly 0 is ignored, and so is one whose window would
    // not be finite (zoomed out past the double range). Without a current curve only the zoom
    // changes.
    void setZoom(double factor);
    // The scene's pan := (x, y, 0), kept with the current zoom; ignored when that window would not
    // be finite. Without a current curve only the pan changes.
    void setPanOffset(double x, double y);
    // The scene's view window.
    ViewWindow viewWindow() const { return viewWindowOf(scene); }
    // The scene's view window over a width x height drawing area (pixels), widened there when the
    // scene has Equal Scales on.
    ScreenMapping screenMapping(int width, int height) const;

    // --- The pointer -------------------------------------------------------------------------
    // The state changes of the pointer handlers over a drawing area of `area` pixels. The caller
    // repaints where the comment says so.
    void toggleZoomMode();  // no repaint
    void resetView();       // then repaint
    // In zoom mode: zoom in (left), out (right) or not at all (middle), then centre the view on
    // the world point under the pointer. Otherwise: start a drag and put Q under the pointer.
    // Either way, then repaint.
    void mouseDown(const AreaSize& area, MouseButton button, int X, int Y);
    // Moves Q with the pointer while a drag is under way outside zoom mode. Returns true when it
    // did, and then the caller repaints; otherwise nothing changed.
    bool mouseMove(const AreaSize& area, int X, int Y);
    void mouseUp();  // no repaint
    // One notch of the mouse wheel over pixel (X, Y): zoom by `factor` (> 0) about the world point
    // under that pixel, which stays under it. Refused as a whole, changing nothing, when the new
    // window would not be finite or the point under the pixel is not. Then repaint.
    void wheelZoom(const AreaSize& area, int X, int Y, double factor);

    // --- The t-cursor and the keyboard ---------------------------------------------------------
    // Puts the t-cursor at `t`, held inside the curve's range (tRangeOf), and switches it on;
    // with Q Follows t, Q goes to P(t) too (where that point is finite). Without a curve nothing
    // changes. Then repaint.
    void setT(double t);
    // Moves the t-cursor by `steps` steps of the curve's sweep (tStep each; negative: back),
    // stopping at the ends of the range, and switches it on. Then repaint.
    void stepT(int steps);
    // Moves t on by `fraction` of the range, starting again from its low end past the high end:
    // what a run of Play does in one tick. Then repaint.
    void playT(double fraction);
    // Sets the scene's typed curve's constant `name` to `value`: the scene shows the curve whose
    // definition says so, with the same zoom and pan, and the curve table is not changed (Keep
    // these values does that). A t outside the new range goes to its start. Refused, changing
    // nothing, when the curve is not typed, has no such constant, or the new definition fails.
    CurveChange setConstant(std::string_view name, double value);
    // Moves Q by (dx, dy) pixels of the drawing area (y downward), when the point it lands on is
    // finite. Then repaint.
    void moveQByPixels(const AreaSize& area, int dx, int dy);

    // --- The record --------------------------------------------------------------------------
    std::unique_ptr<qv_curve*[]> curveTable;
    std::int32_t curveCount = 0;
    std::shared_ptr<qv_curveList> curveSet;
    // The typed curves and the file they are kept in (no path: never saved).
    CurveFile curveFile;
    std::string curveFilePath;
    std::vector<LoadedCurve> typedCurves;
    // What the window shows.
    Scene scene;
    std::int32_t zoomMode = 0;
    std::int32_t dragging = 0;

private:
    bool curveFileUnreadable_ = false;

    // curveTable := the built-ins, then the typed curves; the current curve stays current.
    void rebuildCurveTable();
    // Gives `curve` a name no other curve in the table has, letter case ignored.
    void nameApart(qv_curve& curve) const;
    // Saves the curve file when it has a path; the reason it was not saved, or empty.
    std::string saveTypedCurves() const;
    // Takes the curves of a reading of the file, keeping each curve whose definition is unchanged
    // as the same object, and keeps the current curve current.
    void adoptCurves(CurveFileContents contents);
    // Commits `newZoom` and `newPan` to the scene when the view window they give is finite (or
    // there is no curve to give one). Returns whether it did.
    bool moveView(double newZoom, const Point3& newPan);
    // Q := the world point under pixel (X, Y), when that point is finite.
    void moveQ(const AreaSize& area, int X, int Y);
};
