#pragma once

#include <vector>

#include "view/window_state.h"

// The drawing area of the desktop window at its opening size (pixels): the default of every view
// set up from options.
constexpr int kDefaultAreaWidth = 475;
constexpr int kDefaultAreaHeight = 455;

// A view as options give it: the curve, the drawing area's size, Q, the zoom and the pan, the
// radius of the inverse curve's circle and the distance of the parallels. The render tool, the
// fuzz targets, the tests and the benchmarks all set up their views from one.
struct ViewSetup {
    int curveIndex = 0;  // into WindowState::curveTable; -1 for a curve not in it
    int width = kDefaultAreaWidth;
    int height = kDefaultAreaHeight;
    double qX = 0.0;
    double qY = 0.0;
    double zoom = 1.0;
    double panX = 0.0;
    double panY = 0.0;
    double inverseRadius = 1.0;  // k, world units
    double offset = 0.5;         // d, world units
    bool fine = false;           // Fine Drawing
    bool tCursor = false;        // the t-cursor, at t
    double t = 0.0;
    bool equalScales = false;  // Equal Scales
    Theme theme = Theme::Dark;
    int lineWidth = 1;  // pixels
    // The constructions the user typed (--construct, --constructions, a scene's), each shown or
    // not: --layers names those it shows, and all are shown while no list names any layer.
    std::vector<SceneConstruction> constructions;
};

// Selects the setup's curve in `window` (whose curves are loaded), puts Q, k, d, Fine Drawing,
// the t-cursor, Equal Scales, the theme and the line width, then zooms and pans as the window's own
// zoom and pan do. The size is for the caller's drawing area.
void applyViewSetup(WindowState& window, const ViewSetup& setup);
// The same with a curve given itself, which need not be in the table.
void applyViewSetup(WindowState& window, const ViewSetup& setup,
                    std::shared_ptr<const qv_curve> curve);
