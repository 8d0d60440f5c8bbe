#pragma once

#include <string_view>

#include "canvas/canvas.h"
#include "view/scene.h"

// The theme's name, as the options and scene files write it: "dark" or "light".
const char* themeName(Theme theme);
// The theme of that name in `theme`; false, leaving it, for a name no theme has.
bool themeNamed(std::string_view name, Theme& theme);

// The lightest shade of `color`'s hue (all three channels scaled down by one factor) that is at
// least 3:1 in contrast with white by the WCAG formula; `color` itself when it already is.
Rgb readableOnWhite(Rgb color);

// The colour that `dark`, one of the theme's own colours of the dark theme (the background, the
// grid lines, the axes), is drawn in under `theme`: itself in the dark theme, its counterpart for
// a white background in the light one. Any other colour is kept: the layers' pens are their rows'
// (render/layer_table.h, themedColor there).
Rgb themeOwnColor(Rgb dark, Theme theme);

// A canvas that hands every call on to `inner`, with the theme's own colours (background, grid,
// axes) in `theme`'s. The layers draw in their own pens for the theme (LayerKind::colorIn), and
// typed constructions in those themedColor gives them (render/layer_table.h).
class ThemedCanvas : public Canvas {
public:
    ThemedCanvas(Canvas& inner, Theme theme)
        : inner_(inner)
        , theme_(theme)
    {}

    void setPenColor(Rgb color) override { inner_.setPenColor(themeOwnColor(color, theme_)); }
    void setBrushColor(Rgb color) override { inner_.setBrushColor(themeOwnColor(color, theme_)); }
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
