#include "render/theme.h"

#include <cmath>

#include "render/grid.h"
#include "render/pass.h"

namespace {

// The theme's own colours, those of the dark theme with their light counterparts: the
// background, the grid lines and the axes. The layers' pens are their rows' (render/layer_table.h).
struct ThemeColor {
    Rgb dark;
    Rgb light;
};

constexpr ThemeColor kThemeColors[] = {
    {kBackgroundGray, {255, 255, 255}},
    {kGridLineColor, {205, 205, 205}},
    {kAxisColor, {40, 40, 40}},
};

// The WCAG relative luminance of an sRGB colour: 0 for black, 1 for white.
double relativeLuminance(Rgb color)
{
    const auto linear = [](std::uint8_t channel) {
        const double c = channel / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(color.r) + 0.7152 * linear(color.g) + 0.0722 * linear(color.b);
}

bool readsOnWhite(Rgb color)
{
    return 1.05 / (relativeLuminance(color) + 0.05) >= 3.0;
}

}  // namespace

const char* themeName(Theme theme)
{
    return theme == Theme::Light ? "light" : "dark";
}

bool themeNamed(std::string_view name, Theme& theme)
{
    for (const Theme known : {Theme::Dark, Theme::Light}) {
        if (name == themeName(known)) {
            theme = known;
            return true;
        }
    }
    return false;
}

Rgb themeOwnColor(Rgb dark, Theme theme)
{
    if (theme == Theme::Dark)
        return dark;
    for (const ThemeColor& color : kThemeColors) {
        if (color.dark == dark)
            return color.light;
    }
    return dark;
}

Rgb readableOnWhite(Rgb color)
{
    const auto scaled = [](std::uint8_t channel, int factor) {
        return static_cast<std::uint8_t>((channel * factor + 127) / 255);
    };
    // Black reads on white, so the search ends.
    for (int factor = 255;; --factor) {
        const Rgb shade = {scaled(color.r, factor), scaled(color.g, factor),
                           scaled(color.b, factor)};
        if (readsOnWhite(shade))
            return shade;
    }
}
