#include "render_options.h"

#include "canvas/hex.h"
#include "curves/copy_text.h"

#include "view/layer_switches.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <string_view>
#include <system_error>

namespace {

constexpr const char* kDefaultCurve = "Circle";

enum class OptionId { Curve, Size, Layers, Q, Zoom, Pan, Trace, Png, Svg, ListCurves, Help };

struct KnownOption {
    const char* name;
    OptionId id;
    bool takesValue;
};

constexpr KnownOption kOptions[] = {
    {"--curve", OptionId::Curve, true},   {"--size", OptionId::Size, true},
    {"--layers", OptionId::Layers, true}, {"--q", OptionId::Q, true},
    {"--zoom", OptionId::Zoom, true},     {"--pan", OptionId::Pan, true},
    {"--trace", OptionId::Trace, true},   {"--png", OptionId::Png, true},
    {"--svg", OptionId::Svg, true},       {"--list-curves", OptionId::ListCurves, false},
    {"--help", OptionId::Help, false},
};
constexpr std::size_t kOptionCount = sizeof kOptions / sizeof kOptions[0];

constexpr std::string_view kLayersNone = "none";
constexpr std::string_view kLayersAll = "all";

// A finite double in the C locale's decimal notation: an optional '-', digits with an optional
// point, an optional exponent. std::from_chars rounds correctly, so any %.17g text reads back to
// its double. Returns the reason for a refusal, or an empty string.
std::string parseNumber(std::string_view text, double& out)
{
    if (text.empty())
        return "empty number";
    double value = 0.0;
    const char* const end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value, std::chars_format::general);
    if (ec == std::errc::result_out_of_range)
        return quoted(text) + " is out of range for a double";
    if (ec != std::errc() || ptr != end)
        return quoted(text) + " is not a number";
    if (!std::isfinite(value))
        return quoted(text) + " is not a finite number";
    out = value;
    return {};
}

std::string parsePair(std::string_view text, double& x, double& y)
{
    const std::size_t comma = text.find(',');
    if (comma == std::string_view::npos || text.find(',', comma + 1) != std::string_view::npos)
        return "expected two numbers X,Y, got " + quoted(text);
    double first = 0.0;
    double second = 0.0;
    std::string why = parseNumber(text.substr(0, comma), first);
    if (why.empty())
        why = parseNumber(text.substr(comma + 1), second);
    if (!why.empty())
        return why + " in " + quoted(text);
    x = first;
    y = second;
    return {};
}

bool isDigits(std::string_view text)
{
    if (text.empty())
        return false;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

// A side of at most kMaxRenderPixels; longer sides (even those past long long) read as one more.
long long parseSide(std::string_view digits)
{
    long long value = 0;
    const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec == std::errc::result_out_of_range || value > kMaxRenderPixels)
        return kMaxRenderPixels + 1;
    return value;
}

// WxH in whole pixels: decimal digits only, a lower-case 'x' between them.
std::string parseSize(std::string_view text, int& width, int& height)
{
    const std::size_t cross = text.find('x');
    if (cross != std::string_view::npos) {
        const bool negative = (!text.empty() && text.front() == '-') ||
                              (cross + 1 < text.size() && text[cross + 1] == '-');
        if (negative)
            return "sizes cannot be negative, got " + quoted(text);
    }
    if (cross == std::string_view::npos || !isDigits(text.substr(0, cross)) ||
        !isDigits(text.substr(cross + 1)))
        return "expected WxH in whole pixels, such as 475x455, got " + quoted(text);
    const long long w = parseSide(text.substr(0, cross));
    const long long h = parseSide(text.substr(cross + 1));
    // Both factors are at most 2^28 + 1, so the product fits easily.
    if (w > kMaxRenderPixels || h > kMaxRenderPixels || w * h > kMaxRenderPixels)
        return quoted(text) + " is too large: at most " + std::to_string(kMaxRenderPixels) +
               " pixels (1 GiB of pixels) in all and on each side";
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return {};
}

std::string layerNameList()
{
    std::string out;
    for (const LayerName& layer : kLayerNames) {
        if (!out.empty())
            out += ", ";
        out += layer.name;
    }
    return out;
}

// The layer names for --help, indented under the option descriptions and wrapped to a terminal's
// width.
std::string wrappedLayerNames()
{
    constexpr std::string_view kIndent = "                   ";
    constexpr std::size_t kLineWidth = 80;
    std::string out(kIndent);
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < std::size(kLayerNames); ++i) {
        std::string item = kLayerNames[i].name;
        if (i + 1 < std::size(kLayerNames))
            item += ',';
        const std::size_t lineLength = out.size() - lineStart;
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

std::string parseLayers(std::string_view text, LayerSwitches& layers)
{
    if (text.empty())
        return "empty list; give layer names, none or all";
    if (text == kLayersNone || text == kLayersAll) {
        layers = text == kLayersAll ? allLayers() : noLayers();
        return {};
    }
    LayerSwitches chosen = noLayers();
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        const std::string_view item =
            text.substr(start, comma == std::string_view::npos ? text.npos : comma - start);
        if (item.empty())
            return "empty item in " + quoted(text);
        if (item == kLayersNone || item == kLayersAll)
            return std::string(item) + " cannot be combined with other layers";
        const auto field = layerSwitch(item);
        if (field == nullptr)
            return "unknown layer " + quoted(item) + " (the layers: " + layerNameList() +
                   "; or none, all)";
        chosen.*field = 1;
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
    }
    layers = chosen;
    return {};
}

std::string curveNameList(const WindowState& window)
{
    std::string out;
    for (int i = 0; i < window.curveCount; ++i) {
        if (window.curveTable[i] == nullptr)
            continue;
        if (!out.empty())
            out += ", ";
        out += window.curveTable[i]->name;
    }
    return out;
}

std::string parseOutputPath(std::string_view text, bool standardOutputAllowed, std::string& path)
{
    if (text.empty())
        return "empty file name";
    if (text == kStandardOutputPath && !standardOutputAllowed)
        return "cannot write to standard output; give a file name";
    path = text;
    return {};
}

const KnownOption* findOption(std::string_view name)
{
    for (const KnownOption& option : kOptions) {
        if (name == option.name)
            return &option;
    }
    return nullptr;
}

// Applies one option's value; returns the reason for a refusal, without the option's name.
std::string applyOption(OptionId id, std::string_view value, std::string& curveName,
                        RenderOptions& options)
{
    switch (id) {
    case OptionId::Curve:
        curveName = value;
        return {};
    case OptionId::Size:
        return parseSize(value, options.width, options.height);
    case OptionId::Layers:
        return parseLayers(value, options.layers);
    case OptionId::Q:
        return parsePair(value, options.qX, options.qY);
    case OptionId::Zoom: {
        // The window ignores a zoom of exactly 0 and never makes a negative one.
        double zoom = 0.0;
        std::string why = parseNumber(value, zoom);
        if (why.empty() && !(zoom > 0.0))
            why = "must be greater than 0, got " + quoted(value);
        if (why.empty())
            options.zoom = zoom;
        return why;
    }
    case OptionId::Pan:
        return parsePair(value, options.panX, options.panY);
    case OptionId::Trace:
        return parseOutputPath(value, true, options.tracePath);
    case OptionId::Png:
        return parseOutputPath(value, false, options.pngPath);
    case OptionId::Svg:
        return parseOutputPath(value, true, options.svgPath);
    case OptionId::ListCurves:
        options.listCurves = true;
        return {};
    case OptionId::Help:
        options.help = true;
        return {};
    }
    return {};
}

// The checks that need every option at once.
std::string checkTogether(const RenderOptions& options)
{
    const bool anyOutput =
        !options.tracePath.empty() || !options.pngPath.empty() || !options.svgPath.empty();
    if (!anyOutput && !options.listCurves && !options.help)
        return "nothing to do: give --trace, --png or --svg (or --list-curves, --help)";

    const int standardOutputUsers = (options.tracePath == kStandardOutputPath) +
                                    (options.svgPath == kStandardOutputPath) + options.listCurves;
    if (standardOutputUsers > 1)
        return "only one of --trace -, --svg - and --list-curves can use standard output";

    const struct {
        const char* name;
        const std::string& path;
    } files[] = {
        {"--trace", options.tracePath}, {"--png", options.pngPath}, {"--svg", options.svgPath}};
    for (std::size_t i = 0; i < std::size(files); ++i) {
        for (std::size_t j = i + 1; j < std::size(files); ++j) {
            if (!files[i].path.empty() && files[i].path != kStandardOutputPath &&
                files[i].path == files[j].path)
                return std::string(files[i].name) + " and " + files[j].name +
                       " name the same file " + quoted(files[i].path);
        }
    }

    const bool picture = !options.pngPath.empty() || !options.svgPath.empty();
    if (picture && (options.width == 0 || options.height == 0))
        return "--size: a picture (--png, --svg) needs at least 1x1 pixels, got " +
               std::to_string(options.width) + "x" + std::to_string(options.height);
    return {};
}

}  // namespace

std::string quoted(std::string_view text)
{
    std::string out = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
            out += "\\x";
            appendHexByte(out, byte);
        } else if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else {
            out += c;
        }
    }
    out += '"';
    return out;
}

RenderOptionsResult parseRenderOptions(const std::vector<std::string>& args,
                                       const WindowState& window)
{
    RenderOptionsResult result;
    RenderOptions& options = result.options;
    std::string curveName = kDefaultCurve;
    bool seen[kOptionCount] = {};

    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (arg.size() < 2 || arg.substr(0, 2) != "--") {
            result.error = "unexpected argument " + quoted(arg) + " (see --help)";
            return result;
        }
        const std::size_t equals = arg.find('=');
        const std::string_view name = arg.substr(0, equals);
        const KnownOption* option = findOption(name);
        if (option == nullptr) {
            result.error = "unknown option " + quoted(name) + " (see --help)";
            return result;
        }
        bool& already = seen[option - kOptions];
        if (already) {
            result.error = std::string(option->name) + " given more than once";
            return result;
        }
        already = true;

        std::string_view value;
        if (equals != std::string_view::npos) {
            if (!option->takesValue) {
                result.error = std::string(option->name) + " takes no value";
                return result;
            }
            value = arg.substr(equals + 1);
        } else if (option->takesValue) {
            // The next argument is the value even when it starts with '-': "--q -1,0" works.
            if (i + 1 == args.size()) {
                result.error = std::string(option->name) + " needs a value";
                return result;
            }
            value = args[++i];
        }

        const std::string why = applyOption(option->id, value, curveName, options);
        if (!why.empty()) {
            result.error = std::string(option->name) + ": " + why;
            return result;
        }
    }

    options.curveIndex = window.curveIndexByName(curveName.c_str());
    if (options.curveIndex < 0) {
        result.error =
            "unknown curve " + quoted(curveName) + " (the curves: " + curveNameList(window) + ")";
        return result;
    }
    result.error = checkTogether(options);
    return result;
}

std::string renderUsage()
{
    return "Usage: vorbel-render [OPTION]... --trace FILE | --png FILE | --svg FILE\n"
           "Draws what one repaint of Vorbel's plot draws, without a display.\n"
           "\n"
           "  --curve NAME     the curve, letter case ignored (default Circle; see --list-curves)\n"
           "  --size WxH       the drawing area in pixels (default 475x455); a picture needs at\n"
           "                   least 1x1, and at most " +
           std::to_string(kMaxRenderPixels) +
           " pixels in all\n"
           "  --layers LIST    comma-separated layers, or none, or all (default curve):\n" +
           wrappedLayerNames() +
           "  --q X,Y          the point Q of the pedal, inverse pedal and doddle (default 0,0)\n"
           "  --zoom F         the zoom factor, greater than 0 (default 1)\n"
           "  --pan X,Y        the view's offset from the curve's default window (default 0,0)\n"
           "  --trace FILE     write the drawing calls as text ('-': standard output)\n"
           "  --png FILE       write the picture as PNG\n"
           "  --svg FILE       write the picture as SVG ('-': standard output)\n"
           "  --list-curves    list the curves with their formulas\n"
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
        out.append(column - name.size(), ' ');
        out += plainLines(curve->formula, "; ");
        out += '\n';
    }
    return out;
}
