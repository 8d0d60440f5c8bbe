#include "render/legend.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "canvas/bitmap_font.h"
#include "render/grid.h"
#include "render/layer_kind.h"
#include "render/pass.h"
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

}  // namespace

void drawLegend(PlotPass& pass, const LayerKind* layers, std::size_t rowCount)
{
    Canvas& canvas = pass.canvas;
    // The legend grows with the line width, as the grid's numbers do: each pixel of its font,
    // swatches and margins is the line width wide.
    const std::int32_t unit = pass.unitsPerPixel * pass.scene.lineWidth;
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
        if (row < rowCount)
            return {layers[row].colorIn(pass.scene.theme), layers[row].caption};
        const PassConstruction& c = (*pass.constructions)[row - rowCount];
        return {c.color, c.evaluator->construction().name};
    };
    const auto shown = [&](std::size_t row) {
        return row >= rowCount || (layers[row].builtFromCurve && pass.scene.layers.test(row) &&
                                   layerDrawnFor(pass.scene, layers[row]));
    };
    // The rows that fit: as many of them as the height allows.
    int rows = 0;
    int widest = 0;
    for (std::size_t row = 0; row < rowCount + typed; ++row) {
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
    for (std::size_t row = 0; row < rowCount + typed && drawn < rows; ++row) {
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
