/*
 * Turns the program's arguments into one CommandLine, and holds the help and version texts and the
 * search for the user's curve file. parseCommandLine works on a copy of the arguments: the
 * construction options are dealt with first, then a single loop sorts the rest into a scene file,
 * settings, switches and options with values. What depends on the chosen curve waits until the
 * loop is done, because --curve may stand anywhere. Any failure leaves at once through refusal().
 */
#include "gui/command_line.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <string_view>
#include <utility>

#include "files/view_options.h"

namespace {

// The view options the window takes: all of the render tool's but --size, since the window's
// drawing area is as large as the user makes it.
constexpr std::string_view kWindowViewOptions[] = {
    "--curve",          "--layers", "--q", "--zoom",  "--pan",
    "--inverse-radius", "--offset", "--t", "--theme", "--line-width",
};

// Both tests must hold: a name added to the list above is still refused unless isViewOption knows
// it too.
bool isWindowViewOption(std::string_view name)
{
    return isViewOption(name) &&
           std::find(std::begin(kWindowViewOptions), std::end(kWindowViewOptions), name) !=
               std::end(kWindowViewOptions);
}

// Starts from a fresh CommandLine, so a refused line carries nothing of the setup, layers or scene
// file read before the mistake.
CommandLine refusal(std::string reason)
{
    CommandLine line;
    line.action = CommandLine::Action::Refuse;
    line.error = std::move(reason);
    return line;
}

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& given, const WindowState& window)
{
    CommandLine line;
    std::vector<std::string> settings;
    bool help = false;
    bool version = false;
    // These views point into the strings of args, so args must not be changed once the loop has
    // begun.
    std::vector<std::string_view> seen;

    // The constructions come first, as in the render tool: --layers names them.
    std::vector<std::string> args = given;
    ConstructionOptions constructionOptions;
    // The loop below has no branch of its own for --construct and --constructions, so they are
    // dealt with here, on the copy, before it runs.
    if (std::string why = takeConstructionOptions(args, constructionOptions); !why.empty())
        return refusal(std::move(why));
    if (std::string why = addConstructionOptions(constructionOptions, line.setup.constructions);
        !why.empty())
        return refusal(std::move(why));
    line.viewGiven = !constructionOptions.definitions.empty() || !constructionOptions.file.empty();

    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        // "-platform" and an empty argument come in here and are refused, and so is a second file
        // name. A bare "--" does not: it goes on as an option name and is refused as unknown.
        if (arg.size() < 2 || arg.substr(0, 2) != "--") {
            // One argument that is no option: the scene file to open. One that starts with a dash
            // is a mistyped or foreign option (Qt's -platform, say), never a file's name.
            if (!line.sceneFile.empty() || arg.empty() || arg.front() == '-')
                return refusal("unexpected argument " + quoted(arg) + " (see --help)");
            line.sceneFile = std::string(arg);
            continue;
        }
        // Only the first '=' splits, so "--set=a=3" gives the name "--set" and the value "a=3".
        // Without one, equals is npos and substr keeps the whole argument as the name.
        const std::size_t equals = arg.find('=');
        const std::string_view name = arg.substr(0, equals);
        // Handled ahead of the check for repeats, which would refuse a second --set. The text is
        // only collected here, since the curve it applies to may be named later.
        if (name == kSetOption) {
            // Repeatable: each sets one constant.
            if (equals != std::string_view::npos)
                settings.emplace_back(arg.substr(equals + 1));
            else if (i + 1 < args.size())
                settings.push_back(args[++i]);
            else
                return refusal(std::string(name) + " needs a value");
            line.viewGiven = true;
            continue;
        }
        // A flag stands alone; any other name that passes the next test must have a value.
        const bool flag = name == "--help" || name == "--version" || isViewSwitch(name);
        if (!flag && !isWindowViewOption(name))
            return refusal("unknown option " + quoted(name) + " (see --help)");
        // Names are compared without their values, so "--q=0,0 --q 1,1" is refused rather than the
        // last one winning.
        if (std::find(seen.begin(), seen.end(), name) != seen.end())
            return refusal(std::string(name) + " given more than once");
        seen.push_back(name);

        if (flag) {
            // Even "--help=" with nothing after the sign is refused, as it is the '=' that counts.
            if (equals != std::string_view::npos)
                return refusal(std::string(name) + " takes no value");
            if (isViewSwitch(name)) {
                applyViewSwitch(name, line.setup);
                // A switch changes the view, so it conflicts with a scene file; --help and
                // --version leave viewGiven alone and may stand beside one.
                line.viewGiven = true;
            } else {
                (name == "--help" ? help : version) = true;
            }
            continue;
        }
        std::string_view value;
        if (equals != std::string_view::npos) {
            // "--q=" gives an empty value, which goes to parseViewOption as it is; the next
            // argument is not taken in its place.
            value = arg.substr(equals + 1);
        } else {
            // The next argument is the value even when it starts with '-': "--q -1,0" works.
            if (i + 1 == args.size())
                return refusal(std::string(name) + " needs a value");
            // Moving i on keeps the loop from reading the value again as an option or a scene
            // file.
            value = args[++i];
        }
        const std::string why = parseViewOption(name, value, window, line.setup, line.layers);
        if (!why.empty())
            return refusal(why);
        line.viewGiven = true;
    }

    // Tested after the loop so that the order of file and options does not matter. --set, the
    // switches and the construction options count as view options here.
    if (!line.sceneFile.empty() && line.viewGiven)
        return refusal("a scene file holds the whole view: give it, or view options, not both");
    // Looked up only now, when curveIndex is final. It may be null, and then the checks against
    // the curve are left out.
    std::shared_ptr<const qv_curve> curve = window.sharedCurve(line.setup.curveIndex);
    // From here on curve stands for the curve with its constants set, and the checks below judge
    // that one.
    if (std::string why = applyConstantSettings(settings, curve); !why.empty())
        return refusal(std::move(why));
    if (!settings.empty())
        line.setCurve = curve;
    if (curve != nullptr) {
        // Checked here rather than in the loop, so that "--t 5 --curve NAME" is judged by the
        // named curve and not by the default one. The first reason found is the one reported.
        std::string why = tOutsideRange(line.setup, *curve);
        if (why.empty())
            why = constructionsRefused(line.setup, curve);
        if (!why.empty())
            return refusal(std::move(why));
    }
    // Reached only when everything else was accepted: --help beside an unknown option is still a
    // refusal. With both flags given, help wins.
    if (help)
        line.action = CommandLine::Action::Help;
    else if (version)
        line.action = CommandLine::Action::Version;
    return line;
}

std::string commandLineUsage()
{
    // The defaults quoted in this text are plain words, not taken from ViewSetup or
    // defaultLayers(), so changing a default means changing it here as well.
    return "Usage: vorbel [OPTION]... [FILE]\n"
           "Explore plane curves: a curve and the curves built from it, redrawn as you move Q.\n"
           "\n"
           "FILE is a scene to open: a scene file (.vorbel), or a PNG or SVG picture that Vorbel\n"
           "wrote, which carries its scene.\n"
           "\n"
           "The window opens on the view the options give (the rest as usual):\n"
           "  --curve NAME            the curve, letter case ignored (default Circle)\n"
           "  --layers LIST           the layers checked: comma-separated names, or none, or all\n"
           "                          (default curve); the names are those of vorbel-render\n"
           "  --q X,Y                 the point Q (default 0,0)\n"
           "  --zoom F                the zoom factor, greater than 0 (default 1)\n"
           "  --pan X,Y               the view's offset from the curve's own window (default 0,0)\n"
           "  --inverse-radius K      k, the inverse's circle radius, greater than 0 (default 1)\n"
           "  --offset D              d, the parallels' distance, greater than 0 (default 0.5)\n"
           "  --set NAME=VALUE        the typed curve's constant NAME at VALUE, as if its\n"
           "                          definition said NAME = VALUE (repeatable)\n"
           "  --t T                   the t-cursor at T, in the curve's range: each layer shows\n"
           "                          how it is made at the curve point P(T)\n"
           "  --curves FILE           the typed curves' file to read and save (default\n"
           "                          $XDG_CONFIG_HOME/vorbel/curves.txt, ~/.config/vorbel/...)\n"
           "  --construct DEF         also the construction DEF, a layer built from the curve\n"
           "                          and typed as one line, such as \"name = Evolute;\n"
           "                          x = px - nx/kappa; y = py - ny/kappa\" (repeatable)\n"
           "  --constructions FILE    also the constructions of FILE, one per line\n"
           "  --fine                  Fine Drawing: a built-in curve's layers drawn to the\n"
           "                          pixel, as a typed curve's without samples always are\n"
           "  --equal-scales          Equal Scales: the view widened along one axis so that a\n"
           "                          world unit is as many pixels across as down\n"
           "  --theme NAME            dark (the grey background, default) or light (white)\n"
           "  --line-width N          the layers' lines N pixels wide: 1 (default), 2 or 3\n"
           "  --help                  show this text\n"
           "  --version               show the version\n"
           "\n"
           "Numbers are decimal in the C locale; --opt VALUE and --opt=VALUE are the same. The\n"
           "same options given to vorbel-render draw the same picture.\n"
           "\n"
           "Exit status: 0; 1 when no display can be opened; 2 when the options are refused\n"
           "(then no window opens).\n";
}

std::string versionText()
{
    // The leading std::string makes each + join text; two bare literals could not be added.
    return std::string("vorbel ") + VORBEL_VERSION + "\n";
}

std::string defaultCurveFilePath()
{
    // getenv gives null for an unset variable, so the pointer is tested before it is read. An
    // empty value counts as unset, or the path would become "/vorbel/curves.txt" at the root of
    // the file system.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config != nullptr && *config != '\0')
        return std::string(config) + "/vorbel/curves.txt";
    const char* home = std::getenv("HOME");
    // The same test as above: an empty HOME would give "/.config/vorbel/curves.txt".
    if (home != nullptr && *home != '\0')
        return std::string(home) + "/.config/vorbel/curves.txt";
    return {};
}
