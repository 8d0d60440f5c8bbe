// vorbel-render: draws what one repaint of the plot draws, without a display, as a trace of the
// drawing calls, a PNG picture or an SVG document.

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "canvas/trace_canvas.h"
#include "curves/implicit_curve.h"
#include "curves/remarkable_points.h"
#include "files/picture_export.h"
#include "files/scene_file.h"
#include "files/tikz_picture.h"
#include "files/view_options.h"
#include "render/plot.h"
#include "render_options.h"
#include "staged_file.h"
#include "view/view_setup.h"
#include "view/window_state.h"

namespace {

constexpr int kExitSuccess = 0;
constexpr int kExitRefused = 2;

// A refusal of the run: its reason, one line on standard error.
struct Refusal {
    std::string reason;
};

std::string renderTrace(const Scene& scene, const RenderOptions& options)
{
    TraceCanvas canvas;
    renderScaledPlot(scene,
                     {&canvas, options.width * options.scale, options.height * options.scale},
                     options.scale);
    return canvas.text();
}

std::string renderSvg(const Scene& scene, const RenderOptions& options)
{
    return svgPicture(scene, options.width, options.height, options.scale);
}

std::string renderTikz(const Scene& scene, const RenderOptions& options)
{
    return tikzPicture(scene, options.width, options.height);
}

std::string renderScene(const Scene& scene, const RenderOptions& options)
{
    const AreaSize size{options.width, options.height};
    return sceneText(scene, &size);
}

std::string renderPng(const Scene& scene, const RenderOptions& options)
{
    std::string bytes = pngPicture(scene, options.width, options.height, options.scale);
    if (bytes.empty())
        throw Refusal{"--png: the picture could not be encoded as PNG"};
    return bytes;
}

// The curve's remarkable points as CSV; what the search has to say about kinds it did not seek
// (a circle's vertices) goes to standard error.
std::string renderPoints(const Scene& scene, const RenderOptions&)
{
    RemarkablePoints points;
    if (scene.curve != nullptr)
        points = findRemarkablePoints(*scene.curve);
    for (const std::string& note : points.notes)
        std::fprintf(stderr, "vorbel-render: --list-points: %s\n", note.c_str());
    return remarkablePointsCsv(points);
}

// One wanted output: its path ("-" for standard output), how it is drawn, and its staged file.
struct Output {
    const std::string& path;
    std::string (*render)(const Scene&, const RenderOptions&);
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

// The frames of --frames, one after the other, each output of each frame a repaint as a run
// with --t at the frame's t draws it, written and put in place before the next frame is drawn.
void runFrames(const RenderOptions& options, WindowState& window)
{
    const struct {
        const std::string& path;
        std::string (*render)(const Scene&, const RenderOptions&);
    } outputs[] = {{options.tracePath, renderTrace},
                   {options.pngPath, renderPng},
                   {options.svgPath, renderSvg},
                   {options.tikzPath, renderTikz},
                   {options.scenePath, renderScene}};
    for (int i = 0; i < options.frames; ++i) {
        window.scene.t = frameT(options, i);
        for (const auto& output : outputs) {
            if (output.path.empty())
                continue;
            const std::string path = frameFile(output.path, i);
            StagedFile file;
            std::string why = file.open(path);
            if (why.empty())
                why = file.write(output.render(window.scene, options));
            if (why.empty())
                why = file.commit();
            if (!why.empty())
                throw Refusal{cannotWrite(path, why)};
        }
    }
}

void run(const RenderOptions& options, WindowState& window, std::shared_ptr<const qv_curve> curve)
{
    if (options.help) {
        writeStandardOutput(renderUsage());
        return;
    }

    applyViewSetup(window, options, std::move(curve));
    window.scene.layers = options.layers;
    if (options.frames > 0) {
        // The points do not move with t: staged before the frames, so that an unwritable path
        // costs no work, and written once.
        StagedFile points;
        const bool pointsToFile =
            !options.pointsPath.empty() && options.pointsPath != kStandardOutputPath;
        if (pointsToFile) {
            const std::string why = points.open(options.pointsPath);
            if (!why.empty())
                throw Refusal{cannotWrite(options.pointsPath, why)};
        }
        runFrames(options, window);
        if (options.pointsPath.empty())
            return;
        const std::string csv = renderPoints(window.scene, options);
        if (!pointsToFile) {
            writeStandardOutput(csv);
            return;
        }
        std::string why = points.write(csv);
        if (why.empty())
            why = points.commit();
        if (!why.empty())
            throw Refusal{cannotWrite(options.pointsPath, why)};
        return;
    }

    Output outputs[] = {
        {options.tracePath, renderTrace, {}}, {options.pngPath, renderPng, {}},
        {options.svgPath, renderSvg, {}},     {options.tikzPath, renderTikz, {}},
        {options.scenePath, renderScene, {}}, {options.pointsPath, renderPoints, {}}};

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
        std::string bytes = output.render(window.scene, options);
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

// Removes "--scene FILE" (or "--scene=FILE") from the arguments into `path`. Returns the one-line
// reason for a refusal, or an empty string.
std::string takeSceneOption(std::vector<std::string>& args, std::string& path)
{
    constexpr std::string_view kSceneOption = "--scene";
    std::vector<std::string> rest;
    bool given = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (arg.substr(0, arg.find('=')) != kSceneOption) {
            rest.push_back(args[i]);
            continue;
        }
        if (given)
            return "--scene given more than once";
        given = true;
        if (arg.size() > kSceneOption.size())
            path = std::string(arg.substr(kSceneOption.size() + 1));
        else if (i + 1 < args.size())
            path = args[++i];
        else
            return "--scene needs a value";
        if (path.empty())
            return "--scene: empty file name";
    }
    args = std::move(rest);
    return {};
}

// The options the scene at `path` gives; a typed curve it defines joins the window's table for
// this run. Items it ignores are reported on standard error. Returns the one-line reason for a
// refusal, or an empty string.
std::string sceneDefaults(const std::string& path, WindowState& window, RenderOptions& options)
{
    std::string text;
    std::string why = sceneTextOfFile(path, text);
    if (!why.empty())
        return "--scene: " + why;
    const SceneReading reading = readSceneText(text, window);
    if (!reading.ok())
        return "--scene: " + quoted(path) + ": " + reading.error;
    for (const std::string& note : reading.notes)
        std::fprintf(stderr, "vorbel-render: --scene: %s: %s\n", quoted(path).c_str(),
                     note.c_str());
    static_cast<ViewSetup&>(options) = reading.setup;
    options.layers = reading.layers;
    if (reading.setup.curveIndex < 0) {
        const std::string* definition = reading.curve ? definitionOf(*reading.curve) : nullptr;
        const WindowState::CurveChange change =
            window.defineTypedCurve(definition != nullptr ? *definition : std::string());
        if (!change.done)
            return "--scene: " + quoted(path) + ": " + change.message;
        options.curveIndex = window.currentIndex();
    }
    return {};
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
    // A scene's items are the starting point that the other options override.
    std::string scenePath;
    RenderOptions defaults;
    why = takeSceneOption(args, scenePath);
    if (why.empty() && !scenePath.empty())
        why = sceneDefaults(scenePath, window, defaults);
    if (!why.empty())
        return refuse(why);
    // The constructions come before --layers is read, which names them.
    ConstructionOptions constructionOptions;
    why = takeConstructionOptions(args, constructionOptions);
    if (why.empty())
        why = addConstructionOptions(constructionOptions, defaults.constructions);
    if (!why.empty())
        return refuse(why);
    RenderOptionsResult parsed = parseRenderOptions(args, window, defaults);
    if (!parsed.ok())
        return refuse(parsed.error);
    if (curveOptions.defined) {
        if (curveNamed(args))
            return refuse("--define and --curve cannot be combined: the defined curve is drawn");
        parsed.options.curveIndex = definedIndex;
    }
    std::shared_ptr<const qv_curve> curve = window.sharedCurve(parsed.options.curveIndex);
    why = applyConstantSettings(parsed.options.settings, curve);
    if (!why.empty())
        return refuse(why);
    if (curve != nullptr) {
        why = tOutsideRange(parsed.options, *curve);
        if (why.empty() && parsed.options.tSpan) {
            ViewSetup last = parsed.options;
            last.t = parsed.options.tLast;
            why = tOutsideRange(last, *curve);
        }
        if (!why.empty())
            return refuse(why);
        why = constructionsRefused(parsed.options, curve);
        if (!why.empty())
            return refuse(why);
    }

    try {
        run(parsed.options, window, curve);
    } catch (const Refusal& refusal) {
        return refuse(refusal.reason);
    } catch (const std::bad_alloc&) {
        return refuse("out of memory");
    }
    return kExitSuccess;
}
