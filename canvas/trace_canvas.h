#pragma once

#include "canvas/canvas.h"

#include <initializer_list>
#include <string>

// A canvas that records each call as one line of text, in call order, so the plot pass can be
// tested exactly:
//     brush R G B      setBrushColor
//     fill L T R B     FillRect
//     pen R G B        setPenColor
//     width W          setPenWidth
//     move X Y         MoveTo
//     line X Y         LineTo
//     ellipse L T R B  Ellipse
//     text X Y S TEXT  TextOut, S the font pixel's size, TEXT the rest of the line
// Integers are plain decimal (no locale), separated by single spaces; every line ends with '\n'.
class TraceCanvas : public Canvas {
public:
    const std::string& text() const { return text_; }
    void clear() { text_.clear(); }

    void setPenColor(Rgb color) override;
    void setBrushColor(Rgb color) override;
    void setPenWidth(int width) override;
    void FillRect(int left, int top, int right, int bottom) override;
    void MoveTo(int x, int y) override;
    void LineTo(int x, int y) override;
    void Ellipse(int left, int top, int right, int bottom) override;
    void TextOut(int x, int y, std::string_view text, int pixelSize) override;

private:
    // Appends one line: the verb, then each number after a single space.
    void record(const char* verb, std::initializer_list<int> numbers);

    std::string text_;
};
