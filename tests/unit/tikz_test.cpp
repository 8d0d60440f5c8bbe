// TikZ pictures: the same lines and colours as the SVG picture of the same scene, to within a
// pixel, in world coordinates that carry more than the pixels do, and clipped to the view.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "canvas/svg_canvas.h"
#include "files/tikz_picture.h"
#include "render/layer_table.h"
#include "render/plot.h"
#include "view/window_state.h"

namespace {

struct Vertex {
    double x;
    double y;
};
// Polylines in pixels of the picture, by their colour as "RRGGBB" in upper case.
using Polylines = std::map<std::string, std::vector<std::vector<Vertex>>>;

std::string upper(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The numbers of "(x,y)" pairs in `text`, in order. Read by hand: std::regex recurses once per
// character of a match and overflows the stack on a path of thousands of points.
std::vector<Vertex> pairsIn(const std::string& text)
{
    std::vector<Vertex> pairs;
    for (std::size_t open = text.find('('); open != std::string::npos;
         open = text.find('(', open + 1)) {
        const std::size_t comma = text.find(',', open);
        const std::size_t close = text.find(')', open);
        if (comma == std::string::npos || close == std::string::npos || comma > close)
            continue;
        pairs.push_back({std::stod(text.substr(open + 1, comma - open - 1)),
                         std::stod(text.substr(comma + 1, close - comma - 1))});
    }
    return pairs;
}

// The SVG's paths, through pixel centres.
Polylines svgPolylines(const std::string& svg)
{
    Polylines lines;
    const std::string start = "<path d=\"";
    const std::string stroke = "\" fill=\"none\" stroke=\"#";
    for (std::size_t at = svg.find(start); at != std::string::npos; at = svg.find(start, at + 1)) {
        const std::size_t end = svg.find(stroke, at);
        if (end == std::string::npos)
            break;
        std::istringstream data(svg.substr(at + start.size(), end - at - start.size()));
        std::vector<Vertex> line;
        std::string verb;
        Vertex v{};
        while (data >> verb >> v.x >> v.y)
            line.push_back(v);
        lines[upper(svg.substr(end + stroke.size(), 6))].push_back(line);
    }
    return lines;
}

// The TikZ picture's \draw paths, their world points put on the pixels of the picture as the
// raster picture puts a world point: truncated toward zero from the view's corner at the pixel
// (0, height), then at the pixel's centre as the SVG draws it.
Polylines tikzPolylines(const std::string& tikz, const ViewWindow& view, int width, int height)
{
    double originX = 0.0;
    double originY = 0.0;
    double times = 1.0;
    const std::string shifted = "from the view's centre ";
    if (const std::size_t at = tikz.find(shifted); at != std::string::npos) {
        const std::string line = tikz.substr(at, tikz.find('\n', at) - at);
        const std::vector<Vertex> centre = pairsIn(line.substr(0, line.find(')') + 1));
        originX = centre.at(0).x;
        originY = centre.at(0).y;
        times = std::stod(line.substr(line.find("times ") + 6));
    }
    Polylines lines;
    const std::string draw = "\\draw[vorbel";
    std::istringstream text(tikz);
    for (std::string row; std::getline(text, row);) {
        if (row.rfind(draw, 0) != 0)
            continue;
        std::vector<Vertex> line;
        for (const Vertex& p : pairsIn(row.substr(draw.size() + 7))) {
            const double x = p.x / times + originX;
            const double y = p.y / times + originY;
            line.push_back({std::trunc((x - view.min.x) * (width / view.size.x)) + 0.5,
                            std::trunc((y - view.min.y) * (-height / view.size.y)) + height + 0.5});
        }
        lines[row.substr(draw.size(), 6)].push_back(line);
    }
    return lines;
}

double distanceToSegment(Vertex p, Vertex a, Vertex b)
{
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double squared = dx * dx + dy * dy;
    const double t =
        squared > 0.0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / squared, 0.0, 1.0) : 0;
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

double distanceToLines(Vertex p, const std::vector<std::vector<Vertex>>& lines)
{
    double nearest = INFINITY;
    for (const auto& line : lines) {
        for (std::size_t i = 0; i + 1 < line.size(); ++i)
            nearest = std::fmin(nearest, distanceToSegment(p, line[i], line[i + 1]));
    }
    return nearest;
}

// Every vertex of `from` that lies on the picture is within `tolerance` pixels of a line of the
// same colour in `to`; returns how many were checked.
int expectNear(const Polylines& from, const Polylines& to, double tolerance, int width, int height,
               const char* what)
{
    int checked = 0;
    const std::vector<std::vector<Vertex>> none;
    for (const auto& [colour, lines] : from) {
        const auto other = to.find(colour);
        for (const auto& line : lines) {
            for (const Vertex& v : line) {
                if (v.x < 1 || v.y < 1 || v.x > width - 1 || v.y > height - 1)
                    continue;
                EXPECT_LE(distanceToLines(v, other != to.end() ? other->second : none), tolerance)
                    << what << ": " << colour << " at " << v.x << ", " << v.y;
                ++checked;
            }
        }
    }
    return checked;
}

TEST(TikzPicture, FollowsTheSvgPictureToWithinAPixel)
{
    const struct {
        const char* curve;
        double q[2];
        double zoom;
        double pan[2];
    } cases[] = {
        {"Cardiod", {1.2, 0.8}, 1, {0, 0}},
        {"Wacky 1", {0.3, 0.2}, 1.25, {0.5, -0.25}},
        // So far in that world units need the view's centre to stay within TikZ's arithmetic.
        {"Clover", {1.4, 0.001}, 3000, {1.4, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.curve);
        WindowState window;
        window.loadCurves();
        window.makeCurrent(window.curveIndexByName(c.curve));
        window.scene.layers = allLayers();
        window.scene.pedalPoint = {c.q[0], c.q[1], 0};
        window.setZoom(c.zoom);
        window.setPanOffset(c.pan[0], c.pan[1]);
        // An even sum of the sides: the break rule's threshold is then the same at any fineness.
        constexpr int kWidth = 400;
        constexpr int kHeight = 300;
        SvgCanvas svg(kWidth, kHeight);
        renderPlot(window.scene, {&svg, kWidth, kHeight});
        const std::string tikz = tikzPicture(window.scene, kWidth, kHeight);

        EXPECT_EQ(tikz.rfind("% vorbel-scene 1; curve = ", 0), 0u) << "the scene comes first";
        EXPECT_NE(tikz.find("\\begin{tikzpicture}"), std::string::npos);
        EXPECT_NE(tikz.find("\\clip "), std::string::npos);
        EXPECT_NE(tikz.find("\\end{tikzpicture}\n"), std::string::npos);

        const Polylines fromSvg = svgPolylines(svg.document());
        const Polylines fromTikz = tikzPolylines(tikz, window.viewWindow(), kWidth, kHeight);
        ASSERT_FALSE(fromTikz.empty());
        // Within a neighbouring pixel: a pixel's diagonal, and the quarter pixel by which the
        // osculating circle's chords, made for each picture's own fineness, may stray.
        const double tolerance = std::sqrt(2.0) + 0.25;
        EXPECT_GT(expectNear(fromTikz, fromSvg, tolerance, kWidth, kHeight, "TikZ on SVG"), 5);
        EXPECT_GT(expectNear(fromSvg, fromTikz, tolerance, kWidth, kHeight, "SVG on TikZ"), 5);
    }
}

TEST(TikzPicture, NoCoordinateLiesFarOutsideTheView)
{
    // The hyperbola and the tangent run off to far points; the inverse of a curve through Q too.
    for (const char* curve : {"Hyperbola", "Tangent", "Circle"}) {
        SCOPED_TRACE(curve);
        WindowState window;
        window.loadCurves();
        window.makeCurrent(window.curveIndexByName(curve));
        window.scene.layers = allLayers();
        window.scene.pedalPoint = {1, 0, 0};
        const std::string tikz = tikzPicture(window.scene, 475, 455);
        const ViewWindow view = window.viewWindow();
        const double reach = 2 * std::fmax(std::fabs(view.size.x), std::fabs(view.size.y)) +
                             std::fmax(std::fabs(view.min.x), std::fabs(view.min.y));
        int points = 0;
        for (const Vertex& p : pairsIn(tikz.substr(tikz.find("\\begin{tikzpicture}")))) {
            EXPECT_LE(std::fabs(p.x), reach);
            EXPECT_LE(std::fabs(p.y), reach);
            ++points;
        }
        EXPECT_GT(points, 100);
    }
}

}  // namespace
