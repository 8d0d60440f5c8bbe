#pragma once

#include <QImage>

#include "canvas/raster_canvas.h"

// The canvas's pixels as a QImage, without a copy: the buffer is laid out as Format_RGB32
// (0xFFRRGGBB per pixel, rows packed). The image borrows the buffer and must not outlive the
// canvas or its next resize.
inline QImage rasterImage(const RasterCanvas& canvas)
{
    constexpr int kBytesPerPixel = 4;
    return QImage(reinterpret_cast<const uchar*>(canvas.data()), canvas.width(), canvas.height(),
                  qsizetype{canvas.width()} * kBytesPerPixel, QImage::Format_RGB32);
}
