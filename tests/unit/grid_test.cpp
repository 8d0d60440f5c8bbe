// The axes and grid: the 1-2-5 step, the numbers written exactly, the axes at the pixels of the
// world origin, and numbers that never overlap or leave the picture.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "canvas/bitmap_font.h"
#include "canvas/raster_canvas.h"
#include "canvas/trace_canvas.h"
#include "curves/typed_construction.h"
#include "render/grid.h"
#include "render/layer_table.h"
#include "render/plot.h"
#include "render/theme.h"
#include "view/window_state.h"

namespace {

// The layers' pens in the dark theme, from their rows.
constexpr Rgb kCurveColor = kLayers[layerIndex("curve")].color;

constexpr int kCircle = 0;  // its own window: -3 .. 3 on both axes

TEST(GridStep, IsTheSmallestOneTwoFiveStepAtLeastFortyPixelsApart)
{
    // By hand: 40 pixels are 40 / ppu world units, rounded up the ladder 1, 2, 5, 10, ...
    const struct {
        double pixelsPerUnit;
        std::int64_t mantissa;
        int exponent;
    } cases[] = {
        {100.0, 5, -1},   // 0.4 units: 0.5
        {40.0, 1, 0},     // exactly 1
        {39.0, 2, 0},     // just over 1
        {1.0, 5, 1},      // 40 units: 50
        {2000.0, 2, -2},  // 0.02
        {1e-6, 5, 7},     // 4e7: 5e7
        {1e9, 5, -8},     // 4e-8: 5e-8
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pixelsPerUnit);
        const GridStep step = gridStep(c.pixelsPerUnit);
        EXPECT_EQ(step.mantissa, c.mantissa);
        EXPECT_EQ(step.exponent, c.exponent);
    }
    // Across many magnitudes, against every step of the ladder tried in turn.
    for (double ppu = 1e-12; ppu < 1e12; ppu *= 1.37) {
        SCOPED_TRACE(ppu);
        const GridStep step = gridStep(ppu);
        const double spacing = step.size * ppu;
        EXPECT_GE(spacing, kGridMinSpacing);
        EXPECT_LT(spacing, kGridMaxSpacing);
        double smallest = 0.0;
        for (int exponent = -20; exponent <= 20 && smallest == 0.0; ++exponent) {
            for (const double mantissa : {1.0, 2.0, 5.0}) {
                const double size = mantissa * std::pow(10.0, exponent);
                if (smallest == 0.0 && size * ppu >= 40.0)
                    smallest = size;
            }
        }
        EXPECT_DOUBLE_EQ(step.size, smallest);
    }
    for (const double bad : {0.0, -1.0, std::nan(""), HUGE_VAL})
        EXPECT_EQ(gridStep(bad).mantissa, 0) << bad;
}

TEST(GridNumber, WritesIndexTimesStepExactlyInTheFontsCharacters)
{
    const struct {
        std::int64_t index;
        std::int64_t mantissa;
        int exponent;
        const char* text;
    } cases[] = {
        {0, 5, -3, "0"},      {3, 1, 0, "3"},         {-2, 5, -1, "-1"},
        {1, 5, -2, "0.05"},   {-3, 2, -1, "-0.6"},    {7, 2, 3, "14000"},
        {13, 5, -3, "0.065"}, {1, 1, -6, "0.000001"}, {1, 1, 9, "1000000000"},
        {3, 1, -7, "3e-7"},   {13, 5, -8, "6.5e-7"},  {4, 5, 9, "2e10"},
        {-1, 2, -7, "-2e-7"}, {21, 1, 9, "2.1e10"},   {-7, 5, -1, "-3.5"},
    };
    for (const auto& c : cases) {
        char text[kGridNumberCapacity];
        const int length = gridNumber(c.index, {c.mantissa, c.exponent, 0.0}, text);
        EXPECT_EQ(std::string(text, length), c.text)
            << c.index << " x " << c.mantissa << "e" << c.exponent;
        for (int i = 0; i < length; ++i)
            EXPECT_NE(glyphRows(text[i]), nullptr) << text;
    }
}

// A window on the circle with only the grid on.
class GridTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        w.loadCurves();
        w.makeCurrent(kCircle);
        w.scene.layers = layersNamed({"grid"});
    }

    WindowState w;
};

TEST_F(GridTest, TheAxesLieOnThePixelsOfTheWorldOrigin)
{
    // Zoom 1 and pan (0.75, -0.5) on 600 x 600: x from -2.25 to 3.75, y from -3.5 to 2.5, 100
    // pixels a unit. So x = 0 is column 225, and y = 0 is row 600 - 350 = 250.
    w.setPanOffset(0.75, -0.5);
    RasterCanvas canvas(600, 600);
    renderPlot(w.scene, {&canvas, 600, 600});
    const auto axisPixels = [&](int x0, int y0, int dx, int dy, int count) {
        int n = 0;
        for (int i = 0; i < count; ++i)
            n += canvas.pixel(x0 + i * dx, y0 + i * dy) == kAxisColor;
        return n;
    };
    EXPECT_EQ(axisPixels(225, 0, 0, 1, 600), 600);
    EXPECT_EQ(axisPixels(0, 250, 1, 0, 600), 600);
    // Only there: the columns and rows beside them are not lines of the axis colour.
    for (const int beside : {224, 226})
        EXPECT_LT(axisPixels(beside, 0, 0, 1, 600), 100) << "column " << beside;
    for (const int beside : {249, 251})
        EXPECT_LT(axisPixels(0, beside, 1, 0, 600), 100) << "row " << beside;
    // Under everything: the curve is drawn over the grid.
    w.scene.layers = layersNamed({"grid", "curve"});
    renderPlot(w.scene, {&canvas, 600, 600});
    // The unit circle crosses the x axis at x = 1: column 325.
    EXPECT_EQ(canvas.pixel(325, 250), kCurveColor);
}

TEST_F(GridTest, GridLinesAreFortyToAHundredPixelsApartAtAnyZoom)
{
    for (const double zoom : {1.0, 1.25, 3.7, 0.05, 1e4, 2e-5}) {
        SCOPED_TRACE(zoom);
        w.setZoom(zoom);
        RasterCanvas canvas(800, 400);
        renderPlot(w.scene, {&canvas, 800, 400});
        // The grid lines cross the bottom row, as do the y axis and nothing else.
        std::vector<int> columns;
        for (int x = 0; x < 800; ++x) {
            const Rgb c = canvas.pixel(x, 399);
            if (c == kGridLineColor || c == kAxisColor)
                columns.push_back(x);
        }
        ASSERT_GE(columns.size(), 2u);
        for (std::size_t i = 1; i < columns.size(); ++i) {
            const int apart = columns[i] - columns[i - 1];
            // Truncation to whole pixels moves each line by less than one.
            EXPECT_GE(apart, kGridMinSpacing - 1) << columns[i];
            EXPECT_LE(apart, kGridMaxSpacing + 1) << columns[i];
        }
    }
}

struct NumberBox {
    int left, top, right, bottom;
    std::string text;
    int size;
};

// The numbers a pass writes, as boxes of the bitmap font.
std::vector<NumberBox> numberBoxes(const std::string& trace)
{
    std::vector<NumberBox> boxes;
    std::istringstream lines(trace);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream in(line);
        std::string verb;
        int x = 0, y = 0, size = 0;
        std::string text;
        if (!(in >> verb) || verb != "text")
            continue;
        in >> x >> y >> size >> text;
        const int wide = static_cast<int>(text.size()) * kGlyphAdvance - 1;
        boxes.push_back({x, y, x + wide * size, y + kGlyphHeight * size, text, size});
    }
    return boxes;
}

TEST_F(GridTest, NumbersNeitherOverlapNorLeaveThePicture)
{
    const struct {
        int width, height;
        double zoom, panX, panY;
    } views[] = {
        {475, 455, 1, 0, 0},       {800, 400, 1, 0, 0},     {60, 40, 1, 0, 0},
        {475, 455, 1e6, 0.3, 0.2}, {475, 455, 1e-6, 0, 0},  {475, 455, 2, 10, 10},
        {475, 455, 2, -10, -10},   {300, 900, 0.37, 1, -2}, {475, 455, 1e3, 1234.5, -0.001},
        {20, 12, 1, 0, 0},         {1, 1, 1, 0, 0},         {475, 455, 1, 2.9, 2.9},
    };
    // Wider lines write larger numbers, each pixel of the font the line width wide.
    struct Case {
        int width, height;
        double zoom, panX, panY;
        int lineWidth;
    };
    std::vector<Case> cases;
    for (const auto& v : views) {
        for (const int lineWidth : {1, 2, 3})
            cases.push_back({v.width, v.height, v.zoom, v.panX, v.panY, lineWidth});
    }
    for (const Case& v : cases) {
        const int lineWidth = v.lineWidth;
        SCOPED_TRACE(std::to_string(v.width) + "x" + std::to_string(v.height) + " zoom " +
                     std::to_string(v.zoom) + " pan " + std::to_string(v.panX) + " line width " +
                     std::to_string(lineWidth));
        w.setZoom(v.zoom);
        w.setPanOffset(v.panX, v.panY);
        w.scene.lineWidth = lineWidth;
        TraceCanvas canvas;
        renderPlot(w.scene, {&canvas, v.width, v.height});
        const std::vector<NumberBox> boxes = numberBoxes(canvas.text());
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            const NumberBox& a = boxes[i];
            EXPECT_EQ(a.size, lineWidth) << a.text;
            EXPECT_GE(a.left, 0) << a.text;
            EXPECT_GE(a.top, 0) << a.text;
            EXPECT_LE(a.right, v.width) << a.text;
            EXPECT_LE(a.bottom, v.height) << a.text;
            for (std::size_t j = i + 1; j < boxes.size(); ++j) {
                const NumberBox& b = boxes[j];
                const bool apart = a.right <= b.left || b.right <= a.left || a.bottom <= b.top ||
                                   b.bottom <= a.top;
                EXPECT_TRUE(apart) << a.text << " and " << b.text;
            }
        }
        if (v.width >= 300 && v.height >= 300) {
            EXPECT_GE(boxes.size(), 4u) << "a picture this size has numbers on both axes";
        }
    }
}

TEST(BitmapFont, GlyphsArePaintedCellByCellAndScaled)
{
    // "1-" as the font draws it, by hand: '#' painted, one blank column between the cells.
    const char* const expected[kGlyphHeight] = {
        "..#........", ".##........", "..#........", "..#...####.",
        "..#........", "..#........", ".###.......",
    };
    const Rgb pen = {10, 20, 30};
    for (const int size : {1, 2}) {
        SCOPED_TRACE(size);
        RasterCanvas canvas(40, 30);
        canvas.setPenColor(pen);
        canvas.TextOut(3, 2, "1-", size);
        for (int y = 0; y < 30; ++y) {
            for (int x = 0; x < 40; ++x) {
                const int fx = (x - 3) / size;
                const int fy = (y - 2) / size;
                const bool inside = x >= 3 && y >= 2 && fy < kGlyphHeight && fx < 11;
                const bool painted = inside && expected[fy][fx] == '#';
                EXPECT_EQ(canvas.pixel(x, y) == pen, painted) << x << "," << y;
            }
        }
    }
    // Off the canvas on any side, clipped and not a fault.
    RasterCanvas small(4, 4);
    small.TextOut(-3, -5, "8.8e-8", 3);
    small.TextOut(2, 2, "0123456789", 1);
}

// The WCAG contrast ratio of a colour with white: 1.05 / (L + 0.05), L the relative luminance of
// the colour's linearised sRGB channels.
double contrastWithWhite(int r, int g, int b)
{
    const auto linear = [](int channel) {
        const double c = channel / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    const double luminance = 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
    return 1.05 / (luminance + 0.05);
}

TEST_F(GridTest, TheLightThemeDrawsEveryPenAtThreeToOneOnWhite)
{
    EXPECT_NEAR(contrastWithWhite(0, 0, 0), 21.0, 1e-9);
    EXPECT_NEAR(contrastWithWhite(255, 255, 255), 1.0, 1e-9);
    LayerSet everything = allLayers();
    everything.set(layerIndex("grid"));
    w.scene.layers = everything;
    w.scene.pedalPoint = {0.3, 0.2, 0};
    w.scene.theme = Theme::Light;
    // A construction in a colour of its own, and one in the palette's.
    w.scene.constructions = {
        {"name = mid; x = (px + qx)/2; y = (py + qy)/2; colour = #7fffd4", true},
        {"name = pink; x = px + 0.1; y = py", true},
    };
    for (const int curve : {kCircle, 5, 13}) {
        w.makeCurrent(curve);
        SCOPED_TRACE(w.currentCurve()->name);
        TraceCanvas canvas;
        renderPlot(w.scene, {&canvas, 300, 200});
        std::istringstream lines(canvas.text());
        std::string line;
        int pens = 0;
        bool backgroundWhite = false;
        while (std::getline(lines, line)) {
            std::istringstream in(line);
            std::string verb;
            int r = 0, g = 0, b = 0;
            in >> verb >> r >> g >> b;
            if (verb == "brush" && !backgroundWhite)
                backgroundWhite = r == 255 && g == 255 && b == 255;
            // The grid's lines are meant to be light; everything else must stand out.
            if (verb != "pen" || Rgb{std::uint8_t(r), std::uint8_t(g), std::uint8_t(b)} ==
                                     themedColor(kGridLineColor, Theme::Light))
                continue;
            ++pens;
            EXPECT_GE(contrastWithWhite(r, g, b), 3.0) << line;
        }
        EXPECT_TRUE(backgroundWhite);
        EXPECT_GE(pens, 10);
    }
    // The dark theme is the one every picture had: no colour changes.
    for (const LayerKind& layer : kLayers)
        EXPECT_EQ(themedColor(layer.color, Theme::Dark), layer.color) << layer.name;
    EXPECT_EQ(themedColor(kBackgroundGray, Theme::Light), (Rgb{255, 255, 255}));
}

// Each layer alone, in each theme, draws with the pens of its own row and no other.
TEST_F(GridTest, EachLayerDrawsInTheThemesPensOfItsOwnRow)
{
    w.scene.pedalPoint = {0.3, 0.2, 0};
    for (const Theme theme : {Theme::Dark, Theme::Light}) {
        w.scene.theme = theme;
        for (const LayerKind& layer : kLayers) {
            if (!layer.builtFromCurve)
                continue;
            SCOPED_TRACE(std::string(layer.name) + (theme == Theme::Light ? " light" : " dark"));
            w.scene.layers = layersNamed({layer.name});
            TraceCanvas canvas;
            renderPlot(w.scene, {&canvas, 300, 200});
            const Rgb own = theme == Theme::Light ? layer.lightColor : layer.color;
            const Rgb second = theme == Theme::Light ? layer.lightBehindColor : layer.behindColor;
            std::istringstream lines(canvas.text());
            std::string line;
            int pens = 0;
            while (std::getline(lines, line)) {
                std::istringstream in(line);
                std::string verb;
                int r = 0, g = 0, b = 0;
                in >> verb >> r >> g >> b;
                if (verb != "pen")
                    continue;
                const Rgb pen{std::uint8_t(r), std::uint8_t(g), std::uint8_t(b)};
                EXPECT_TRUE(pen == own || (layer.twoPens && pen == second)) << line;
                ++pens;
            }
            EXPECT_GE(pens, 1);
        }
    }
    // Every light pen stands out on white, drawn or not.
    for (const LayerKind& layer : kLayers) {
        for (const Rgb pen :
             {layer.lightColor, layer.twoPens ? layer.lightBehindColor : layer.lightColor})
            EXPECT_GE(contrastWithWhite(pen.r, pen.g, pen.b), 3.0) << layer.name;
    }
}

// The hue of an sRGB colour in degrees, 0 .. 360, by the hexagon of HSV; -1 for a grey.
double hueOf(Rgb c)
{
    const double r = c.r;
    const double g = c.g;
    const double b = c.b;
    const double high = std::fmax(r, std::fmax(g, b));
    const double low = std::fmin(r, std::fmin(g, b));
    if (high == low)
        return -1.0;
    const double span = high - low;
    double hue = 0.0;
    if (high == r)
        hue = 60.0 * std::fmod((g - b) / span + 6.0, 6.0);
    else if (high == g)
        hue = 60.0 * ((b - r) / span + 2.0);
    else
        hue = 60.0 * ((r - g) / span + 4.0);
    return hue;
}

double hueDistance(double a, double b)
{
    const double d = std::fabs(a - b);
    return std::fmin(d, 360.0 - d);
}

TEST(ThemedConstructionColour, IsTheSameHueAtThreeToOneOnWhiteAndNoDarkerThanNeeded)
{
    const Rgb colours[] = {
        {0x7F, 0xFF, 0xD4},  // aquamarine: 1.22:1 as it is
        {0xFF, 0x4F, 0x9A},  // the palette's pink
        {0xB0, 0xFF, 0x70},  // light green
        {250, 250, 0},       // yellow
        {0, 250, 0},         // green
        {255, 254, 253},     // nearly white, a hue all the same
        {200, 200, 200},     // grey
        {254, 254, 254},     // white but for a step
        {1, 1, 1},           // black but for a step: reads already
        {255, 0, 0},         // red: 4:1 already
        {0, 0, 139},         // dark blue
        {120, 60, 200},      // already dark enough
    };
    for (const Rgb c : colours) {
        SCOPED_TRACE(testing::Message() << int(c.r) << "," << int(c.g) << "," << int(c.b));
        const Rgb light = themedColor(c, Theme::Light);
        EXPECT_EQ(light, readableOnWhite(c));
        EXPECT_EQ(themedColor(c, Theme::Dark), c);
        const double contrast = contrastWithWhite(light.r, light.g, light.b);
        EXPECT_GE(contrast, 3.0);
        if (contrastWithWhite(c.r, c.g, c.b) >= 3.0) {
            EXPECT_EQ(light, c);
            continue;
        }
        // Lightened no further than one step of a channel past 3:1.
        EXPECT_LT(contrast, 3.1);
        const double hue = hueOf(c);
        if (hue < 0.0) {
            EXPECT_EQ(light.r, light.g);
            EXPECT_EQ(light.g, light.b);
        } else {
            // Each channel is rounded to the nearest: a step of 255 in a hexagon of 6 x 60
            // degrees, over the darkened colour's span.
            const double span =
                std::max({light.r, light.g, light.b}) - std::min({light.r, light.g, light.b});
            EXPECT_LE(hueDistance(hueOf(light), hue), 60.0 / span + 1e-9);
        }
    }
}

TEST(ThemedConstructionColour, ThePaletteReadsInTheLightThemeInHuesApart)
{
    constexpr std::size_t kPaletteSize = 6;
    std::vector<double> hues;
    for (std::size_t i = 0; i < kPaletteSize; ++i) {
        const std::uint32_t c = paletteColour(i);
        const Rgb dark = {std::uint8_t(c >> 16), std::uint8_t(c >> 8), std::uint8_t(c)};
        const Rgb light = themedColor(dark, Theme::Light);
        EXPECT_GE(contrastWithWhite(light.r, light.g, light.b), 3.0) << i;
        hues.push_back(hueOf(light));
    }
    EXPECT_EQ(paletteColour(kPaletteSize), paletteColour(0));
    for (std::size_t i = 0; i < hues.size(); ++i) {
        for (std::size_t j = i + 1; j < hues.size(); ++j)
            EXPECT_GE(hueDistance(hues[i], hues[j]), 10.0) << i << " and " << j;
    }
}

TEST(LayerTable, AllIsEveryLayerBuiltFromTheCurveAndNotTheGridOrLegend)
{
    EXPECT_FALSE(allLayers().test(layerIndex("grid")));
    EXPECT_FALSE(allLayers().test(layerIndex("legend")));
    EXPECT_TRUE(allLayers().test(layerIndex("curve")));
    EXPECT_EQ(layerIndex("grid"), 0u) << "drawn first, under everything";
    EXPECT_EQ(layerIndex("legend"), kLayerCount - 1) << "drawn last, over everything";
}

TEST_F(GridTest, TheLegendNamesEachLayerThatIsOnInsideThePicture)
{
    w.scene.layers = layersNamed({"grid", "curve", "pedal", "osculating", "legend"});
    w.scene.pedalPoint = {0.3, 0.2, 0};
    // The legend grows with the line width: its margins, rows and font, each pixel of them the
    // line width wide. The rows that fit, by hand: 4 + 4 of margin and padding above, as much
    // below, and rows of 7 + 3 less the last gap of 3, all times the line width.
    const struct {
        AreaSize area;
        int lineWidth;
        std::size_t rows;
    } cases[] = {
        {{475, 455}, 1, 3}, {{475, 455}, 2, 3}, {{475, 455}, 3, 3},
        {{200, 40}, 1, 2},  {{200, 40}, 2, 0},  {{30, 30}, 1, 0},
    };
    for (const auto& c : cases) {
        const AreaSize area = c.area;
        SCOPED_TRACE(std::to_string(area.width) + "x" + std::to_string(area.height) +
                     " line width " + std::to_string(c.lineWidth));
        w.scene.lineWidth = c.lineWidth;
        TraceCanvas canvas;
        renderPlot(w.scene, {&canvas, area.width, area.height});
        const std::string trace = canvas.text();
        // The legend is the last thing drawn, from its box in the corner on: its captions
        // follow the grid's numbers.
        const std::string corner = std::to_string(4 * c.lineWidth);
        const std::size_t from = trace.rfind("\nfill " + corner + " " + corner + " ");
        if (c.rows == 0) {
            EXPECT_EQ(from, std::string::npos) << "no room for a row";
            continue;
        }
        ASSERT_NE(from, std::string::npos);
        const std::vector<NumberBox> captions = numberBoxes(trace.substr(from));
        std::vector<std::string> names;
        for (const NumberBox& caption : captions) {
            EXPECT_EQ(caption.size, c.lineWidth);
            names.push_back(caption.text);
            EXPECT_GE(caption.left, 0);
            EXPECT_LE(caption.right, area.width);
            EXPECT_LE(caption.bottom, area.height);
        }
        // The first word of each caption, in the table's order; as many rows as fit.
        const std::vector<std::string> all = {"CURVE", "PEDAL", "OSCULATING"};
        EXPECT_EQ(names, std::vector<std::string>(all.begin(), all.begin() + c.rows));
        for (std::size_t i = 1; i < captions.size(); ++i)
            EXPECT_GE(captions[i].top, captions[i - 1].bottom);
    }
}

}  // namespace
