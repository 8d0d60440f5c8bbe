// vorbel-render: draws what one repaint of the plot draws, without a display, as a trace of the
// drawing calls, a PNG picture or an SVG document.

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "canvas/trace_canvas.h"
#include "gui/picture_export.h"
#include "render/plot.h"
#include "render_options.h"
#include "staged_file.h"
#include "view/view_options.h"
#include "view/view_setup.h"
#include "view/window_state.h"

namespace {

constexpr int kExitSuccess = 0;
constexpr int kExitRefused = 2;

// A refusal of the run: its reason, one line on standard error.
struct Refusal {
    std::string reason;
};

std::string renderTrace(WindowState& window, const RenderOptions& options)
{
    TraceCanvas canvas;
    renderPlot(window, {&canvas, options.width, options.height}, options.layers);
    return canvas.text();
}

std::string renderSvg(WindowState& window, const RenderOptions& options)
{
    return svgPicture(window, options.width, options.height, options.layers);
}

std::string renderPng(WindowState& window, const RenderOptions& options)
{
    std::string bytes = pngPicture(window, options.width, options.height, options.layers);
    if (bytes.empty())
        throw Refusal{"--png: the picture could not be encoded as PNG"};
    return bytes;
}

// One wanted output: its path ("-" for standard output), how it is drawn, and its staged file.
struct Output {
    const std::string& path;
    std::string (*render)(WindowState&, const RenderOptions&);
    StagedFile file;
};

std::string cannotWrite(const std::string& path, const std::string& why)
{
    return "cannot write " + quoted(path) + ": " + why;
}

void writeStandardOutput(const std::string& text)
{
    const std::string why = writeAll(STDOUT_FILENO, text.data(), text.size());
    if (!why.empty())
        throw Refusal{"cannot write to standard output: " + why};
}

void run(const RenderOptions& options, WindowState& window)
{
    if (options.help) {
        writeStandardOutput(renderUsage());
        return;
    }

    applyViewSetup(window, options);

    Output outputs[] = {{options.tracePath, renderTrace, {}},
                        {options.pngPath, renderPng, {}},
                        {options.svgPath, renderSvg, {}}};

    // Every output file is staged before anything is drawn, so an unwritable path costs no work
    // and leaves no other output behind.
    for (Output& output : outputs) {
        if (output.path.empty() || output.path == kStandardOutputPath)
            continue;
        const std::string why = output.file.open(output.path);
        if (!why.empty())
            throw Refusal{cannotWrite(output.path, why)};
    }

    std::string standardOutput = options.listCurves   ? curveListing(window)
                                 : options.listLayers ? layerListing()
                                                      : std::string();
    for (Output& output : outputs) {
        if (output.path.empty())
            continue;
        // Each output is its own repaint of the same view on a fresh canvas.
        std::string bytes = output.render(window, options);
        if (output.path == kStandardOutputPath) {
            standardOutput = std::move(bytes);
            continue;
        }
        const std::string why = output.file.write(bytes);
        if (!why.empty())
            throw Refusal{cannotWrite(output.path, why)};
    }

    writeStandardOutput(standardOutput);
    for (Output& output : outputs) {
        if (output.path.empty() || output.path == kStandardOutputPath)
            continue;
        const std::string why = output.file.commit();
        if (!why.empty())
            throw Refusal{cannotWrite(output.path, why)};
    }
}

// Whether the arguments choose a curve by name.
bool curveNamed(const std::vector<std::string>& args)
{
    return std::any_of(args.begin(), args.end(), [](const std::string& arg) {
        return arg == "--curve" || arg.rfind("--curve=", 0) == 0;
    });
}

int refuse(const std::string& reason)
{
    std::fprintf(stderr, "vorbel-render: %s\n", reason.c_str());
    return kExitRefused;
}

}  // namespace

int main(int argc, char** argv)
{
    // A closed pipe on standard output must be a write error that the run reports and cleans up
    // after, not a signal that ends it with its temporary files in place.
    std::signal(SIGPIPE, SIG_IGN);

    WindowState window;
    window.loadCurves();
    std::vector<std::string> args(argv + 1, argv + argc);
    // The typed curves come first, so that --curve and --list-curves know them.
    CurveOptions curveOptions;
    int definedIndex = -1;
    std::string why = takeCurveOptions(args, curveOptions);
    if (why.empty())
        why = addCurveOptions(curveOptions, window, definedIndex);
    if (!why.empty())
        return refuse(why);
    RenderOptionsResult parsed = parseRenderOptions(args, window);
    if (!parsed.ok())
        return refuse(parsed.error);
    if (curveOptions.defined) {
        if (curveNamed(args))
            return refuse("--define and --curve cannot be combined: the defined curve is drawn");
        parsed.options.curveIndex = definedIndex;
    }

    try {
        run(parsed.options, window);
    } catch (const Refusal& refusal) {
        return refuse(refusal.reason);
    } catch (const std::bad_alloc&) {
        return refuse("out of memory");
    }
    return kExitSuccess;
}
