/*
 * Turns each drawing call into one line added to a single growing string: a verb, then its
 * integers. The overrides hand their arguments to record, which formats them and ends the line.
 * TextOut alone reopens the line record has just ended, to add its string.
 */
#include "canvas/trace_canvas.h"

#include <charconv>
#include <limits>

namespace {

// Room for the longest int: a sign and ten digits.
constexpr int kMaxIntChars = std::numeric_limits<int>::digits10 + 2;

}  // namespace

void TraceCanvas::setPenColor(Rgb color)
{
    record("pen", {color.r, color.g, color.b});
}

void TraceCanvas::setBrushColor(Rgb color)
{
    record("brush", {color.r, color.g, color.b});
}

void TraceCanvas::FillRect(int left, int top, int right, int bottom)
{
    record("fill", {left, top, right, bottom});
}

void TraceCanvas::MoveTo(int x, int y)
{
    record("move", {x, y});
}

void TraceCanvas::LineTo(int x, int y)
{
    record("line", {x, y});
}

void TraceCanvas::Ellipse(int left, int top, int right, int bottom)
{
    record("ellipse", {left, top, right, bottom});
}

void TraceCanvas::record(const char* verb, std::initializer_list<int> numbers)
{
    text_ += verb;
    for (const int value : numbers) {
        char buffer[kMaxIntChars + 1];
        buffer[0] = ' ';
        // The buffer holds a space and the longest int: -2147483648 takes 11 characters, which
        // with the space fills all 12 bytes, so to_chars cannot run out of room.
        const auto result = std::to_chars(buffer + 1, buffer + sizeof buffer, value);
        text_.append(buffer, result.ptr);
    }
    text_ += '\n';
}

void TraceCanvas::TextOut(int x, int y, std::string_view text, int pixelSize)
{
    record("text", {x, y, pixelSize});
    // The line ends the record: the text goes in its place, before the line break.
    text_.pop_back();
    text_ += ' ';
    text_ += text;
    text_ += '\n';
}

void TraceCanvas::setPenWidth(int width)
{
    record("width", {width});
}
