#include "render/theme.h"

#include <cmath>

#include "render/grid.h"
#include "render/layers.h"
#include "render/plot.h"

namespace {

// Each colour of the dark theme with its light counterpart. The pens' counterparts keep their
// hue where they can and are dark enough for 3:1 on white: a relative luminance of at most 0.3.
struct ThemeColor {
    Rgb dark;
    Rgb light;
};

constexpr ThemeColor kThemeColors[] = {
    {kBackgroundGray, {255, 255, 255}},  {kGridLineColor, {205, 205, 205}},
    {kAxisColor, {40, 40, 40}},          {kNormalAheadColor, {200, 0, 0}},
    {kNormalBehindColor, {140, 0, 0}},   {kTangentAheadColor, {0, 125, 140}},
    {kTangentBehindColor, {0, 128, 60}}, {kCurveColor, {0, 0, 0}},
    {kPedalColor, {160, 120, 0}},        {kInversePedalColor, {200, 100, 0}},
    {kEvoluteColor, {90, 140, 0}},       {kTangentEvoluteColor, {190, 0, 190}},
    {kOrthotomicColor, {210, 40, 120}},  {kCausticColor, {220, 70, 0}},
    {kInverseColor, {40, 80, 220}},      {kInvoluteColor, {120, 60, 200}},
    {kParallelColor, {0, 50, 140}},      {kOsculatingColor, {100, 100, 100}},
};

const ThemeColor* themeColorOf(Rgb dark)
{
    for (const ThemeColor& color : kThemeColors) {
        if (color.dark == dark)
            return &color;
    }
    return nullptr;
}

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

Rgb themedColor(Rgb dark, Theme theme)
{
    if (theme == Theme::Dark)
        return dark;
    const ThemeColor* color = themeColorOf(dark);
    return color != nullptr ? color->light : readableOnWhite(dark);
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
