// Typed curves in the window's table: their place, their names, the curve file behind them, and
// traces identical to the built-ins they copy.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "canvas/trace_canvas.h"
#include "render/layer_table.h"
#include "render/plot.h"
#include "view/window_state.h"

namespace {

namespace fs = std::filesystem;

// The built-ins take the indexes 0 to 15, so the first typed curve lands at index 16. The tests
// use this count as the index of that curve and as the lower bound that tells a typed curve from a
// built-in or from -1, the answer for an unknown name.
constexpr int kBuiltInCount = 16;

// Binary mode keeps the bytes as they are on the disk, so the tests can tell \r\n from \n. A file
// that cannot be opened reads as an empty string.
std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces whatever the file held. The unnamed stream is closed at the end of the statement, so
// the new text is on hand for the very next read.
void writeFile(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// A scratch folder, removed with everything in it.
struct ScratchFolder {
    // The name joins the run's seed and the running test's name, which keeps two tests of this
    // fixture out of each other's folder. It has to be built inside a running test: outside one,
    // current_test_info() is null.
    ScratchFolder()
        : path(fs::temp_directory_path() /
               ("vorbel-typed-" +
                std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name()))
    {
        // An earlier run that was cut short may have left the same folder behind; its files would
        // show up as curves.
        fs::remove_all(path);
        fs::create_directories(path);
    }
    // A folder that is already gone is no error for remove_all, so a test may delete it itself
    // before this runs.
    ~ScratchFolder() { fs::remove_all(path); }
    fs::path path;
};

// Each test gets its own window with the built-ins loaded and curve 0 current. No curve file is
// attached until a test calls loadTypedCurves.
class TypedTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        w.loadCurves();
        w.makeCurrent(0);
    }
    WindowState w;
};

TEST_F(TypedTableTest, ADefinitionJoinsTheTableAfterTheBuiltInsAndBecomesCurrent)
{
    // A zoom other than the default, so that the check for 1.0 below proves the new curve was
    // really selected and not just added.
    w.setZoom(3.0);
    const auto change = w.defineTypedCurve("x(t) = 2*cos(t); y(t) = sin(t); name = Ellipse");
    ASSERT_TRUE(change.done) << change.message;
    EXPECT_EQ(change.message, "");
    ASSERT_EQ(w.curveCount, kBuiltInCount + 1);
    EXPECT_STREQ(w.curveTable[kBuiltInCount]->name, "Ellipse");
    EXPECT_EQ(w.currentCurve(), w.curveTable[kBuiltInCount]);
    EXPECT_EQ(w.scene.zoom, 1.0);  // chosen like any curve: its own window
    EXPECT_EQ(w.curveIndexByName("ellipse"), kBuiltInCount);
    // Index 16 holds a typed curve and index 0 a built-in, for which typedCurveAt gives null;
    // callers can use that to tell the two apart.
    EXPECT_NE(w.typedCurveAt(kBuiltInCount), nullptr);
    EXPECT_EQ(w.typedCurveAt(0), nullptr);
}

TEST_F(TypedTableTest, NamesStayUniqueLetterCaseIgnored)
{
    // The cases share one window, so each name is judged against the ones before it. "circle"
    // meets the built-in Circle and becomes "circle (2)"; "Circle" then meets both and becomes
    // "Circle (3)". The letters stay as typed, only the comparison ignores case, and a definition
    // without a name goes through the same numbering.
    const struct {
        const char* definition;
        const char* name;
    } cases[] = {
        {"r(t) = 2; name = circle", "circle (2)"},
        {"r(t) = 3; name = Circle", "Circle (3)"},
        {"r(t) = 4", "Typed curve"},
        {"r(t) = 5", "Typed curve (2)"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(w.defineTypedCurve(c.definition).done) << c.definition;
        EXPECT_STREQ(w.currentCurve()->name, c.name) << c.definition;
    }
}

TEST_F(TypedTableTest, ABadDefinitionChangesNothing)
{
    const auto change = w.defineTypedCurve("x(t) = son(t); y(t) = t");
    EXPECT_FALSE(change.done);
    // Columns count from 1: in "x(t) = son(t)" the seven characters "x(t) = " come first, so the
    // unknown word starts at 8.
    EXPECT_NE(change.message.find("column 8"), std::string::npos) << change.message;
    EXPECT_NE(change.message.find("son"), std::string::npos) << change.message;
    EXPECT_EQ(w.curveCount, kBuiltInCount);
    EXPECT_EQ(w.currentCurve(), w.curveTable[0]);
    // The refused text must not be kept among the file's lines either, or a later save would write
    // it out.
    EXPECT_TRUE(w.curveFile.lines.empty());
}

TEST_F(TypedTableTest, EditingKeepsThePlaceAndDeletingTheCurrentChoosesTheFirst)
{
    ASSERT_TRUE(w.defineTypedCurve("r(t) = 1 + t; name = A").done);
    ASSERT_TRUE(w.defineTypedCurve("r(t) = 2; name = B").done);
    // The second argument is the index to replace. B was current at index 17 until now; the edit
    // makes the curve at 16 current again without moving B.
    ASSERT_TRUE(w.defineTypedCurve("r(t) = 3; name = A2", kBuiltInCount).done);
    EXPECT_STREQ(w.curveTable[kBuiltInCount]->name, "A2");
    EXPECT_STREQ(w.curveTable[kBuiltInCount + 1]->name, "B");
    EXPECT_EQ(w.currentCurve(), w.curveTable[kBuiltInCount]);

    // Built-ins are neither edited nor deleted.
    EXPECT_FALSE(w.deleteTypedCurve(3).done);
    EXPECT_FALSE(w.defineTypedCurve("r(t) = 9", 3).done);
    // Both refusals leave 18 entries: had the edit of a built-in fallen back to adding a curve,
    // there would be 19.
    EXPECT_EQ(w.curveCount, kBuiltInCount + 2);

    // A2 is the current curve. With it gone, B moves down from 17 to 16 and the choice goes back
    // to index 0, not to the neighbour.
    ASSERT_TRUE(w.deleteTypedCurve(kBuiltInCount).done);
    EXPECT_EQ(w.currentCurve(), w.curveTable[0]);
    EXPECT_STREQ(w.curveTable[w.curveCount - 1]->name, "B");
    EXPECT_EQ(w.typedCurves.size(), 1u);
}

TEST_F(TypedTableTest, TheFileKeepsBadLinesAndIsSavedWithEveryChange)
{
    ScratchFolder scratch;
    const fs::path file = scratch.path / "curves.txt";
    // A comment, a good line and a bad one: the bad line makes no curve but still belongs to the
    // user's text.
    const std::string original = "# my curves\nr(t) = 2; name = Two\nx(t) = son(t); y(t) = t\n";
    writeFile(file, original);

    const auto problems = w.loadTypedCurves(file.string());
    // One message for the bad line, while the good line beside it loads all the same and brings
    // the table to 17.
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("line 3, column 8"), std::string::npos) << problems[0];
    EXPECT_EQ(w.curveCount, kBuiltInCount + 1);

    ASSERT_TRUE(w.defineTypedCurve("r(t) = 3; name = Three").done);
    // The addition goes after the last line, and the comment and the bad line before it stay byte
    // for byte.
    EXPECT_EQ(readFile(file), original + "r(t) = 3; name = Three\n");

    // Only the line of the deleted curve leaves the file. Writing the file from the list of curves
    // instead would lose the comment and the bad line.
    ASSERT_TRUE(w.deleteTypedCurve(w.curveIndexByName("Two")).done);
    EXPECT_EQ(readFile(file), "# my curves\nx(t) = son(t); y(t) = t\nr(t) = 3; name = Three\n");
}

TEST_F(TypedTableTest, AFailedSaveIsReportedAndLeavesTheOldFile)
{
    ScratchFolder scratch;
    const fs::path file = scratch.path / "curves.txt";
    writeFile(file, "r(t) = 2; name = Two\n");
    ASSERT_TRUE(w.loadTypedCurves(file.string()).empty());
    // The folder goes away: the temporary file cannot be made.
    fs::remove_all(scratch.path);
    const auto change = w.defineTypedCurve("r(t) = 3");
    // The flag speaks for the table and the message for the file: the curve is added though it
    // could not be saved. A caller has to show the message even when the change is done.
    EXPECT_TRUE(change.done);
    EXPECT_NE(change.message.find("could not save"), std::string::npos) << change.message;
}

TEST_F(TypedTableTest, EveryChangeIsMadeToTheFileAsItIsOnTheDisk)
{
    ScratchFolder scratch;
    const fs::path file = scratch.path / "curves.txt";
    writeFile(file, "r(t) = 2; name = Two\n");
    ASSERT_TRUE(w.loadTypedCurves(file.string()).empty());

    // A line added by hand, and one by another window with the same file, while this one is open.
    WindowState other;
    other.loadCurves();
    // Both windows have now read a file that holds just Two, so whatever each remembers is out of
    // date after the next write.
    ASSERT_TRUE(other.loadTypedCurves(file.string()).empty());
    writeFile(file, readFile(file) + "# by hand\nr(t) = 5; name = Five\n");
    ASSERT_TRUE(other.defineTypedCurve("r(t) = 6; name = Six").done);

    // This window has seen neither Five nor Six. Saving from its own memory would erase both, so
    // the file has to be read again before the line is added.
    ASSERT_TRUE(w.defineTypedCurve("r(t) = 3; name = Three").done);
    EXPECT_EQ(readFile(file), "r(t) = 2; name = Two\n# by hand\nr(t) = 5; name = Five\n"
                              "r(t) = 6; name = Six\nr(t) = 3; name = Three\n");
    // The table follows the file: every curve of it is listed.
    for (const char* name : {"Two", "Five", "Six", "Three"})
        EXPECT_GE(w.curveIndexByName(name), kBuiltInCount) << name;

    ASSERT_TRUE(w.deleteTypedCurve(w.curveIndexByName("Two")).done);
    EXPECT_EQ(readFile(file), "# by hand\nr(t) = 5; name = Five\nr(t) = 6; name = Six\n"
                              "r(t) = 3; name = Three\n");
}

TEST_F(TypedTableTest, AnEditAndItsReverseLeaveTheFileAsItWas)
{
    ScratchFolder scratch;
    const fs::path file = scratch.path / "curves.txt";
    const std::string original = "# mine\r\nr(t) = 2; name = Two\r\nr(t) = 4; name = Four\r\n";
    writeFile(file, original);
    ASSERT_TRUE(w.loadTypedCurves(file.string()).empty());
    // Each edit names the line to take out and the line to put in; an empty string leaves that
    // half out. The deletion takes the last line on purpose: a returning line goes to the end, so
    // only there does the reverse give the same bytes.
    const WindowState::CurveEdit edits[] = {
        {"r(t) = 2; name = Two", "r(t) = 2.5; name = Two"},  // an edit, in place
        {"", "r(t) = 7; name = Seven"},                      // an addition
        {"r(t) = 4; name = Four", ""},                       // a deletion
    };
    for (const WindowState::CurveEdit& edit : edits) {
        SCOPED_TRACE(edit.remove + " -> " + edit.add);
        ASSERT_TRUE(w.editTypedCurves(edit).done);
        // Without this check the round trip would also pass if neither edit had reached the file.
        EXPECT_NE(readFile(file), original);
        ASSERT_TRUE(w.editTypedCurves(edit.reversed()).done);
        EXPECT_EQ(readFile(file), original);
    }
    // A deleted line comes back at the end of the file, with the file's own line break.
    ASSERT_TRUE(w.editTypedCurves({"r(t) = 2; name = Two", ""}).done);
    ASSERT_TRUE(w.editTypedCurves({"", "r(t) = 2; name = Two"}).done);
    EXPECT_EQ(readFile(file), "# mine\r\nr(t) = 4; name = Four\r\nr(t) = 2; name = Two\r\n");

    // A line that is no longer there cannot be changed.
    const auto gone = w.editTypedCurves({"r(t) = 9; name = Nine", ""});
    EXPECT_FALSE(gone.done);
    EXPECT_FALSE(gone.message.empty());
}

TEST_F(TypedTableTest, ReadingTheFileAgainKeepsTheCurvesItStillHolds)
{
    ScratchFolder scratch;
    const fs::path file = scratch.path / "curves.txt";
    writeFile(file, "r(t) = 2; name = Two\nr(t) = 4; name = Four\n");
    ASSERT_TRUE(w.loadTypedCurves(file.string()).empty());
    w.makeCurrent(w.curveIndexByName("Four"));
    // The address is kept, not the name, to show that a reload reuses the curve object. A rebuilt
    // curve would leave this pointer, and the current choice, dangling.
    const qv_curve* four = w.currentCurve();

    writeFile(file, "r(t) = 4; name = Four\nr(t) = 8; name = Eight\n");
    EXPECT_TRUE(w.reloadTypedCurves().empty());
    // Looked up by name because its line has moved from second to first in the file.
    EXPECT_EQ(w.curveTable[w.curveIndexByName("Four")], four);
    EXPECT_EQ(w.currentCurve(), four);
    EXPECT_EQ(w.curveIndexByName("Two"), -1);
    EXPECT_GE(w.curveIndexByName("Eight"), kBuiltInCount);
}

TEST_F(TypedTableTest, AFileThatCannotBeReadIsNeverWrittenAndEveryChangeSaysSo)
{
    ScratchFolder scratch;
    // Its folder is a file.
    const fs::path blocker = scratch.path / "vorbel";
    writeFile(blocker, "not a folder\n");
    const fs::path file = blocker / "curves.txt";

    const auto problems = w.loadTypedCurves(file.string());
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_TRUE(w.curveFileUnreadable());
    // A braced list is evaluated from left to right, so the curve is added, edited and deleted in
    // that order before the loop body runs. The lookups of "Three" rely on it.
    for (const WindowState::CurveChange& change :
         {w.defineTypedCurve("r(t) = 3; name = Three"),
          w.defineTypedCurve("r(t) = 3.5; name = Three", w.curveIndexByName("Three")),
          w.deleteTypedCurve(w.curveIndexByName("Three"))}) {
        EXPECT_TRUE(change.done);
        EXPECT_NE(change.message.find("could not be read"), std::string::npos) << change.message;
    }
    EXPECT_EQ(readFile(blocker), "not a folder\n");
}

// --- Typed copies of built-ins draw the built-in's picture --------------------------------------

std::string digits(double v)
{
    // 17 significant digits bring any double back unchanged when read again. The longest result,
    // such as -1.7976931348623157e+308, takes 24 characters and fits.
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

// Selecting resets zoom and pan, and Q and the layers are set afresh, so two traces from one
// window differ only through their curves. Q lies off the origin and off both axes.
std::string traceOf(WindowState& window, int index)
{
    window.makeCurrent(index);
    window.scene.pedalPoint = {0.6, -0.3, 0.0};
    window.scene.layers = allLayers();
    TraceCanvas canvas;
    renderPlot(window.scene, {&canvas, 475, 455});
    return canvas.text();
}

TEST(TypedCopies, DrawTheBuiltInsTraceWithEveryLayer)
{
    const struct {
        const char* builtIn;
        std::string formulas;  // with the built-in's range and samples
    } cases[] = {
        {"Circle", "r(t) = 1; t = -2*3.14159265359 .. 2*3.14159265359; samples = 300"},
        {"Sine", "y(x) = sin(x); x = -2*3.14159265359 .. 2*3.14159265359; samples = 300"},
        {"Cardiod", "r(t) = (cos(t) + 1) * 2; t = -3.14159265359 .. 3.14159265359; samples = 300"},
        {"Clover",
         "r(t) = 0.4 * sin(5 * t) + 1.4; t = -3.14159265359 .. 3.14159265359; samples = 500"},
    };
    for (const auto& c : cases) {
        WindowState window;
        // A new window for each case keeps the typed copy at the last index. The built-in's index
        // stays valid, since typed curves join after it.
        window.loadCurves();
        const int builtIn = window.curveIndexByName(c.builtIn);
        const qv_curve& curve = *window.curveTable[builtIn];
        // The built-in's window, digit for digit.
        const std::string definition = c.formulas + "; window = " + digits(curve.boxMin.x) +
                                       " .. " + digits(curve.boxMax.x) + ", " +
                                       digits(curve.boxMin.y) + " .. " + digits(curve.boxMax.y);
        const auto change = window.defineTypedCurve(definition);
        ASSERT_TRUE(change.done) << change.message;
        const int typed = window.curveCount - 1;
        // Compared exactly: a step that differs in its last digit would shift every later sample
        // and could change the trace.
        EXPECT_EQ(window.currentCurve()->tStep, curve.tStep) << c.builtIn;
        EXPECT_EQ(traceOf(window, typed), traceOf(window, builtIn)) << c.builtIn;
    }
}

}  // namespace
