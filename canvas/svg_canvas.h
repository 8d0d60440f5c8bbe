#pragma once

#include "canvas/canvas.h"

#include <string>

// A canvas that keeps the picture as an SVG 1.1 document of vector shapes, for export.
//
// - FillRect becomes a <rect> in the brush colour covering the same pixels.
// - Each run of joined lines (LineTos after a MoveTo) becomes one <path> in the pen colour, as wide
//   as the pen. The run ends at a MoveTo, a change of pen colour or a FillRect or Ellipse (which
//   may paint over it); a following LineTo starts a new path at the pen position. A line to the
//   pen's own position paints nothing on the raster canvas and adds nothing here.
// - Ellipse becomes an <ellipse> filled with the brush and stroked with the pen.
// - TextOut becomes a <text> in the pen colour, in a monospaced font as tall as the font's cells.
// Lines and outlines run through pixel centres (x + 0.5, y + 0.5), so the strokes cover the same
// pixels as the raster canvas's. Numbers are written without regard to the locale.
class SvgCanvas : public Canvas {
public:
    // Negative sizes count as zero.
    SvgCanvas(int width, int height);

    // The complete standalone document of everything drawn so far.
    std::string document() const;

    void setPenColor(Rgb color) override;
    void setBrushColor(Rgb color) override;
    void setPenWidth(int width) override;
    void FillRect(int left, int top, int right, int bottom) override;
    void MoveTo(int x, int y) override;
    void LineTo(int x, int y) override;
    void Ellipse(int left, int top, int right, int bottom) override;
    void TextOut(int x, int y, std::string_view text, int pixelSize) override;

private:
    void endRun();

    int width_;
    int height_;
    Rgb pen_{0, 0, 0};
    Rgb brush_{255, 255, 255};
    int penWidth_ = 1;
    int runWidth_ = 1;
    int penX_ = 0;
    int penY_ = 0;
    std::string shapes_;   // finished elements, one per line
    std::string runPath_;  // the open run's path data; empty when there is no open run
    Rgb runColor_;
};
