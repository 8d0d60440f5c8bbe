#include "render/grid.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "canvas/bitmap_font.h"
#include "render/pass.h"

namespace {

// Half the length of a tick, and the room between an axis and its numbers and between two
// numbers, in pixels of the picture.
constexpr int kTickHalf = 3;
constexpr int kNumberGap = 4;
// Indices of grid lines beyond this are too far from the origin for their numbers to be written
// exactly, and such a window shows no grid.
constexpr double kLargestIndex = 1e15;
// Plain decimals are written for steps of 10^kPlainLowest to 10^kPlainHighest.
constexpr int kPlainLowest = -6;
constexpr int kPlainHighest = 9;

struct Box {
    int left, top, right, bottom;  // [left, right) x [top, bottom)
};

// The grid lines of one axis: indices first .. last of the step, inside [low, high] world units.
struct AxisLines {
    GridStep step;
    std::int64_t first = 1;
    std::int64_t last = 0;
};

AxisLines axisLines(double pixelsPerUnit, double low, double high)
{
    AxisLines lines;
    lines.step = gridStep(pixelsPerUnit);
    if (lines.step.mantissa == 0 || !std::isfinite(lines.step.size) || !std::isfinite(low) ||
        !std::isfinite(high))
        return lines;
    const double first = std::ceil(low / lines.step.size);
    const double last = std::floor(high / lines.step.size);
    if (!(std::fabs(first) <= kLargestIndex && std::fabs(last) <= kLargestIndex))
        return lines;
    lines.first = static_cast<std::int64_t>(first);
    lines.last = static_cast<std::int64_t>(last);
    return lines;
}

double worldAt(std::int64_t index, const GridStep& step)
{
    return static_cast<double>(index) * step.size;
}

}  // namespace

GridStep gridStep(double pixelsPerUnit)
{
    if (!(pixelsPerUnit > 0.0) || !std::isfinite(pixelsPerUnit))
        return {};
    const double least = kGridMinSpacing / pixelsPerUnit;
    if (!(least > 0.0) || !std::isfinite(least))
        return {};
    // Start a decade below the estimate and walk up the 1-2-5 ladder: the estimate may be off by
    // one decade either way in rounding, never more.
    int exponent = static_cast<int>(std::floor(std::log10(least))) - 1;
    for (;;) {
        const double decade = std::pow(10.0, exponent);
        for (const std::int64_t mantissa : {1, 2, 5}) {
            const double size = static_cast<double>(mantissa) * decade;
            if (size >= least)
                return {mantissa, exponent, size};
        }
        ++exponent;
    }
}

int gridNumber(std::int64_t index, const GridStep& step, char (&out)[kGridNumberCapacity])
{
    std::int64_t value = index * step.mantissa;
    int exponent = step.exponent;
    int length = 0;
    if (value == 0) {
        out[length++] = '0';
        out[length] = '\0';
        return length;
    }
    // Trailing zeros of the integer go into the exponent: 10 x 10^-1 is 1.
    while (value % 10 == 0) {
        value /= 10;
        ++exponent;
    }
    if (value < 0)
        out[length++] = '-';
    char digits[24];
    int count = 0;
    for (std::int64_t rest = std::llabs(value); rest > 0; rest /= 10)
        digits[count++] = static_cast<char>('0' + rest % 10);
    // Now the number is (digits, most significant last) x 10^exponent.
    const bool plain = exponent >= kPlainLowest && exponent + count - 1 <= kPlainHighest;
    if (!plain) {
        for (int i = count - 1; i >= 0; --i) {
            out[length++] = digits[i];
            if (i == count - 1 && count > 1)
                out[length++] = '.';
        }
        const int shown = exponent + count - 1;
        out[length++] = 'e';
        if (shown < 0)
            out[length++] = '-';
        char power[8];
        int powerCount = 0;
        for (int rest = std::abs(shown); rest > 0 || powerCount == 0; rest /= 10)
            power[powerCount++] = static_cast<char>('0' + rest % 10);
        while (powerCount > 0)
            out[length++] = power[--powerCount];
    } else if (exponent >= 0) {
        for (int i = count - 1; i >= 0; --i)
            out[length++] = digits[i];
        for (int i = 0; i < exponent; ++i)
            out[length++] = '0';
    } else {
        // -exponent digits after the point, leading zeros as needed.
        const int after = -exponent;
        if (count <= after) {
            out[length++] = '0';
            out[length++] = '.';
            for (int i = count; i < after; ++i)
                out[length++] = '0';
            for (int i = count - 1; i >= 0; --i)
                out[length++] = digits[i];
        } else {
            for (int i = count - 1; i >= 0; --i) {
                out[length++] = digits[i];
                if (i == after)
                    out[length++] = '.';
            }
        }
    }
    out[length] = '\0';
    return length;
}

void drawGrid(PlotPass& pass)
{
    const ScreenMapping& screen = pass.screen;
    Canvas& canvas = pass.canvas;
    const int width = screen.width();
    const int height = screen.height();
    if (width <= 0 || height <= 0)
        return;
    const std::int32_t unit = pass.unitsPerPixel;
    const ViewWindow& view = screen.view();
    const AxisLines across = axisLines(screen.scale().x / unit, view.min.x, view.max.x);
    const AxisLines down = axisLines(-screen.scale().y / unit, view.min.y, view.max.y);
    const auto column = [&](double x) { return screen.toNearPixel({x, 0.0, 0.0}).x; };
    const auto row = [&](double y) { return screen.toNearPixel({0.0, y, 0.0}).y; };

    canvas.setPenColor(kGridLineColor);
    for (std::int64_t i = across.first; i <= across.last; ++i) {
        const int x = column(worldAt(i, across.step));
        canvas.MoveTo(x, 0);
        canvas.LineTo(x, height);
    }
    for (std::int64_t i = down.first; i <= down.last; ++i) {
        const int y = row(worldAt(i, down.step));
        canvas.MoveTo(0, y);
        canvas.LineTo(width, y);
    }

    // The axes, where the origin's lines are in view.
    canvas.setPenColor(kAxisColor);
    const bool xAxisShown = view.min.y <= 0.0 && 0.0 <= view.max.y;
    const bool yAxisShown = view.min.x <= 0.0 && 0.0 <= view.max.x;
    // An axis far out of view maps to the ends of int: kept this many pixels past the area, the
    // sums below for the ticks and numbers cannot overflow, and they place everything as before.
    constexpr int kFarOutside = 1 << 20;
    const int axisRow = std::clamp(row(0.0), -kFarOutside, height + kFarOutside);
    const int axisColumn = std::clamp(column(0.0), -kFarOutside, width + kFarOutside);
    if (xAxisShown) {
        canvas.MoveTo(0, axisRow);
        canvas.LineTo(width, axisRow);
        for (std::int64_t i = across.first; i <= across.last; ++i) {
            const int x = column(worldAt(i, across.step));
            canvas.MoveTo(x, axisRow - kTickHalf * unit);
            canvas.LineTo(x, axisRow + (kTickHalf + 1) * unit);
        }
    }
    if (yAxisShown) {
        canvas.MoveTo(axisColumn, 0);
        canvas.LineTo(axisColumn, height);
        for (std::int64_t i = down.first; i <= down.last; ++i) {
            const int y = row(worldAt(i, down.step));
            canvas.MoveTo(axisColumn - kTickHalf * unit, y);
            canvas.LineTo(axisColumn + (kTickHalf + 1) * unit, y);
        }
    }

    // The numbers. Those of the x axis lie in one band of rows under it (at the top or bottom
    // edge when it is out of view), left to right, each clear of the one before; those of the y
    // axis right-aligned left of it, top to bottom, each clear of the one before and of the x
    // axis's band. So no two overlap, and each lies whole inside the picture. They grow with the
    // line width, for a projector: each pixel of the font is the line width wide.
    const std::int32_t textUnit = unit * pass.scene.lineWidth;
    const int glyphHeight = kGlyphHeight * textUnit;
    const int gap = kNumberGap * textUnit;
    const int margin = textUnit;
    if (width < 2 * margin || height < glyphHeight + 2 * margin)
        return;
    const int bandTop =
        std::clamp(axisRow + (kTickHalf + 2) * unit, margin, height - margin - glyphHeight);
    const Box band = {0, bandTop - gap, width, bandTop + glyphHeight + gap};
    char text[kGridNumberCapacity];
    int lastRight = -1;
    bool placed = false;
    for (std::int64_t i = across.first; i <= across.last; ++i) {
        const int length = gridNumber(i, across.step, text);
        const int textWide = textWidth(std::string_view(text, length)) * textUnit;
        const int x = column(worldAt(i, across.step));
        // Centred under its tick; 0 left of the y axis, out of its way.
        int left = i == 0 && yAxisShown ? x - gap - textWide : x - textWide / 2;
        if (textWide > width - 2 * margin)
            continue;
        left = std::clamp(left, margin, width - margin - textWide);
        if (placed && left < lastRight + gap)
            continue;
        canvas.TextOut(left, bandTop, std::string_view(text, length), textUnit);
        lastRight = left + textWide;
        placed = true;
    }
    const int numberRight = axisColumn - (kTickHalf + 2) * unit;
    int lastBottom = -1;
    placed = false;
    for (std::int64_t i = down.last; i >= down.first; --i) {
        // 0 is the x axis's.
        if (i == 0 && xAxisShown)
            continue;
        const int length = gridNumber(i, down.step, text);
        const int textWide = textWidth(std::string_view(text, length)) * textUnit;
        if (textWide > width - 2 * margin)
            continue;
        const int left = std::clamp(numberRight - textWide, margin, width - margin - textWide);
        const int y = row(worldAt(i, down.step));
        const int top = std::clamp(y - glyphHeight / 2, margin, height - margin - glyphHeight);
        if (placed && top < lastBottom + gap)
            continue;
        if (top < band.bottom && top + glyphHeight > band.top)
            continue;
        canvas.TextOut(left, top, std::string_view(text, length), textUnit);
        lastBottom = top + glyphHeight;
        placed = true;
    }
}
