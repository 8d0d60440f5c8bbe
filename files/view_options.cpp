/*
 * Turns command-line arguments about the view, the curves and the constructions into settings,
 * with each refusal returned as a message and an empty string meaning success. The take functions
 * first pull their options out of the argument list, and the add functions then parse or load what
 * was collected into the curve table and the construction list. View options are matched by name
 * in a table and parsed one at a time. Order matters: a curve name is looked up in the window's
 * table and a layer name among the constructions already in the setup, so both must be filled
 * before those options are parsed. The checks on t, on constants and on constructions come last,
 * because they need the chosen curve.
 */
#include "files/view_options.h"

#include <filesystem>
#include <system_error>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <system_error>

#include "curves/curve_file.h"
#include "curves/implicit_curve.h"
#include "curves/number_text.h"
#include "curves/quoted_text.h"
#include "curves/typed_construction.h"
#include "curves/typed_curve.h"
#include "render/layer_table.h"
#include "render/theme.h"
#include "render/typed_layers.h"

namespace {

// These two words stand for the whole list and are refused as items inside a longer one.
constexpr std::string_view kLayersNone = "none";
constexpr std::string_view kLayersAll = "all";

// Ties a row of kViewOptions to its case in parseViewOption. A new option needs a value here, a
// row there and a case in the switch.
enum class ViewOptionId {
    Curve,
    Size,
    Layers,
    Q,
    Zoom,
    Pan,
    InverseRadius,
    Offset,
    T,
    Theme,
    LineWidth
};

// The name is compared whole, dashes included, so a caller must split off any "=value" before
// looking it up.
struct ViewOption {
    std::string_view name;
    ViewOptionId id;
};

constexpr ViewOption kViewOptions[] = {
    {"--curve", ViewOptionId::Curve},
    {"--size", ViewOptionId::Size},
    {"--layers", ViewOptionId::Layers},
    {"--q", ViewOptionId::Q},
    {"--zoom", ViewOptionId::Zoom},
    {"--pan", ViewOptionId::Pan},
    {"--inverse-radius", ViewOptionId::InverseRadius},
    {"--offset", ViewOptionId::Offset},
    {"--t", ViewOptionId::T},
    {"--theme", ViewOptionId::Theme},
    {"--line-width", ViewOptionId::LineWidth},
};

// A switch takes no value. The pointer to member says which bool of a ViewSetup it turns on, so a
// new switch needs just a row in the table and no code of its own.
struct ViewSwitch {
    std::string_view name;
    bool ViewSetup::*setting;
};

constexpr ViewSwitch kViewSwitches[] = {
    {"--fine", &ViewSetup::fine},
    {"--equal-scales", &ViewSetup::equalScales},
};

// The pointer returned is to a row of the constant table, so it stays valid for the whole run;
// null means no such switch.
const ViewSwitch* findViewSwitch(std::string_view name)
{
    for (const ViewSwitch& known : kViewSwitches) {
        if (name == known.name)
            return &known;
    }
    return nullptr;
}

const ViewOption* findViewOption(std::string_view name)
{
    for (const ViewOption& option : kViewOptions) {
        if (name == option.name)
            return &option;
    }
    return nullptr;
}

// A number greater than 0: a zoom (the window ignores one of exactly 0 and never makes a negative
// one), a radius or a distance.
std::string parsePositive(std::string_view text, double& out)
{
    double value = 0.0;
    std::string why = parseNumber(text, value);
    // Written as a negated comparison so that a NaN, for which every comparison is false, is
    // refused along with zero and negative numbers.
    if (why.empty() && !(value > 0.0))
        why = "must be greater than 0, got " + quoted(text);
    // The setting keeps its earlier value when the text is refused.
    if (why.empty())
        out = value;
    return why;
}

// Reads "X,Y" with exactly one comma. Both numbers go to locals first, so a bad second number does
// not leave x changed and y old.
std::string parsePair(std::string_view text, double& x, double& y)
{
    const std::size_t comma = text.find(',');
    // The second search starts just past the first comma: "1,0.5" passes, while "1" and "1,2,3"
    // are both refused.
    if (comma == std::string_view::npos || text.find(',', comma + 1) != std::string_view::npos)
        return "expected two numbers X,Y, got " + quoted(text);
    double first = 0.0;
    double second = 0.0;
    std::string why = parseNumber(text.substr(0, comma), first);
    if (why.empty())
        why = parseNumber(text.substr(comma + 1), second);
    // The number's own message speaks of one half; the whole pair is added so the user sees where
    // it stood.
    if (!why.empty())
        return why + " in " + quoted(text);
    x = first;
    y = second;
    return {};
}

// Accepts ASCII digits alone, so signs, spaces and decimal points fail. Empty text fails too,
// which is how parseSize refuses "x455" and "475x".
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

// A side of at most kMaxAreaPixels; longer sides (even those past long long) read as one more.
long long parseSide(std::string_view digits)
{
    long long value = 0;
    const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The error code has to be tested as well as the value: on overflow from_chars leaves value at
    // 0, which would otherwise pass as a small side.
    if (ec == std::errc::result_out_of_range || value > kMaxAreaPixels)
        return kMaxAreaPixels + 1;
    return value;
}

// WxH in whole pixels: decimal digits only, a lower-case 'x' between them.
std::string parseSize(std::string_view text, int& width, int& height)
{
    const std::size_t cross = text.find('x');
    // Tested ahead of the digit check, which would also refuse a minus sign but with the general
    // message about the form. "-5x10" and "5x-10" both get the message about negative sizes.
    if (cross != std::string_view::npos) {
        const bool negative = (!text.empty() && text.front() == '-') ||
                              (cross + 1 < text.size() && text[cross + 1] == '-');
        if (negative)
            return "sizes cannot be negative, got " + quoted(text);
    }
    // A second 'x' is caught here too, since in "475x455x2" the text after the first one is
    // "455x2", which is not all digits. The test for a missing 'x' comes first, so the substr
    // calls run only with a real position.
    if (cross == std::string_view::npos || !isDigits(text.substr(0, cross)) ||
        !isDigits(text.substr(cross + 1)))
        return "expected WxH in whole pixels, such as 475x455, got " + quoted(text);
    const long long w = parseSide(text.substr(0, cross));
    const long long h = parseSide(text.substr(cross + 1));
    // Both factors are at most 2^28 + 1, so the product fits easily.
    if (w > kMaxAreaPixels || h > kMaxAreaPixels || w * h > kMaxAreaPixels)
        return quoted(text) + " is too large: at most " + std::to_string(kMaxAreaPixels) +
               " pixels (1 GiB of pixels) in all and on each side";
    // The casts lose nothing, since both sides have passed the limit. A size such as 20000x20000
    // does not get this far: each side fits, but the product of 400000000 is over 2^28.
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return {};
}

// Used in the message for an unknown layer. The rows follow kLayerListingOrder instead of their
// order in kLayers.
std::string layerNameList()
{
    std::string out;
    for (const std::size_t row : kLayerListingOrder) {
        if (!out.empty())
            out += ", ";
        out += kLayers[row].name;
    }
    return out;
}

// The names of the constructions, as their lines give them (empty for a line that does not read).
std::vector<std::string> constructionNames(const std::vector<SceneConstruction>& constructions)
{
    // Gets one entry per construction, in the same order, so that parseLayers can use an index
    // into it for the constructions as well. That is why a line that does not parse still adds an
    // empty name.
    std::vector<std::string> names;
    for (const SceneConstruction& c : constructions) {
        const ParsedConstruction parsed = parseConstruction(c.definition);
        names.push_back(parsed.construction != nullptr ? parsed.construction->name : std::string());
    }
    return names;
}

bool sameIgnoringCase(std::string_view a, std::string_view b)
{
    // Folds A to Z by hand, so the result does not depend on the locale; bytes outside that range
    // must match exactly.
    const auto lower = [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    };
    // The sizes are compared first because std::equal reads as many characters from b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return lower(x) == lower(y); });
}

// The end of the item that starts at `start`: the next comma outside double quotes.
std::size_t itemEnd(std::string_view text, std::size_t start)
{
    // Each double quote flips the state, and a backslash has no special meaning here. In
    // `curve,"my line, 2",pedal` the search from 6 passes over the comma at 14 and returns 18.
    // With an unclosed quote the item runs to the end of the text.
    bool inQuotes = false;
    for (std::size_t i = start; i < text.size(); ++i) {
        if (text[i] == '"')
            inQuotes = !inQuotes;
        else if (text[i] == ',' && !inQuotes)
            return i;
    }
    return std::string_view::npos;
}

// Sets which layers and constructions are shown. The list replaces the earlier choice: what it
// does not name is turned off. Results are gathered in locals and stored after the last item, so a
// refused list changes nothing.
std::string parseLayers(std::string_view text, LayerSet& layers,
                        std::vector<SceneConstruction>& constructions)
{
    if (text.empty())
        return "empty list; give layer names, none or all";
    // The single words are handled before the text is split, and they switch the constructions
    // along with the built-in layers.
    if (text == kLayersNone || text == kLayersAll) {
        layers = text == kLayersAll ? allLayers() : LayerSet();
        for (SceneConstruction& c : constructions)
            c.on = text == kLayersAll;
        return {};
    }
    LayerSet chosen;
    // Runs parallel to constructions; an entry becomes true when an item names that construction.
    std::vector<bool> shown(constructions.size(), false);
    std::vector<std::string> names;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = itemEnd(text, start);
        const std::string_view item =
            text.substr(start, comma == std::string_view::npos ? text.npos : comma - start);
        // This also catches a trailing comma: after "curve," the next start equals the text's
        // length, where substr is still valid and gives an empty item.
        if (item.empty())
            return "empty item in " + quoted(text);
        if (item == kLayersNone || item == kLayersAll)
            return std::string(item) + " cannot be combined with other layers";
        // Built-in layers are tried first, so the constructions are searched only for an item that
        // is no built-in layer. Naming a layer twice has no further effect.
        const std::size_t layer = layerIndex(item);
        if (layer < kLayerCount) {
            chosen.set(layer);
        } else {
            // A construction by its name, letter case ignored, in double quotes where it has a
            // space or a comma.
            std::string_view name = item;
            if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
                name = name.substr(1, name.size() - 2);
            // Getting the names means parsing every definition, so it is put off until an item
            // needs them and then kept for the rest of the list.
            if (names.empty())
                names = constructionNames(constructions);
            bool found = false;
            // The loop does not stop at the first match: constructions that share a name are all
            // shown. Empty names are skipped, so a definition that does not parse cannot be
            // matched by an item of two bare quotes.
            for (std::size_t i = 0; i < names.size(); ++i) {
                if (!names[i].empty() && sameIgnoringCase(names[i], name)) {
                    shown[i] = true;
                    found = true;
                }
            }
            if (!found) {
                std::string why = "unknown layer " + quoted(item) +
                                  " (the layers: " + layerNameList() + "; or none, all)";
                if (!constructions.empty()) {
                    why += " (the constructions:";
                    // The leading :: in the call keeps argument-dependent lookup from bringing in
                    // std::quoted for a std::string. A definition that did not parse is listed
                    // here as an empty name.
                    for (const std::string& known : names)
                        why += " " + ::quoted(known);
                    why += ")";
                }
                return why;
            }
        }
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
    }
    // The whole list has been accepted by now, so the two results can be stored together.
    layers = chosen;
    for (std::size_t i = 0; i < constructions.size(); ++i)
        constructions[i].on = shown[i];
    return {};
}

// Lists the table in its own order for the message about an unknown curve. Null entries are passed
// over, so the number of names can be less than curveCount.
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

// The curve's index in the window's table; a name with a NUL in it names no curve.
std::string parseCurve(std::string_view name, const WindowState& window, int& index)
{
    // The copy supplies the ending NUL that a string_view does not promise. A NUL inside the name
    // is refused before the lookup, because a C string would end there and the part before it
    // could match a curve by itself.
    const std::string text(name);
    const int found =
        text.find('\0') == std::string::npos ? window.curveIndexByName(text.c_str()) : -1;
    if (found < 0)
        return "unknown curve " + quoted(name) + " (the curves: " + curveNameList(window) + ")";
    index = found;
    return {};
}

}  // namespace

bool isViewOption(std::string_view name)
{
    return findViewOption(name) != nullptr;
}

bool isViewSwitch(std::string_view name)
{
    return findViewSwitch(name) != nullptr;
}

// Turns the setting on and has no way to turn it off. A name that is no switch is ignored without
// a message, so callers that care ask isViewSwitch first.
void applyViewSwitch(std::string_view name, ViewSetup& setup)
{
    if (const ViewSwitch* known = findViewSwitch(name))
        setup.*known->setting = true;
}

// Parses one option's value into setup or layers. The option's name is put in front of a refusal
// here, so the parse helpers need not know which option they serve. An unknown curve is the
// exception and returns its message directly.
std::string parseViewOption(std::string_view name, std::string_view value,
                            const WindowState& window, ViewSetup& setup, LayerSet& layers)
{
    const ViewOption* option = findViewOption(name);
    if (option == nullptr)
        return "unknown option " + quoted(name);

    std::string why;
    switch (option->id) {
    case ViewOptionId::Curve:
        // The message names the curve, and so the option, in its own words.
        return parseCurve(value, window, setup.curveIndex);
    case ViewOptionId::Size:
        why = parseSize(value, setup.width, setup.height);
        break;
    case ViewOptionId::Layers:
        why = parseLayers(value, layers, setup.constructions);
        break;
    case ViewOptionId::Q:
        why = parsePair(value, setup.qX, setup.qY);
        break;
    case ViewOptionId::Zoom:
        why = parsePositive(value, setup.zoom);
        break;
    case ViewOptionId::Pan:
        why = parsePair(value, setup.panX, setup.panY);
        break;
    case ViewOptionId::InverseRadius:
        why = parsePositive(value, setup.inverseRadius);
        break;
    case ViewOptionId::Offset:
        why = parsePositive(value, setup.offset);
        break;
    case ViewOptionId::T:
        // Whether t lies on the curve is known once the curve is: tOutsideRange.
        why = parseNumber(value, setup.t);
        // The cursor is turned on only by a number that parsed, so a refused value does not make
        // it appear.
        if (why.empty())
            setup.tCursor = true;
        break;
    case ViewOptionId::LineWidth:
        // Just one character is accepted, so "02" and "2.0" are refused. The comparison with '0'
        // plus each limit works as long as both limits are single digits; "2" then gives '2' - '0'
        // = 2.
        if (value.size() == 1 && value[0] >= '0' + kMinLineWidth && value[0] <= '0' + kMaxLineWidth)
            setup.lineWidth = value[0] - '0';
        else
            why = "expected 1, 2 or 3 pixels, got " + quoted(value);
        break;
    case ViewOptionId::Theme:
        if (!themeNamed(value, setup.theme))
            why = "expected light or dark, got " + quoted(value);
        break;
    }
    return why.empty() ? why : std::string(option->name) + ": " + why;
}

// To be called once the curve is chosen, since the range of t belongs to the curve. Without a
// t-cursor there is nothing to check.
std::string tOutsideRange(const ViewSetup& setup, const qv_curve& curve)
{
    if (!setup.tCursor)
        return {};
    const TRange range = tRangeOf(curve);
    if (range.contains(setup.t))
        return {};
    // Each figure in the shortest form that reads back to it.
    const auto shortest = [](double value) {
        // The shortest form of a double takes at most 24 characters, as in
        // -2.2250738585072014e-308, so 32 leave room. to_chars writes no ending NUL, hence the
        // string built from two pointers.
        char text[32];
        const auto [end, error] = std::to_chars(text, text + sizeof text, value);
        return error == std::errc() ? std::string(text, end) : std::string("?");
    };
    return "--t: " + shortest(setup.t) + " lies outside the range of " + quoted(curve.name) + ", " +
           shortest(range.low) + " .. " + shortest(range.high);
}

// Applies NAME=VALUE settings one after another, each to the curve the one before it made: with
// "a=2" and then "b=3", the second starts from a curve whose a is already 2. The caller's curve is
// replaced only when all of them succeed.
std::string applyConstantSettings(const std::vector<std::string>& settings,
                                  std::shared_ptr<const qv_curve>& curve)
{
    if (settings.empty())
        return {};
    const std::string option(kSetOption);
    std::shared_ptr<const qv_curve> changed = curve;
    for (const std::string& setting : settings) {
        // Asked again in each round, because the curve is replaced at the end of the round. A null
        // curve takes the same path as one without constants and is named as an empty string.
        const std::vector<qv_curve_typed::Constant>* constants =
            changed ? constantsOf(*changed) : nullptr;
        if (constants == nullptr)
            return option + ": " + ::quoted(changed ? changed->name : "") +
                   " is a built-in curve, which has no constants to set";
        // Splits at the first '=', so a second one would land in the value and be left to
        // parseNumber.
        const std::size_t equals = setting.find('=');
        if (equals == std::string::npos)
            return option + ": expected NAME=VALUE, got " + ::quoted(setting);
        const std::string_view name = std::string_view(setting).substr(0, equals);
        double value = 0.0;
        const std::string why = parseNumber(std::string_view(setting).substr(equals + 1), value);
        if (!why.empty())
            return option + ": " + why + " in " + ::quoted(setting);
        const bool known = std::any_of(
            constants->begin(), constants->end(),
            [&](const qv_curve_typed::Constant& constant) { return constant.name == name; });
        // An unknown name is caught before the definition is rebuilt, so that the message can list
        // the names that would have worked.
        if (!known) {
            std::string known;
            for (const qv_curve_typed::Constant& constant : *constants)
                known += (known.empty() ? "" : ", ") + constant.name;
            return option + ": " + ::quoted(changed->name) + " has no constant " + ::quoted(name) +
                   (known.empty() ? std::string(" (it has none)")
                                  : " (its constants: " + known + ")");
        }
        // A value can be a good number and still be refused here, when the definition no longer
        // gives a curve with it.
        ParsedCurve parsed = curveWithConstantOf(*changed, name, value);
        if (!parsed.curve)
            return option + ": " + ::quoted(setting) +
                   " makes the definition fail: " + parsed.error.text();
        changed = std::shared_ptr<const qv_curve>(std::move(parsed.curve));
    }
    curve = std::move(changed);
    return {};
}

namespace {

constexpr std::string_view kCurvesOption = "--curves";
constexpr std::string_view kDefineOption = "--define";

}  // namespace

namespace {

// Takes each `NAME VALUE` and `NAME=VALUE` of the options `first` and `second` out of `args`, in
// order, and hands it to `take(name, value)`, which says why it refuses it or nothing. Returns the
// first refusal, or a missing value's; empty when all were taken. The other arguments stay, in
// their order.
template <typename Take>
std::string takeValuedOptions(std::vector<std::string>& args, std::string_view first,
                              std::string_view second, Take&& take)
{
    // Collects the arguments that are not taken. On a refusal it is dropped and args keeps its
    // full contents, although values handed to take before then have already been stored.
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        // Without an '=' this is npos, and substr(0, npos) then gives the whole argument as the
        // name.
        const std::size_t equals = arg.find('=');
        const std::string_view name = arg.substr(0, equals);
        if (name != first && name != second) {
            rest.push_back(args[i]);
            continue;
        }
        std::string value;
        // "--curves=" counts as an empty value, which take judges, and not as a missing one. In
        // the spaced form the next argument is the value whatever it looks like, even if it starts
        // with dashes.
        if (equals != std::string_view::npos)
            value = std::string(arg.substr(equals + 1));
        else if (i + 1 < args.size())
            value = args[++i];
        else
            return std::string(name) + ": missing value";
        std::string refused = take(name, std::move(value));
        if (!refused.empty())
            return refused;
    }
    args = std::move(rest);
    return {};
}

}  // namespace

// Only collects the texts; nothing is opened or parsed until addCurveOptions. Each of the two
// options may be given once, whichever way it is written.
std::string takeCurveOptions(std::vector<std::string>& args, CurveOptions& options)
{
    bool fileGiven = false;
    return takeValuedOptions(args, kCurvesOption, kDefineOption,
                             [&](std::string_view name, std::string value) -> std::string {
                                 const bool file = name == kCurvesOption;
                                 // A repeated file is tracked by the local flag, a repeated
                                 // definition by options.defined, so a definition already present
                                 // in options when the call starts also counts as the first.
                                 if (file ? fileGiven : options.defined)
                                     return std::string(name) + " given more than once";
                                 if (value.empty())
                                     return std::string(name) +
                                            (file ? ": empty path" : ": empty definition");
                                 if (file) {
                                     fileGiven = true;
                                     options.curveFile = std::move(value);
                                 } else {
                                     options.defined = true;
                                     options.definition = std::move(value);
                                 }
                                 return {};
                             });
}

// Loads the file before it adds the typed definition. definedIndex is written only when a
// definition was given and accepted, so the caller must set it to a value of its own beforehand.
std::string addCurveOptions(const CurveOptions& options, WindowState& window, int& definedIndex)
{
    if (!options.curveFile.empty()) {
        // A file that is not there is a mistyped path, not an empty file.
        std::error_code error;
        // The overload with an error_code does not throw. A path that cannot be examined gives
        // false and gets the same message as one that is missing or is a directory.
        if (!std::filesystem::is_regular_file(options.curveFile, error))
            return std::string(kCurvesOption) + ": " + ::quoted(options.curveFile) +
                   " is not a file";
        const std::vector<std::string> problems =
            window.loadTypedCurves(options.curveFile, WindowState::CurveSaving::Never);
        // One problem is enough to refuse the option, and only the first is reported.
        if (!problems.empty())
            return std::string(kCurvesOption) + ": " + problems.front();
    }
    if (options.defined) {
        const WindowState::CurveChange change = window.defineTypedCurve(options.definition);
        if (!change.done)
            return std::string(kDefineOption) + ": " + change.message;
        // Takes the curve just defined to be the last row of the table, so this must be read
        // before anything else is added.
        definedIndex = window.curveCount - 1;
    }
    return {};
}

// Collects like takeCurveOptions, with one difference: the file may be given once, but single
// constructions may be repeated and keep their order.
std::string takeConstructionOptions(std::vector<std::string>& args, ConstructionOptions& options)
{
    bool fileGiven = false;
    return takeValuedOptions(args, kConstructOption, kConstructionsOption,
                             [&](std::string_view name, std::string value) -> std::string {
                                 const bool file = name == kConstructionsOption;
                                 if (file && fileGiven)
                                     return std::string(name) + " given more than once";
                                 if (value.empty())
                                     return std::string(name) +
                                            (file ? ": empty path" : ": empty construction");
                                 if (file) {
                                     fileGiven = true;
                                     options.file = std::move(value);
                                 } else {
                                     options.definitions.push_back(std::move(value));
                                 }
                                 return {};
                             });
}

// Appends the file's constructions first and the single ones after them, all switched on. An error
// anywhere leaves the caller's list as it was.
std::string addConstructionOptions(const ConstructionOptions& options,
                                   std::vector<SceneConstruction>& constructions)
{
    std::vector<SceneConstruction> added;
    if (!options.file.empty()) {
        std::error_code error;
        if (!std::filesystem::is_regular_file(options.file, error))
            return std::string(kConstructionsOption) + ": " + ::quoted(options.file) +
                   " is not a file";
        const ConstructionFileContents contents = loadConstructionFile(options.file);
        if (!contents.error.empty())
            return std::string(kConstructionsOption) + ": " + contents.error;
        // A line that does not parse refuses the whole file, even when its other lines are good.
        if (!contents.problems.empty())
            return std::string(kConstructionsOption) + ": " + ::quoted(options.file) + ": " +
                   contents.problems.front().text();
        for (const LoadedConstruction& loaded : contents.constructions)
            added.push_back({loaded.construction->definition, true});
    }
    for (const std::string& definition : options.definitions) {
        // Parsed only to check it: the list stores the text, which later users such as
        // constructionNames parse again.
        const ParsedConstruction parsed = parseConstruction(definition);
        if (parsed.construction == nullptr)
            return std::string(kConstructOption) + ": " + parsed.error.text();
        added.push_back({definition, true});
    }
    constructions.insert(constructions.end(), added.begin(), added.end());
    return {};
}

// Tries every construction on the curve with the scene's point, radius and distance, and returns
// the first reason one cannot be drawn. The on flag is not looked at, so a hidden construction can
// be refused as well.
std::string constructionsRefused(const std::vector<SceneConstruction>& constructions,
                                 const std::shared_ptr<const qv_curve>& curve, const Scene& scene)
{
    if (constructions.empty() || curve == nullptr)
        return {};
    // A curve for which this gives null has nothing to bind to, so the constructions go unchecked
    // and no message is returned.
    const std::shared_ptr<const qv_curve_typed> typed = typedFormOf(curve);
    if (typed == nullptr)
        return {};
    for (const SceneConstruction& c : constructions) {
        const ParsedConstruction parsed = parseConstruction(c.definition);
        if (parsed.construction == nullptr)
            return ::quoted(c.definition) + ": " + parsed.error.text();
        const ConstructionBinding bound =
            bindConstruction(parsed.construction, typed,
                             {scene.pedalPoint, scene.inverseRadius, scene.offsetDistance});
        const std::string name = ::quoted(parsed.construction->name);
        if (bound.evaluator == nullptr)
            return "construction " + name + " on " + ::quoted(curve->name) + ": " +
                   bound.error.text();
        // Binding can succeed for a construction that still has no defined point on this curve;
        // that case gets a message of its own.
        if (!hasDefinedPoint(*bound.evaluator))
            return "construction " + name + ": " + noDefinedPointMessage(curve->name);
    }
    return {};
}

// For use when there are settings but no scene yet. It fills in just the three values that the
// check reads and leaves the rest of the scene at its defaults. Q lies in the plane, so its third
// coordinate is 0.
std::string constructionsRefused(const ViewSetup& setup,
                                 const std::shared_ptr<const qv_curve>& curve)
{
    Scene scene;
    scene.pedalPoint = {setup.qX, setup.qY, 0.0};
    scene.inverseRadius = setup.inverseRadius;
    scene.offsetDistance = setup.offset;
    return constructionsRefused(setup.constructions, curve, scene);
}
