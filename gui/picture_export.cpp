#include "gui/picture_export.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include "canvas/raster_canvas.h"
#include "canvas/svg_canvas.h"
#include "gui/raster_image.h"
#include "render/plot.h"

namespace {

constexpr int kDotsPerMetre = 3937;

}  // namespace

std::string pngPicture(WindowState& window, int width, int height, const LayerSwitches& layers)
{
    RasterCanvas canvas(width, height);
    renderPlot(window, {&canvas, canvas.width(), canvas.height()}, layers);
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
    return bytes.toStdString();
}

std::string svgPicture(WindowState& window, int width, int height, const LayerSwitches& layers)
{
    SvgCanvas canvas(width, height);
    renderPlot(window, {&canvas, width, height}, layers);
    return canvas.document();
}
