#include "files/tikz_picture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "canvas/tikz_canvas.h"
#include "files/scene_file.h"
#include "render/plot.h"

namespace {

// Canvas units to a pixel of the picture: a thousandth of a pixel is far finer than ink shows...
constexpr std::int64_t kFineness = 1024;
// ... while every point the layers place in ordinary use stays inside the pass's 32-bit pixel
// coordinates, or a line to it would be bent where the picture's own pixels leave it straight:
// points this many world units beyond the curve's own window (the normal lines reach 25 beyond
// the curve)...
constexpr double kReachWorld = 64.0;
// ... lie within this many canvas units.
constexpr double kLargestCoordinate = 1073741824.0;  // 2^30
// About the printed width of the picture, for keeping its numbers inside TeX's range: a pixel of
// a screen of 96 dots per inch, so that the drawing area's 475 pixels come to 12.6 cm, near the
// line of an article. The picture itself prints \vorbelwidth wide (canvas/tikz_canvas.h).
constexpr double kCentimetresPerPixel = 2.54 / 96.0;

// The fineness for the scene's view over width x height pixels: kFineness, halved until the reach
// of the layers fits, and never below one unit to a pixel.
std::int32_t finenessOf(const Scene& scene, const ViewWindow& view, int width, int height)
{
    const qv_curve& curve = *scene.curve;
    const double reach =
        kReachWorld + std::fmax(std::fabs(curve.boxMax.x - curve.boxMin.x) +
                                    std::fmax(std::fabs(view.min.x - curve.boxMin.x),
                                              std::fabs(view.max.x - curve.boxMax.x)),
                                std::fabs(curve.boxMax.y - curve.boxMin.y) +
                                    std::fmax(std::fabs(view.min.y - curve.boxMin.y),
                                              std::fabs(view.max.y - curve.boxMax.y)));
    const double pixelsPerUnit =
        std::fmax(width / std::fabs(view.size.x), height / std::fabs(view.size.y));
    const double farthest = reach * pixelsPerUnit + std::max(width, height);
    std::int64_t fineness = kFineness;
    while (fineness > 1 && !(farthest * static_cast<double>(fineness) <= kLargestCoordinate))
        fineness /= 2;
    return static_cast<std::int32_t>(fineness);
}

}  // namespace

std::string tikzPicture(const Scene& scene, int width, int height)
{
    if (scene.curve == nullptr)
        return {};
    const ViewWindow view = viewWindowOf(scene, AreaSize{width, height});
    const std::int32_t fineness = finenessOf(scene, view, width, height);
    const int across = static_cast<int>(width * std::int64_t{fineness});
    const int down = static_cast<int>(height * std::int64_t{fineness});
    TikzFrame frame;
    frame.left = view.min.x;
    frame.right = view.max.x;
    frame.bottom = view.min.y;
    frame.top = view.max.y;
    frame.across = across;
    frame.down = down;
    frame.widthCm = width * kCentimetresPerPixel;
    frame.unitsPerPixel = fineness;
    TikzCanvas canvas(frame);
    renderPlot(scene, ScreenMapping(view, across, down), canvas, fineness);
    const AreaSize size{width, height};
    return canvas.document(sceneText(scene, &size));
}
