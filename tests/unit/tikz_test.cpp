// TikZ pictures: the same lines and colours as the SVG picture of the same scene, to within a
// pixel, in world coordinates that carry more than the pixels do, and clipped to the view.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "canvas/svg_canvas.h"
#include "render/layer_table.h"
#include "render/plot.h"
#include "render/tikz_picture.h"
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

// The SVG's paths, through pixel centres.
Polylines svgPolylines(const std::string& svg)
{
    Polylines lines;
    const std::regex path("<path d=\"([^\"]*)\" fill=\"none\" stroke=\"#([0-9a-f]{6})\"");
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), path); it != std::sregex_iterator();
         ++it) {
        std::istringstream data((*it)[1].str());
        std::vector<Vertex> line;
        std::string verb;
        Vertex v{};
        while (data >> verb >> v.x >> v.y)
            line.push_back(v);
        lines[upper((*it)[2].str())].push_back(line);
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
    const std::regex shifted(
        "from the view's centre \\(([-0-9.e+]+), ([-0-9.e+]+)\\), times ([-0-9.e+]+)");
    std::smatch shift;
    if (std::regex_search(tikz, shift, shifted)) {
        originX = std::stod(shift[1].str());
        originY = std::stod(shift[2].str());
        times = std::stod(shift[3].str());
    }
    Polylines lines;
    const std::regex draw("\\\\draw\\[vorbel([0-9A-F]{6})\\] (.*);");
    const std::regex point("\\(([-0-9.e+]+),([-0-9.e+]+)\\)");
    std::istringstream text(tikz);
    for (std::string row; std::getline(text, row);) {
        std::smatch match;
        if (!std::regex_match(row, match, draw))
            continue;
        const std::string body = match[2].str();
        std::vector<Vertex> line;
        for (auto it = std::sregex_iterator(body.begin(), body.end(), point);
             it != std::sregex_iterator(); ++it) {
            const double x = std::stod((*it)[1].str()) / times + originX;
            const double y = std::stod((*it)[2].str()) / times + originY;
            line.push_back({std::trunc((x - view.min.x) * (width / view.size.x)) + 0.5,
                            std::trunc((y - view.min.y) * (-height / view.size.y)) + height + 0.5});
        }
        lines[match[1].str()].push_back(line);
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
        const std::regex point("\\(([-0-9.e+]+),([-0-9.e+]+)\\)");
        int points = 0;
        for (auto it = std::sregex_iterator(tikz.begin(), tikz.end(), point);
             it != std::sregex_iterator(); ++it) {
            EXPECT_LE(std::fabs(std::stod((*it)[1].str())), reach);
            EXPECT_LE(std::fabs(std::stod((*it)[2].str())), reach);
            ++points;
        }
        EXPECT_GT(points, 100);
    }
}

}  // namespace
