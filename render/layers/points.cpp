#include "render/layers/points.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

#include "render/derived_run.h"
#include "render/layer_kind.h"
#include "render/pass.h"

namespace {

// The searches kept, one per curve alive, keyed by the curve's identity. A few curves at most are
// alive at once (the one shown, those of kept scenes): entries of curves gone are dropped at each
// look-up.
struct KeptPoints {
    std::weak_ptr<const qv_curve> curve;
    std::shared_ptr<const RemarkablePoints> points;
};

std::mutex& keptMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::vector<KeptPoints>& kept()
{
    static std::vector<KeptPoints> entries;
    return entries;
}

// A built-in's search reads its typed twin with GiNaC, which takes one thread at a time.
std::mutex& searchMutex()
{
    static std::mutex mutex;
    return mutex;
}

bool sameCurve(const std::weak_ptr<const qv_curve>& a, const std::shared_ptr<const qv_curve>& b)
{
    return !a.owner_before(b) && !b.owner_before(a);
}

std::shared_ptr<const RemarkablePoints> lookUp(const std::shared_ptr<const qv_curve>& curve)
{
    std::vector<KeptPoints>& entries = kept();
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [](const KeptPoints& entry) { return entry.curve.expired(); }),
                  entries.end());
    for (const KeptPoints& entry : entries) {
        if (sameCurve(entry.curve, curve))
            return entry.points;
    }
    return nullptr;
}

}  // namespace

std::shared_ptr<const RemarkablePoints>
keptRemarkablePoints(const std::shared_ptr<const qv_curve>& curve)
{
    if (curve == nullptr)
        return std::make_shared<const RemarkablePoints>();
    const std::lock_guard<std::mutex> lock(keptMutex());
    return lookUp(curve);
}

std::shared_ptr<const RemarkablePoints>
remarkablePointsOf(const std::shared_ptr<const qv_curve>& curve)
{
    if (auto points = keptRemarkablePoints(curve))
        return points;
    std::shared_ptr<const RemarkablePoints> found;
    {
        const std::lock_guard<std::mutex> search(searchMutex());
        // Another thread may have searched while this one waited.
        if (auto points = keptRemarkablePoints(curve))
            return points;
        found = std::make_shared<const RemarkablePoints>(findRemarkablePoints(*curve));
        const std::lock_guard<std::mutex> lock(keptMutex());
        kept().push_back({curve, found});
    }
    return found;
}

namespace {

// The corners of each mark, in units of the mark's half-width, y down; each mark is drawn as
// polylines joining them in order.
struct Stroke {
    int count;
    int xs[5];
    int ys[5];
};

struct MarkShape {
    int strokeCount;
    Stroke strokes[3];
};

constexpr MarkShape kShapes[kPointKindCount] = {
    // Cusp: a triangle standing on its base.
    {1, {{4, {-1, 1, 0, -1}, {1, 1, -1, 1}}}},
    // Inflection: a diamond.
    {1, {{5, {0, 1, 0, -1, 0}, {-1, 0, 1, 0, -1}}}},
    // Vertex: a square.
    {1, {{5, {-1, 1, 1, -1, -1}, {-1, -1, 1, 1, -1}}}},
    // Node: a diagonal cross.
    {2, {{2, {-1, 1}, {-1, 1}}, {2, {-1, 1}, {1, -1}}}},
    // Horizontal: a level bar with upright ticks at its ends.
    {3, {{2, {-1, 1}, {0, 0}}, {2, {-1, -1}, {-1, 1}}, {2, {1, 1}, {-1, 1}}}},
    // Vertical: an upright bar with level ticks at its ends.
    {3, {{2, {0, 0}, {-1, 1}}, {2, {-1, 1}, {-1, -1}}, {2, {-1, 1}, {1, 1}}}},
};

void drawMark(Canvas& canvas, const Pixel& centre, std::int32_t radius, PointKind kind)
{
    const MarkShape& shape = kShapes[static_cast<int>(kind)];
    for (int s = 0; s < shape.strokeCount; ++s) {
        const Stroke& stroke = shape.strokes[s];
        for (int i = 0; i < stroke.count; ++i) {
            const std::int32_t x = saturatingAdd(centre.x, stroke.xs[i] * radius);
            const std::int32_t y = saturatingAdd(centre.y, stroke.ys[i] * radius);
            if (i == 0)
                canvas.MoveTo(x, y);
            else
                canvas.LineTo(x, y);
        }
    }
}

}  // namespace

void drawPoints(PlotPass& pass, const LayerKind&)
{
    const std::shared_ptr<const RemarkablePoints> points = remarkablePointsOf(pass.scene.curve);
    const std::int32_t radius = kPointMarkRadius * pass.unitsPerPixel;
    const int width = pass.screen.width();
    const int height = pass.screen.height();
    for (const RemarkablePoint& point : points->points) {
        const Point3 at = {point.x, point.y, 0.0};
        if (!isUsable(at) || isFar(at))
            continue;
        const Pixel centre = pass.screen.toNearPixel(at);
        // Only the marks that reach into the area.
        if (centre.x < -radius || centre.y < -radius || centre.x > width + radius ||
            centre.y > height + radius)
            continue;
        drawMark(pass.canvas, centre, radius, point.kind);
    }
}

Construction constructPoints(const Scene&, const CursorPoint& at)
{
    Construction c;
    c.addPoint(at.point);
    return c;
}
