// The layer of a typed construction at the t-cursor, against the closed forms of the ellipse.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "render/typed_layers.h"
#include "tests/support/bound_construction.h"

namespace {

// At the t-cursor a point layer shows its point; an envelope its line at t through the point
// where it touches: for the normals of the ellipse (2 cos t, sin t), the centre of curvature,
// P + (1/κ) times the left normal, on the normal at P.
TEST(ConstructionAtT, IsThePointAndAnEnvelopesLine)
{
    const double t = 1.0;
    const double sx = -2.0 * std::sin(t);
    const double sy = std::cos(t);
    const double speed = std::hypot(sx, sy);
    const double kappa = 2.0 / (speed * speed * speed);
    const double cx = 2.0 * std::cos(t) - sy / speed / kappa;
    const double cy = std::sin(t) + sx / speed / kappa;
    const std::string ellipse = "x(t) = 2*cos(t); y(t) = sin(t)";
    for (const char* line :
         {"x = px - nx/kappa; y = py - ny/kappa", "x = px; y = py; dx = nx; dy = ny"}) {
        const auto e = bound(line, ellipse);
        ASSERT_NE(e, nullptr);
        const Construction made = constructTyped({e, {0, 0, 0}}, t);
        ASSERT_EQ(made.pointCount, 1) << line;
        EXPECT_NEAR(made.points[0].x, cx, 1e-12) << line;
        EXPECT_NEAR(made.points[0].y, cy, 1e-12) << line;
        const bool envelope = e->construction().kind == ConstructionKind::Envelope;
        ASSERT_EQ(made.strokeCount, envelope ? 1 : 0) << line;
        if (envelope) {
            const Construction::Stroke& normal = made.strokes[0];
            EXPECT_EQ(normal.kind, Construction::Kind::Line);
            // The line runs along the normal (sy, -sx) / |P'|.
            const double along =
                (normal.to.x - normal.from.x) * sx + (normal.to.y - normal.from.y) * sy;
            EXPECT_NEAR(along, 0.0, 1e-12);
        }
    }
}

}  // namespace
