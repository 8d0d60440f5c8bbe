#pragma once

#include <string_view>

#include "canvas/canvas.h"
#include "view/scene.h"

// The theme's name, as the options and scene files write it: "dark" or "light".
const char* themeName(Theme theme);
// The theme of that name in `theme`; false, leaving it, for a name no theme has.
bool themeNamed(std::string_view name, Theme& theme);

// The colour that `dark`, a colour of the dark theme, is drawn in under `theme`: itself in the
// dark theme; in the light theme the counterpart for a white background of the theme's own
// colours (background, grid, axes), and of a layer's pen the same pen of the first row that has
// it (render/layer_table.h), for a colour from outside a layer (a typed construction's, a
// swatch's) that is one. Any other colour (a construction's own) is readableOnWhite in the light
// theme.
Rgb themedColor(Rgb dark, Theme theme);

// The lightest shade of `color`'s hue (all three channels scaled down by one factor) that is at
// least 3:1 in contrast with white by the WCAG formula; `color` itself when it already is.
Rgb readableOnWhite(Rgb color);
// The same for the theme's own colours only: any other is kept.
Rgb themeOwnColor(Rgb dark, Theme theme);

// A canvas that hands every call on to `inner`, with the theme's own colours (background, grid,
// axes) in `theme`'s. The layers draw in their own pens for the theme (LayerKind::colorIn), and
// typed constructions in themedColor's.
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
