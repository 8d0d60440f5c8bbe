/*
 * Checks how text options become RenderOptions, both as a whole command line and one view option
 * at a time, along with the helpers that list curves, quote text and number frame files. Most
 * tests walk a table whose rows pair an input with either the change it makes to default options
 * or a piece of the message that refuses it. Expected options start from the defaults and are
 * compared field by field, with doubles compared by their bits. Curve indices and names come from
 * one shared window, filled on first use and handed out as const.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "files/view_options.h"
#include "tools/vorbel-render/render_options.h"
#include "view/window_state.h"

namespace {

// Whichever test asks first triggers the load, so the tests can run alone, filtered or in any
// order.
const WindowState& loadedWindow()
{
    static WindowState window;
    // The comma operator runs loadCurves() and then yields true, which lets the call act as the
    // initializer of a static and so run just once. window has to be declared above it, because
    // the load fills it.
    static const bool loaded = (window.loadCurves(), true);
    (void)loaded;
    return window;
}

// Compares letter for letter, unlike the parser, which ignores case; the expected index is
// therefore found independently of the code under test. A name missing from the table gives -1, so
// a misspelt name in a row shows up as a failed comparison of curveIndex.
int indexOf(const char* exactName)
{
    const WindowState& window = loadedWindow();
    for (int i = 0; i < window.curveCount; ++i) {
        if (std::strcmp(window.curveTable[i]->name, exactName) == 0)
            return i;
    }
    return -1;
}

// Compares the stored bytes, because == would call 0.0 and -0.0 equal and would call a NaN
// different from itself.
bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The options a view setup and layers make, every other option at its default.
RenderOptions optionsOf(const ViewSetup& setup, const LayerSet& layers)
{
    RenderOptions options;
    // Assigning through a reference to the base copies only the ViewSetup part, so the output
    // paths, flags and frame fields keep their defaults. The layers follow separately, as
    // parseViewOption fills them through a parameter of their own.
    static_cast<ViewSetup&>(options) = setup;
    options.layers = layers;
    return options;
}

// Uses EXPECT throughout, so one run reports every field that differs and not just the first. A
// new option needs a line here too, or the tests that compare whole options will not notice when
// it is wrong.
void expectSameOptions(const RenderOptions& actual, const RenderOptions& expected)
{
    EXPECT_EQ(actual.curveIndex, expected.curveIndex);
    EXPECT_EQ(actual.width, expected.width);
    EXPECT_EQ(actual.height, expected.height);
    EXPECT_EQ(actual.layers, expected.layers);
    // Bit for bit: -0.0 must stay -0.0 and every digit must count.
    EXPECT_TRUE(sameBits(actual.qX, expected.qX)) << actual.qX << " vs " << expected.qX;
    EXPECT_TRUE(sameBits(actual.qY, expected.qY)) << actual.qY << " vs " << expected.qY;
    EXPECT_TRUE(sameBits(actual.zoom, expected.zoom)) << actual.zoom << " vs " << expected.zoom;
    EXPECT_TRUE(sameBits(actual.panX, expected.panX)) << actual.panX << " vs " << expected.panX;
    EXPECT_TRUE(sameBits(actual.panY, expected.panY)) << actual.panY << " vs " << expected.panY;
    EXPECT_TRUE(sameBits(actual.inverseRadius, expected.inverseRadius))
        << actual.inverseRadius << " vs " << expected.inverseRadius;
    EXPECT_TRUE(sameBits(actual.offset, expected.offset))
        << actual.offset << " vs " << expected.offset;
    EXPECT_EQ(actual.tracePath, expected.tracePath);
    EXPECT_EQ(actual.pngPath, expected.pngPath);
    EXPECT_EQ(actual.svgPath, expected.svgPath);
    EXPECT_EQ(actual.tikzPath, expected.tikzPath);
    EXPECT_EQ(actual.scenePath, expected.scenePath);
    EXPECT_EQ(actual.pointsPath, expected.pointsPath);
    EXPECT_EQ(actual.listCurves, expected.listCurves);
    EXPECT_EQ(actual.listLayers, expected.listLayers);
    EXPECT_EQ(actual.help, expected.help);
    // The flags and the numbers they go with are compared independently: t and tLast must hold
    // their defaults even when tCursor and tSpan are off.
    EXPECT_EQ(actual.tCursor, expected.tCursor);
    EXPECT_TRUE(sameBits(actual.t, expected.t)) << actual.t << " vs " << expected.t;
    EXPECT_EQ(actual.frames, expected.frames);
    EXPECT_EQ(actual.tSpan, expected.tSpan);
    EXPECT_TRUE(sameBits(actual.tLast, expected.tLast)) << actual.tLast << " vs " << expected.tLast;
}

// The brackets make empty arguments and stray blanks visible in a failure message: {"--curve", "
// Circle"} becomes "[--curve] [ Circle] ".
std::string joined(const std::vector<std::string>& args)
{
    std::string out;
    for (const std::string& arg : args)
        out += "[" + arg + "] ";
    return out;
}

// One command line that must parse. A row states only what differs from the defaults, and all
// other compared fields are held to those defaults, so an option that spills into a neighbouring
// field fails as well.
struct Accepted {
    std::vector<std::string> args;
    std::function<void(RenderOptions&)> expect;  // changes from the defaults with --trace -
};

// A command line with neither an output nor an action is refused as "nothing to do", so rows that
// do not mention --trace get "--trace -" added before parsing.
TEST(RenderOptions, AcceptedFormsGiveTheirExactValues)
{
    const std::vector<Accepted> cases = {
        {{}, [](RenderOptions&) {}},
        // Curves: letter case ignored, both option forms.
        {{"--curve", "circle"}, [](RenderOptions& o) { o.curveIndex = indexOf("Circle"); }},
        {{"--curve", "CARDIOD"}, [](RenderOptions& o) { o.curveIndex = indexOf("Cardiod"); }},
        {{"--curve=fermat's spiral (2)"},
         [](RenderOptions& o) { o.curveIndex = indexOf("Fermat's Spiral (2)"); }},
        {{"--curve", "Fermat's Spiral"},
         [](RenderOptions& o) { o.curveIndex = indexOf("Fermat's Spiral"); }},
        // Sizes: zero is fine for a trace, leading zeros are plain decimal, the limit is inclusive.
        {{"--size", "0x0"},
         [](RenderOptions& o) {
             o.width = 0;
             o.height = 0;
         }},
        {{"--size=0010x7"},
         [](RenderOptions& o) {
             // Reading 0010 as octal would give 8 here instead of 10.
             o.width = 10;
             o.height = 7;
         }},
        {{"--size", "16384x16384"},
         [](RenderOptions& o) {
             // 16384 * 16384 is 268435456, exactly the limit. One more column, 16385x16384, makes
             // 268451840 pixels and stands among the refusals.
             o.width = 16384;
             o.height = 16384;
         }},
        {{"--size", "268435456x1"},
         [](RenderOptions& o) {
             o.width = 268435456;
             o.height = 1;
         }},
        {{"--size", "0x268435456"},
         [](RenderOptions& o) {
             // This size has no pixels at all, yet 0x268435457 is refused as too large. Each side
             // is therefore held to the limit by itself, and checking only the product would not
             // be enough.
             o.width = 0;
             o.height = 268435456;
         }},
        // Layers: a set in any order, repeats harmless, none and all alone.
        {{"--layers", "none"}, [](RenderOptions& o) { o.layers = layersNamed({}); }},
        {{"--layers", "all"},
         [](RenderOptions& o) {
             // The names are written out so that a layer joining or leaving "all" fails this row
             // until the list is brought up to date.
             o.layers = layersNamed({"curve", "normals", "tangents", "pedal", "inverse-pedal",
                                     "doddle", "evolute", "tangent-evolute", "orthotomic",
                                     "caustic", "inverse", "involute", "parallel", "osculating"});
         }},
        {{"--layers", "doddle,pedal,doddle"},
         [](RenderOptions& o) {
             o.layers = layersNamed({"doddle", "pedal"});
         }},
        {{"--layers", "normals"}, [](RenderOptions& o) { o.layers = layersNamed({"normals"}); }},
        {{"--layers", "tangents"}, [](RenderOptions& o) { o.layers = layersNamed({"tangents"}); }},
        {{"--layers", "curve"}, [](RenderOptions& o) { o.layers = layersNamed({"curve"}); }},
        {{"--layers", "inverse-pedal"},
         [](RenderOptions& o) { o.layers = layersNamed({"inverse-pedal"}); }},
        {{"--layers", "evolute"}, [](RenderOptions& o) { o.layers = layersNamed({"evolute"}); }},
        {{"--layers", "tangent-evolute"},
         [](RenderOptions& o) { o.layers = layersNamed({"tangent-evolute"}); }},
        {{"--layers", "osculating,parallel,involute,inverse,caustic,orthotomic"},
         [](RenderOptions& o) {
             // These are the argument's names in reverse, so the sets are equal only if order
             // plays no part.
             o.layers = layersNamed(
                 {"orthotomic", "caustic", "inverse", "involute", "parallel", "osculating"});
         }},
        // Numbers: signs, exponents, 17 significant digits, subnormals, negative zero; a value
        // after the option may start with '-'.
        {{"--q", "-1,0.5"},
         [](RenderOptions& o) {
             o.qX = -1.0;
             o.qY = 0.5;
         }},
        {{"--q=1.5e-3,-2E2"},
         [](RenderOptions& o) {
             o.qX = 1.5e-3;
             o.qY = -200.0;
         }},
        {{"--q", "0.10000000000000001,2.2250738585072014e-308"},
         [](RenderOptions& o) {
             // 0.10000000000000001 and 0.1 round to the same double, so the longer text must give
             // the very same bits. DBL_MIN is the smallest normal double, right at the edge of the
             // subnormals.
             o.qX = 0.1;
             o.qY = DBL_MIN;
         }},
        {{"--q", "4.9406564584124654e-324,-0"},
         [](RenderOptions& o) {
             // The smallest positive double. C conversion functions may report a range error for a
             // result this small, so refusing on that signal alone would lose it, whereas 1e999
             // really must be refused.
             o.qX = 4.9406564584124654e-324;
             o.qY = -0.0;
         }},
        {{"--q", "1.,.5"},
         [](RenderOptions& o) {
             // The comma splits the text into "1." and ".5"; digits may be missing on one side of
             // the decimal point.
             o.qX = 1.0;
             o.qY = 0.5;
         }},
        {{"--zoom", "2.5"}, [](RenderOptions& o) { o.zoom = 2.5; }},
        {{"--zoom", "1e-300"}, [](RenderOptions& o) { o.zoom = 1e-300; }},
        {{"--zoom", "1.7976931348623157e308"}, [](RenderOptions& o) { o.zoom = DBL_MAX; }},
        {{"--pan", "-3,0.30000000000000004"},
         [](RenderOptions& o) {
             o.panX = -3.0;
             // In doubles 0.1 + 0.2 is not 0.3 but a close neighbour, 0.30000000000000004, so
             // dropping the last digit of the argument would fail this row.
             o.panY = 0.1 + 0.2;
         }},
        // The inverse curve's radius and the parallels' distance: any finite number above 0.
        {{"--inverse-radius", "2.5"}, [](RenderOptions& o) { o.inverseRadius = 2.5; }},
        {{"--inverse-radius=4.9406564584124654e-324"},
         [](RenderOptions& o) { o.inverseRadius = 4.9406564584124654e-324; }},
        {{"--offset", "0.10000000000000001"}, [](RenderOptions& o) { o.offset = 0.1; }},
        {{"--offset=1.7976931348623157e308", "--inverse-radius", "1e-3"},
         [](RenderOptions& o) {
             o.offset = DBL_MAX;
             o.inverseRadius = 1e-3;
         }},
        // Outputs and actions; the trace path given here replaces the default "-".
        {{"--png", "a.png", "--svg", "dir/b.svg"},
         [](RenderOptions& o) {
             // With the added "--trace -" this row asks for three outputs in one run, which is
             // allowed because only the trace goes to standard output.
             o.pngPath = "a.png";
             o.svgPath = "dir/b.svg";
         }},
        {{"--svg", "-", "--trace", "t.txt"},
         [](RenderOptions& o) {
             // Standard output can serve only one writer. The SVG takes it here, so the row sends
             // the trace to a file and thereby keeps the loop from adding "--trace -".
             o.svgPath = "-";
             o.tracePath = "t.txt";
         }},
        {{"--list-curves", "--trace", "t.txt"},
         [](RenderOptions& o) {
             // A listing also takes standard output, so the trace has to go to a file. --help is
             // different: a row below accepts it together with "--trace -".
             o.listCurves = true;
             o.tracePath = "t.txt";
         }},
        {{"--list-layers", "--trace", "t.txt"},
         [](RenderOptions& o) {
             o.listLayers = true;
             o.tracePath = "t.txt";
         }},
        {{"--help", "--trace", "-"}, [](RenderOptions& o) { o.help = true; }},
        // The t-cursor, alone or running over a range in frames.
        {{"--t", "-1.5"},
         [](RenderOptions& o) {
             // A single value turns on tCursor only; a range such as 2..-0.5 also turns on tSpan
             // and fills tLast.
             o.tCursor = true;
             o.t = -1.5;
         }},
        {{"--t=2..-0.5", "--frames", "100000", "--trace", "f%02d.txt"},
         [](RenderOptions& o) {
             // The range may run downwards and end below zero: the text splits at the two dots
             // into 2 and -0.5. The path is stored as the pattern that was given, with no frame
             // number filled in yet.
             o.tCursor = true;
             o.t = 2;
             o.tSpan = true;
             o.tLast = -0.5;
             o.frames = 100000;
             o.tracePath = "f%02d.txt";
         }},
        // The points: a file beside the trace on standard output, or standard output beside a
        // file; beside frames a plain name, written once.
        {{"--list-points", "points.csv"}, [](RenderOptions& o) { o.pointsPath = "points.csv"; }},
        {{"--list-points=-", "--trace", "t.txt"},
         [](RenderOptions& o) {
             o.pointsPath = "-";
             o.tracePath = "t.txt";
         }},
        {{"--t", "0..1", "--frames", "2", "--trace", "f%d.txt", "--list-points", "p.csv"},
         [](RenderOptions& o) {
             o.tCursor = true;
             o.t = 0;
             o.tSpan = true;
             o.tLast = 1;
             o.frames = 2;
             o.tracePath = "f%d.txt";
             o.pointsPath = "p.csv";
         }},
    };

    for (const Accepted& c : cases) {
        SCOPED_TRACE(joined(c.args));
        std::vector<std::string> args = c.args;
        // Only the two-word form is looked for. A row written as --trace=x would get a second
        // --trace and be refused as given more than once, so rows in this table must use
        // "--trace", "x".
        const bool hasTrace = [&] {
            for (const std::string& a : args) {
                if (a == "--trace")
                    return true;
            }
            return false;
        }();
        if (!hasTrace) {
            args.push_back("--trace");
            args.push_back("-");
        }
        RenderOptions expected;
        // Looked up by name, so every row also checks that the default index points at Circle.
        expected.curveIndex = indexOf("Circle");
        expected.tracePath = "-";
        // Runs after the defaults are in place, so that a row can replace the "-" with its own
        // trace path.
        c.expect(expected);

        const RenderOptionsResult result = parseRenderOptions(args, loadedWindow());
        // Options from a refused command line are not worth comparing. ASSERT leaves the whole
        // test here, so the rows after a refused one do not run.
        ASSERT_TRUE(result.ok()) << result.error;
        expectSameOptions(result.options, expected);
    }
}

// Seventeen significant digits are enough to identify any IEEE double, so printing and parsing
// must return the same bits. --pan suits this because it takes a pair and allows either sign.
// Large values print with a plus in the exponent, as in e+23, which must be read although a
// leading plus is refused.
TEST(RenderOptions, NumbersPrintedWithSeventeenDigitsReadBackExactly)
{
    const double values[] = {1.0 / 3.0, -2.0 / 3.0, 0.1, 1e-310, 6.02214076e23, -DBL_MAX, DBL_MIN};
    for (const double value : values) {
        // A double printed with %.17g takes at most 24 characters, as -1.7976931348623157e+308
        // does, so two of them with the comma and the terminator need 50.
        char text[64];
        std::snprintf(text, sizeof text, "%.17g,%.17g", value, -value);
        SCOPED_TRACE(text);
        const RenderOptionsResult result =
            parseRenderOptions({"--pan", text, "--trace", "-"}, loadedWindow());
        ASSERT_TRUE(result.ok()) << result.error;
        EXPECT_TRUE(sameBits(result.options.panX, value));
        EXPECT_TRUE(sameBits(result.options.panY, -value));
    }
}

// Each action counts as something to do, so none of them may run into the "nothing to do" refusal
// when no output is named.
TEST(RenderOptions, ActionsAloneNeedNoOutput)
{
    for (const char* action : {"--help", "--list-curves", "--list-layers"}) {
        const RenderOptionsResult result = parseRenderOptions({action}, loadedWindow());
        EXPECT_TRUE(result.ok()) << action << ": " << result.error;
    }
}

// One command line that must be refused. Only a piece of the message is matched, which leaves the
// rest of its wording free to change.
struct Refused {
    std::vector<std::string> args;
    const char* reasonPart;  // a piece of the message that names the fault
};

// The arguments are passed exactly as written, with nothing added. Rows about a bad value
// therefore bring their own output, usually "--trace -", so that the value is the only thing wrong
// with them.
TEST(RenderOptions, EveryRefusalIsOneLineNamingTheFault)
{
    // Several rows sit right beside an accepted form. 268435457x1 is one pixel over the limit, 0x5
    // is refused only because a picture is wanted, and -0 is not above 0. The number syntax is
    // narrower than that of the C library: hexadecimal, a leading plus and surrounding blanks are
    // refused. A comma only separates a pair, so "1,5" is no zoom.
    const std::vector<Refused> cases = {
        // The command line's shape.
        {{}, "nothing to do"},
        {{"--curve", "Circle", "--zoom", "2"}, "nothing to do"},
        {{"--bogus", "--trace", "-"}, "unknown option \"--bogus\""},
        {{"-h"}, "unexpected argument \"-h\""},
        {{"--trace", "-", "extra"}, "unexpected argument \"extra\""},
        {{"--trace", "-", "--zoom"}, "--zoom needs a value"},
        {{"--help=yes"}, "--help takes no value"},
        {{"--zoom", "1", "--zoom", "2", "--trace", "-"}, "--zoom given more than once"},
        {{"--trace", "a", "--trace=b"}, "--trace given more than once"},
        {{"--list-curves", "--list-curves"}, "--list-curves given more than once"},
        {{"--bad\noption"}, "unknown option \"--bad\\x0aoption\""},
        // Curves.
        {{"--curve", "Circl", "--trace", "-"},
         "unknown curve \"Circl\" (the curves: Circle, Line,"},
        {{"--curve", "", "--trace", "-"}, "unknown curve \"\""},
        {{"--curve", " Circle", "--trace", "-"}, "unknown curve \" Circle\""},
        // Sizes: malformed, negative, too large, too small for a picture.
        {{"--size", "10x", "--trace", "-"}, "expected WxH"},
        {{"--size", "x10", "--trace", "-"}, "expected WxH"},
        {{"--size", "10x10x", "--trace", "-"}, "expected WxH"},
        {{"--size", "1e3x5", "--trace", "-"}, "expected WxH"},
        {{"--size", "+5x5", "--trace", "-"}, "expected WxH"},
        {{"--size", "10X10", "--trace", "-"}, "expected WxH"},
        {{"--size", "10x10 ", "--trace", "-"}, "expected WxH"},
        {{"--size", "10", "--trace", "-"}, "expected WxH"},
        {{"--size", "", "--trace", "-"}, "expected WxH"},
        {{"--size", "-5x5", "--trace", "-"}, "negative"},
        {{"--size", "5x-5", "--trace", "-"}, "negative"},
        {{"--size", "268435457x1", "--trace", "-"}, "too large: at most 268435456 pixels"},
        {{"--size", "0x268435457", "--trace", "-"}, "too large"},
        {{"--size", "16385x16384", "--trace", "-"}, "too large"},
        {{"--size", "99999999999999999999999x1", "--trace", "-"}, "too large"},
        {{"--size", "0x5", "--png", "a.png"}, "needs at least 1x1 pixels, got 0x5"},
        {{"--size", "5x0", "--svg", "-"}, "needs at least 1x1 pixels, got 5x0"},
        // Layers.
        {{"--layers", "", "--trace", "-"}, "--layers: empty list"},
        {{"--layers", "curve,", "--trace", "-"}, "empty item"},
        {{"--layers", ",curve", "--trace", "-"}, "empty item"},
        {{"--layers", "curve,,pedal", "--trace", "-"}, "empty item"},
        {{"--layers", "Curve", "--trace", "-"}, "unknown layer \"Curve\""},
        {{"--layers", "curve,bogus", "--trace", "-"}, "unknown layer \"bogus\" (the layers:"},
        {{"--layers", "inverse_pedal", "--trace", "-"}, "unknown layer"},
        {{"--layers", "none,curve", "--trace", "-"}, "none cannot be combined"},
        {{"--layers", "pedal,all", "--trace", "-"}, "all cannot be combined"},
        // Numbers: not finite, out of range, malformed, wrong count for a pair.
        {{"--q", "nan,0", "--trace", "-"}, "\"nan\" is not a finite number"},
        {{"--q", "0,-inf", "--trace", "-"}, "\"-inf\" is not a finite number"},
        {{"--zoom", "infinity", "--trace", "-"}, "not a finite number"},
        {{"--q", "1e999,0", "--trace", "-"}, "out of range"},
        {{"--q", "1,2,3", "--trace", "-"}, "expected two numbers X,Y"},
        {{"--q", "1", "--trace", "-"}, "expected two numbers X,Y"},
        {{"--q", "", "--trace", "-"}, "expected two numbers X,Y"},
        {{"--q", "1,", "--trace", "-"}, "empty number"},
        {{"--pan", ",1", "--trace", "-"}, "empty number"},
        {{"--pan", "1x,2", "--trace", "-"}, "\"1x\" is not a number"},
        {{"--pan", " 1,2", "--trace", "-"}, "not a number"},
        {{"--pan", "1,2 ", "--trace", "-"}, "not a number"},
        {{"--pan", "+1,2", "--trace", "-"}, "not a number"},
        {{"--pan", "0x1p3,0", "--trace", "-"}, "not a number"},
        {{"--zoom", "1,5", "--trace", "-"}, "not a number"},
        {{"--zoom", "", "--trace", "-"}, "empty number"},
        {{"--zoom", "0", "--trace", "-"}, "--zoom: must be greater than 0"},
        {{"--zoom", "-2", "--trace", "-"}, "must be greater than 0"},
        {{"--inverse-radius", "0", "--trace", "-"}, "--inverse-radius: must be greater than 0"},
        {{"--inverse-radius", "-0", "--trace", "-"}, "--inverse-radius: must be greater than 0"},
        {{"--inverse-radius", "-1.5", "--trace", "-"}, "must be greater than 0, got \"-1.5\""},
        {{"--inverse-radius", "inf", "--trace", "-"}, "\"inf\" is not a finite number"},
        {{"--inverse-radius", "nan", "--trace", "-"}, "not a finite number"},
        {{"--inverse-radius", "1e400", "--trace", "-"}, "out of range"},
        {{"--inverse-radius", "", "--trace", "-"}, "--inverse-radius: empty number"},
        {{"--offset", "0", "--trace", "-"}, "--offset: must be greater than 0"},
        {{"--offset", "-0.5", "--trace", "-"}, "must be greater than 0"},
        {{"--offset", "0.5,1", "--trace", "-"}, "--offset: \"0.5,1\" is not a number"},
        {{"--offset", "half", "--trace", "-"}, "not a number"},
        {{"--offset", "-infinity", "--trace", "-"}, "not a finite number"},
        {{"--trace", "-", "--offset"}, "--offset needs a value"},
        {{"--offset", "1", "--offset=2", "--trace", "-"}, "--offset given more than once"},
        {{"--inverse-radius", "1", "--inverse-radius", "1", "--trace", "-"},
         "--inverse-radius given more than once"},
        // Outputs.
        {{"--png", "-"}, "--png: cannot write to standard output"},
        {{"--png", ""}, "--png: empty file name"},
        {{"--trace", ""}, "--trace: empty file name"},
        {{"--trace", "-", "--svg", "-"}, "only one of"},
        {{"--list-curves", "--svg", "-"}, "only one of"},
        {{"--list-layers", "--trace", "-"}, "only one of"},
        {{"--list-layers", "--list-curves"}, "only one of"},
        {{"--list-points", "-", "--trace", "-"}, "only one of"},
        {{"--list-points", "-", "--list-curves"}, "only one of"},
        {{"--list-points", ""}, "--list-points: empty file name"},
        {{"--list-points"}, "--list-points needs a value"},
        {{"--list-points", "x", "--png", "x"}, "name the same file \"x\""},
        {{"--list-layers=all"}, "--list-layers takes no value"},
        {{"--png", "out", "--svg", "out"}, "--png and --svg name the same file \"out\""},
        {{"--trace", "x", "--svg", "x"}, "--trace and --svg name the same file"},
    };

    for (const Refused& c : cases) {
        SCOPED_TRACE(joined(c.args));
        const RenderOptionsResult result = parseRenderOptions(c.args, loadedWindow());
        ASSERT_FALSE(result.ok());
        EXPECT_NE(result.error.find(c.reasonPart), std::string::npos) << result.error;
        // This matters most for the row with a line feed in its option name: the message must show
        // it as the four characters \x0a and not break the line.
        EXPECT_EQ(result.error.find('\n'), std::string::npos) << result.error;
    }
}

TEST(RenderOptions, UnknownCurveListsEveryNameInTheSetsOrder)
{
    const RenderOptionsResult result =
        parseRenderOptions({"--curve", "Astroid", "--trace", "-"}, loadedWindow());
    ASSERT_FALSE(result.ok());
    const WindowState& window = loadedWindow();
    // Without a fixed count, an empty or shortened table would let the loop below pass while
    // checking little or nothing.
    ASSERT_EQ(window.curveCount, 16);
    // Each search starts just past the previous name, so the names must appear in table order. It
    // also keeps one stretch of text from counting twice, as "Fermat's Spiral" is contained in
    // "Fermat's Spiral (2)".
    std::size_t from = 0;
    for (int i = 0; i < window.curveCount; ++i) {
        const std::size_t at = result.error.find(window.curveTable[i]->name, from);
        ASSERT_NE(at, std::string::npos) << window.curveTable[i]->name << " in " << result.error;
        from = at + std::strlen(window.curveTable[i]->name);
    }
}

TEST(RenderOptions, CurveListingShowsNamesInOrderAndFormulasOnOneLine)
{
    const WindowState& window = loadedWindow();
    const std::string listing = curveListing(window);
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Each pass cuts one line and moves start past its break. Text after the last break is never
    // stored, but it leaves start short of the size: for "a\nb" start ends at 2 while the size is
    // 3.
    for (std::size_t end; (end = listing.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(listing.substr(start, end - start));
    EXPECT_EQ(start, listing.size()) << "the last line ends with a line break";
    // Has to be an ASSERT, since the lines are indexed up to 15 below. A formula spread over
    // several lines would also raise the count.
    ASSERT_EQ(lines.size(), 16u);
    // The split looks only for line feeds, so a carriage return would otherwise stay unnoticed
    // inside a line.
    EXPECT_EQ(listing.find('\r'), std::string::npos);

    // The column is measured on the first line, so a longer curve name may shift all the formulas
    // without breaking the test.
    const std::size_t column = lines[0].find("r = 1");
    for (int i = 0; i < 16; ++i) {
        const std::string name = window.curveTable[i]->name;
        SCOPED_TRACE(name);
        // The prefix includes two blanks, so even the longest name must stay clear of its formula.
        EXPECT_EQ(lines[i].compare(0, name.size() + 2, name + "  "), 0) << lines[i];
        EXPECT_NE(lines[i][column], ' ') << "formulas start in one column";
    }
    // Compares everything up to the end of the line, so the parts of a formula must be joined by a
    // semicolon and a blank, with nothing trailing.
    EXPECT_EQ(lines[0].substr(column), "r = 1; theta = t");
    EXPECT_EQ(lines[15].substr(column), "r = 2 * (1 + cos(a*theta)); theta = t");
}

TEST(ViewOptions, NamesTheViewOptionsAndNoOthers)
{
    for (const char* name : {"--curve", "--size", "--layers", "--q", "--zoom", "--pan",
                             "--inverse-radius", "--offset", "--t"})
        EXPECT_TRUE(isViewOption(name)) << name;
    // The first few are real options that do not describe the view. The rest are near misses: the
    // name must come without its value, with its dashes, in lower case and complete, so "--zoom=2"
    // and "--inverse" both fail.
    for (const char* name : {"--trace", "--png", "--svg", "--list-curves", "--help", "--zoom=2",
                             "zoom", "--Zoom", "--inverse", "--offsets", "-q", ""})
        EXPECT_FALSE(isViewOption(name)) << name;
}

// Runs the table twice: first each case on a fresh setup, then all accepted values in a row on a
// single one.
TEST(ViewOptions, EachValueGoesIntoTheSetupOrIsRefusedLeavingItAsItWas)
{
    const WindowState& window = loadedWindow();
    const struct {
        const char* name;
        const char* value;
        const char* refusal;  // a piece of the message, or empty when accepted
    } cases[] = {
        {"--curve", "cardiod", ""},
        {"--curve", "Astroid", "unknown curve \"Astroid\""},
        {"--size", "10x20", ""},
        {"--size", "10x", "--size: expected WxH"},
        {"--layers", "inverse,caustic", ""},
        {"--layers", "cusps", "--layers: unknown layer \"cusps\""},
        {"--q", "1,-2", ""},
        {"--q", "1", "--q: expected two numbers"},
        {"--zoom", "3", ""},
        {"--zoom", "0", "--zoom: must be greater than 0"},
        {"--pan", "0.5,0.25", ""},
        {"--pan", "nan,0", "--pan: \"nan\" is not a finite number"},
        {"--inverse-radius", "2", ""},
        {"--inverse-radius", "-2", "--inverse-radius: must be greater than 0, got \"-2\""},
        {"--offset", "0.125", ""},
        {"--offset", "0", "--offset: must be greater than 0, got \"0\""},
        {"--t", "-0.75", ""},
        {"--t", "0..1", "--t: \"0..1\" is not a number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.value);
        ViewSetup setup;
        // Matches the layers of a default RenderOptions, which the refused cases are compared with
        // below.
        LayerSet layers = layersNamed({"curve"});
        // An empty string means the value was accepted; anything else is the message for the
        // refusal.
        const std::string why = parseViewOption(c.name, c.value, window, setup, layers);
        if (*c.refusal != '\0') {
            EXPECT_NE(why.find(c.refusal), std::string::npos) << why;
            EXPECT_EQ(why.find('\n'), std::string::npos) << why;
            RenderOptions untouched;
            // The setup began at its defaults, so equality with default options shows that the
            // refused value left nothing half written, such as the width from "10x".
            expectSameOptions(optionsOf(setup, layers), untouched);
            continue;
        }
        EXPECT_EQ(why, "");
    }

    ViewSetup setup;
    LayerSet layers;
    // The accepted values now pile up in one setup, so an option that resets a field set by an
    // earlier one is caught.
    for (const auto& c : cases) {
        if (*c.refusal == '\0')
            parseViewOption(c.name, c.value, window, setup, layers);
    }
    RenderOptions expected;
    expected.curveIndex = indexOf("Cardiod");
    expected.width = 10;
    expected.height = 20;
    expected.layers = layersNamed({"inverse", "caustic"});
    expected.qX = 1;
    expected.qY = -2;
    expected.zoom = 3;
    expected.panX = 0.5;
    expected.panY = 0.25;
    expected.inverseRadius = 2;
    expected.offset = 0.125;
    // --t switches the cursor on as well as placing it. Ranges belong to the full command line:
    // here "0..1" is refused, so tSpan, tLast and frames stay at their defaults.
    expected.tCursor = true;
    expected.t = -0.75;
    expectSameOptions(optionsOf(setup, layers), expected);
}

// Control characters, including 0x7f, turn into \x and two hex digits, while quotes and
// backslashes gain a backslash, so the closing quote stays unambiguous. When adding texts,
// remember that a C++ \x escape swallows every hex digit that follows it.
TEST(RenderOptions, QuotedTextStaysOnOneLine)
{
    const struct {
        const char* text;
        const char* shown;
    } cases[] = {
        {"plain name", "\"plain name\""},
        {"two\nlines\r", "\"two\\x0alines\\x0d\""},
        {"say \"hi\" \\ bye", "\"say \\\"hi\\\" \\\\ bye\""},
        {"tab\tdel\x7f", "\"tab\\x09del\\x7f\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(quoted(c.text), c.shown);
}

}  // namespace

// A pattern needs exactly one %d, optionally with a zero flag and a width, and %% stands for a
// plain percent sign. That is why "f%%d.png" is refused: the first two characters after the f use
// up both signs and leave no directive. The width is a minimum, so frame 12345 under %03d keeps
// all its digits, and %4d pads 42 with two blanks.
TEST(RenderOptions, FrameFilesNumberTheirPatternsOneDirective)
{
    const struct {
        const char* pattern;
        int index;
        const char* file;  // empty: the pattern is refused
    } cases[] = {
        {"frame%03d.png", 7, "frame007.png"},
        {"frame%03d.png", 12345, "frame12345.png"},
        {"%d", 0, "0"},
        {"a%%b%4d", 42, "a%b  42"},
        {"f.png", 1, ""},
        {"f%d%d.png", 1, ""},
        {"f%s%d.png", 1, ""},
        {"f%123d.png", 1, ""},
        {"f%", 1, ""},
        {"f%%d.png", 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        const std::string why = framePatternProblem(c.pattern);
        if (*c.file == '\0') {
            EXPECT_NE(why, "");
            EXPECT_EQ(why.find('\n'), std::string::npos);
            // frameFile is only called with patterns that framePatternProblem has accepted.
            continue;
        }
        EXPECT_EQ(why, "");
        EXPECT_EQ(frameFile(c.pattern, c.index), c.file);
    }
    // Five frames from 1 to 2 have four gaps, so the step is (2 - 1) / 4 = 0.25 and both ends are
    // included: 1, 1.25, 1.5, 1.75, 2. These values are exact in binary, which is why plain
    // equality will do.
    RenderOptions options;
    options.t = 1.0;
    options.tLast = 2.0;
    options.frames = 5;
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(frameT(options, i), 1.0 + i * 0.25) << i;
}
