/*
 * Turns command-line arguments into a checked RenderOptions, and builds the usage text, the
 * listings and the frame names that the run asks for later. parseRenderOptions copies the defaults
 * and lets the arguments override them one by one: the tool's own options go through kOptions and
 * applyOption, the view options through the functions of files/view_options.h. Once all are read,
 * checkTogether refuses combinations that no single option reveals. The first refusal ends the
 * reading and travels back as a reason in the result. For frames, frameT and frameFile turn an
 * index into a t and a file name, and rely on the checks made here.
 */
#include "render_options.h"

#include "curves/copy_text.h"

#include "files/view_options.h"
#include "render/layer_table.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view kCurveOption = "--curve";
// The largest --scale: 8 times a full-screen view is still a printable picture.
constexpr int kMaxScale = 8;

// The tool's own options; the view options come from files/view_options.h.
enum class OptionId {
    Trace,
    Png,
    Svg,
    Tikz,
    SaveScene,
    Frames,
    Scale,
    ListCurves,
    ListLayers,
    ListPoints,
    Help
};

// One row of the option table. takesValue decides whether parseRenderOptions consumes the argument
// after the name, so a wrong value here would shift how the rest of the command line is read.
struct KnownOption {
    const char* name;
    OptionId id;
    bool takesValue;
};

// An option of the tool needs a row here and a case in applyOption; without the row it is refused
// as unknown. The order of the rows does not matter to findOption. An option that writes a file
// also has to join the lists in checkTogether.
constexpr KnownOption kOptions[] = {
    {"--trace", OptionId::Trace, true},
    {"--png", OptionId::Png, true},
    {"--svg", OptionId::Svg, true},
    {"--tikz", OptionId::Tikz, true},
    {"--save-scene", OptionId::SaveScene, true},
    {"--frames", OptionId::Frames, true},
    {"--scale", OptionId::Scale, true},
    {"--list-curves", OptionId::ListCurves, false},
    {"--list-layers", OptionId::ListLayers, false},
    {"--list-points", OptionId::ListPoints, true},
    {"--help", OptionId::Help, false},
};

// Named here because --t is the one view option whose value may also be a range, which
// parseRenderOptions has to notice before it hands the value on.
constexpr std::string_view kTOption = "--t";
// Between the ends of a range of t: A..B.
constexpr std::string_view kSpan = "..";

// --t A..B: the first frame's t and the last one's, each read as --t reads one.
std::string parseTSpan(std::string_view value, const WindowState& window, RenderOptions& options)
{
    // The first ".." splits the value, so a single decimal point does no harm: "0.5..2" splits at
    // index 3 into "0.5" and "2". The caller has already found ".." in the value, so dots is a
    // real position.
    const std::size_t dots = value.find(kSpan);
    // Both ends are parsed into copies, so a refusal of either one leaves the options as they
    // were. The copy of the layers is there only because parseViewOption wants one, and is
    // dropped.
    ViewSetup first = options;
    ViewSetup last = options;
    LayerSet layers = options.layers;
    std::string why = parseViewOption(kTOption, value.substr(0, dots), window, first, layers);
    if (why.empty())
        why = parseViewOption(kTOption, value.substr(dots + kSpan.size()), window, last, layers);
    // The reason speaks of one end only, so the whole range is added to show where that end came
    // from.
    if (!why.empty())
        return why + " in " + quoted(value);
    // Only the ViewSetup part is assigned, which keeps the output paths and the other fields of
    // RenderOptions. A ends up in t and B in tLast, where frameT looks for them.
    static_cast<ViewSetup&>(options) = first;
    options.tSpan = true;
    options.tLast = last.t;
    return {};
}

// The layer names for --help, indented under the option descriptions and wrapped to a terminal's
// width.
// `words` set as one option's help: after `head` (the option, padded to the help's column), then
// on lines of the same indent, each at most 80 characters, broken between words.
std::string wrappedHelp(std::string_view head, std::string_view words)
{
    // Widths are counted in bytes, which equal columns only for single-byte characters.
    constexpr std::size_t kLineWidth = 80;
    const std::string indent(head.size(), ' ');
    std::string out(head);
    std::size_t lineStart = 0;
    bool lineEmpty = true;
    while (!words.empty()) {
        // Without a further space, find gives npos: word is then the whole rest and words becomes
        // empty, which ends the loop.
        const std::size_t space = words.find(' ');
        const std::string_view word = words.substr(0, space);
        words = space == std::string_view::npos ? std::string_view() : words.substr(space + 1);
        if (!lineEmpty) {
            // The 1 is the space that would go before the word. On a line already 75 characters
            // long, a word of 4 makes exactly 80 and stays, while one of 5 makes 81 and moves
            // down. A word too long for any line is not split.
            if (out.size() - lineStart + 1 + word.size() > kLineWidth) {
                out += '\n';
                lineStart = out.size();
                out += indent;
            } else {
                out += ' ';
            }
        }
        out += word;
        // Stays false from here on: after a line break the word follows the indent directly, and
        // the next word again needs a space or a break before it.
        lineEmpty = false;
    }
    out += '\n';
    return out;
}

// The layers that read Q, by their captions in lower case, as a sentence lists them: "the pedal,
// the doddle and the caustic" without the articles.
std::string layersReadingQ()
{
    // The names are gathered before any are joined, because the separator depends on which name is
    // the last.
    std::vector<std::string> names;
    for (const LayerKind& layer : kLayers) {
        if (!layer.readsQ)
            continue;
        std::string name = layer.caption;
        // The cast to unsigned char is needed because std::tolower is undefined for negative
        // values other than EOF, and plain char may be signed.
        for (char& c : name)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        names.push_back(std::move(name));
    }
    std::string out;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Three names give "a, b and c", two give "a and b", one stands alone, and none gives an
        // empty string.
        if (i > 0)
            out += i + 1 == names.size() ? " and " : ", ";
        out += names[i];
    }
    return out;
}

// The names in the order of --list-layers, as an indented block for the usage text. It differs
// from wrappedHelp in that there is no head: the first line starts with the indent as well.
std::string wrappedLayerNames()
{
    constexpr std::string_view kIndent = "                   ";
    constexpr std::size_t kLineWidth = 80;
    std::string out(kIndent);
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < std::size(kLayers); ++i) {
        // kLayerListingOrder holds row numbers of kLayers and is read here once per row of
        // kLayers, so it needs an entry for each of them.
        std::string item = kLayers[kLayerListingOrder[i]].name;
        // The comma belongs to the item, so it counts towards the width and cannot be pushed to
        // the start of the next line.
        if (i + 1 < std::size(kLayers))
            item += ',';
        const std::size_t lineLength = out.size() - lineStart;
        // A line no longer than the indent holds no name yet, so its first name gets neither a
        // space nor a break before it.
        if (lineLength > kIndent.size()) {
            if (lineLength + 1 + item.size() > kLineWidth) {
                out += '\n';
                lineStart = out.size();
                out += kIndent;
            } else {
                out += ' ';
            }
        }
        out += item;
    }
    out += '\n';
    return out;
}

// Checks a file name and stores it in path, which is left alone on a refusal. An empty name has to
// be refused because an empty path means "output not wanted" everywhere else. The reason comes
// without the option's name, which the caller puts in front.
std::string parseOutputPath(std::string_view text, bool standardOutputAllowed, std::string& path)
{
    if (text.empty())
        return "empty file name";
    if (text == kStandardOutputPath && !standardOutputAllowed)
        return "cannot write to standard output; give a file name";
    path = text;
    return {};
}

// Finds the row with exactly this name; abbreviations and other letter cases do not match. The
// pointer leads into the constant table and so stays valid. A null result is not yet an error,
// since the name may belong to a view option.
const KnownOption* findOption(std::string_view name)
{
    for (const KnownOption& option : kOptions) {
        if (name == option.name)
            return &option;
    }
    return nullptr;
}

// Applies one of the tool's own options; returns the reason for a refusal, without the option's
// name.
std::string applyOption(OptionId id, std::string_view value, RenderOptions& options)
{
    switch (id) {
    case OptionId::Trace:
        return parseOutputPath(value, true, options.tracePath);
    case OptionId::Png:
        // PNG is the one output that may not go to standard output, which is why checkTogether
        // leaves it out when it counts the users of standard output.
        return parseOutputPath(value, false, options.pngPath);
    case OptionId::Svg:
        return parseOutputPath(value, true, options.svgPath);
    case OptionId::Tikz:
        return parseOutputPath(value, true, options.tikzPath);
    case OptionId::SaveScene:
        return parseOutputPath(value, true, options.scenePath);
    case OptionId::Frames: {
        int frames = 0;
        // from_chars skips no leading blanks and takes no '+', so " 5" and "+5" are refused as not
        // being numbers.
        const auto [end, error] =
            std::from_chars(value.data(), value.data() + value.size(), frames);
        // The whole value must be used up: "12x" stops at the 'x' and is refused here. A number
        // too large for int is still a number, so it passes on to the range check, where the
        // message names the limits.
        if (value.empty() || end != value.data() + value.size() ||
            (error != std::errc() && error != std::errc::result_out_of_range))
            return "expected a whole number of pictures, got " + quoted(value);
        // frames is left unchanged when the number overflows, so the error code has to be tested
        // along with the limits.
        if (error == std::errc::result_out_of_range || frames < kMinFrames || frames > kMaxFrames)
            return "from " + std::to_string(kMinFrames) + " to " + std::to_string(kMaxFrames) +
                   " pictures, got " + quoted(value);
        options.frames = frames;
        return {};
    }
    case OptionId::Scale:
        // Exactly one digit is accepted, so "08" and "2.0" are refused. Comparing with '0' +
        // kMaxScale works only while kMaxScale is at most 9; a larger limit needs a real number
        // parser here.
        if (value.size() == 1 && value[0] >= '1' && value[0] <= '0' + kMaxScale) {
            options.scale = value[0] - '0';
            return {};
        }
        return "expected a whole number from 1 to " + std::to_string(kMaxScale) + ", got " +
               quoted(value);
    case OptionId::ListCurves:
        options.listCurves = true;
        return {};
    case OptionId::ListLayers:
        options.listLayers = true;
        return {};
    case OptionId::ListPoints:
        return parseOutputPath(value, true, options.pointsPath);
    case OptionId::Help:
        options.help = true;
        return {};
    }
    // Reached only for a value outside the enumeration, since each case returns; it gives the
    // function a result on that path too.
    return {};
}

// The checks that need every option at once.
std::string checkTogether(const RenderOptions& options)
{
    // Non-empty paths are the mark of wanted outputs. --frames, --scale and the view options alone
    // therefore count as nothing to do.
    const bool anyOutput = !options.tracePath.empty() || !options.pngPath.empty() ||
                           !options.svgPath.empty() || !options.tikzPath.empty() ||
                           !options.scenePath.empty() || !options.pointsPath.empty();
    if (!anyOutput && !options.listCurves && !options.listLayers && !options.help)
        return "nothing to do: give --trace, --png, --svg, --tikz, --save-scene or --list-points "
               "(or --list-curves, --list-layers, --help)";

    // Each comparison and flag adds 0 or 1. The run collects a single text for standard output, so
    // a second user would replace the first. --help is not counted, because the run prints the
    // usage text and returns before it looks at the outputs.
    const int standardOutputUsers =
        (options.tracePath == kStandardOutputPath) + (options.svgPath == kStandardOutputPath) +
        (options.tikzPath == kStandardOutputPath) + (options.scenePath == kStandardOutputPath) +
        (options.pointsPath == kStandardOutputPath) + options.listCurves + options.listLayers;
    if (standardOutputUsers > 1)
        return "only one of --trace -, --svg -, --tikz -, --save-scene -, --list-points -, "
               "--list-curves and --list-layers can use standard output";

    // The paths are held as references, so a row can later be recognised by the address of its
    // field as well as by its text.
    const struct {
        const char* name;
        const std::string& path;
    } files[] = {{"--trace", options.tracePath},      {"--png", options.pngPath},
                 {"--svg", options.svgPath},          {"--tikz", options.tikzPath},
                 {"--save-scene", options.scenePath}, {"--list-points", options.pointsPath}};
    // The range and --frames need each other: a range without frames leaves no single t to draw,
    // and frames without a range have no second end for frameT.
    if (options.tSpan && options.frames == 0)
        return "--t: a range A..B of t is for --frames; give one t without it";
    if (options.frames > 0 && !options.tSpan)
        return "--frames needs the range of t as --t A..B";
    if (options.frames > 0) {
        // The points do not move with t: their one file is written once, under its own name.
        for (const auto& file : files) {
            // Comparing addresses picks out the --list-points row itself, whatever its text;
            // another output with the same name is still checked as a pattern.
            if (file.path.empty() || &file.path == &options.pointsPath)
                continue;
            if (file.path == kStandardOutputPath)
                return std::string(file.name) +
                       ": frames cannot go to standard output; give a name with %d";
            const std::string why = framePatternProblem(file.path);
            if (!why.empty())
                return std::string(file.name) + ": " + why;
        }
    }
    for (std::size_t i = 0; i < std::size(files); ++i) {
        for (std::size_t j = i + 1; j < std::size(files); ++j) {
            // Two outputs staged for one path would replace each other. Empty paths are unused
            // outputs, and "-" has been dealt with by the count above. The inner loop starts at i
            // + 1, so each pair is compared once and no row with itself.
            if (!files[i].path.empty() && files[i].path != kStandardOutputPath &&
                files[i].path == files[j].path)
                return std::string(files[i].name) + " and " + files[j].name +
                       " name the same file " + quoted(files[i].path);
        }
    }

    // The scaled area must fit the bound of --size as well.
    const long long scaledPixels =
        static_cast<long long>(options.width) * options.scale * options.height * options.scale;
    // The scale counts twice, once for each side: 475x455 at scale 8 is 3800x3640, or 13832000
    // pixels. The cast on the first factor makes the whole product long long, where int could
    // overflow. At scale 1 the area is that of --size itself, so nothing is tested.
    if (options.scale > 1 && scaledPixels > kMaxAreaPixels)
        return "--scale: " + std::to_string(options.width) + "x" + std::to_string(options.height) +
               " times " + std::to_string(options.scale) + " is too large: at most " +
               std::to_string(kMaxAreaPixels) + " pixels in all";
    // The trace and the saved scene are not pictures in this sense and may have an area with a
    // side of 0.
    const bool picture =
        !options.pngPath.empty() || !options.svgPath.empty() || !options.tikzPath.empty();
    if (picture && (options.width == 0 || options.height == 0))
        return "--size: a picture (--png, --svg, --tikz) needs at least 1x1 pixels, got " +
               std::to_string(options.width) + "x" + std::to_string(options.height);
    return {};
}

}  // namespace

// Reads the arguments left after the caller has taken out the typed-curve, scene and construction
// options. On a refusal the result may hold options that are only partly applied, so callers must
// look at ok() before using them.
RenderOptionsResult parseRenderOptions(const std::vector<std::string>& args,
                                       const WindowState& window, const RenderOptions& defaults)
{
    RenderOptionsResult result;
    result.options = defaults;
    RenderOptions& options = result.options;
    // The defaults' curve, unless --curve names one.
    bool curveGiven = false;
    // Views into args, as are the entries of seen, so args must stay unchanged while they are in
    // use. The separate flag is needed because "--curve=" gives an empty name that still has to be
    // looked up and refused or accepted as given.
    std::string_view curveName;
    std::vector<std::string_view> seen;

    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (arg.size() < 2 || arg.substr(0, 2) != "--") {
            result.error = "unexpected argument " + quoted(arg) + " (see --help)";
            return result;
        }
        // Only the first '=' separates: "--set=a=2" has the name "--set" and the value "a=2".
        // Without one, substr up to npos takes the whole argument as the name.
        const std::size_t equals = arg.find('=');
        const std::string_view name = arg.substr(0, equals);
        // Handled before the test for repeated names, which would refuse the second --set. The
        // settings are only collected, after those of the defaults; the caller applies them once
        // the curve is known.
        if (name == kSetOption) {
            // Repeatable: each sets one constant.
            if (equals != std::string_view::npos) {
                options.settings.emplace_back(arg.substr(equals + 1));
            } else if (i + 1 < args.size()) {
                options.settings.push_back(args[++i]);
            } else {
                result.error = std::string(name) + " needs a value";
                return result;
            }
            continue;
        }
        const KnownOption* option = findOption(name);
        const bool viewOption = isViewOption(name);
        const bool viewSwitch = isViewSwitch(name);
        if (option == nullptr && !viewOption && !viewSwitch) {
            result.error = "unknown option " + quoted(name) + " (see --help)";
            return result;
        }
        // Only names are compared, so "--scale=2 --scale 3" is refused even though the two are
        // written differently.
        if (std::find(seen.begin(), seen.end(), name) != seen.end()) {
            result.error = std::string(name) + " given more than once";
            return result;
        }
        seen.push_back(name);

        // A view switch falls under neither half, so it takes no value, and "=" after its name is
        // refused.
        const bool takesValue = viewOption || (option != nullptr && option->takesValue);
        std::string_view value;
        if (equals != std::string_view::npos) {
            if (!takesValue) {
                result.error = std::string(name) + " takes no value";
                return result;
            }
            value = arg.substr(equals + 1);
        } else if (takesValue) {
            // The next argument is the value even when it starts with '-': "--q -1,0" works.
            if (i + 1 == args.size()) {
                result.error = std::string(name) + " needs a value";
                return result;
            }
            value = args[++i];
        }

        // The name counts as seen and its value is consumed, but the lookup waits until after the
        // loop.
        if (name == kCurveOption) {
            curveGiven = true;
            curveName = value;
            continue;
        }
        if (viewSwitch) {
            // The order of these branches matters: --t is a view option too, so its range form has
            // to be caught before the general branch, which reads a single t.
            applyViewSwitch(name, options);
        } else if (name == kTOption && value.find(kSpan) != std::string_view::npos) {
            result.error = parseTSpan(value, window, options);
        } else if (viewOption) {
            result.error = parseViewOption(name, value, window, options, options.layers);
        } else {
            // option is not null here: a name that is neither in the table nor a view option or
            // switch was refused above.
            const std::string why = applyOption(option->id, value, options);
            if (!why.empty())
                result.error = std::string(name) + ": " + why;
        }
        if (!result.ok())
            return result;
    }

    // The curve is looked up once every option is read, so a fault in any other option is the
    // one reported.
    if (curveGiven)
        result.error = parseViewOption(kCurveOption, curveName, window, options, options.layers);
    if (!result.ok())
        return result;
    // Runs last because it compares final values, whichever of them came from the defaults and
    // whichever from the arguments.
    result.error = checkTogether(options);
    return result;
}

// The t of frame index, counted from 0: evenly spaced from A to B. With A = 0, B = 10 and 5 frames
// the values are 0, 2.5, 5, 7.5 and 10. It divides by frames - 1, so it needs at least two frames.
// A range with B below A simply steps downwards.
double frameT(const RenderOptions& options, int index)
{
    const double a = options.t;
    const double b = options.tLast;
    return a + index * (b - a) / (options.frames - 1);
}

namespace {

// The length of the directive %[0][width]d at `at` (a '%'), or 0 when none starts there.
std::size_t directiveLength(std::string_view pattern, std::size_t at)
{
    // For "%03d" at 0, i moves over "03" to 3, the two digits pass the width test, and the length
    // is 4. "%d" gives 2, the smallest length a directive can have.
    std::size_t i = at + 1;
    while (i < pattern.size() && pattern[i] >= '0' && pattern[i] <= '9')
        ++i;
    // A width of at most two digits: no frame number is longer.
    if (i - at - 1 > 2 || i >= pattern.size() || pattern[i] != 'd')
        return 0;
    return i + 1 - at;
}

}  // namespace

// Returns the reason why pattern cannot name the frames, or an empty string. Exactly one directive
// is required: with none, each frame would replace the one before it.
std::string framePatternProblem(std::string_view pattern)
{
    int directives = 0;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%')
            continue;
        // The pair is skipped as a whole, so "%%d" is a literal percent sign followed by a 'd' and
        // does not count as a directive.
        if (i + 1 < pattern.size() && pattern[i + 1] == '%') {
            ++i;
            continue;
        }
        const std::size_t length = directiveLength(pattern, i);
        if (length == 0)
            return quoted(pattern) + " has a % that is not %d, %03d or %%";
        ++directives;
        // Leaves i on the 'd'; the loop's own step then moves past it.
        i += length - 1;
    }
    if (directives != 1)
        return quoted(pattern) + " needs one %d (such as frame%03d.png) for the frame number";
    return {};
}

// The pattern must have passed framePatternProblem. For "frame%03d.png" and index 7 the width is
// "03", so "7" is padded to "007" and the name is frame007.png. The scan must treat "%%" and
// directives just as the check does.
std::string frameFile(std::string_view pattern, int index)
{
    std::string out;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%') {
            out += pattern[i];
            continue;
        }
        if (i + 1 < pattern.size() && pattern[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        const std::size_t length = directiveLength(pattern, i);
        // Drops the '%' and the 'd'. The subtraction is unsigned, so it needs a length of at least
        // 2, which a checked pattern gives.
        const std::string_view width = pattern.substr(i + 1, length - 2);
        std::size_t wanted = 0;
        for (const char c : width)
            wanted = wanted * 10 + static_cast<std::size_t>(c - '0');
        std::string number = std::to_string(index);
        // Zero or space padding to the width, as printf pads.
        const char pad = !width.empty() && width.front() == '0' ? '0' : ' ';
        // The width is a minimum: with %03d, index 1000 stays "1000" and is not cut.
        if (number.size() < wanted)
            number.insert(0, wanted - number.size(), pad);
        out += number;
        i += length - 1;
    }
    return out;
}

// The pixel limit, the layer names and the layers that read Q are filled in from the code's own
// tables. The limits of --frames and --scale are typed into the text, so a change to kMinFrames,
// kMaxFrames or kMaxScale must be repeated here.
std::string renderUsage()
{
    return "Usage: vorbel-render [OPTION]... --trace FILE | --png FILE | --svg FILE\n"
           "Draws what one repaint of Vorbel's plot draws, without a display.\n"
           "\n"
           "  --curve NAME     the curve, letter case ignored (default Circle; see --list-curves)\n"
           "  --curves FILE    also the typed curves of FILE, one definition per line\n"
           "  --define DEF     draw the typed curve DEF, such as \"r(t) = 1 + cos(t)\"\n"
           "  --construct DEF  also draw the construction DEF, such as \"name = Evolute; x = px -\n"
           "                   nx/kappa; y = py - ny/kappa\" (repeatable); --layers names it\n"
           "  --constructions FILE\n"
           "                   also the constructions of FILE, one per line\n"
           "  --size WxH       the drawing area in pixels (default 475x455); a picture needs at\n"
           "                   least 1x1, and at most " +
           std::to_string(kMaxAreaPixels) +
           " pixels in all\n"
           "  --layers LIST    comma-separated layers, or none, or all (default curve):\n" +
           wrappedLayerNames() +
           wrappedHelp("  --q X,Y          ",
                       "the point Q of the " + layersReadingQ() + " (default 0,0)") +
           "  --zoom F         the zoom factor, greater than 0 (default 1)\n"
           "  --pan X,Y        the view's offset from the curve's default window (default 0,0)\n"
           "  --inverse-radius K\n"
           "                   the radius of the circle about Q that the inverse curve inverts\n"
           "                   in, greater than 0 (default 1)\n"
           "  --offset D       the distance of the parallel curves from the curve, greater\n"
           "                   than 0 (default 0.5)\n"
           "  --t T            the t-cursor at T, in the curve's range: each layer shows how\n"
           "                   it is made at the curve point P(T)\n"
           "  --set NAME=VALUE the typed curve's constant NAME at VALUE, as if its definition\n"
           "                   said NAME = VALUE (repeatable)\n"
           "  --t A..B         with --frames: the t-cursor runs from A to B\n"
           "  --frames N       N pictures (2 to 100000), the i-th at t = A + i (B - A) / (N - 1),\n"
           "                   i = 0 ... N - 1; each output name holds one %d for i, such as\n"
           "                   frame%03d.png\n"
           "  --trace FILE     write the drawing calls as text ('-': standard output)\n"
           "  --png FILE       write the picture as PNG\n"
           "  --svg FILE       write the picture as SVG ('-': standard output)\n"
           "  --tikz FILE      write the picture as a TikZ picture for LaTeX ('-': standard\n"
           "                   output)\n"
           "  --scene FILE     start from the scene of FILE: a scene file (.vorbel), or a PNG\n"
           "                   or SVG picture that Vorbel wrote; the options given override it\n"
           "  --save-scene FILE\n"
           "                   write the scene of the options as a scene file ('-': standard\n"
           "                   output)\n"
           "  --fine           Fine Drawing: a built-in curve's layers drawn to the pixel, as a\n"
           "                   typed curve's without samples always are\n"
           "  --equal-scales   Equal Scales: the view widened along one axis so that a world\n"
           "                   unit is as many pixels across as down\n"
           "  --theme NAME     dark (the grey background, default) or light (white, with colours\n"
           "                   chosen for contrast on it)\n"
           "  --line-width N   the layers' lines N pixels wide: 1 (default), 2 or 3\n"
           "  --scale N        the trace, PNG and SVG drawn N times as large (1 to 8, default 1),\n"
           "                   for print: the size and the line width times N\n"
           "  --list-curves    list the curves with their formulas\n"
           "  --list-layers    list the layer names, one per line\n"
           "  --list-points FILE\n"
           "                   write the curve's remarkable points (cusps, inflections,\n"
           "                   vertices, nodes, level and upright tangents) as CSV: the header\n"
           "                   kind,x,y,t,t2,proven, then one row per point, by kind and then\n"
           "                   by t ('-': standard output)\n"
           "  --help           show this text\n"
           "\n"
           "Numbers are decimal in the C locale (an optional '-', digits, an optional point and\n"
           "exponent, e.g. -1.5e-3); NaN and infinities are refused. Each option may be given at\n"
           "most once; --opt VALUE and --opt=VALUE are the same. Several outputs may be given;\n"
           "each is a separate repaint of the same view. An output file is replaced only when the\n"
           "new one is complete (a device or pipe is written directly).\n"
           "\n"
           "Exit status: 0 on success, 2 when the run is refused or an output cannot be written.\n";
}

// One line per curve in table order, with the formulas aligned in a column. The first pass finds
// the longest name and the second writes the lines; both skip empty slots of the table.
std::string curveListing(const WindowState& window)
{
    std::size_t column = 0;
    for (int i = 0; i < window.curveCount; ++i) {
        if (window.curveTable[i] != nullptr)
            column = std::max(column, std::string_view(window.curveTable[i]->name).size());
    }
    // Two spaces at least between the longest name and its formula.
    column += 2;

    std::string out;
    for (int i = 0; i < window.curveCount; ++i) {
        const qv_curve* curve = window.curveTable[i];
        if (curve == nullptr)
            continue;
        const std::string_view name = curve->name;
        out += name;
        // Cannot go below zero, because column is at least two more than each name listed. With a
        // longest name of 10 characters column is 12, and a name of 6 gets 6 spaces.
        out.append(column - name.size(), ' ');
        out += plainLines(curve->formula, "; ");
        out += '\n';
    }
    return out;
}

// Follows kLayerListingOrder and not the order of the rows in kLayers, so that the list agrees
// with the one in the usage text.
std::string layerListing()
{
    std::string out;
    for (const std::size_t row : kLayerListingOrder) {
        out += kLayers[row].name;
        out += '\n';
    }
    return out;
}
