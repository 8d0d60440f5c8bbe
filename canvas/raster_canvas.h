#pragma once

#include "canvas/canvas.h"

#include <cstdint>
#include <vector>

// A canvas that paints into its own 32-bit pixel buffer. Each pixel is 0xFFRRGGBB, rows top to
// bottom with a stride of exactly width() pixels: the layout of QImage::Format_RGB32, so the
// window can show the buffer without copying it.
//
// A fresh canvas is all black, the pen is at (0, 0), the pen colour is black and the brush colour
// is white (the window system's defaults for a new device context).
//
// Every call accepts any 32-bit coordinates: what falls outside the buffer is clipped, the pixels
// that remain are exactly those the unclipped shape would have, and the cost of a call depends
// only on how much of the shape is visible.
//
// LineTo paints the Bresenham line from the pen (x0, y0) to (x1, y1) without its end pixel. With
// n the larger of |x1 - x0| and |y1 - y0| (the major axis; x when they are equal) and m the
// smaller, step i = 0 .. n - 1 paints the pixel at major0 + i on the major axis and
// minor0 + round_half_up(i * m / n) on the minor one, both moving towards the end point.
//
// Ellipse paints the pixels whose centres lie in the ellipse inscribed in the box
// [left, right) x [top, bottom). With w = right - left and h = bottom - top, pixel (x, y) is
// inside when
//     (2x + 1 - left - right)^2 * h^2 + (2y + 1 - top - bottom)^2 * w^2 <= w^2 * h^2,
// evaluated exactly in integers: the set is symmetric left to right and top to bottom within the
// box. Inside pixels with a 4-neighbour outside take the pen colour, the rest the brush colour.
class RasterCanvas : public Canvas {
public:
    // Negative sizes count as zero. A zero-sized canvas accepts every call and paints nothing.
    explicit RasterCanvas(int width = 0, int height = 0);

    // Reallocates the buffer, all black. The pen and the colours are kept. Throws std::bad_alloc,
    // leaving the canvas unchanged, when the buffer cannot be had.
    void resize(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    const std::uint32_t* data() const { return pixels_.data(); }
    std::uint32_t* data() { return pixels_.data(); }

    // Precondition: 0 <= x < width(), 0 <= y < height().
    Rgb pixel(int x, int y) const;

    static std::uint32_t packRgb(Rgb color);
    static Rgb unpackRgb(std::uint32_t pixel);

    void setPenColor(Rgb color) override;
    void setBrushColor(Rgb color) override;
    void FillRect(int left, int top, int right, int bottom) override;
    void MoveTo(int x, int y) override;
    void LineTo(int x, int y) override;
    void Ellipse(int left, int top, int right, int bottom) override;

private:
    // Paints the pixels of row y with x in [x0, x1], clipped to the buffer; y must be visible.
    void paintSpan(std::int64_t y, std::int64_t x0, std::int64_t x1, std::uint32_t color);

    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint32_t> pixels_;
    std::uint32_t pen_;
    std::uint32_t brush_;
    int penX_ = 0;
    int penY_ = 0;
};
