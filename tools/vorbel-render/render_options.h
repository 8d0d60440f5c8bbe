#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "files/view_options.h"
#include "render/layer_table.h"
#include "view/view_setup.h"
#include "view/window_state.h"

// The output path that stands for standard output (all but PNG).
constexpr const char* kStandardOutputPath = "-";

// What one run of vorbel-render does: the view (its curve index resolved by curveIndexByName), the
// layers, the outputs. An empty output path means that output is not wanted.
struct RenderOptions : ViewSetup {
    LayerSet layers = defaultLayers();
    std::string tracePath;
    std::string pngPath;
    std::string svgPath;
    std::string tikzPath;
    std::string scenePath;  // --save-scene
    // --list-points: the curve's remarkable points as CSV (curves/remarkable_points.h).
    std::string pointsPath;
    // --scale: the trace, PNG and SVG drawn this many times as large, for print.
    int scale = 1;
    bool listCurves = false;
    bool listLayers = false;
    bool help = false;
    // --frames N with --t A..B: N pictures, the i-th at t = A + i (B - A) / (N - 1), each output
    // path a pattern with one %d (frameFile). 0: one picture, at --t when given.
    int frames = 0;
    bool tSpan = false;  // --t gave A..B: A is the setup's t, B tLast
    double tLast = 0.0;
    // --set NAME=VALUE, in the order given (applyConstantSettings).
    std::vector<std::string> settings;
};

// The options, or the one-line reason they were refused (no trailing line break).
struct RenderOptionsResult {
    RenderOptions options;
    std::string error;

    bool ok() const { return error.empty(); }
};

// Parses the arguments after the program name: the view options (files/view_options.h) and the
// tool's own. `window` must have its curves loaded: --curve is looked up in its table the way the
// window's list finds a name. The options start from `defaults` (a scene's), which every option
// given overrides.
RenderOptionsResult parseRenderOptions(const std::vector<std::string>& args,
                                       const WindowState& window,
                                       const RenderOptions& defaults = RenderOptions());

// The fewest and the most pictures --frames makes.
constexpr int kMinFrames = 2;
constexpr int kMaxFrames = 100000;

// The t of frame `index` of `options` (frames > 1): A + index (B - A) / (N - 1).
double frameT(const RenderOptions& options, int index);

// The file name of frame `index` from a pattern such as "frame%03d.png": its one %d, with an
// optional 0 and width between, replaced by the index in decimal, and each %% by %.
std::string frameFile(std::string_view pattern, int index);

// Why `pattern` cannot name frames (it needs exactly one %d, %Nd or %0Nd, any other % written
// %%), or an empty string.
std::string framePatternProblem(std::string_view pattern);

// The --help text, ending with a line break. Every option it lists has its entry in
// man/vorbel-render.1.in and is completed by packaging/bash-completion/vorbel.bash from this
// text; tests/packaging checks the page against it.
std::string renderUsage();

// The --list-curves text: one line per curve in the table's order, the name padded to a column,
// then the formula with its line breaks shown as "; ".
std::string curveListing(const WindowState& window);

// The --list-layers text: the names --layers takes, one per line, in the order --help lists them.
std::string layerListing();
