#include "render/legend.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "canvas/bitmap_font.h"
#include "render/grid.h"
#include "render/layer_table.h"
#include "render/pass.h"
#include "render/theme.h"
#include "render/typed_layers.h"

namespace {

// The margins, in pixels of the picture: of the box from the picture's corner, of the rows from
// the box's frame, between the rows, and between a swatch and its caption.
constexpr int kCornerMargin = 4;
constexpr int kBoxPadding = 4;
constexpr int kRowGap = 3;
constexpr int kSwatchGap = 4;
// The longest caption written, in characters.
constexpr std::size_t kLongestCaption = 32;

// A row of the legend: its swatch's colour and its caption.
struct Entry {
    Rgb color;
    std::string_view caption;
};

bool listed(std::size_t row)
{
    return kLayers[row].builtFromCurve;
}

}  // namespace

void drawLegend(PlotPass& pass)
{
    Canvas& canvas = pass.canvas;
    const std::int32_t unit = pass.unitsPerPixel;
    const int glyphHeight = kGlyphHeight * unit;
    const int rowHeight = glyphHeight + kRowGap * unit;
    const int swatchSide = glyphHeight;
    const int padding = kBoxPadding * unit;
    const int left = kCornerMargin * unit;
    const int top = kCornerMargin * unit;
    const int width = pass.screen.width();
    const int height = pass.screen.height();

    // The rows: the listed layers that are on, then the typed constructions of the pass.
    const std::size_t typed = pass.constructions != nullptr ? pass.constructions->size() : 0;
    const auto entryOf = [&](std::size_t row) -> Entry {
        if (row < kLayerCount)
            return {kLayers[row].colorIn(pass.scene.theme), kLayers[row].caption};
        const PassConstruction& c = (*pass.constructions)[row - kLayerCount];
        return {themedColor(c.color, pass.scene.theme), c.evaluator->construction().name};
    };
    const auto shown = [&](std::size_t row) {
        return row >= kLayerCount || (listed(row) && pass.scene.layers.test(row) &&
                                      layerDrawnFor(pass.scene, kLayers[row]));
    };
    // The rows that fit: as many of them as the height allows.
    int rows = 0;
    int widest = 0;
    for (std::size_t row = 0; row < kLayerCount + typed; ++row) {
        if (!shown(row))
            continue;
        const int bottom = top + 2 * padding + (rows + 1) * rowHeight - kRowGap * unit;
        if (bottom > height - kCornerMargin * unit)
            break;
        ++rows;
        const std::size_t length = std::min(entryOf(row).caption.size(), kLongestCaption);
        widest = std::max(widest, static_cast<int>(length) * kGlyphAdvance * unit - unit);
    }
    const int boxWidth = 2 * padding + swatchSide + kSwatchGap * unit + widest;
    if (rows == 0 || left + boxWidth > width - kCornerMargin * unit)
        return;
    const int boxHeight = 2 * padding + rows * rowHeight - kRowGap * unit;

    canvas.setBrushColor(kBackgroundGray);
    canvas.FillRect(left, top, left + boxWidth, top + boxHeight);
    canvas.setPenColor(kAxisColor);
    canvas.MoveTo(left, top);
    canvas.LineTo(left + boxWidth - 1, top);
    canvas.LineTo(left + boxWidth - 1, top + boxHeight - 1);
    canvas.LineTo(left, top + boxHeight - 1);
    canvas.LineTo(left, top);

    int drawn = 0;
    for (std::size_t row = 0; row < kLayerCount + typed && drawn < rows; ++row) {
        if (!shown(row))
            continue;
        const Entry entry = entryOf(row);
        const int y = top + padding + drawn * rowHeight;
        const int x = left + padding;
        canvas.setBrushColor(entry.color);
        canvas.FillRect(x, y, x + swatchSide, y + swatchSide);
        char caption[kLongestCaption];
        const std::size_t length = std::min(entry.caption.size(), kLongestCaption);
        for (std::size_t i = 0; i < length; ++i) {
            const char c = entry.caption[i];
            caption[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        }
        canvas.setPenColor(kAxisColor);
        canvas.TextOut(x + swatchSide + kSwatchGap * unit, y, std::string_view(caption, length),
                       unit);
        ++drawn;
    }
    canvas.setBrushColor(kBackgroundGray);
}
