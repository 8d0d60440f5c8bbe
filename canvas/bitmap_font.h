#pragma once

#include <cstdint>
#include <string_view>

// The raster canvas's font for the numbers of the axes and the names of the legend: fixed cells of
// kGlyphWidth x kGlyphHeight pixels, drawn by hand, so that a picture with text stays a pure
// function of its scene on every machine. It has the digits, the minus sign, the point, `e` and
// the capital letters; any other character (a space) is a blank cell.
constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 7;
// From the left of one cell to the left of the next: one blank column between glyphs.
constexpr int kGlyphAdvance = kGlyphWidth + 1;

// The rows of the glyph of `c`, top first; bit kGlyphWidth - 1 - i of a row is column i (from the
// left). Null for a character the font does not have.
const std::uint8_t* glyphRows(char c);

// The width in pixels of `text` in the font: the cells and the columns between them, none after
// the last.
constexpr int textWidth(std::string_view text)
{
    return text.empty() ? 0 : static_cast<int>(text.size()) * kGlyphAdvance - 1;
}
