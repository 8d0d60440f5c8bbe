#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "curves/qv_curveList1.h"
#include "curves/remarkable_points.h"
#include "curves/typed_curve.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// What the search promises for t; the point follows from t through the formulas.
constexpr double kTolerance = 1e-9;

std::string testName(std::string label)
{
    for (char& ch : label)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return label;
}

std::unique_ptr<qv_curve_typed> parsed(const std::string& definition)
{
    ParsedDefinition result = parseCurveDefinition(definition);
    EXPECT_TRUE(result.curve) << definition << "\n  " << result.error.text();
    return std::move(result.curve);
}

std::vector<const RemarkablePoint*> ofKind(const RemarkablePoints& found, PointKind kind)
{
    std::vector<const RemarkablePoint*> points;
    for (const RemarkablePoint& p : found.points)
        if (p.kind == kind)
            points.push_back(&p);
    return points;
}

// Newton's method on a function of one variable with its derivative, from `t`: the closed forms
// below that have no formula of their own.
double solved(const std::function<double(double)>& f, const std::function<double(double)>& df,
              double t)
{
    for (int i = 0; i < 60; ++i)
        t -= f(t) / df(t);
    return t;
}

using PointOf = std::function<void(double t, double& x, double& y)>;

// The expected points of one kind: their t, in increasing order.
struct KindExpected {
    PointKind kind;
    std::vector<double> t;
};

struct PointsCase {
    const char* label;
    std::string definition;
    // The curve's point written out here, to check the reported x and y against.
    PointOf point;
    // Every kind listed is checked in full: exactly these points, each proven, and no other.
    std::vector<KindExpected> kinds;
    // A note the search must give, if any.
    std::string note;
};

class ClosedForms : public ::testing::TestWithParam<PointsCase> {};

TEST_P(ClosedForms, FindEachPointOnceAndNothingElse)
{
    const PointsCase& c = GetParam();
    const auto curve = parsed(c.definition);
    ASSERT_TRUE(curve);
    const RemarkablePoints found = findRemarkablePoints(*curve);
    for (const KindExpected& k : c.kinds) {
        const auto points = ofKind(found, k.kind);
        SCOPED_TRACE(pointKindName(k.kind));
        ASSERT_EQ(points.size(), k.t.size());
        for (std::size_t i = 0; i < points.size(); ++i) {
            const RemarkablePoint& p = *points[i];
            EXPECT_TRUE(p.proven) << "t = " << p.t;
            EXPECT_NEAR(p.t, k.t[i], kTolerance);
            EXPECT_LE(p.tLo, k.t[i] + kTolerance);
            EXPECT_GE(p.tHi, k.t[i] - kTolerance);
            double x = 0.0;
            double y = 0.0;
            c.point(k.t[i], x, y);
            // The point moves at most |P'| 1e-9 for 1e-9 of t; every curve here runs slower
            // than 10 units of length per unit of t.
            EXPECT_NEAR(p.x, x, 10 * kTolerance) << "t = " << p.t;
            EXPECT_NEAR(p.y, y, 10 * kTolerance) << "t = " << p.t;
        }
    }
    if (!c.note.empty()) {
        const bool noted =
            std::any_of(found.notes.begin(), found.notes.end(),
                        [&](const std::string& n) { return n.find(c.note) != std::string::npos; });
        EXPECT_TRUE(noted) << c.note;
    }
}

// The ellipse x = a cos t, y = b sin t: vertices at the ends of its axes, t = k pi / 2.
void ellipse(double t, double& x, double& y)
{
    x = 3.0 * std::cos(t);
    y = 2.0 * std::sin(t);
}

// The cardioid traced by a circle of radius 1 rolling on another: its cusp at t = 0, where
// P' = (-2 sin t + 2 sin 2t, 2 cos t - 2 cos 2t) vanishes, its one vertex opposite, at t = pi.
// y' = 0 where cos t = cos 2t: t = 2 pi / 3, 4 pi / 3 beside the cusp; x' = 0 where
// sin t (2 cos t - 1) = 0: t = pi / 3, pi, 5 pi / 3.
void cardioid(double t, double& x, double& y)
{
    x = 2.0 * std::cos(t) - std::cos(2.0 * t);
    y = 2.0 * std::sin(t) - std::sin(2.0 * t);
}

// The astroid x = cos^3 t, y = sin^3 t: P' = 3 sin t cos t (-cos t, sin t) vanishes at every
// k pi / 2, its four cusps, where both x' and y' vanish, so no tangent is level or upright at
// a point that is not a cusp. The curvature -2 / (3 sin 2t) is extreme at t = pi/4 + k pi/2.
void astroid(double t, double& x, double& y)
{
    x = std::pow(std::cos(t), 3.0);
    y = std::pow(std::sin(t), 3.0);
}

// y = sin x: y'' = -sin x changes sign at k pi; the curvature -sin x / (1 + cos^2 x)^(3/2) has
// its derivative -cos x (1 + cos^2 x + 3 sin^2 x) / (1 + cos^2 x)^(5/2), zero where cos x = 0.
void sine(double t, double& x, double& y)
{
    x = t;
    y = std::sin(t);
}

// The limacon r = 1/2 + cos t passes the pole twice, where cos t = -1/2: its inner loop's
// crossing, t = 2 pi / 3 and 4 pi / 3.
void limacon(double t, double& x, double& y)
{
    const double r = 0.5 + std::cos(t);
    x = r * std::cos(t);
    y = r * std::sin(t);
}

// The figure eight x = cos t, y = sin 2t crosses itself at the origin, t = pi/2 and 3 pi/2;
// x'y'' - y'x'' = cos t (4 sin^2 t + 2) changes sign there and nowhere else.
void figureEight(double t, double& x, double& y)
{
    x = std::cos(t);
    y = std::sin(2.0 * t);
}

// The trochoid x = t - 2 sin t, y = 1 - 2 cos t over two arches crosses itself in the loop about
// t = 2 pi: t2 = 4 pi - t1 gives the same y, and the same x where t1 - 2 sin t1 = 2 pi. With
// x' = 1 - 2 cos t, y' = 2 sin t its curvature is (2 cos t - 4) / (5 - 4 cos t)^(3/2), whose
// derivative is a positive factor times sin t (14 - 4 cos t): vertices at t = k pi only.
void trochoid(double t, double& x, double& y)
{
    x = t - 2.0 * std::sin(t);
    y = 1.0 - 2.0 * std::cos(t);
}

// t with t - 2 sin t = c, from a start.
double trochoidParameter(double c, double start)
{
    return solved([c](double t) { return t - 2.0 * std::sin(t) - c; },
                  [](double t) { return 1.0 - 2.0 * std::cos(t); }, start);
}

// x = t^2, y = t^3 - t^5: a cusp at t = 0, where P' = (2t, 3t^2 - 5t^4) vanishes, and a crossing
// one unit of t to either side of it, P(t) = P(-t) where y = 0: t = +-1.
void cuspAndCrossing(double t, double& x, double& y)
{
    x = t * t;
    y = t * t * t - std::pow(t, 5.0);
}

// The trochoid x = t - d sin t, y = 1 - d cos t for d a little over 1 has a small loop about
// t = 0 in place of the cycloid's cusp: P(-s) = P(s) where s = d sin s.
double smallLoop(double d)
{
    return solved([d](double s) { return s - d * std::sin(s); },
                  [d](double s) { return 1.0 - d * std::cos(s); }, 1.0);
}

void circle(double t, double& x, double& y)
{
    x = std::cos(t);
    y = std::sin(t);
}

const double kLoopCrossing = trochoidParameter(2.0 * kPi, 4.4);

INSTANTIATE_TEST_SUITE_P(
    Table, ClosedForms,
    ::testing::Values(
        PointsCase{"ellipse",
                   "a = 3; b = 2; x = a*cos(t); y = b*sin(t)",
                   ellipse,
                   {{PointKind::Vertex, {0.0, kPi / 2, kPi, 3 * kPi / 2}},
                    {PointKind::Cusp, {}},
                    {PointKind::Inflection, {}},
                    {PointKind::Node, {}},
                    {PointKind::Horizontal, {kPi / 2, 3 * kPi / 2}},
                    {PointKind::Vertical, {0.0, kPi}}},
                   ""},
        PointsCase{"cardioid",
                   "x = 2*cos(t) - cos(2*t); y = 2*sin(t) - sin(2*t)",
                   cardioid,
                   {{PointKind::Cusp, {0.0}},
                    {PointKind::Vertex, {kPi}},
                    {PointKind::Inflection, {}},
                    {PointKind::Node, {}},
                    {PointKind::Horizontal, {2 * kPi / 3, 4 * kPi / 3}},
                    {PointKind::Vertical, {kPi / 3, kPi, 5 * kPi / 3}}},
                   ""},
        PointsCase{"astroid",
                   "x = cos(t)^3; y = sin(t)^3",
                   astroid,
                   {{PointKind::Cusp, {0.0, kPi / 2, kPi, 3 * kPi / 2}},
                    {PointKind::Vertex, {kPi / 4, 3 * kPi / 4, 5 * kPi / 4, 7 * kPi / 4}},
                    {PointKind::Inflection, {}},
                    {PointKind::Node, {}},
                    {PointKind::Horizontal, {}},
                    {PointKind::Vertical, {}}},
                   ""},
        PointsCase{"sine",
                   "y(x) = sin(x)",
                   sine,
                   {{PointKind::Inflection, {-kPi, 0.0, kPi}},
                    {PointKind::Vertex, {-3 * kPi / 2, -kPi / 2, kPi / 2, 3 * kPi / 2}},
                    {PointKind::Cusp, {}},
                    {PointKind::Node, {}},
                    {PointKind::Horizontal, {-3 * kPi / 2, -kPi / 2, kPi / 2, 3 * kPi / 2}},
                    {PointKind::Vertical, {}}},
                   ""},
        PointsCase{"limacon",
                   "r = 1/2 + cos(t)",
                   limacon,
                   {{PointKind::Node, {2 * kPi / 3}}, {PointKind::Cusp, {}}},
                   ""},
        PointsCase{"figure eight",
                   "x = cos(t); y = sin(2*t)",
                   figureEight,
                   {{PointKind::Node, {kPi / 2}},
                    {PointKind::Inflection, {kPi / 2, 3 * kPi / 2}},
                    {PointKind::Cusp, {}}},
                   ""},
        PointsCase{"trochoid",
                   "x = t - 2*sin(t); y = 1 - 2*cos(t); t = 0 .. 4*pi",
                   trochoid,
                   {{PointKind::Node, {kLoopCrossing}},
                    {PointKind::Cusp, {}},
                    {PointKind::Vertex, {0.0, kPi, 2 * kPi, 3 * kPi, 4 * kPi}}},
                   ""},
        PointsCase{"cusp and crossing",
                   "x = t^2; y = t^3 - t^5; t = -1.5 .. 1.5",
                   cuspAndCrossing,
                   {{PointKind::Cusp, {0.0}}, {PointKind::Node, {-1.0}}},
                   ""},
        PointsCase{"circle",
                   "x = cos(t); y = sin(t)",
                   circle,
                   {{PointKind::Vertex, {}},
                    {PointKind::Inflection, {}},
                    {PointKind::Cusp, {}},
                    {PointKind::Node, {}}},
                   "the curvature is constant"},
        PointsCase{"line",
                   "x = 2*t + 1; y = 3 - t; t = -2 .. 2",
                   [](double t, double& x, double& y) {
                       x = 2.0 * t + 1.0;
                       y = 3.0 - t;
                   },
                   {{PointKind::Vertex, {}},
                    {PointKind::Inflection, {}},
                    {PointKind::Cusp, {}},
                    {PointKind::Node, {}},
                    {PointKind::Horizontal, {}},
                    {PointKind::Vertical, {}}},
                   "the curve is straight"}),
    [](const ::testing::TestParamInfo<PointsCase>& info) { return testName(info.param.label); });

// A node's second parameter, against the closed form.
struct NodeCase {
    const char* label;
    std::string definition;
    double t1;
    double t2;
};

class NodePairs : public ::testing::TestWithParam<NodeCase> {};

TEST_P(NodePairs, GiveBothParameters)
{
    const NodeCase& c = GetParam();
    const auto curve = parsed(c.definition);
    ASSERT_TRUE(curve);
    const RemarkablePoints found = findRemarkablePoints(*curve);
    const auto nodes = ofKind(found, PointKind::Node);
    const auto match = std::find_if(nodes.begin(), nodes.end(), [&](const RemarkablePoint* p) {
        return std::fabs(p->t - c.t1) <= kTolerance;
    });
    ASSERT_NE(match, nodes.end());
    EXPECT_NEAR((*match)->t2, c.t2, kTolerance);
    EXPECT_LE((*match)->t2Lo, c.t2 + kTolerance);
    EXPECT_GE((*match)->t2Hi, c.t2 - kTolerance);
    EXPECT_TRUE((*match)->proven);
}

INSTANTIATE_TEST_SUITE_P(
    Table, NodePairs,
    ::testing::Values(
        NodeCase{"limacon", "r = 1/2 + cos(t)", 2 * kPi / 3, 4 * kPi / 3},
        NodeCase{"figure eight", "x = cos(t); y = sin(2*t)", kPi / 2, 3 * kPi / 2},
        NodeCase{"trochoid", "x = t - 2*sin(t); y = 1 - 2*cos(t); t = 0 .. 4*pi", kLoopCrossing,
                 4 * kPi - kLoopCrossing},
        NodeCase{"small loop", "x = t - 1.01*sin(t); y = 1 - 1.01*cos(t); t = -pi .. pi",
                 -smallLoop(1.01), smallLoop(1.01)},
        NodeCase{"smaller loop", "x = t - 1.0001*sin(t); y = 1 - 1.0001*cos(t); t = -pi .. pi",
                 -smallLoop(1.0001), smallLoop(1.0001)},
        NodeCase{"cusp and crossing", "x = t^2; y = t^3 - t^5; t = -1.5 .. 1.5", -1.0, 1.0}),
    [](const ::testing::TestParamInfo<NodeCase>& info) { return testName(info.param.label); });

// ---- Built-in curves, through their typed twins.

const qv_curve& builtIn(const char* name)
{
    static const qv_curveList1 list;
    for (int i = 0; i < list.count; ++i)
        if (std::strcmp(list.curves[i]->name, name) == 0)
            return *list.curves[i];
    ADD_FAILURE() << name;
    return *list.curves[0];
}

TEST(BuiltInPoints, CardioidHasItsCuspAtThePoleAndOneVertex)
{
    // r = 2 (1 + cos t) over [-pi, pi]: r = 0 at t = +-pi, the same point (the seam); the
    // curvature 3 / (8 |cos(t/2)|) is least at t = 0.
    const RemarkablePoints found = findRemarkablePoints(builtIn("Cardiod"));
    EXPECT_TRUE(found.closed);
    const auto cusps = ofKind(found, PointKind::Cusp);
    ASSERT_EQ(cusps.size(), 1u);
    EXPECT_NEAR(std::fabs(cusps[0]->t), kPi, kTolerance);
    EXPECT_NEAR(cusps[0]->x, 0.0, kTolerance);
    EXPECT_NEAR(cusps[0]->y, 0.0, kTolerance);
    const auto vertices = ofKind(found, PointKind::Vertex);
    ASSERT_EQ(vertices.size(), 1u);
    EXPECT_NEAR(vertices[0]->t, 0.0, kTolerance);
    EXPECT_NEAR(vertices[0]->x, 4.0, kTolerance);
    EXPECT_TRUE(ofKind(found, PointKind::Node).empty());
    EXPECT_TRUE(found.complete);
}

TEST(BuiltInPoints, CircleTracedTwiceIsSearchedOnce)
{
    const RemarkablePoints found = findRemarkablePoints(builtIn("Circle"));
    EXPECT_TRUE(ofKind(found, PointKind::Node).empty());
    EXPECT_TRUE(ofKind(found, PointKind::Vertex).empty());
    EXPECT_EQ(ofKind(found, PointKind::Horizontal).size(), 2u);
    EXPECT_EQ(ofKind(found, PointKind::Vertical).size(), 2u);
    const bool twice =
        std::any_of(found.notes.begin(), found.notes.end(), [](const std::string& n) {
            return n.find("traced 2 times") != std::string::npos;
        });
    EXPECT_TRUE(twice);
}

TEST(BuiltInPoints, PolesAreNotedNotReported)
{
    // y = tan x over [-1.2 pi, 1.2 pi]: inflections at k pi, and poles at +-pi/2 that hold no
    // point.
    const RemarkablePoints found = findRemarkablePoints(builtIn("Tangent"));
    const auto inflections = ofKind(found, PointKind::Inflection);
    ASSERT_EQ(inflections.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(inflections[i]->t, (static_cast<double>(i) - 1.0) * kPi, kTolerance);
        EXPECT_TRUE(inflections[i]->proven);
    }
    for (const RemarkablePoint& p : found.points)
        EXPECT_TRUE(p.proven) << pointKindName(p.kind) << " at " << p.t;
    const auto poles =
        std::count_if(found.notes.begin(), found.notes.end(), [](const std::string& n) {
            return n.find("not smooth") != std::string::npos;
        });
    EXPECT_EQ(poles, 2);
}

// ---- A small budget: what is proven is still right, the rest is marked, and nothing hangs.

TEST(PointBudget, UnsettledStretchesAreMarkedNeverGuessed)
{
    const auto curve = parsed("x = 2*cos(t) - cos(2*t); y = 2*sin(t) - sin(2*t)");
    ASSERT_TRUE(curve);
    const std::map<PointKind, std::vector<double>> truth = {
        {PointKind::Cusp, {0.0}},
        {PointKind::Vertex, {kPi}},
        {PointKind::Horizontal, {2 * kPi / 3, 4 * kPi / 3}},
        {PointKind::Vertical, {kPi / 3, kPi, 5 * kPi / 3}}};
    for (const long budget : {6L, 60L, 300L}) {
        SCOPED_TRACE(budget);
        PointSearchLimits limits;
        limits.budget = budget;
        const RemarkablePoints found = findRemarkablePoints(*curve, limits);
        EXPECT_FALSE(found.complete);
        // A kind's share, and the last few evaluations of a stretch in hand.
        EXPECT_LE(found.evaluations, budget + 6 * 200);
        bool anyUnsettled = false;
        for (const RemarkablePoint& p : found.points) {
            if (!p.proven) {
                anyUnsettled = true;
                EXPECT_LE(p.tLo, p.t);
                EXPECT_GE(p.tHi, p.t);
                continue;
            }
            const auto kind = truth.find(p.kind);
            ASSERT_NE(kind, truth.end()) << pointKindName(p.kind) << " at " << p.t;
            const bool known = std::any_of(kind->second.begin(), kind->second.end(),
                                           [&](double t) { return std::fabs(t - p.t) <= 1e-9; });
            EXPECT_TRUE(known) << pointKindName(p.kind) << " at " << p.t;
        }
        EXPECT_TRUE(anyUnsettled);
    }
}

TEST(PointBudget, ACurveRunningOverItselfEndsWithItsCoincidenceNotSettled)
{
    // One and a half turns of the circle: every t in [0, pi] meets t + 2 pi, a coincidence along
    // a stretch that no box isolates.
    const auto curve = parsed("x = cos(t); y = sin(t); t = 0 .. 3*pi");
    ASSERT_TRUE(curve);
    const RemarkablePoints found = findRemarkablePoints(*curve);
    EXPECT_FALSE(found.complete);
    const auto nodes = ofKind(found, PointKind::Node);
    ASSERT_FALSE(nodes.empty());
    for (const RemarkablePoint* n : nodes) {
        EXPECT_FALSE(n->proven);
        // The unsettled pairs lie along t2 = t + 2 pi.
        EXPECT_LE(n->t2Lo - n->tHi, 2 * kPi);
        EXPECT_GE(n->t2Hi - n->tLo, 2 * kPi);
    }
}

// ---- The CSV.

std::vector<std::string> split(const std::string& line)
{
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, ','))
        fields.push_back(field);
    if (!line.empty() && line.back() == ',')
        fields.emplace_back();
    return fields;
}

bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(PointsCsv, OneRowPerPointInOrderReadingBackExactly)
{
    const auto curve = parsed("x = 2*cos(t) - cos(2*t); y = 2*sin(t) - sin(2*t); t = 0.5 .. 6.5");
    ASSERT_TRUE(curve);
    RemarkablePoints found = findRemarkablePoints(*curve);
    ASSERT_FALSE(found.points.empty());
    // A node and a point not proven, written as they are.
    RemarkablePoint node = found.points.front();
    node.kind = PointKind::Node;
    node.t2 = node.t + 1.0 / 3.0;
    node.proven = false;
    found.points.push_back(node);

    const std::string csv = remarkablePointsCsv(found);
    std::istringstream in(csv);
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_EQ(line, "kind,x,y,t,t2,proven");
    std::size_t row = 0;
    while (std::getline(in, line)) {
        ASSERT_LT(row, found.points.size());
        const RemarkablePoint& p = found.points[row++];
        const auto fields = split(line);
        ASSERT_EQ(fields.size(), 6u) << line;
        EXPECT_EQ(fields[0], pointKindName(p.kind));
        EXPECT_TRUE(sameBits(std::strtod(fields[1].c_str(), nullptr), p.x)) << line;
        EXPECT_TRUE(sameBits(std::strtod(fields[2].c_str(), nullptr), p.y)) << line;
        EXPECT_TRUE(sameBits(std::strtod(fields[3].c_str(), nullptr), p.t)) << line;
        if (p.kind == PointKind::Node)
            EXPECT_TRUE(sameBits(std::strtod(fields[4].c_str(), nullptr), p.t2)) << line;
        else
            EXPECT_EQ(fields[4], "");
        EXPECT_EQ(fields[5], p.proven ? "yes" : "no");
    }
    EXPECT_EQ(row, found.points.size());
    EXPECT_EQ(csv.back(), '\n');
}

TEST(PointsCsv, RowsComeByKindThenByT)
{
    const auto curve = parsed("x = 2*cos(t) - cos(2*t); y = 2*sin(t) - sin(2*t)");
    ASSERT_TRUE(curve);
    const RemarkablePoints found = findRemarkablePoints(*curve);
    const std::vector<std::string> kinds = {"cusp", "inflection", "vertex",
                                            "node", "horizontal", "vertical"};
    std::istringstream in(remarkablePointsCsv(found));
    std::string line;
    std::getline(in, line);
    int lastKind = -1;
    double lastT = -HUGE_VAL;
    int rows = 0;
    while (std::getline(in, line)) {
        const auto fields = split(line);
        const int kind =
            static_cast<int>(std::find(kinds.begin(), kinds.end(), fields[0]) - kinds.begin());
        ASSERT_LT(kind, 6) << line;
        const double t = std::strtod(fields[3].c_str(), nullptr);
        EXPECT_TRUE(kind > lastKind || (kind == lastKind && t > lastT)) << line;
        if (kind != lastKind)
            lastT = -HUGE_VAL;
        lastKind = kind;
        lastT = t;
        ++rows;
    }
    // The cusp, the vertex, two level and three upright tangents.
    EXPECT_EQ(rows, 7);
}

}  // namespace
