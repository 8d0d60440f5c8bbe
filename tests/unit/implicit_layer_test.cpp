// A curve given by an equation in a scene, drawn by the plot pass: its lines on the circle it
// is, in the curve's colour; nothing for an equation with no real point; a hatched box where the
// bounds cannot settle; and a drawing kept while only Q moves.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "canvas/trace_canvas.h"
#include "curves/implicit_curve.h"
#include "render/implicit_layer.h"
#include "render/layer_table.h"
#include "render/plot.h"
#include "tests/support/trace_records.h"
#include "view/scene.h"
#include "view/screen_mapping.h"

namespace {

constexpr int kSide = 200;

struct Pass {
    std::vector<TraceRecord> records;
    ScreenMapping screen;
};

Pass drawScene(const std::string& definition)
{
    const ParsedCurve parsed = parseCurveOrEquation(definition);
    EXPECT_TRUE(parsed.curve) << parsed.error.text();
    Scene scene;
    scene.curve = parsed.curve;
    scene.layers = layersNamed({"curve"});
    const ViewWindow window{parsed.curve->boxMin, parsed.curve->boxMax,
                            parsed.curve->boxMax - parsed.curve->boxMin};
    const ScreenMapping screen(window, kSide, kSide);
    TraceCanvas canvas;
    renderPlot(scene, screen, canvas);
    return {parseTrace(canvas.text()), screen};
}

TEST(ImplicitLayer, DrawsTheCurveInThePass)
{
    const Pass pass = drawScene("x^2 + y^2 = 1; window = -2 .. 2, -2 .. 2");
    int lines = 0;
    bool white = false;
    for (const TraceRecord& r : pass.records) {
        if (r.verb == "pen")
            white = r.args == std::vector<long long>{255, 255, 255};
        if (r.verb != "line" && r.verb != "move")
            continue;
        if (r.verb == "line")
            ++lines;
        // The pixel's corner and the circle a pixel apart at most (a pixel is 0.02 units).
        const Point3 p =
            pass.screen.toWorld(static_cast<int>(r.args[0]), static_cast<int>(r.args[1]));
        const double off = std::fabs(std::hypot(p.x + 0.01, p.y - 0.01) - 1.0);
        EXPECT_LE(off, 0.02 * 1.5) << r.args[0] << ", " << r.args[1];
        EXPECT_TRUE(white);
    }
    // Around the circle of 100 pixels' diameter: a line at least every few pixels.
    EXPECT_GT(lines, 60);
}

TEST(ImplicitLayer, DrawsNothingWithoutARealPoint)
{
    const Pass pass = drawScene("x^2 + y^2 = -1");
    for (const TraceRecord& r : pass.records)
        EXPECT_NE(r.verb, "line");
}

// y = 1/x jumps across x = 0 without a zero: where the bounds cannot settle a cell by the pole,
// its box is hatched, and no line joins across.
TEST(ImplicitLayer, HatchesWhatTheBoundsCannotSettle)
{
    const ParsedEquation parsed = parseEquation("y = 1/x; window = -2 .. 2, -2 .. 2");
    ASSERT_TRUE(parsed.equation);
    const ScreenMapping screen({{-2, -2, 0}, {2, 2, 0}, {4, 4, 0}}, kSide, kSide);
    const ImplicitDrawing drawing = drawImplicit(*parsed.equation, screen);
    ASSERT_FALSE(drawing.undecided.empty());
    TraceCanvas canvas;
    drawImplicitDrawing(canvas, drawing, screen);
    const std::vector<TraceRecord> records = parseTrace(canvas.text());
    // A diagonal of a hatch: a line from a move that changes both coordinates by the same amount,
    // within the column of the pole (x = 0 is pixel 100).
    long long mx = -1;
    long long my = -1;
    int diagonals = 0;
    for (const TraceRecord& r : records) {
        if (r.verb == "move") {
            mx = r.args[0];
            my = r.args[1];
        } else if (r.verb == "line") {
            if (r.args[0] - mx == my - r.args[1] && r.args[0] != mx) {
                ++diagonals;
                EXPECT_NEAR(static_cast<double>(mx), 100.0, 3.0);
            }
            mx = r.args[0];
            my = r.args[1];
        }
    }
    EXPECT_GT(diagonals, 0);
}

TEST(ImplicitLayer, KeepsTheDrawingWhileTheViewStays)
{
    const ParsedEquation parsed = parseEquation("x^3 + y^3 = 3 x y");
    ASSERT_TRUE(parsed.equation);
    const ScreenMapping screen({{-3, -3, 0}, {3, 3, 0}, {6, 6, 0}}, kSide, kSide);
    ImplicitLayerCache cache;
    const ImplicitDrawing& first = cache.drawing(parsed.equation, screen, nullptr);
    const std::size_t lines = first.lines.size();
    // A second asking for the same view does no work: a control already stopped is not told.
    PassControl stopped;
    stopped.stop();
    EXPECT_NO_THROW(cache.drawing(parsed.equation, screen, &stopped));
    EXPECT_EQ(cache.drawing(parsed.equation, screen, nullptr).lines.size(), lines);
    const ScreenMapping moved({{-2, -3, 0}, {4, 3, 0}, {6, 6, 0}}, kSide, kSide);
    EXPECT_THROW(cache.drawing(parsed.equation, moved, &stopped), PassStopped);
}

}  // namespace
