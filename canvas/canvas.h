#pragma once

#include <cstdint>
#include <string_view>

// A colour as red, green and blue, each 0..255.
struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;

    friend bool operator==(Rgb a, Rgb b) { return a.r == b.r && a.g == b.g && a.b == b.b; }
    friend bool operator!=(Rgb a, Rgb b) { return !(a == b); }
};

// The drawing calls the plot pass makes, as the window system's canvas gives them. Pixel
// coordinates are signed 32-bit, origin top left, y downward.
//
// - MoveTo moves the pen without drawing.
// - LineTo draws from the pen position to (x, y) in the pen colour, without painting the end pixel
//   (so a line to the pen's own position paints nothing), and leaves the pen at (x, y).
// - Ellipse is inscribed in the box [left, right) x [top, bottom): outlined with the pen, filled
//   with the brush.
// - FillRect fills [left, right) x [top, bottom) with the brush.
// - TextOut writes `text` in the pen colour in the cells of the bitmap font (canvas/bitmap_font.h),
//   each font pixel `pixelSize` x `pixelSize` units, the top left of the first cell at (x, y): the
//   raster canvas paints the glyphs; a vector canvas writes the text, as tall as the cells.
// The pen is always solid. It is one unit wide until setPenWidth makes it wider: then a line is the
// one-unit line with each of its pixels stamped by a width x width square centred on it (for an
// even width the extra row and column fall right and down), and a vector canvas strokes its lines
// that wide. Ellipse outlines stay one unit wide.
class Canvas {
public:
    virtual ~Canvas() = default;

    virtual void setPenColor(Rgb color) = 0;
    virtual void setBrushColor(Rgb color) = 0;
    // Widths below 1 count as 1.
    virtual void setPenWidth(int width) = 0;
    virtual void FillRect(int left, int top, int right, int bottom) = 0;
    virtual void MoveTo(int x, int y) = 0;
    virtual void LineTo(int x, int y) = 0;
    virtual void Ellipse(int left, int top, int right, int bottom) = 0;
    virtual void TextOut(int x, int y, std::string_view text, int pixelSize) = 0;
};

// The drawing area a pass draws on: its canvas (absent while the area has none) and its size in
// pixels.
struct DrawingArea {
    Canvas* canvas = nullptr;
    int width = 0;
    int height = 0;
};
