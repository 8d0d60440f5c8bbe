#include "files/scene_file.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>

#include "curves/implicit_curve.h"
#include "curves/item_reader.h"
#include "curves/quoted_text.h"
#include "curves/typed_construction.h"
#include "curves/typed_curve.h"
#include "render/layer_table.h"
#include "render/theme.h"

namespace {

constexpr std::string_view kPngSignature = "\x89PNG\r\n\x1a\n";
// The keyword of the scene's tEXt chunk in a PNG picture, and the SVG element that holds it.
constexpr std::string_view kPngSceneKeyword = "vorbel-scene";
constexpr std::string_view kSvgSceneOpen = "<vorbel:scene xmlns:vorbel=\"urn:x-vorbel:scene\">";
constexpr std::string_view kSvgSceneClose = "</vorbel:scene>";
// A PNG chunk's length and type, and its CRC after the data (bytes).
constexpr std::size_t kChunkHeadBytes = 8;
constexpr std::size_t kChunkCrcBytes = 4;

// --- Writing -----------------------------------------------------------------------------------

void appendNumber(std::string& out, double value)
{
    // The shortest text that reads back to the same double.
    std::array<char, 32> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    out.append(buffer.data(), result.ptr);
}

void appendPair(std::string& out, double x, double y)
{
    appendNumber(out, x);
    out += ", ";
    appendNumber(out, y);
}

void appendItem(std::string& out, std::string_view name)
{
    out += "; ";
    out += name;
    out += " = ";
}

// --- Reading -----------------------------------------------------------------------------------

// A scene may be a file's several lines, so line breaks count as spaces.
std::string_view trimmed(std::string_view text)
{
    return trimmedItem(text, ItemSpaces::LineBreaks);
}

// One "name = value" item, its value unquoted.
struct Item {
    std::string name;
    std::string value;
    bool quoted = false;
};

std::string readItem(std::string_view text, Item& item)
{
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos)
        return "expected NAME = VALUE, got " + quoted(text);
    item.name = std::string(trimmed(text.substr(0, equals)));
    std::string_view value = trimmed(text.substr(equals + 1));
    if (item.name.empty())
        return "an item has no name: " + quoted(text);
    if (value.empty() || value.front() != '"') {
        // Spaces beside commas are for reading: "q = 1, 0.5" is the option's "1,0.5".
        std::string bare;
        for (std::size_t i = 0; i < value.size();) {
            if (!isItemSpace(value[i], ItemSpaces::LineBreaks)) {
                bare += value[i++];
                continue;
            }
            std::size_t end = i;
            while (end < value.size() && isItemSpace(value[end], ItemSpaces::LineBreaks))
                ++end;
            const bool besideComma =
                (!bare.empty() && bare.back() == ',') || (end < value.size() && value[end] == ',');
            if (!besideComma)
                bare.append(value.substr(i, end - i));
            i = end;
        }
        item.value = std::move(bare);
        return {};
    }
    item.quoted = true;
    if (!readQuotedValue(value, item.value))
        return item.name + ": text after the closing quote";
    return {};
}

// "vorbel-scene N": N, or 0 when the item is no version word.
int versionOf(std::string_view item)
{
    item = trimmed(item);
    if (item.substr(0, kSceneVersionWord.size()) != kSceneVersionWord)
        return 0;
    const std::string_view number = trimmed(item.substr(kSceneVersionWord.size()));
    int version = 0;
    const auto [end, error] =
        std::from_chars(number.data(), number.data() + number.size(), version);
    if (error != std::errc() || end != number.data() + number.size() || version < 1)
        return 0;
    return version;
}

// The items a scene knows, as the options they stand for.
constexpr std::string_view kViewItems[] = {"curve", "layers",         "q",         "zoom",
                                           "pan",   "inverse-radius", "offset",    "size",
                                           "t",     "theme",          "line-width"};
constexpr std::string_view kDefineItem = "define";
// A construction the scene carries: construction-1, construction-2, ... in the order drawn.
constexpr std::string_view kConstructionItem = "construction-";

// N of an item named construction-N (N from 1, digits only), or 0 for any other name.
long constructionNumber(std::string_view name)
{
    if (name.substr(0, kConstructionItem.size()) != kConstructionItem)
        return 0;
    const std::string_view digits = name.substr(kConstructionItem.size());
    if (digits.empty() || digits.size() > 6 || digits.front() == '0' ||
        digits.find_first_not_of("0123456789") != std::string_view::npos)
        return 0;
    return std::stol(std::string(digits));
}
// The animation's items, each written only when it is not the default, so that a scene without
// animation reads as it always has.
constexpr std::string_view kPlayItem = "play";
constexpr std::string_view kRunSecondsItem = "run-seconds";
constexpr std::string_view kQFollowsTItem = "q-follows-t";
// The switches of a scene: "on" or "off", each written only when on, so that a scene that leaves
// them all off reads the same in a build that does not know them.
struct SwitchItem {
    std::string_view name;
    bool Scene::*scene;
    bool ViewSetup::*setup;
};
constexpr SwitchItem kSwitchItems[] = {
    {"fine", &Scene::fine, &ViewSetup::fine},
    {"equal-scales", &Scene::equalScales, &ViewSetup::equalScales},
};

const SwitchItem* findSwitchItem(std::string_view name)
{
    for (const SwitchItem& item : kSwitchItems) {
        if (name == item.name)
            return &item;
    }
    return nullptr;
}

bool isViewItem(std::string_view name)
{
    for (const std::string_view known : kViewItems) {
        if (name == known)
            return true;
    }
    return false;
}

// A switch's "on" or "off" into `on`; the one-line refusal of any other value.
std::string readSwitch(const Item& item, bool& on)
{
    if (item.value != "on" && item.value != "off")
        return item.name + ": on or off, not " + quoted(item.value);
    on = item.value == "on";
    return {};
}

// The seconds of a run of Play, within the bounds a user may set.
std::string readRunSeconds(const Item& item, double& seconds)
{
    const std::string_view value = trimmed(item.value);
    double read = 0.0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), read);
    if (error != std::errc() || end != value.data() + value.size() || !(read >= kMinRunSeconds) ||
        !(read <= kMaxRunSeconds)) {
        std::string why = item.name + ": seconds from ";
        appendNumber(why, kMinRunSeconds);
        why += " to ";
        appendNumber(why, kMaxRunSeconds);
        return why + ", not " + quoted(item.value);
    }
    seconds = read;
    return {};
}

// Whether Play can run `playing` on `curve`: nothing, t, or one of its constants.
bool playable(const std::string& playing, const qv_curve& curve)
{
    if (playing.empty() || playing == kPlayT)
        return true;
    const std::vector<qv_curve_typed::Constant>* constants = constantsOf(curve);
    if (constants == nullptr)
        return false;
    for (const qv_curve_typed::Constant& constant : *constants) {
        if (constant.name == playing)
            return true;
    }
    return false;
}

// The view option's refusal in the scene's words: "layers: ..." rather than "--layers: ...".
std::string inSceneWords(std::string why)
{
    if (why.rfind("--", 0) == 0)
        why.erase(0, 2);
    return why;
}

// The curve of the definition, or null with the reason in `why`.
std::shared_ptr<const qv_curve> parsedCurve(const std::string& definition, std::string& why)
{
    ParsedCurve parsed = parseCurveOrEquation(definition);
    if (!parsed.curve) {
        why = std::string(kDefineItem) + ": " + parsed.error.text();
        return nullptr;
    }
    return std::shared_ptr<const qv_curve>(std::move(parsed.curve));
}

std::shared_ptr<const qv_curve> definedCurve(const std::string& definition,
                                             const WindowState& window,
                                             const ParsedSceneCurve* ahead, std::string& why)
{
    for (const LoadedCurve& loaded : window.typedCurves) {
        if (*definitionOf(*loaded.curve) == definition)
            return loaded.curve;
    }
    if (ahead != nullptr && !ahead->definition.empty() && ahead->definition == definition) {
        why = ahead->error;
        return ahead->curve;
    }
    return parsedCurve(definition, why);
}

// --- Files -------------------------------------------------------------------------------------

std::uint32_t bigEndian32(const unsigned char* bytes)
{
    return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
           (std::uint32_t{bytes[2]} << 8) | std::uint32_t{bytes[3]};
}

void appendBigEndian32(std::string& out, std::uint32_t value)
{
    out += static_cast<char>(value >> 24);
    out += static_cast<char>(value >> 16);
    out += static_cast<char>(value >> 8);
    out += static_cast<char>(value);
}

// The scene text of a PNG file read from its start: its tEXt chunk's, read chunk by chunk without
// reading the picture's data, so a huge picture costs no more than a small one.
std::string sceneOfPng(std::ifstream& in, const std::string& path, std::string& text)
{
    in.seekg(static_cast<std::streamoff>(kPngSignature.size()));
    for (;;) {
        unsigned char head[kChunkHeadBytes];
        if (!in.read(reinterpret_cast<char*>(head), sizeof head))
            return quoted(path) + " is a PNG picture that ends early, without a Vorbel scene";
        const std::uint32_t length = bigEndian32(head);
        const std::string_view type(reinterpret_cast<const char*>(head + 4), 4);
        if (type == "IEND" || type == "IDAT")
            return quoted(path) + " is a PNG picture without a Vorbel scene";
        const bool textChunk = type == "tEXt" || type == "iTXt";
        if (textChunk && length > kPngSceneKeyword.size() && length <= kMaxSceneBytes + 64) {
            std::string data(length, '\0');
            if (!in.read(data.data(), static_cast<std::streamsize>(length)))
                return quoted(path) + " is a PNG picture that ends early, without a Vorbel scene";
            const std::string keyword = std::string(kPngSceneKeyword) + '\0';
            if (std::string_view(data).substr(0, keyword.size()) == keyword) {
                // An iTXt chunk has, after its keyword, an uncompressed flag and method, and an
                // empty language tag and translated keyword: four bytes.
                const std::size_t skip = type == "iTXt" ? 4 : 0;
                if (type == "iTXt" && data.compare(keyword.size(), skip, std::string(4, '\0')) != 0)
                    return quoted(path) + " holds a Vorbel scene in a form this build cannot read";
                text = data.substr(std::min(data.size(), keyword.size() + skip));
                return {};
            }
            in.seekg(static_cast<std::streamoff>(kChunkCrcBytes), std::ios::cur);
            continue;
        }
        in.seekg(static_cast<std::streamoff>(length) + static_cast<std::streamoff>(kChunkCrcBytes),
                 std::ios::cur);
    }
}

// The characters XML escapes in text, and back.
std::string xmlEscaped(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string xmlUnescaped(std::string_view text)
{
    constexpr std::pair<std::string_view, char> kEntities[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        bool replaced = false;
        if (text[i] == '&') {
            for (const auto& [entity, c] : kEntities) {
                if (text.substr(i, entity.size()) == entity) {
                    out += c;
                    i += entity.size();
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced)
            out += text[i++];
    }
    return out;
}

}  // namespace

std::string sceneText(const Scene& scene, const AreaSize* size)
{
    std::string out(kSceneVersionWord);
    out += ' ';
    out += std::to_string(kSceneVersion);
    if (const std::string* definition = scene.curve ? definitionOf(*scene.curve) : nullptr) {
        appendItem(out, kDefineItem);
        // Always quoted: a definition holds semicolons of its own.
        appendQuotedItemValue(out, *definition);
    } else if (scene.curve) {
        appendItem(out, "curve");
        appendItemValue(out, scene.curve->name);
    }
    appendItem(out, "layers");
    std::string layers;
    for (std::size_t i = 0; i < kLayerCount; ++i) {
        if (!scene.layers.test(i))
            continue;
        if (!layers.empty())
            layers += ',';
        layers += kLayers[i].name;
    }
    // The constructions that are shown, by their names as --layers takes them.
    for (const SceneConstruction& c : scene.constructions) {
        const ParsedConstruction parsed = parseConstruction(c.definition);
        if (!c.on || parsed.construction == nullptr)
            continue;
        if (!layers.empty())
            layers += ',';
        const std::string& name = parsed.construction->name;
        const bool bare = name.find_first_of(" ,\"") == std::string::npos;
        layers += bare ? name : "\"" + name + "\"";
    }
    if (layers.empty())
        out += "none";
    else
        appendItemValue(out, layers);
    for (std::size_t i = 0; i < scene.constructions.size(); ++i) {
        appendItem(out, std::string(kConstructionItem) + std::to_string(i + 1));
        // Always quoted: a construction holds semicolons of its own.
        appendQuotedItemValue(out, scene.constructions[i].definition);
    }
    appendItem(out, "q");
    appendPair(out, scene.pedalPoint.x, scene.pedalPoint.y);
    appendItem(out, "zoom");
    appendNumber(out, scene.zoom);
    appendItem(out, "pan");
    appendPair(out, scene.panOffset.x, scene.panOffset.y);
    appendItem(out, "inverse-radius");
    appendNumber(out, scene.inverseRadius);
    appendItem(out, "offset");
    appendNumber(out, scene.offsetDistance);
    for (const SwitchItem& item : kSwitchItems) {
        if (scene.*item.scene) {
            appendItem(out, item.name);
            out += "on";
        }
    }
    // Written only when it is not the dark theme every older scene has.
    if (scene.theme != Theme::Dark) {
        appendItem(out, "theme");
        out += themeName(scene.theme);
    }
    if (scene.lineWidth != 1) {
        appendItem(out, "line-width");
        out += std::to_string(scene.lineWidth);
    }
    // The t-cursor, written only when on: a scene without it reads as it always has.
    if (scene.tCursor) {
        appendItem(out, "t");
        appendNumber(out, scene.t);
    }
    const Animation& animation = scene.animation;
    if (!animation.playing.empty()) {
        appendItem(out, kPlayItem);
        appendItemValue(out, animation.playing);
    }
    if (animation.runSeconds != kDefaultRunSeconds) {
        appendItem(out, kRunSecondsItem);
        appendNumber(out, animation.runSeconds);
    }
    if (animation.qFollowsT) {
        appendItem(out, kQFollowsTItem);
        out += "on";
    }
    if (size != nullptr) {
        appendItem(out, "size");
        out += std::to_string(size->width) + "x" + std::to_string(size->height);
    }
    out += '\n';
    return out;
}

ParsedSceneCurve parseSceneCurve(std::string_view text)
{
    ParsedSceneCurve parsed;
    if (text.size() > kMaxSceneBytes || text.find('\0') != std::string_view::npos)
        return parsed;
    const ItemLine line = splitItems(text, ItemSpaces::LineBreaks, ItemQuotes::Quoted);
    if (line.unclosedQuote != std::string_view::npos)
        return parsed;
    for (std::size_t i = 1; i < line.items.size(); ++i) {
        Item item;
        if (line.items[i].blank() || !readItem(line.items[i].in(text), item).empty())
            continue;
        if (item.name != kDefineItem)
            continue;
        // Given twice, the scene is refused before its curve is looked at.
        if (!parsed.definition.empty())
            return {};
        parsed.definition = item.value;
    }
    if (!parsed.definition.empty())
        parsed.curve = parsedCurve(parsed.definition, parsed.error);
    return parsed;
}

SceneReading readSceneText(std::string_view text, const WindowState& window,
                           const ParsedSceneCurve* ahead)
{
    SceneReading reading;
    reading.layers = defaultLayers();
    const auto refuse = [&](std::string why) {
        reading.error = std::move(why);
        reading.curve = nullptr;
        return reading;
    };
    if (text.size() > kMaxSceneBytes)
        return refuse("too large for a scene: more than " + std::to_string(kMaxSceneBytes) +
                      " bytes");

    if (text.find('\0') != std::string_view::npos)
        return refuse("a scene is text, and this holds a zero byte");
    const ItemLine line = splitItems(text, ItemSpaces::LineBreaks, ItemQuotes::Quoted);
    if (line.unclosedQuote != std::string_view::npos)
        return refuse("a quoted value has no closing quote");
    const std::vector<LineItem>& items = line.items;
    const int version = versionOf(items.front().in(text));
    if (version == 0)
        return refuse("not a Vorbel scene: it does not start with \"" +
                      std::string(kSceneVersionWord) + " " + std::to_string(kSceneVersion) + "\"");
    if (version > kSceneVersion)
        reading.notes.push_back("written by a newer Vorbel (scene version " +
                                std::to_string(version) +
                                "): what this one does not know is "
                                "ignored");

    // The constructions first, so that the layers can name them wherever the list stands.
    std::vector<std::pair<long, std::string>> constructions;
    for (std::size_t i = 1; i < items.size(); ++i) {
        Item item;
        if (items[i].blank() || !readItem(items[i].in(text), item).empty())
            continue;
        const long number = constructionNumber(item.name);
        if (number == 0)
            continue;
        const ParsedConstruction parsed = parseConstruction(item.value);
        if (parsed.construction == nullptr)
            return refuse(item.name + ": " + parsed.error.text());
        constructions.emplace_back(number, item.value);
    }
    std::sort(constructions.begin(), constructions.end());
    for (const auto& [number, line] : constructions)
        reading.setup.constructions.push_back({line, true});

    std::string curveName;
    std::string definition;
    std::vector<std::string> seen;
    for (std::size_t i = 1; i < items.size(); ++i) {
        if (items[i].blank())
            continue;
        Item item;
        if (std::string why = readItem(items[i].in(text), item); !why.empty())
            return refuse(why);
        for (const std::string& name : seen) {
            if (name == item.name)
                return refuse(item.name + " given more than once");
        }
        seen.push_back(item.name);
        if (constructionNumber(item.name) != 0) {
            // Read above.
        } else if (item.name == kDefineItem) {
            definition = item.value;
        } else if (item.name == "curve") {
            curveName = item.value;
        } else if (const SwitchItem* known = findSwitchItem(item.name)) {
            if (std::string why = readSwitch(item, reading.setup.*known->setup); !why.empty())
                return refuse(why);
        } else if (item.name == kQFollowsTItem) {
            if (std::string why = readSwitch(item, reading.animation.qFollowsT); !why.empty())
                return refuse(why);
        } else if (item.name == kPlayItem) {
            reading.animation.playing = item.value;
        } else if (item.name == kRunSecondsItem) {
            if (std::string why = readRunSeconds(item, reading.animation.runSeconds); !why.empty())
                return refuse(why);
        } else if (isViewItem(item.name)) {
            std::string why = parseViewOption("--" + item.name, item.value, window, reading.setup,
                                              reading.layers);
            if (!why.empty())
                return refuse(inSceneWords(std::move(why)));
            reading.sized = reading.sized || item.name == "size";
        } else {
            reading.notes.push_back("unknown item " + quoted(item.name) + " ignored");
        }
    }

    if (!curveName.empty() && !definition.empty())
        return refuse("curve and define cannot be combined: a scene has one curve");
    if (!definition.empty()) {
        std::string why;
        reading.curve = definedCurve(definition, window, ahead, why);
        if (!reading.curve)
            return refuse(why);
        reading.setup.curveIndex = -1;
        for (int i = 0; i < window.curveCount; ++i) {
            if (window.curveTable[i] == reading.curve.get())
                reading.setup.curveIndex = i;
        }
    } else {
        // The command line's default curve when the scene names none.
        std::string why = parseViewOption("--curve", curveName.empty() ? "Circle" : curveName,
                                          window, reading.setup, reading.layers);
        if (!why.empty())
            return refuse(inSceneWords(std::move(why)));
        reading.curve = window.sharedCurve(reading.setup.curveIndex);
    }
    if (std::string why = tOutsideRange(reading.setup, *reading.curve); !why.empty())
        return refuse(inSceneWords(std::move(why)));
    if (!playable(reading.animation.playing, *reading.curve))
        return refuse(std::string(kPlayItem) + ": t or a constant of the curve, not " +
                      quoted(reading.animation.playing));
    if (!isFinite(viewWindowOf(*reading.curve, reading.setup.zoom,
                               {reading.setup.panX, reading.setup.panY, 0.0})))
        return refuse("zoom and pan give a view beyond the range of numbers");
    return reading;
}

std::string sceneTextOfFile(const std::string& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return "cannot open " + quoted(path) + ": " + std::strerror(errno);
    char start[16] = {};
    in.read(start, sizeof start);
    const std::string_view head(start, static_cast<std::size_t>(in.gcount()));
    in.clear();
    if (head.substr(0, kPngSignature.size()) == kPngSignature)
        return sceneOfPng(in, path, text);

    // A scene file or an SVG document: text, read whole up to the bound.
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0)
        return "cannot read " + quoted(path);
    const bool svg = path.size() >= 4 && (path.compare(path.size() - 4, 4, ".svg") == 0 ||
                                          path.compare(path.size() - 4, 4, ".SVG") == 0);
    // An SVG picture holds its drawing besides the scene: allow it room for that.
    const std::size_t bound = svg ? std::size_t{256} << 20 : kMaxSceneBytes;
    if (static_cast<std::uint64_t>(size) > bound)
        return quoted(path) + " is too large to be a Vorbel scene";
    std::string contents(static_cast<std::size_t>(size), '\0');
    in.seekg(0);
    if (!in.read(contents.data(), size))
        return "cannot read " + quoted(path);

    const std::size_t open = contents.find(kSvgSceneOpen);
    if (open != std::string::npos) {
        const std::size_t from = open + kSvgSceneOpen.size();
        const std::size_t close = contents.find(kSvgSceneClose, from);
        if (close == std::string::npos)
            return quoted(path) + " is an SVG picture whose Vorbel scene is cut short";
        text = xmlUnescaped(std::string_view(contents).substr(from, close - from));
        return {};
    }
    if (contents.find("<svg") != std::string::npos)
        return quoted(path) + " is an SVG picture without a Vorbel scene";
    text = std::move(contents);
    return {};
}

std::string pngWithScene(std::string png, std::string_view scene)
{
    // The header chunk is the first and has 13 bytes of data.
    constexpr std::size_t kHeaderEnd = 8 + kChunkHeadBytes + 13 + kChunkCrcBytes;
    if (png.size() < kHeaderEnd || std::string_view(png).substr(0, 8) != kPngSignature)
        return png;
    // Text of plain ASCII goes in a tEXt chunk; any other (a definition with θ) is UTF-8, which
    // only an iTXt chunk declares, uncompressed and without a language.
    bool ascii = true;
    for (const char c : scene)
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    std::string chunk = "    ";
    chunk += ascii ? "tEXt" : "iTXt";
    chunk += kPngSceneKeyword;
    chunk += '\0';
    if (!ascii)
        chunk += std::string(4, '\0');
    chunk += scene;
    std::string length;
    appendBigEndian32(length, static_cast<std::uint32_t>(chunk.size() - 8));
    chunk.replace(0, 4, length);
    // The CRC covers the type and the data.
    const auto* typeAndData = reinterpret_cast<const Bytef*>(chunk.data() + 4);
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), typeAndData, static_cast<uInt>(chunk.size() - 4));
    appendBigEndian32(chunk, static_cast<std::uint32_t>(crc));
    png.insert(kHeaderEnd, chunk);
    return png;
}

std::string svgWithScene(std::string svg, std::string_view scene)
{
    const std::size_t root = svg.find("<svg");
    const std::size_t after = root == std::string::npos ? root : svg.find(">\n", root);
    if (after == std::string::npos)
        return svg;
    svg.insert(after + 2, "<metadata>" + std::string(kSvgSceneOpen) + xmlEscaped(scene) +
                              std::string(kSvgSceneClose) + "</metadata>\n");
    return svg;
}

void applySceneReading(WindowState& window, const SceneReading& reading)
{
    applyViewSetup(window, reading.setup, reading.curve);
    window.scene.layers = reading.layers;
    window.scene.animation = reading.animation;
}
