#include "files/picture_export.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include "canvas/raster_canvas.h"
#include "canvas/svg_canvas.h"
#include "files/raster_image.h"
#include "files/scene_file.h"
#include "render/plot.h"

namespace {

constexpr int kDotsPerMetre = 3937;

}  // namespace

std::string pngPicture(const Scene& scene, int width, int height, int scale)
{
    RasterCanvas canvas(width * scale, height * scale);
    renderScaledPlot(scene, {&canvas, canvas.width(), canvas.height()}, scale);
    QImage image = rasterImage(canvas);
    // The resolution written into the file is fixed, not the screen's: the same view makes the
    // same bytes in the window and in the render tool. 100 dots per inch (in dots per metre) is
    // what an image has where there is no screen, so the tool's files stay as they were.
    image.setDotsPerMeterX(kDotsPerMetre);
    image.setDotsPerMeterY(kDotsPerMetre);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return {};
    const AreaSize size{width, height};
    return pngWithScene(bytes.toStdString(), sceneText(scene, &size));
}

std::string svgPicture(const Scene& scene, int width, int height, int scale)
{
    SvgCanvas canvas(width * scale, height * scale);
    renderScaledPlot(scene, {&canvas, width * scale, height * scale}, scale);
    const AreaSize size{width, height};
    return svgWithScene(canvas.document(), sceneText(scene, &size));
}
