#pragma once

#include <memory>
#include <string>
#include <vector>

#include "render/layer_table.h"
#include "view/view_setup.h"
#include "view/window_state.h"

// The desktop program's command line: the render tool's view options (--curve, --layers, --q,
// --zoom, --pan, --inverse-radius, --offset, --t), --set, --construct, --constructions, --help and
// --version. No Qt: it is read before the application starts, so a refusal opens no window and
// needs no display.
struct CommandLine {
    enum class Action { Run, Help, Version, Refuse };
    Action action = Action::Run;
    // Any view option given: the window opens on `setup` with exactly `layers` checked, and the
    // constructions of `setup` (--construct, --constructions) in place of those of its file.
    bool viewGiven = false;
    // A scene file (or a picture that carries a scene) to open; empty when none is given.
    std::string sceneFile;
    ViewSetup setup;
    LayerSet layers = defaultLayers();
    // With --set: the setup's curve with its constants set, which the window shows instead;
    // null without.
    std::shared_ptr<const qv_curve> setCurve;
    // For Refuse: the one-line reason, without a line break.
    std::string error;
};

// Reads the arguments after the program name. `window` must have its curves loaded: --curve is
// looked up in its table as the window's list finds a name. "--opt VALUE" and "--opt=VALUE" are
// the same; each option may be given once, except --set and --construct.
CommandLine parseCommandLine(const std::vector<std::string>& args, const WindowState& window);

// The --help text, ending with a line break. Every option it lists has its entry in
// man/vorbel.1.in and is completed by packaging/bash-completion/vorbel.bash from this text;
// tests/packaging checks the page against it.
std::string commandLineUsage();

// The --version text, ending with a line break.
std::string versionText();

// The user's own curve file: $XDG_CONFIG_HOME/vorbel/curves.txt, or ~/.config/vorbel/curves.txt
// when that variable is unset or empty. Empty when neither it nor HOME is set.
std::string defaultCurveFilePath();
