#include "canvas/svg_canvas.h"

#include "canvas/bitmap_font.h"
#include "curves/quoted_text.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

namespace {

// Room for any 64-bit integer: a sign and nineteen digits.
constexpr int kMaxInt64Chars = 20;

void appendInteger(std::string& out, std::int64_t value)
{
    char buffer[kMaxInt64Chars];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

// Appends twice / 2, exactly: every coordinate here is a whole or half pixel.
void appendHalves(std::string& out, std::int64_t twice)
{
    if (twice < 0) {
        out += '-';
        twice = -twice;
    }
    appendInteger(out, twice / 2);
    if (twice % 2 != 0) {
        out += ".5";
    }
}

// A pixel's centre, x + 0.5.
void appendCentre(std::string& out, int x)
{
    appendHalves(out, 2 * std::int64_t{x} + 1);
}

void appendColor(std::string& out, Rgb color)
{
    out += '#';
    for (const std::uint8_t channel : {color.r, color.g, color.b})
        appendHexByte(out, channel);
}

void appendAttribute(std::string& out, const char* name, std::int64_t twice)
{
    out += ' ';
    out += name;
    out += "=\"";
    appendHalves(out, twice);
    out += '"';
}

void appendPath(std::string& out, const std::string& data, Rgb color, int width)
{
    out += "<path d=\"";
    out += data;
    out += "\" fill=\"none\" stroke=\"";
    appendColor(out, color);
    out += "\" stroke-width=\"";
    appendInteger(out, width);
    out += "\"/>\n";
}

}  // namespace

SvgCanvas::SvgCanvas(int width, int height)
    : width_(std::max(width, 0))
    , height_(std::max(height, 0))
{}

std::string SvgCanvas::document() const
{
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"";
    appendInteger(out, width_);
    out += "\" height=\"";
    appendInteger(out, height_);
    out += "\" viewBox=\"0 0 ";
    appendInteger(out, width_);
    out += ' ';
    appendInteger(out, height_);
    out += "\">\n";
    out += shapes_;
    if (!runPath_.empty()) {
        appendPath(out, runPath_, runColor_, runWidth_);
    }
    out += "</svg>\n";
    return out;
}

void SvgCanvas::setPenColor(Rgb color)
{
    if (color != pen_) {
        endRun();
    }
    pen_ = color;
}

void SvgCanvas::setPenWidth(int width)
{
    if (std::max(width, 1) != penWidth_)
        endRun();
    penWidth_ = std::max(width, 1);
}

void SvgCanvas::setBrushColor(Rgb color)
{
    brush_ = color;
}

void SvgCanvas::FillRect(int left, int top, int right, int bottom)
{
    endRun();
    if (right <= left || bottom <= top) {
        return;
    }
    // The rectangle's edges are pixel edges, so whole numbers: twice the value each.
    shapes_ += "<rect";
    appendAttribute(shapes_, "x", 2 * std::int64_t{left});
    appendAttribute(shapes_, "y", 2 * std::int64_t{top});
    appendAttribute(shapes_, "width", 2 * (std::int64_t{right} - left));
    appendAttribute(shapes_, "height", 2 * (std::int64_t{bottom} - top));
    shapes_ += " fill=\"";
    appendColor(shapes_, brush_);
    shapes_ += "\"/>\n";
}

void SvgCanvas::MoveTo(int x, int y)
{
    endRun();
    penX_ = x;
    penY_ = y;
}

void SvgCanvas::LineTo(int x, int y)
{
    if (x == penX_ && y == penY_) {
        return;
    }
    if (runPath_.empty()) {
        runPath_ += "M ";
        appendCentre(runPath_, penX_);
        runPath_ += ' ';
        appendCentre(runPath_, penY_);
        runColor_ = pen_;
        runWidth_ = penWidth_;
    }
    runPath_ += " L ";
    appendCentre(runPath_, x);
    runPath_ += ' ';
    appendCentre(runPath_, y);
    penX_ = x;
    penY_ = y;
}

void SvgCanvas::Ellipse(int left, int top, int right, int bottom)
{
    endRun();
    if (right <= left || bottom <= top) {
        return;
    }
    // The raster canvas paints the pixels whose centres lie in the inscribed ellipse and outlines
    // the outermost of them; a one-unit stroke half a pixel inside the box edge covers that ring.
    shapes_ += "<ellipse";
    appendAttribute(shapes_, "cx", std::int64_t{left} + right);
    appendAttribute(shapes_, "cy", std::int64_t{top} + bottom);
    appendAttribute(shapes_, "rx", std::int64_t{right} - left - 1);
    appendAttribute(shapes_, "ry", std::int64_t{bottom} - top - 1);
    shapes_ += " fill=\"";
    appendColor(shapes_, brush_);
    shapes_ += "\" stroke=\"";
    appendColor(shapes_, pen_);
    shapes_ += "\" stroke-width=\"1\"/>\n";
}

void SvgCanvas::endRun()
{
    if (!runPath_.empty()) {
        appendPath(shapes_, runPath_, runColor_, runWidth_);
        runPath_.clear();
    }
}

void SvgCanvas::TextOut(int x, int y, std::string_view text, int pixelSize)
{
    endRun();
    if (text.empty() || pixelSize < 1)
        return;
    // The baseline at the foot of the cells; a monospaced digit is about 0.6 of the font size
    // across, which puts the glyphs about where the bitmap font has them.
    const std::int64_t size = pixelSize;
    shapes_ += "<text";
    appendAttribute(shapes_, "x", 2 * std::int64_t{x});
    appendAttribute(shapes_, "y", 2 * (std::int64_t{y} + kGlyphHeight * size));
    appendAttribute(shapes_, "font-size", 2 * (kGlyphHeight + 3) * size);
    shapes_ += " font-family=\"monospace\" fill=\"";
    appendColor(shapes_, pen_);
    shapes_ += "\">";
    // The font's characters need no escaping in XML.
    shapes_ += text;
    shapes_ += "</text>\n";
}
