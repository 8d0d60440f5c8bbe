#pragma once

#include <string_view>

#include "canvas/canvas.h"
#include "view/scene.h"

// The theme's name, as the options and scene files write it: "dark" or "light".
const char* themeName(Theme theme);
// The theme of that name in `theme`; false, leaving it, for a name no theme has.
bool themeNamed(std::string_view name, Theme& theme);

// The colour that `dark`, a colour of the dark theme (a layer's pen, the background, the grid),
// is drawn in under `theme`: itself in the dark theme; in the light theme its counterpart for a
// white background, each pen at least 3:1 in contrast with white by the WCAG formula. A colour
// the themes do not know (a construction's own) is readableOnWhite in the light theme.
Rgb themedColor(Rgb dark, Theme theme);

// `color` as a pen on white: itself when its contrast with white is at least 3:1 by the WCAG
// formula ((1.05) / (L + 0.05), L the relative luminance of sRGB), else the lightest shade of its
// hue that has it: every channel scaled by one factor, in 255ths, rounded to the nearest.
Rgb readableOnWhite(Rgb color);

// A canvas that hands every call on to `inner`, with its pen and brush in `theme`'s colours. The
// layers keep drawing in the colours of the dark theme; this puts them in the scene's.
class ThemedCanvas : public Canvas {
public:
    ThemedCanvas(Canvas& inner, Theme theme)
        : inner_(inner)
        , theme_(theme)
    {}

    void setPenColor(Rgb color) override { inner_.setPenColor(themedColor(color, theme_)); }
    void setBrushColor(Rgb color) override { inner_.setBrushColor(themedColor(color, theme_)); }
    void setPenWidth(int width) override { inner_.setPenWidth(width); }
    void FillRect(int left, int top, int right, int bottom) override
    {
        inner_.FillRect(left, top, right, bottom);
    }
    void MoveTo(int x, int y) override { inner_.MoveTo(x, y); }
    void LineTo(int x, int y) override { inner_.LineTo(x, y); }
    void Ellipse(int left, int top, int right, int bottom) override
    {
        inner_.Ellipse(left, top, right, bottom);
    }
    void TextOut(int x, int y, std::string_view text, int pixelSize) override
    {
        inner_.TextOut(x, y, text, pixelSize);
    }

private:
    Canvas& inner_;
    Theme theme_;
};
