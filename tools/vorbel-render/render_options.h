#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "view/layer_switches.h"
#include "view/view_setup.h"
#include "view/window_state.h"

// The largest drawing area the tool accepts, in pixels (also the largest side): 2^28 pixels are
// 1 GiB of 32-bit pixels, and a side this long still leaves the plot pass's pixel sums far from
// the 32-bit limit.
constexpr long long kMaxRenderPixels = 1LL << 28;

// The output path that stands for standard output (trace and SVG only).
constexpr const char* kStandardOutputPath = "-";

// What one run of vorbel-render does: the view (its curve index resolved by curveIndexByName), the
// layers, the outputs. An empty output path means that output is not wanted.
struct RenderOptions : ViewSetup {
    LayerSwitches layers = layersNamed({"curve"});
    std::string tracePath;
    std::string pngPath;
    std::string svgPath;
    bool listCurves = false;
    bool help = false;
};

// The options, or the one-line reason they were refused (no trailing line break).
struct RenderOptionsResult {
    RenderOptions options;
    std::string error;

    bool ok() const { return error.empty(); }
};

// Parses the arguments after the program name. `window` must have its curves loaded: --curve is
// looked up in its table the way the window's list finds a name.
RenderOptionsResult parseRenderOptions(const std::vector<std::string>& args,
                                       const WindowState& window);

// The --help text, ending with a line break.
std::string renderUsage();

// The --list-curves text: one line per curve in the table's order, the name padded to a column,
// then the formula with its line breaks shown as "; ".
std::string curveListing(const WindowState& window);

// Text from the command line (or a path), in double quotes for a message: control characters are
// escaped as \xNN, quotes and backslashes with a backslash, so the message stays on one line.
std::string quoted(std::string_view text);
