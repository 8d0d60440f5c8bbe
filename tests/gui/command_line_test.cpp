// The desktop program's command line, read before Qt starts.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "gui/command_line.h"

namespace {

// Gives each test a window state with its curves loaded, because parsing looks curve names up in
// it and tries typed constructions on the chosen curve. GoogleTest builds a new fixture for each
// test, so no state carries over.
class CommandLineTest : public ::testing::Test {
protected:
    void SetUp() override { window.loadCurves(); }

    // The arguments come without the program's name: an empty list is a plain start, and the first
    // element is already an option or a scene file.
    CommandLine parse(const std::vector<std::string>& args) const
    {
        return parseCommandLine(args, window);
    }

    WindowState window;
};

TEST_F(CommandLineTest, NoArgumentsOpenTheWindowAsUsual)
{
    const CommandLine line = parse({});
    EXPECT_EQ(line.action, CommandLine::Action::Run);
    EXPECT_FALSE(line.viewGiven);
    EXPECT_TRUE(line.error.empty());
}

TEST_F(CommandLineTest, ViewOptionsGiveTheView)
{
    // Mixes the two ways to give a value, "--name value" and "--name=value". "-1,0.5" shows that a
    // value may begin with a dash without being taken for an option, and "cardiod" that a curve's
    // name is found whatever its letter case. The numbers are exact in binary, so they can be
    // compared with EXPECT_EQ.
    const CommandLine line =
        parse({"--curve", "cardiod", "--layers=curve,pedal,osculating", "--q", "-1,0.5", "--zoom",
               "2.5", "--pan=0.25,-3", "--inverse-radius", "2", "--offset", "0.125"});
    ASSERT_EQ(line.action, CommandLine::Action::Run) << line.error;
    EXPECT_TRUE(line.viewGiven);
    EXPECT_EQ(line.setup.curveIndex, window.curveIndexByName("Cardiod"));
    EXPECT_EQ(line.setup.qX, -1.0);
    EXPECT_EQ(line.setup.qY, 0.5);
    EXPECT_EQ(line.setup.zoom, 2.5);
    EXPECT_EQ(line.setup.panX, 0.25);
    EXPECT_EQ(line.setup.panY, -3.0);
    EXPECT_EQ(line.setup.inverseRadius, 2.0);
    EXPECT_EQ(line.setup.offset, 0.125);
    EXPECT_EQ(line.layers, layersNamed({"curve", "pedal", "osculating"}));
    EXPECT_TRUE(line.sceneFile.empty());
}

TEST_F(CommandLineTest, LayersDefaultToTheWindowsOpeningBoxes)
{
    // A single view option is enough to open a view; whatever is not given keeps its default, here
    // the first curve and the curve layer alone.
    const CommandLine line = parse({"--q", "1,0"});
    ASSERT_EQ(line.action, CommandLine::Action::Run) << line.error;
    EXPECT_EQ(line.layers, layersNamed({"curve"}));
    EXPECT_EQ(line.setup.curveIndex, 0);
}

TEST_F(CommandLineTest, HelpAndVersion)
{
    EXPECT_EQ(parse({"--help"}).action, CommandLine::Action::Help);
    EXPECT_EQ(parse({"--version"}).action, CommandLine::Action::Version);
    // Help wins over version and over a view that would otherwise open.
    EXPECT_EQ(parse({"--zoom", "2", "--version", "--help"}).action, CommandLine::Action::Help);
    EXPECT_EQ(versionText(), std::string("vorbel ") + VORBEL_VERSION + "\n");
    const std::string usage = commandLineUsage();
    // EXPECT rather than ASSERT lets one run report every option of this list that the usage text
    // leaves out, each by name.
    for (const char* option : {"--curve", "--layers", "--q", "--zoom", "--pan", "--inverse-radius",
                               "--offset", "--help", "--version"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
    EXPECT_EQ(usage.back(), '\n');
}

TEST_F(CommandLineTest, OneArgumentThatIsNoOptionIsTheSceneToOpen)
{
    // The "./" is what lets a file whose name begins with a dash through: an argument that itself
    // starts with a dash is refused as unexpected, as BadOptionsAreRefusedWithOneLine checks with
    // "-platform".
    for (const char* file : {"scene.vorbel", "/tmp/picture.png", "./-dash.vorbel"}) {
        const CommandLine line = parse({file});
        ASSERT_EQ(line.action, CommandLine::Action::Run) << line.error;
        EXPECT_EQ(line.sceneFile, file);
        EXPECT_FALSE(line.viewGiven);
    }
    // Read before --help, which still wins.
    EXPECT_EQ(parse({"scene.vorbel", "--help"}).action, CommandLine::Action::Help);
}

TEST_F(CommandLineTest, ConstructionsJoinTheViewAndLayersNameThem)
{
    const std::string evolute = "name = My evolute; x = px - nx/kappa; y = py - ny/kappa";
    const std::string normals = "name = Normals' envelope; x = px; y = py; dx = nx; dy = ny";
    const std::string file = ::testing::TempDir() + "vorbel-command-line-constructions.txt";
    {
        // The inner block closes the stream, so the text is on disk before parse reads it. Opening
        // truncates, so a file left by an earlier run does not matter. The "# mine" line is a
        // comment and adds no construction to the expected lists.
        std::ofstream out(file, std::ios::binary);
        out << "# mine\n" << normals << "\n";
    }
    struct Case {
        std::vector<std::string> args;
        std::vector<SceneConstruction> constructions;  // in the order they come, on or off
        LayerSet layers;
    };
    // Whether a construction is shown is carried by its own flag and not by the LayerSet, so the
    // second case expects just "curve" there although --layers names the evolute too. In the
    // third, --layers names neither construction, so both are kept but off.
    const Case cases[] = {
        // Without --layers every construction is on, beside the layers' default.
        {{"--curve", "cardiod", "--construct", evolute}, {{evolute, true}}, layersNamed({"curve"})},
        // --layers names them by name, letter case ignored, quoted where there is a space; and
        // may come before them.
        {{"--layers", "curve,\"my evolute\"", "--construct", evolute, "--construct=" + normals},
         {{evolute, true}, {normals, false}},
         layersNamed({"curve"})},
        // The file's first, then each --construct.
        {{"--construct", evolute, "--constructions", file, "--layers", "pedal"},
         {{normals, false}, {evolute, false}},
         layersNamed({"pedal"})},
    };
    for (const Case& c : cases) {
        const CommandLine line = parse(c.args);
        // The first two arguments tell the cases apart in a failure message. A case needs at least
        // two, since at(1) throws on fewer.
        SCOPED_TRACE(c.args.front() + " " + c.args.at(1));
        ASSERT_EQ(line.action, CommandLine::Action::Run) << line.error;
        EXPECT_TRUE(line.viewGiven);
        EXPECT_EQ(line.setup.constructions, c.constructions);
        EXPECT_EQ(line.layers, c.layers);
    }
    std::remove(file.c_str());
}

// A command line that must be refused. The reason is searched for inside the message, so the
// wording around it may change without breaking the test.
struct Refused {
    std::vector<std::string> args;
    const char* reason;  // a part of the one-line message
};

TEST_F(CommandLineTest, BadOptionsAreRefusedWithOneLine)
{
    // Columns count from 1 within the definition: in "x = px +; y = py" the ";" that stands where
    // an operand is due is column 9, and in "x = px*a; y = py" the "a" is column 8. Constructions
    // given without --curve are tried on the default curve, hence "Circle" in those messages. The
    // newline in "a\nb" must come back as the four characters \x0a, which keeps the message on one
    // line.
    const Refused cases[] = {
        {{"--curve", "Foo"}, "unknown curve \"Foo\""},
        {{"--zoom", "0"}, "--zoom"},
        {{"--zoom=-1"}, "--zoom"},
        {{"--q", "1"}, "--q"},
        {{"--pan", "nan,0"}, "--pan"},
        {{"--layers", "curve,bogus"}, "unknown layer \"bogus\""},
        {{"--inverse-radius", "0"}, "--inverse-radius"},
        {{"--offset", "-0.5"}, "--offset"},
        {{"--zoom"}, "--zoom needs a value"},
        {{"--zoom", "2", "--zoom", "3"}, "--zoom given more than once"},
        {{"--help=yes"}, "--help takes no value"},
        {{"--version", "--version"}, "--version given more than once"},
        {{"--size", "10x10"}, "unknown option \"--size\""},
        {{"--bogus"}, "unknown option \"--bogus\""},
        {{"-platform", "xcb"}, "unexpected argument \"-platform\""},
        {{"-platform"}, "unexpected argument \"-platform\""},
        {{"-"}, "unexpected argument \"-\""},
        {{"a.vorbel", "b.vorbel"}, "unexpected argument \"b.vorbel\""},
        {{""}, "unexpected argument \"\""},
        {{"a.vorbel", "--zoom", "2"}, "give it, or view options, not both"},
        {{"--curve", "Cardiod", "a.vorbel"}, "give it, or view options, not both"},
        {{"--curve", "a\nb"}, "\\x0a"},
        {{"--construct", "x = px +; y = py"}, "--construct: column 9"},
        {{"--construct"}, "--construct: missing value"},
        {{"--constructions", "/nonexistent/constructions.txt"}, "is not a file"},
        {{"--construct", "x = px*a; y = py"}, "on \"Circle\": column 8: unknown name \"a\""},
        {{"--construct", "x = 1/0; y = 0"}, "has no point on \"Circle\""},
        {{"--construct", "name = A; x = px; y = py", "--layers", "curve,b"}, "unknown layer \"b\""},
        {{"a.vorbel", "--construct", "x = px; y = py"}, "give it, or view options, not both"},
    };
    for (const Refused& c : cases) {
        const CommandLine line = parse(c.args);
        SCOPED_TRACE(c.reason);
        // Nothing here stops the loop, so each case is checked even after an earlier one has
        // failed.
        EXPECT_EQ(line.action, CommandLine::Action::Refuse);
        EXPECT_NE(line.error.find(c.reason), std::string::npos) << line.error;
        EXPECT_EQ(line.error.find('\n'), std::string::npos) << line.error;
    }
}

}  // namespace
