#pragma once

#include "platform/canvas.h"

#include <string>

// A canvas that records each call as one line of text, in call order, so the plot pass can be
// tested exactly:
//     brush R G B      setBrushColor
//     fill L T R B     FillRect
//     pen R G B        setPenColor
//     move X Y         MoveTo
//     line X Y         LineTo
//     ellipse L T R B  Ellipse
// Integers are plain decimal (no locale), separated by single spaces; every line ends with '\n'.
class TraceCanvas : public Canvas {
public:
    const std::string& text() const { return text_; }
    void clear() { text_.clear(); }

    void setPenColor(Rgb color) override;
    void setBrushColor(Rgb color) override;
    void FillRect(int left, int top, int right, int bottom) override;
    void MoveTo(int x, int y) override;
    void LineTo(int x, int y) override;
    void Ellipse(int left, int top, int right, int bottom) override;

private:
    void record(const char* verb, int a, int b);
    void record(const char* verb, int a, int b, int c);
    void record(const char* verb, int a, int b, int c, int d);
    void appendNumber(int value);

    std::string text_;
};
