#include "render/theme.h"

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
