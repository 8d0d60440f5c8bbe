// Curves given by an equation, drawn certified, against their zero sets computed here: each
// case's F written out in C++ (the square-free or continuous form where the equation's own has no
// sign change), its sign changes found on a grid of an eighth of a pixel and polished by halving.
// Both ways, in pixels: every drawn point within a quarter pixel of the set, every point of the
// set within a pixel of a drawn segment or of a marked box.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <unordered_map>
#include <vector>

#include "curves/implicit_equation.h"
#include "render/implicit_drawing.h"
#include "render/pass_control.h"
#include "view/screen_mapping.h"

namespace {

constexpr int kWidth = 400;
constexpr int kHeight = 300;
// The drawn segments' distance from the set: the quarter pixel, and a little for the projection
// that measures it.
constexpr double kNearPixels = 0.25 + 0.01;
// Every point of the set lies this close to a drawn segment or a box.
constexpr double kCoveredPixels = 1.0;
constexpr int kGridPerPixel = 8;

using Field = std::function<double(double, double)>;

struct Case {
    const char* name;
    std::string definition;
    double xMin, xMax, yMin, yMax;
    // The zero set's own F, and its gradient.
    Field f;
    Field fx;
    Field fy;
    // Where a marked box may lie (its centre, world units), beside the singular point.
    std::function<bool(double, double)> boxAllowed;
    // A proven singular box must hold this point, when given.
    bool singular = false;
    double singularX = 0.0;
    double singularY = 0.0;
    bool nothing = false;
};

void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

bool nowhere(double, double)
{
    return false;
}

std::function<bool(double, double)> near(double x0, double y0, double radius)
{
    return [=](double x, double y) { return std::hypot(x - x0, y - y0) <= radius; };
}

struct View {
    double xMin, yMin, hx, hy;
    double px(double x) const { return (x - xMin) / hx; }
    double py(double y) const { return (y - yMin) / hy; }
};

// The zero set on the dense grid: sign changes along its lines, halved to the last bits.
std::vector<WorldPoint> referenceSet(const Case& c, const View& view)
{
    std::vector<WorldPoint> set;
    const double sx = view.hx / kGridPerPixel;
    const double sy = view.hy / kGridPerPixel;
    const int nx = kWidth * kGridPerPixel;
    const int ny = kHeight * kGridPerPixel;
    const auto bisect = [&](double ax, double ay, double bx, double by, double fa) {
        for (int k = 0; k < 60; ++k) {
            const double mx = 0.5 * (ax + bx);
            const double my = 0.5 * (ay + by);
            const double fm = c.f(mx, my);
            if ((fm > 0.0) == (fa > 0.0)) {
                ax = mx;
                ay = my;
                fa = fm;
            } else {
                bx = mx;
                by = my;
            }
        }
        set.push_back({0.5 * (ax + bx), 0.5 * (ay + by)});
    };
    std::vector<double> below(nx + 1);
    std::vector<double> row(nx + 1);
    for (int j = 0; j <= ny; ++j) {
        const double y = c.yMin + j * sy;
        for (int i = 0; i <= nx; ++i)
            row[i] = c.f(c.xMin + i * sx, y);
        for (int i = 0; i <= nx; ++i) {
            const double x = c.xMin + i * sx;
            if (i < nx && std::isfinite(row[i]) && std::isfinite(row[i + 1]) &&
                (row[i] > 0.0) != (row[i + 1] > 0.0))
                bisect(x, y, x + sx, y, row[i]);
            if (j > 0 && std::isfinite(row[i]) && std::isfinite(below[i]) &&
                (row[i] > 0.0) != (below[i] > 0.0))
                bisect(x, y - sy, x, y, below[i]);
        }
        below.swap(row);
    }
    return set;
}

// An upper bound of the distance from p to the set, in pixels: the length of the path of
// gradient steps that ends on it, or the distance to the nearest reference point.
double distanceToSet(const Case& c, const View& view, WorldPoint p,
                     const std::vector<WorldPoint>& set)
{
    double best = std::numeric_limits<double>::infinity();
    double x = p.x;
    double y = p.y;
    double walked = 0.0;
    for (int k = 0; k < 30; ++k) {
        const double f = c.f(x, y);
        if (std::fabs(f) < 1e-14) {
            best = walked;
            break;
        }
        // The steps in pixels, where the test measures.
        const double gx = c.fx(x, y) * view.hx;
        const double gy = c.fy(x, y) * view.hy;
        const double g2 = gx * gx + gy * gy;
        if (!(g2 > 0.0))
            break;
        const double du = -f * gx / g2;
        const double dv = -f * gy / g2;
        walked += std::hypot(du, dv);
        x += du * view.hx;
        y += dv * view.hy;
        // On the set to the rounding of F.
        if (std::hypot(du, dv) < 1e-9) {
            best = walked;
            break;
        }
    }
    if (best < kNearPixels)
        return best;
    for (const WorldPoint& q : set)
        best = std::min(best, std::hypot(view.px(q.x) - view.px(p.x), view.py(q.y) - view.py(p.y)));
    return best;
}

double segmentDistance(double px, double py, double ax, double ay, double bx, double by)
{
    const double dx = bx - ax;
    const double dy = by - ay;
    const double l2 = dx * dx + dy * dy;
    double t = l2 > 0.0 ? ((px - ax) * dx + (py - ay) * dy) / l2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

bool inBox(const View& view, const WorldBox& box, double px, double py, double margin)
{
    return px >= view.px(box.xMin) - margin && px <= view.px(box.xMax) + margin &&
           py >= view.py(box.yMin) - margin && py <= view.py(box.yMax) + margin;
}

std::vector<Case> cases()
{
    std::vector<Case> all;
    all.push_back({"folium", "x^3 + y^3 = 3a x y; a = 1", -2.2, 2.2, -1.65, 1.65,
                   [](double x, double y) { return x * x * x + y * y * y - 3 * x * y; },
                   [](double x, double y) { return 3 * x * x - 3 * y; },
                   [](double x, double y) { return 3 * y * y - 3 * x; }, near(0, 0, 0.05), true,
                   0.0, 0.0});
    all.push_back({"lemniscate", "(x^2 + y^2)^2 = 2 a^2 (x^2 - y^2); a = 1", -2.0, 2.0, -1.5, 1.5,
                   [](double x, double y) {
                       const double r = x * x + y * y;
                       return r * r - 2 * (x * x - y * y);
                   },
                   [](double x, double y) { return 4 * x * (x * x + y * y) - 4 * x; },
                   [](double x, double y) { return 4 * y * (x * x + y * y) + 4 * y; },
                   near(0, 0, 0.05), true, 0.0, 0.0});
    all.push_back({"cusp", "y^2 = x^3", -1.0, 3.0, -1.5, 1.5,
                   [](double x, double y) { return y * y - x * x * x; },
                   [](double x, double) { return -3 * x * x; },
                   [](double, double y) { return 2 * y; }, near(0, 0, 0.06)});
    all.push_back({"squared circle", "(x^2 + y^2 - 1)^2 = 0", -2.0, 2.0, -1.5, 1.5,
                   [](double x, double y) { return x * x + y * y - 1; },
                   [](double x, double) { return 2 * x; }, [](double, double y) { return 2 * y; },
                   nowhere});
    all.push_back({"touching circles", "((x - 1)^2 + y^2 - 1) ((x + 1)^2 + y^2 - 1) = 0", -2.4, 2.4,
                   -1.8, 1.8,
                   [](double x, double y) {
                       return ((x - 1) * (x - 1) + y * y - 1) * ((x + 1) * (x + 1) + y * y - 1);
                   },
                   [](double x, double y) {
                       return 2 * (x - 1) * ((x + 1) * (x + 1) + y * y - 1) +
                              2 * (x + 1) * ((x - 1) * (x - 1) + y * y - 1);
                   },
                   [](double x, double y) {
                       return 2 * y * ((x + 1) * (x + 1) + y * y - 1) +
                              2 * y * ((x - 1) * (x - 1) + y * y - 1);
                   },
                   near(0, 0, 0.08)});
    // A pixel across: radius half a pixel of the window below.
    all.push_back({"tiny oval", "(x - 0.3)^2 + 2(y - 0.2)^2 = 0.000025", -2.0, 2.0, -1.5, 1.5,
                   [](double x, double y) {
                       return (x - 0.3) * (x - 0.3) + 2 * (y - 0.2) * (y - 0.2) - 0.000025;
                   },
                   [](double x, double) { return 2 * (x - 0.3); },
                   [](double, double y) { return 4 * (y - 0.2); }, nowhere});
    // Bent within a few pixels: a circle six pixels across, and a hyperbola turning about a
    // pixel from its asymptotes' corner.
    all.push_back({"small circle", "(x - 0.31)^2 + (y + 0.17)^2 = 0.0009", -2.0, 2.0, -1.5, 1.5,
                   [](double x, double y) {
                       return (x - 0.31) * (x - 0.31) + (y + 0.17) * (y + 0.17) - 0.0009;
                   },
                   [](double x, double) { return 2 * (x - 0.31); },
                   [](double, double y) { return 2 * (y + 0.17); }, nowhere});
    all.push_back({"sharp hyperbola", "(x - 0.2) (y - 0.1) = 0.0002", -2.0, 2.0, -1.5, 1.5,
                   [](double x, double y) { return (x - 0.2) * (y - 0.1) - 0.0002; },
                   [](double, double y) { return y - 0.1; },
                   [](double x, double) { return x - 0.2; }, nowhere});
    // Two circles two pixels apart: the annulus between them.
    all.push_back({"thin annulus", "(x^2 + y^2 - 1)(x^2 + y^2 - 1.0404) = 0", -2.0, 2.0, -1.5, 1.5,
                   [](double x, double y) {
                       const double r = x * x + y * y;
                       return (r - 1) * (r - 1.0404);
                   },
                   [](double x, double y) { return 2 * x * (2 * (x * x + y * y) - 2.0404); },
                   [](double x, double y) { return 2 * y * (2 * (x * x + y * y) - 2.0404); },
                   nowhere});
    all.push_back({"pole, continuous", "y (x - 1) = 1", -2.0, 4.0, -2.25, 2.25,
                   [](double x, double y) { return y * (x - 1) - 1; },
                   [](double, double y) { return y; }, [](double x, double) { return x - 1; },
                   nowhere});
    // F jumps across x = 1 without a zero: nothing joins there; what the bounds cannot settle
    // about the pole is marked, never drawn.
    all.push_back({"pole, jump", "y = 1/(x - 1)", -2.0, 4.0, -2.25, 2.25,
                   [](double x, double y) { return y * (x - 1) - 1; },
                   [](double, double y) { return y; }, [](double x, double) { return x - 1; },
                   [](double x, double) { return std::fabs(x - 1) < 0.05; }});
    all.push_back({"dense rings", "sin(x^2 + y^2) = 0", -6.0, 6.0, -4.5, 4.5,
                   [](double x, double y) { return std::sin(x * x + y * y); },
                   [](double x, double y) { return 2 * x * std::cos(x * x + y * y); },
                   [](double x, double y) { return 2 * y * std::cos(x * x + y * y); },
                   near(0, 0, 0.1)});
    Case none{"no real point",
              "x^2 + y^2 = -1",
              -2.0,
              2.0,
              -1.5,
              1.5,
              [](double x, double y) { return x * x + y * y + 1; },
              [](double x, double) { return 2 * x; },
              [](double, double y) { return 2 * y; },
              nowhere};
    none.nothing = true;
    all.push_back(none);
    return all;
}

class ImplicitDrawingTest : public testing::TestWithParam<Case> {};

TEST_P(ImplicitDrawingTest, DrawsTheZeroSetBothWays)
{
    const Case& c = GetParam();
    const ParsedEquation parsed = parseEquation(c.definition);
    ASSERT_TRUE(parsed.equation) << parsed.error.text();
    const ViewWindow window{
        {c.xMin, c.yMin, 0.0}, {c.xMax, c.yMax, 0.0}, {c.xMax - c.xMin, c.yMax - c.yMin, 0.0}};
    const ScreenMapping mapping(window, kWidth, kHeight);
    const ImplicitDrawing drawing = drawImplicit(*parsed.equation, mapping);
    const View view{c.xMin, c.yMin, (c.xMax - c.xMin) / kWidth, (c.yMax - c.yMin) / kHeight};
    EXPECT_FALSE(drawing.budgetSpent);

    const std::vector<WorldPoint> set = referenceSet(c, view);
    if (c.nothing) {
        EXPECT_TRUE(set.empty());
        EXPECT_TRUE(drawing.nothing());
        return;
    }
    ASSERT_FALSE(set.empty());
    ASSERT_FALSE(drawing.lines.empty());

    // Drawn to true: the segments' ends and points along them.
    double worst = 0.0;
    WorldPoint worstAt;
    for (const auto& line : drawing.lines) {
        for (std::size_t k = 0; k < line.size(); ++k) {
            const WorldPoint a = line[k];
            const WorldPoint b = line[std::min(k + 1, line.size() - 1)];
            for (double t : {0.0, 0.25, 0.5, 0.75}) {
                const WorldPoint p{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
                const double d = distanceToSet(c, view, p, set);
                if (d > worst) {
                    worst = d;
                    worstAt = p;
                }
            }
        }
    }
    EXPECT_LE(worst, kNearPixels) << c.name << " at (" << worstAt.x << ", " << worstAt.y << ")";

    // True to drawn, within the view.
    std::unordered_map<long long, std::vector<std::pair<WorldPoint, WorldPoint>>> buckets;
    const auto bucketOf = [](double px, double py) {
        return static_cast<long long>(std::floor(px / 2)) * 100000 +
               static_cast<long long>(std::floor(py / 2));
    };
    for (const auto& line : drawing.lines) {
        for (std::size_t k = 0; k + 1 < line.size(); ++k) {
            const double ax = view.px(line[k].x);
            const double ay = view.py(line[k].y);
            const double bx = view.px(line[k + 1].x);
            const double by = view.py(line[k + 1].y);
            for (double u = std::floor(std::min(ax, bx) / 2) * 2; u <= std::max(ax, bx); u += 2)
                for (double v = std::floor(std::min(ay, by) / 2) * 2; v <= std::max(ay, by); v += 2)
                    buckets[bucketOf(u, v)].push_back({line[k], line[k + 1]});
        }
    }
    int missed = 0;
    for (const WorldPoint& q : set) {
        const double px = view.px(q.x);
        const double py = view.py(q.y);
        bool covered = false;
        for (const auto& boxes : {drawing.undecided, drawing.singular})
            for (const WorldBox& box : boxes)
                covered = covered || inBox(view, box, px, py, kCoveredPixels);
        for (int du = -1; du <= 1 && !covered; ++du) {
            for (int dv = -1; dv <= 1 && !covered; ++dv) {
                const auto found = buckets.find(bucketOf(px + 2 * du, py + 2 * dv));
                if (found == buckets.end())
                    continue;
                for (const auto& [a, b] : found->second)
                    covered =
                        covered || segmentDistance(px, py, view.px(a.x), view.py(a.y), view.px(b.x),
                                                   view.py(b.y)) <= kCoveredPixels;
            }
        }
        if (!covered && ++missed <= 3)
            ADD_FAILURE() << c.name << ": (" << q.x << ", " << q.y << ") is not drawn";
    }
    EXPECT_EQ(missed, 0) << c.name;

    // The boxes where they belong, small, and the singular point proven where the case has one.
    for (const auto& boxes : {drawing.undecided, drawing.singular}) {
        for (const WorldBox& box : boxes) {
            EXPECT_TRUE(c.boxAllowed(0.5 * (box.xMin + box.xMax), 0.5 * (box.yMin + box.yMax)))
                << c.name << ": a box at (" << box.xMin << ", " << box.yMin << ")";
        }
    }
    if (c.singular) {
        bool found = false;
        for (const WorldBox& box : drawing.singular) {
            found = found || (box.xMin <= c.singularX && c.singularX <= box.xMax &&
                              box.yMin <= c.singularY && c.singularY <= box.yMax);
            EXPECT_LE(view.px(box.xMax) - view.px(box.xMin), kSingularClusterPixels + 0.01);
        }
        EXPECT_TRUE(found) << c.name << ": no singular box";
    }
}

TEST_P(ImplicitDrawingTest, JoinsNothingAcrossAPole)
{
    const Case& c = GetParam();
    const ParsedEquation parsed = parseEquation(c.definition);
    ASSERT_TRUE(parsed.equation);
    const ViewWindow window{
        {c.xMin, c.yMin, 0.0}, {c.xMax, c.yMax, 0.0}, {c.xMax - c.xMin, c.yMax - c.yMin, 0.0}};
    const ImplicitDrawing drawing =
        drawImplicit(*parsed.equation, ScreenMapping(window, kWidth, kHeight));
    // Only the pole cases have a line x = 1 the set never meets.
    if (std::string(c.name).rfind("pole", 0) != 0)
        return;
    for (const auto& line : drawing.lines)
        for (std::size_t k = 0; k + 1 < line.size(); ++k)
            EXPECT_GT((line[k].x - 1) * (line[k + 1].x - 1), 0.0) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, ImplicitDrawingTest, testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<Case>& info) {
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

// The budget bounds the work, and what it leaves open is marked, never drawn as if settled.
TEST(ImplicitDrawingBudget, MarksWhatTheBudgetLeavesOpen)
{
    const ParsedEquation parsed = parseEquation("sin(x^2 + y^2) = 0");
    ASSERT_TRUE(parsed.equation);
    const ViewWindow window{{-6, -4.5, 0}, {6, 4.5, 0}, {12, 9, 0}};
    const ScreenMapping mapping(window, kWidth, kHeight);
    const ImplicitDrawing whole = drawImplicit(*parsed.equation, mapping);
    const ImplicitDrawing part = drawImplicit(*parsed.equation, mapping, nullptr, 2000);
    EXPECT_TRUE(part.budgetSpent);
    EXPECT_FALSE(part.undecided.empty());
    EXPECT_LT(part.evaluations, whole.evaluations);
    EXPECT_LE(part.evaluations, 2000 + 200);
}

// A stop from another thread ends the drawing at its next evaluation.
TEST(ImplicitDrawingBudget, StopsWhenTold)
{
    const ParsedEquation parsed = parseEquation("x^3 + y^3 = 3 x y");
    ASSERT_TRUE(parsed.equation);
    const ViewWindow window{{-3, -3, 0}, {3, 3, 0}, {6, 6, 0}};
    PassControl control;
    control.stop();
    EXPECT_THROW(drawImplicit(*parsed.equation, ScreenMapping(window, 100, 100), &control),
                 PassStopped);
    PassControl limited(1000);
    EXPECT_THROW(drawImplicit(*parsed.equation, ScreenMapping(window, 100, 100), &limited),
                 PassStopped);
}

}  // namespace
