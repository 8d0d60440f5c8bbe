// The points layer: a mark of its kind's shape at each remarkable point, at the point's pixel.

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "canvas/trace_canvas.h"
#include "render/layer_table.h"
#include "render/plot.h"
#include "tests/support/trace_records.h"
#include "view/window_state.h"

namespace {

const double kPi = std::acos(-1.0);

// The corners a mark is drawn through, from its first move on, in units of its half-width, y
// down: the cusp's triangle standing on its base, the vertex's square.
struct Shape {
    const char* kind;
    std::vector<std::pair<int, int>> corners;
};

const Shape kTriangle = {"cusp", {{-1, 1}, {1, 1}, {0, -1}, {-1, 1}}};
const Shape kSquare = {"vertex", {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}, {-1, -1}}};

// Whether a mark of `shape` centred on the pixel (cx, cy) starts at record i: a move to its first
// corner and lines through the others, each corner `radius` units of the canvas from the centre.
bool markAt(const std::vector<TraceRecord>& records, std::size_t i, const Shape& shape,
            long long cx, long long cy, long long radius)
{
    if (i + shape.corners.size() > records.size())
        return false;
    for (std::size_t k = 0; k < shape.corners.size(); ++k) {
        const TraceRecord& r = records[i + k];
        if (r.verb != (k == 0 ? "move" : "line") || r.args.size() != 2 ||
            r.args[0] != cx + shape.corners[k].first * radius ||
            r.args[1] != cy + shape.corners[k].second * radius)
            return false;
    }
    return true;
}

// The marks of `shape` centred on (cx, cy).
int marksAt(const std::vector<TraceRecord>& records, const Shape& shape, long long cx, long long cy,
            long long radius)
{
    int found = 0;
    for (std::size_t i = 0; i < records.size(); ++i)
        found += markAt(records, i, shape, cx, cy, radius);
    return found;
}

// The marks of `shape` centred within a pixel of (cx, cy): a point found to 1e-9 may fall on
// either side of a pixel's edge.
int marksNear(const std::vector<TraceRecord>& records, const Shape& shape, long long cx,
              long long cy, long long radius)
{
    int found = 0;
    for (long long dx = -1; dx <= 1; ++dx) {
        for (long long dy = -1; dy <= 1; ++dy)
            found += marksAt(records, shape, cx + dx, cy + dy, radius);
    }
    return found;
}

// The marks of `shape` wherever they are.
int marksAnywhere(const std::vector<TraceRecord>& records, const Shape& shape, long long radius)
{
    int found = 0;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const TraceRecord& r = records[i];
        if (r.verb == "move" && r.args.size() == 2)
            found += markAt(records, i, shape, r.args[0] - shape.corners[0].first * radius,
                            r.args[1] - shape.corners[0].second * radius, radius);
    }
    return found;
}

// The astroid x = cos^3 t, y = sin^3 t: P' = 3 sin t cos t (-cos t, sin t) vanishes at t = k pi/2,
// its four cusps (+-1, 0) and (0, +-1); its curvature -2 / (3 sin 2t) is extreme at
// t = pi/4 + k pi/2, the four vertices (+-2^(-3/2), +-2^(-3/2)).
TEST(PointsLayer, AstroidsCuspsAndVerticesAreMarkedAtTheirPixels)
{
    const struct {
        int width;
        int height;
        int scale;
    } areas[] = {{300, 200, 1}, {240, 240, 2}};
    for (const auto& area : areas) {
        SCOPED_TRACE(std::to_string(area.width) + "x" + std::to_string(area.height) + " scale " +
                     std::to_string(area.scale));
        WindowState w;
        w.loadCurves();
        ASSERT_TRUE(w.defineTypedCurve("x = cos(t)^3; y = sin(t)^3; t = 0 .. 2*pi").done);
        w.scene.layers = layersNamed({"points"});
        const int width = area.width * area.scale;
        const int height = area.height * area.scale;
        TraceCanvas canvas;
        renderScaledPlot(w.scene, {&canvas, width, height}, area.scale);
        const std::vector<TraceRecord> records = parseTrace(canvas.text());

        // The pixel of a world point: the view window stretched over the area, y upward.
        const ScreenMapping m = w.screenMapping(width, height);
        const auto pixel = [&](double x, double y) {
            return std::make_pair(
                static_cast<long long>(std::trunc((x - m.view().min.x) * width / m.view().size.x)),
                height + static_cast<long long>(
                             std::trunc((y - m.view().min.y) * -height / m.view().size.y)));
        };
        const long long radius = 4LL * area.scale;
        for (int k = 0; k < 4; ++k) {
            const double t = k * kPi / 2;
            const auto [cx, cy] = pixel(std::round(std::cos(t)), std::round(std::sin(t)));
            EXPECT_EQ(marksNear(records, kTriangle, cx, cy, radius), 1) << "cusp " << k;
            const double s = t + kPi / 4;
            const auto [vx, vy] = pixel(std::pow(std::cos(s), 3), std::pow(std::sin(s), 3));
            EXPECT_EQ(marksNear(records, kSquare, vx, vy, radius), 1) << "vertex " << k;
        }
        // No mark of either kind where the closed form has none.
        EXPECT_EQ(marksAnywhere(records, kTriangle, radius), 4);
        EXPECT_EQ(marksAnywhere(records, kSquare, radius), 4);
        // In the layer's pen, set before the first mark.
        const Rgb pen = kLayers[layerIndex("points")].color;
        std::size_t penAt = records.size();
        std::size_t firstMove = records.size();
        for (std::size_t i = records.size(); i-- > 0;) {
            if (records[i].verb == "move")
                firstMove = i;
            if (records[i].verb == "pen" &&
                records[i].args == std::vector<long long>{pen.r, pen.g, pen.b})
                penAt = i;
        }
        EXPECT_LT(penAt, firstMove);
    }
}

}  // namespace
