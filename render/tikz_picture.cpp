#include "render/tikz_picture.h"

#include <algorithm>
#include <cstdint>

#include "canvas/tikz_canvas.h"
#include "render/plot.h"
#include "render/scene_file.h"

namespace {

// Canvas units to a pixel of the picture: a thousandth of a pixel and finer is far below what
// ink shows...
constexpr std::int64_t kFineness = 1024;
// ... as long as the finer area's sides stay well inside the pass's 32-bit pixel coordinates.
constexpr std::int64_t kLongestFineSide = std::int64_t{1} << 29;
// The printed width of the picture: a pixel is a pixel of a screen of 96 dots per inch, so the
// drawing area's 475 pixels print 12.6 cm wide.
constexpr double kCentimetresPerPixel = 2.54 / 96.0;

}  // namespace

std::string tikzPicture(const Scene& scene, int width, int height)
{
    const std::int64_t longest = std::max<std::int64_t>({width, height, 1});
    const auto fineness = static_cast<std::int32_t>(
        std::max<std::int64_t>(1, std::min(kFineness, kLongestFineSide / longest)));
    const ViewWindow view = viewWindowOf(scene);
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
    TikzCanvas canvas(frame);
    renderPlot(scene, ScreenMapping(view, across, down), canvas, fineness);
    const AreaSize size{width, height};
    return canvas.document(sceneText(scene, &size));
}
