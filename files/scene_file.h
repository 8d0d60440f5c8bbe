#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "files/view_options.h"
#include "view/scene.h"
#include "view/view_setup.h"
#include "view/window_state.h"

// A scene written down: one line of text, readable and editable by hand, with the names of the
// command-line options:
//
//     vorbel-scene 1; curve = Cardiod; layers = curve,pedal; q = 1, 0.5; zoom = 2; pan = 0.1, 0;
//     inverse-radius = 1; offset = 0.5
//
// It opens with the version word and its number. Items are separated by ";" and read "name =
// value"; a value may be put in double quotes, inside which \" and \\ stand for " and \. A typed
// curve is carried whole, as `define = "x(t) = ...; y(t) = ..."`, so the file stands alone. A
// picture's scene also says its size (`size = 475x455`), and a scene with the t-cursor on its t
// (`t = 1.5`). Typed constructions are carried whole too, in the order drawn, as
// `construction-1 = "x = ...; y = ..."`, `construction-2 = ...`; `layers` names those shown
// (in double quotes, within the list, where a name has a space or a comma). Items not given
// keep the command line's
// defaults. An item this build does not know is reported and ignored, so that newer files open
// in older builds.

// The version word, and the version this build writes.
constexpr std::string_view kSceneVersionWord = "vorbel-scene";
constexpr int kSceneVersion = 1;

// The extension of scene files.
constexpr std::string_view kSceneExtension = ".vorbel";

// The longest scene text read, in bytes: a typed curve of a hundred thousand terms fits; more is
// no scene a person wrote.
constexpr std::size_t kMaxSceneBytes = std::size_t{4} << 20;

// The scene as one line of text, ending with a line break; with `size` (pixels) when given.
// Numbers are written in the shortest form that reads back to the same double.
std::string sceneText(const Scene& scene, const AreaSize* size = nullptr);

// What a scene's text says.
struct SceneReading {
    // The view as the options give it; setup.curveIndex is -1 when the curve is not in the table.
    ViewSetup setup;
    LayerSet layers;
    // What Play runs, how fast, and Q Follows t.
    Animation animation;
    // The curve: one of the window's table, or the typed curve the scene defined.
    std::shared_ptr<const qv_curve> curve;
    // The scene gave its drawing area's size (setup.width x setup.height).
    bool sized = false;
    // Items that were ignored, one line each.
    std::vector<std::string> notes;
    // Why the text is no scene, one line; empty when it is one.
    std::string error;

    bool ok() const { return error.empty(); }
};

// The typed curve a scene's text defines (its `define` item), parsed ahead of reading the scene.
// Nearly all the time of reading a scene that carries a long definition (a series of thousands of
// terms) goes into this parse, which needs nothing of the window: it may run on a thread of its
// own while the window goes on, and readSceneText then takes its curve instead of parsing again.
struct ParsedSceneCurve {
    // The `define` item's value as readSceneText reads it; empty when the text defines no curve
    // or does not read as far.
    std::string definition;
    // The curve it makes, or null with the reason readSceneText gives.
    std::shared_ptr<const qv_curve> curve;
    std::string error;
};
ParsedSceneCurve parseSceneCurve(std::string_view text);

// Reads a scene's text; curve names are looked up in the window's table as the curve list finds
// them. A defined curve whose definition is that of a typed curve of the table is that curve;
// otherwise that of `ahead` when it was parsed from the same definition.
SceneReading readSceneText(std::string_view text, const WindowState& window,
                           const ParsedSceneCurve* ahead = nullptr);

// The scene text a file holds: a scene file, or a PNG or SVG picture that carries one. Returns
// the one-line reason when the file cannot be read or holds no scene.
std::string sceneTextOfFile(const std::string& path, std::string& text);

// The bytes of a PNG picture with the scene text in a tEXt chunk ("vorbel-scene") right after
// the header chunk; the picture's other bytes stay as they are. A buffer that is not a PNG is
// returned unchanged.
std::string pngWithScene(std::string png, std::string_view scene);

// An SVG document with the scene text in its <metadata>, as the first child of <svg>.
std::string svgWithScene(std::string svg, std::string_view scene);

// Shows the scene in the window: its curve made current with its view, Q, k and d and layers,
// as the window's own rules set them.
void applySceneReading(WindowState& window, const SceneReading& reading);
