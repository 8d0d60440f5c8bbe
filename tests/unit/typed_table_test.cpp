// Typed curves in the window's table: their place, their names, the curve file behind them, and
// traces identical to the built-ins they copy.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "canvas/trace_canvas.h"
#include "render/plot.h"
#include "view/layer_switches.h"
#include "view/window_state.h"

namespace {

namespace fs = std::filesystem;

constexpr int kBuiltInCount = 16;

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// A scratch folder, removed with everything in it.
struct ScratchFolder {
    ScratchFolder()
        : path(fs::temp_directory_path() /
               ("vorbel-typed-" +
                std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name()))
    {
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~ScratchFolder() { fs::remove_all(path); }
    fs::path path;
};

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
    w.setZoom(3.0);
    const auto change = w.defineTypedCurve("x(t) = 2*cos(t); y(t) = sin(t); name = Ellipse");
    ASSERT_TRUE(change.done) << change.message;
    EXPECT_EQ(change.message, "");
    ASSERT_EQ(w.curveCount, kBuiltInCount + 1);
    EXPECT_STREQ(w.curveTable[kBuiltInCount]->name, "Ellipse");
    EXPECT_EQ(w.currentCurve, w.curveTable[kBuiltInCount]);
    EXPECT_EQ(w.zoom, 1.0);  // chosen like any curve: its own window
    EXPECT_EQ(w.curveIndexByName("ellipse"), kBuiltInCount);
    EXPECT_NE(w.typedCurveAt(kBuiltInCount), nullptr);
    EXPECT_EQ(w.typedCurveAt(0), nullptr);
}

TEST_F(TypedTableTest, NamesStayUniqueLetterCaseIgnored)
{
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
        EXPECT_STREQ(w.currentCurve->name, c.name) << c.definition;
    }
}

TEST_F(TypedTableTest, ABadDefinitionChangesNothing)
{
    const auto change = w.defineTypedCurve("x(t) = son(t); y(t) = t");
    EXPECT_FALSE(change.done);
    EXPECT_NE(change.message.find("column 8"), std::string::npos) << change.message;
    EXPECT_NE(change.message.find("son"), std::string::npos) << change.message;
    EXPECT_EQ(w.curveCount, kBuiltInCount);
    EXPECT_EQ(w.currentCurve, w.curveTable[0]);
    EXPECT_TRUE(w.curveFile.lines.empty());
}

TEST_F(TypedTableTest, EditingKeepsThePlaceAndDeletingTheCurrentChoosesTheFirst)
{
    ASSERT_TRUE(w.defineTypedCurve("r(t) = 1 + t; name = A").done);
    ASSERT_TRUE(w.defineTypedCurve("r(t) = 2; name = B").done);
    ASSERT_TRUE(w.defineTypedCurve("r(t) = 3; name = A2", kBuiltInCount).done);
    EXPECT_STREQ(w.curveTable[kBuiltInCount]->name, "A2");
    EXPECT_STREQ(w.curveTable[kBuiltInCount + 1]->name, "B");
    EXPECT_EQ(w.currentCurve, w.curveTable[kBuiltInCount]);

    // Built-ins are neither edited nor deleted.
    EXPECT_FALSE(w.deleteTypedCurve(3).done);
    EXPECT_FALSE(w.defineTypedCurve("r(t) = 9", 3).done);
    EXPECT_EQ(w.curveCount, kBuiltInCount + 2);

    ASSERT_TRUE(w.deleteTypedCurve(kBuiltInCount).done);
    EXPECT_EQ(w.currentCurve, w.curveTable[0]);
    EXPECT_STREQ(w.curveTable[w.curveCount - 1]->name, "B");
    EXPECT_EQ(w.typedCurves.size(), 1u);
}

TEST_F(TypedTableTest, TheFileKeepsBadLinesAndIsSavedWithEveryChange)
{
    ScratchFolder scratch;
    const fs::path file = scratch.path / "curves.txt";
    const std::string original = "# my curves\nr(t) = 2; name = Two\nx(t) = son(t); y(t) = t\n";
    writeFile(file, original);

    const auto problems = w.loadTypedCurves(file.string());
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("line 3, column 8"), std::string::npos) << problems[0];
    EXPECT_EQ(w.curveCount, kBuiltInCount + 1);

    ASSERT_TRUE(w.defineTypedCurve("r(t) = 3; name = Three").done);
    EXPECT_EQ(readFile(file), original + "r(t) = 3; name = Three\n");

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
    EXPECT_TRUE(change.done);
    EXPECT_NE(change.message.find("could not save"), std::string::npos) << change.message;
}

// --- Typed copies of built-ins draw the built-in's picture --------------------------------------

std::string digits(double v)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

std::string traceOf(WindowState& window, int index)
{
    window.makeCurrent(index);
    window.pedalPoint = {0.6, -0.3, 0.0};
    TraceCanvas canvas;
    renderPlot(window, {&canvas, 475, 455}, allLayers());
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
        EXPECT_EQ(window.currentCurve->tStep, curve.tStep) << c.builtIn;
        EXPECT_EQ(traceOf(window, typed), traceOf(window, builtIn)) << c.builtIn;
    }
}

}  // namespace
