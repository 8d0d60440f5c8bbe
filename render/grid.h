#pragma once

#include <cstdint>

#include "canvas/canvas.h"

struct PlotPass;

// The axes and the grid under a picture: light grid lines spaced by the 1-2-5 rule, the axes
// through the world origin where it is in view, with ticks and numbers.

// The spacing of the grid lines stays within these bounds (pixels of the picture) at any zoom.
constexpr double kGridMinSpacing = 40.0;
constexpr double kGridMaxSpacing = 100.0;

// The colours of the grid lines, and of the axes, their ticks and their numbers, over the grey
// background.
constexpr Rgb kGridLineColor = {150, 150, 150};
constexpr Rgb kAxisColor = {40, 40, 40};

// One step of the grid: mantissa x 10^exponent world units, the mantissa 1, 2 or 5.
struct GridStep {
    std::int64_t mantissa = 0;
    int exponent = 0;
    double size = 0.0;  // mantissa x 10^exponent, as a double
};

// The step whose lines lie at least kGridMinSpacing pixels apart at `pixelsPerUnit`, the smallest
// such: so less than kGridMaxSpacing apart (the next smaller step is under 40 pixels, and the
// steps grow by at most 2.5). A mantissa of 0 when pixelsPerUnit is not a finite positive number.
GridStep gridStep(double pixelsPerUnit);

// The longest number gridNumber writes, with room for its terminating NUL.
constexpr int kGridNumberCapacity = 48;

// The number index x step, exactly, in the characters of the bitmap font (digits, '-', '.', 'e'),
// written into `out` with a terminating NUL; returns its length. Plain decimals from 10^-6 to
// 10^9 ("0.05", "-3", "2000"), beyond them a power of ten ("2e-7", "-5e12"); 0 is "0".
// Precondition: |index x mantissa| < 10^17.
int gridNumber(std::int64_t index, const GridStep& step, char (&out)[kGridNumberCapacity]);

// The grid layer: grid lines across the whole drawing area, then the axes through the world
// origin where it is in view, ticks on them at the grid lines, and a number at each tick: under
// the x axis and left of the y axis, kept inside the picture at its edge when that axis is out of
// view. A number that would overlap another, or not fit inside the picture, is left out. Allocates
// nothing.
void drawGrid(PlotPass& pass);
