#include "canvas/raster_canvas.h"
#include "canvas/svg_canvas.h"
#include "canvas/trace_canvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using Pixel = std::pair<int, int>;  // (x, y)
using Pixels = std::vector<Pixel>;

// Products of the line's closed form need more than 64 bits.
__extension__ typedef __int128 Int128;

constexpr int kMinInt = std::numeric_limits<int>::min();
constexpr int kMaxInt = std::numeric_limits<int>::max();

constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kBackground{0, 0, 96};
constexpr Rgb kPen{255, 0, 0};
constexpr Rgb kBrush{128, 128, 128};

// A canvas cleared to kBackground, pen kPen, brush kBrush.
RasterCanvas preparedCanvas(int width, int height)
{
    RasterCanvas canvas(width, height);
    canvas.setBrushColor(kBackground);
    canvas.FillRect(0, 0, width, height);
    canvas.setPenColor(kPen);
    canvas.setBrushColor(kBrush);
    return canvas;
}

// Every pixel that is not kBackground, in row-major order.
Pixels paintedPixels(const RasterCanvas& canvas)
{
    Pixels pixels;
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            if (canvas.pixel(x, y) != kBackground) {
                pixels.emplace_back(x, y);
            }
        }
    }
    return pixels;
}

// Whether the line from (x0, y0) to (x1, y1) paints (px, py), straight from the definition:
// step i along the major axis, round_half_up(i * m / n) along the minor one.
bool onLine(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1, std::int64_t px,
            std::int64_t py)
{
    const std::int64_t dx = x1 - x0;
    const std::int64_t dy = y1 - y0;
    const bool xMajor = std::llabs(dx) >= std::llabs(dy);
    const std::int64_t n = std::llabs(xMajor ? dx : dy);
    const std::int64_t m = std::llabs(xMajor ? dy : dx);
    const std::int64_t majorSign = (xMajor ? dx : dy) < 0 ? -1 : 1;
    const std::int64_t minorSign = (xMajor ? dy : dx) < 0 ? -1 : 1;
    const std::int64_t i = ((xMajor ? px - x0 : py - y0)) * majorSign;
    if (n == 0 || i < 0 || i >= n) {
        return false;
    }
    const Int128 twoN = 2 * static_cast<Int128>(n);
    const auto offset = static_cast<std::int64_t>((2 * static_cast<Int128>(i) * m + n) / twoN);
    return (xMajor ? py - y0 : px - x0) == minorSign * offset;
}

// Pixel (x, y) of `window` must equal pixel (x + dx, y + dy) of `whole`, or the background where
// that lies outside `whole`.
void expectWindowMatches(const RasterCanvas& whole, const RasterCanvas& window, int dx, int dy)
{
    for (int y = 0; y < window.height(); ++y) {
        for (int x = 0; x < window.width(); ++x) {
            const int wx = x + dx;
            const int wy = y + dy;
            const bool covered = wx >= 0 && wx < whole.width() && wy >= 0 && wy < whole.height();
            const Rgb expected = covered ? whole.pixel(wx, wy) : kBackground;
            ASSERT_EQ(window.pixel(x, y), expected) << "window pixel " << x << "," << y;
        }
    }
}

// A random int32 from one of the ranges that matter: near a small canvas, far off, anywhere, or
// one of the extremes.
int randomCoordinate(std::mt19937& rng)
{
    static constexpr int kExtremes[] = {kMinInt, kMinInt + 1, kMaxInt - 1, kMaxInt, 0, -1};
    switch (std::uniform_int_distribution<int>(0, 3)(rng)) {
    case 0:
        return std::uniform_int_distribution<int>(-40, 140)(rng);
    case 1:
        return std::uniform_int_distribution<int>(-1'000'000, 1'000'000)(rng);
    case 2:
        return std::uniform_int_distribution<int>(kMinInt, kMaxInt)(rng);
    default:
        return kExtremes[std::uniform_int_distribution<int>(
            0, static_cast<int>(std::size(kExtremes)) - 1)(rng)];
    }
}

TEST(RasterCanvas, StartsBlackWithRgb32Layout)
{
    RasterCanvas canvas(3, 2);
    ASSERT_EQ(canvas.width(), 3);
    ASSERT_EQ(canvas.height(), 2);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(canvas.data()[i], 0xFF000000u);
    }
    // The default brush is white; the stride is the width.
    canvas.FillRect(2, 1, 3, 2);
    EXPECT_EQ(canvas.data()[1 * 3 + 2], 0xFFFFFFFFu);
    EXPECT_EQ(RasterCanvas::packRgb(Rgb{0x12, 0x34, 0x56}), 0xFF123456u);
    EXPECT_EQ(RasterCanvas::unpackRgb(0xFF123456u), (Rgb{0x12, 0x34, 0x56}));

    canvas.resize(4, 1);
    EXPECT_EQ(canvas.width(), 4);
    EXPECT_EQ(canvas.height(), 1);
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(canvas.pixel(x, 0), kBlack);
    }
}

TEST(RasterCanvas, LineLeavesEndPixelAndPenMovesToIt)
{
    RasterCanvas canvas = preparedCanvas(8, 8);
    canvas.MoveTo(3, 3);
    canvas.LineTo(3, 3);
    EXPECT_TRUE(paintedPixels(canvas).empty()) << "a line to the pen position paints nothing";

    // A closed square: each corner is painted once, by the side that starts there.
    canvas.MoveTo(1, 1);
    canvas.LineTo(4, 1);
    canvas.LineTo(4, 3);
    canvas.LineTo(1, 3);
    canvas.LineTo(1, 1);
    const Pixels expected = {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {1, 2},
                             {4, 2}, {1, 3}, {2, 3}, {3, 3}, {4, 3}};
    EXPECT_EQ(paintedPixels(canvas), expected);

    canvas = preparedCanvas(8, 8);
    canvas.MoveTo(1, 1);
    canvas.LineTo(5, 1);
    EXPECT_EQ(canvas.pixel(5, 1), kBackground);
    EXPECT_EQ(canvas.pixel(4, 1), kPen);
}

TEST(RasterCanvas, LinePixelsFollowRoundHalfUp)
{
    struct Case {
        int x0, y0, x1, y1;
        Pixels pixels;  // in drawing order
    };
    // Minor offsets for (4, 1): round(i / 4) = 0, 0, 1, 1 (i = 2 is a half, rounded up).
    const Case cases[] = {
        {5, 5, 9, 5, {{5, 5}, {6, 5}, {7, 5}, {8, 5}}},
        {5, 5, 1, 5, {{5, 5}, {4, 5}, {3, 5}, {2, 5}}},
        {5, 5, 5, 8, {{5, 5}, {5, 6}, {5, 7}}},
        {5, 5, 5, 2, {{5, 5}, {5, 4}, {5, 3}}},
        {5, 5, 8, 8, {{5, 5}, {6, 6}, {7, 7}}},
        {5, 5, 2, 8, {{5, 5}, {4, 6}, {3, 7}}},
        {5, 5, 9, 6, {{5, 5}, {6, 5}, {7, 6}, {8, 6}}},
        {5, 5, 9, 4, {{5, 5}, {6, 5}, {7, 4}, {8, 4}}},
        {5, 5, 1, 6, {{5, 5}, {4, 5}, {3, 6}, {2, 6}}},
        {5, 5, 1, 4, {{5, 5}, {4, 5}, {3, 4}, {2, 4}}},
        {5, 5, 6, 9, {{5, 5}, {5, 6}, {6, 7}, {6, 8}}},
        {5, 5, 4, 9, {{5, 5}, {5, 6}, {4, 7}, {4, 8}}},
        {5, 5, 6, 1, {{5, 5}, {5, 4}, {6, 3}, {6, 2}}},
        {5, 5, 4, 1, {{5, 5}, {5, 4}, {4, 3}, {4, 2}}},
        // 2i/5 = 0, 0.4, 0.8, 1.2, 1.6
        {5, 5, 10, 7, {{5, 5}, {6, 5}, {7, 6}, {8, 6}, {9, 7}}},
        // Halves round up along the direction of travel, so a line and its reverse differ.
        {0, 0, 2, 1, {{0, 0}, {1, 1}}},
        {2, 1, 0, 0, {{2, 1}, {1, 0}}},
        // A diagonal going up to the right.
        {0, 9, 3, 6, {{0, 9}, {1, 8}, {2, 7}}},
    };
    for (const Case& c : cases) {
        RasterCanvas canvas = preparedCanvas(12, 12);
        canvas.MoveTo(c.x0, c.y0);
        canvas.LineTo(c.x1, c.y1);
        Pixels expected = c.pixels;
        std::sort(expected.begin(), expected.end(), [](Pixel a, Pixel b) {
            return std::make_pair(a.second, a.first) < std::make_pair(b.second, b.first);
        });
        EXPECT_EQ(paintedPixels(canvas), expected)
            << "line " << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1;
        for (const Pixel& p : c.pixels) {
            EXPECT_TRUE(onLine(c.x0, c.y0, c.x1, c.y1, p.first, p.second));
        }
    }
}

TEST(RasterCanvas, ClippedLineMatchesUnclippedLine)
{
    constexpr int kWholeWidth = 160;
    constexpr int kWholeHeight = 120;
    constexpr int kWindowWidth = 37;
    constexpr int kWindowHeight = 23;
    std::mt19937 rng(20240611);
    std::uniform_int_distribution<int> wholeX(0, kWholeWidth - 1);
    std::uniform_int_distribution<int> wholeY(0, kWholeHeight - 1);
    std::uniform_int_distribution<int> offset(-20, 150);
    for (int trial = 0; trial < 400; ++trial) {
        const int x0 = wholeX(rng), y0 = wholeY(rng), x1 = wholeX(rng), y1 = wholeY(rng);
        const int dx = offset(rng), dy = offset(rng);
        RasterCanvas whole = preparedCanvas(kWholeWidth, kWholeHeight);
        whole.MoveTo(x0, y0);
        whole.LineTo(x1, y1);
        RasterCanvas window = preparedCanvas(kWindowWidth, kWindowHeight);
        window.MoveTo(x0 - dx, y0 - dy);
        window.LineTo(x1 - dx, y1 - dy);
        SCOPED_TRACE(::testing::Message() << "line " << x0 << "," << y0 << " -> " << x1 << "," << y1
                                          << " window at " << dx << "," << dy);
        expectWindowMatches(whole, window, dx, dy);
    }
}

// Lines with ends anywhere in int32, most of them through the canvas: the painted pixels must be
// exactly the definition's pixels that fall on the canvas.
TEST(RasterCanvas, FarOffLinesPaintExactlyTheirVisiblePixels)
{
    constexpr int kWidth = 64;
    constexpr int kHeight = 48;
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> insideX(0, kWidth - 1);
    std::uniform_int_distribution<int> insideY(0, kHeight - 1);
    std::uniform_real_distribution<double> beyond(0.0, 1.5);
    const auto clampToInt = [](double v) {
        return static_cast<int>(std::clamp(v, double{kMinInt}, double{kMaxInt}));
    };

    std::vector<std::pair<Pixel, Pixel>> lines = {
        {{kMinInt, kMinInt}, {kMaxInt, kMaxInt}},
        {{kMaxInt, kMaxInt}, {kMinInt, kMinInt}},
        {{kMinInt, 0}, {kMaxInt, 0}},
        {{0, kMaxInt}, {0, kMinInt}},
        {{kMinInt, kMaxInt}, {kMaxInt, kMinInt}},
        {{kMinInt, 5}, {kMaxInt, 6}},
        {{10, 10}, {kMaxInt, 11}},
        {{10, 10}, {kMinInt, kMaxInt}},
    };
    for (int trial = 0; trial < 1500; ++trial) {
        // Through a visible point p from a random far end a, continued past p by a random amount.
        const double px = insideX(rng), py = insideY(rng);
        const int ax = randomCoordinate(rng), ay = randomCoordinate(rng);
        const double t = beyond(rng);
        const int bx = clampToInt(px + t * (px - ax));
        const int by = clampToInt(py + t * (py - ay));
        lines.push_back({{ax, ay}, {bx, by}});
        lines.push_back({{randomCoordinate(rng), randomCoordinate(rng)},
                         {randomCoordinate(rng), randomCoordinate(rng)}});
    }

    std::size_t paintedTotal = 0;
    for (const auto& [from, to] : lines) {
        RasterCanvas canvas = preparedCanvas(kWidth, kHeight);
        canvas.MoveTo(from.first, from.second);
        canvas.LineTo(to.first, to.second);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const bool expected = onLine(from.first, from.second, to.first, to.second, x, y);
                paintedTotal += expected ? 1 : 0;
                ASSERT_EQ(canvas.pixel(x, y), expected ? kPen : kBackground)
                    << "pixel " << x << "," << y << " of line " << from.first << "," << from.second
                    << " -> " << to.first << "," << to.second;
            }
        }
    }
    // Most lines cross the canvas; make sure the comparison was not of empty pictures.
    EXPECT_GT(paintedTotal, lines.size() * 10);
}

// A wide pen stamps every pixel of the thin line with a width x width square, the extra row and
// column of an even width right and down: pixel (px, py) is painted when some pixel of the thin
// line lies within the square's reach of it. Lines through, along and beyond the edges.
TEST(RasterCanvas, WideLinesStampEveryPixelOfTheThinLine)
{
    constexpr int kSide = 24;
    std::mt19937 rng(20261216);
    std::uniform_int_distribution<int> end(-6, kSide + 5);
    for (const int width : {2, 3, 6}) {
        const int before = (width - 1) / 2;
        const int after = width / 2;
        for (int trial = 0; trial < 150; ++trial) {
            const int x0 = end(rng), y0 = end(rng), x1 = end(rng), y1 = end(rng);
            RasterCanvas canvas = preparedCanvas(kSide, kSide);
            canvas.setPenWidth(width);
            canvas.MoveTo(x0, y0);
            canvas.LineTo(x1, y1);
            Pixels expected;
            for (int y = 0; y < kSide; ++y) {
                for (int x = 0; x < kSide; ++x) {
                    bool stamped = false;
                    // The thin pixel whose square covers (x, y) lies up to `after` left and up
                    // of it and `before` right and down.
                    for (int sy = y - after; sy <= y + before && !stamped; ++sy) {
                        for (int sx = x - after; sx <= x + before && !stamped; ++sx)
                            stamped = onLine(x0, y0, x1, y1, sx, sy);
                    }
                    if (stamped)
                        expected.emplace_back(x, y);
                }
            }
            ASSERT_EQ(paintedPixels(canvas), expected)
                << "width " << width << ", line " << x0 << "," << y0 << " -> " << x1 << "," << y1;
        }
    }
    // A pen of width 1 (or less) is the thin line.
    RasterCanvas thin = preparedCanvas(12, 12);
    thin.setPenWidth(0);
    thin.MoveTo(1, 1);
    thin.LineTo(9, 4);
    RasterCanvas plain = preparedCanvas(12, 12);
    plain.MoveTo(1, 1);
    plain.LineTo(9, 4);
    EXPECT_EQ(paintedPixels(thin), paintedPixels(plain));
}

TEST(RasterCanvas, FillRectIsHalfOpenAndClipped)
{
    struct Case {
        int left, top, right, bottom;
    };
    const Case cases[] = {
        {2, 1, 5, 3},    // inside
        {0, 0, 10, 8},   // exactly the canvas
        {-3, -2, 2, 2},  // over the top left corner
        {7, 6, 30, 40},  // over the bottom right corner
        {kMinInt, kMinInt, kMaxInt, kMaxInt},
        {kMinInt, 3, 4, kMaxInt},
        {3, 3, 3, 7},  // empty: no width
        {3, 3, 7, 3},  // empty: no height
        {6, 2, 4, 5},  // inverted
        {kMaxInt, kMaxInt, kMinInt, kMinInt},
        {10, 0, kMaxInt, 8},       // just right of the canvas
        {kMinInt, kMinInt, 0, 0},  // just above and left of it
    };
    for (const Case& c : cases) {
        RasterCanvas canvas = preparedCanvas(10, 8);
        canvas.FillRect(c.left, c.top, c.right, c.bottom);
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 10; ++x) {
                const bool inside = x >= c.left && x < c.right && y >= c.top && y < c.bottom;
                ASSERT_EQ(canvas.pixel(x, y), inside ? kBrush : kBackground)
                    << "pixel " << x << "," << y << " of rect " << c.left << "," << c.top << ","
                    << c.right << "," << c.bottom;
            }
        }
    }
}

TEST(RasterCanvas, MarkerIsARoundClosedRing)
{
    // The plot's 10x10 marker about (7, 7): Ellipse(qx - 5, qy - 5, qx + 5, qy + 5).
    const std::vector<std::string> expected = {
        "..............",  //
        "..............",  //
        ".....####.....",  //
        "...##oooo##...",  //
        "...#oooooo#...",  //
        "..#oooooooo#..",  //
        "..#oooooooo#..",  //
        "..#oooooooo#..",  //
        "..#oooooooo#..",  //
        "...#oooooo#...",  //
        "...##oooo##...",  //
        ".....####.....",  //
        "..............",  //
        "..............",  //
    };
    RasterCanvas canvas = preparedCanvas(14, 14);
    canvas.Ellipse(2, 2, 12, 12);
    std::vector<std::string> picture;
    for (int y = 0; y < canvas.height(); ++y) {
        std::string row;
        for (int x = 0; x < canvas.width(); ++x) {
            const Rgb p = canvas.pixel(x, y);
            row += p == kPen ? '#' : p == kBrush ? 'o' : p == kBackground ? '.' : '?';
        }
        picture.push_back(row);
    }
    EXPECT_EQ(picture, expected);
}

// Shape properties of the rule for boxes of many proportions: inside the box, symmetric, pen
// exactly where a 4-neighbour is outside, and about the area of the true ellipse.
TEST(RasterCanvas, EllipseIsSymmetricOutlinedAndInsideItsBox)
{
    constexpr int kMargin = 3;
    const std::pair<int, int> sizes[] = {{1, 1},   {1, 5},  {5, 1},  {2, 2},   {3, 3},
                                         {2, 9},   {3, 7},  {10, 2}, {10, 10}, {11, 6},
                                         {40, 25}, {7, 30}, {64, 1}, {63, 64}};
    for (const auto& [w, h] : sizes) {
        SCOPED_TRACE(::testing::Message() << "box " << w << "x" << h);
        RasterCanvas canvas = preparedCanvas(w + 2 * kMargin, h + 2 * kMargin);
        const int left = kMargin, top = kMargin, right = left + w, bottom = top + h;
        canvas.Ellipse(left, top, right, bottom);
        const auto inside = [&](int x, int y) {
            return x >= 0 && y >= 0 && x < canvas.width() && y < canvas.height() &&
                   canvas.pixel(x, y) != kBackground;
        };
        int count = 0;
        for (int y = 0; y < canvas.height(); ++y) {
            for (int x = 0; x < canvas.width(); ++x) {
                const Rgb p = canvas.pixel(x, y);
                if (p == kBackground) {
                    continue;
                }
                ++count;
                ASSERT_TRUE(x >= left && x < right && y >= top && y < bottom) << x << "," << y;
                ASSERT_EQ(p, canvas.pixel(left + right - 1 - x, y)) << x << "," << y;
                ASSERT_EQ(p, canvas.pixel(x, top + bottom - 1 - y)) << x << "," << y;
                const bool allNeighboursInside =
                    inside(x - 1, y) && inside(x + 1, y) && inside(x, y - 1) && inside(x, y + 1);
                ASSERT_EQ(p, allNeighboursInside ? kBrush : kPen) << x << "," << y;
            }
        }
        const double area = std::acos(-1.0) * w * h / 4;
        EXPECT_LE(std::abs(count - area), w + h) << count << " pixels";
    }
}

TEST(RasterCanvas, ClippedEllipseMatchesUnclippedEllipse)
{
    constexpr int kWholeWidth = 120;
    constexpr int kWholeHeight = 100;
    std::mt19937 rng(31337);
    std::uniform_int_distribution<int> coordinateX(0, kWholeWidth);
    std::uniform_int_distribution<int> coordinateY(0, kWholeHeight);
    std::uniform_int_distribution<int> offset(-20, 110);
    for (int trial = 0; trial < 300; ++trial) {
        int l = coordinateX(rng), r = coordinateX(rng), t = coordinateY(rng), b = coordinateY(rng);
        if (l > r) {
            std::swap(l, r);
        }
        if (t > b) {
            std::swap(t, b);
        }
        const int dx = offset(rng), dy = offset(rng);
        RasterCanvas whole = preparedCanvas(kWholeWidth, kWholeHeight);
        whole.Ellipse(l, t, r, b);
        RasterCanvas window = preparedCanvas(29, 17);
        window.Ellipse(l - dx, t - dy, r - dx, b - dy);
        SCOPED_TRACE(::testing::Message() << "box " << l << "," << t << "," << r << "," << b
                                          << " window at " << dx << "," << dy);
        expectWindowMatches(whole, window, dx, dy);
    }
}

TEST(RasterCanvas, HugeAndEmptyEllipses)
{
    constexpr int kSize = 50;
    struct Case {
        int left, top, right, bottom;
        Rgb topRow;  // colour of the canvas's row 0
        Rgb rest;    // colour of every other row
    };
    const Case cases[] = {
        // The centre of the int32 plane: the canvas is deep inside.
        {kMinInt, kMinInt, kMaxInt, kMaxInt, kBrush, kBrush},
        // The flat top of a huge ellipse: row 0 spans +-31622 pixels around x = 0.
        {-1'000'000'000, 0, 1'000'000'000, 2'000'000'000, kPen, kBrush},
        // A huge box's corner lies outside its ellipse.
        {0, 0, kMaxInt, kMaxInt, kBackground, kBackground},
        {kMinInt, kMinInt, kSize, kSize, kBackground, kBackground},
        // Empty and inverted boxes.
        {5, 5, 5, 20, kBackground, kBackground},
        {5, 5, 20, 5, kBackground, kBackground},
        {20, 5, 5, 20, kBackground, kBackground},
        {kMaxInt, kMaxInt, kMinInt, kMinInt, kBackground, kBackground},
        {kMaxInt, 0, kMinInt, kSize, kBackground, kBackground},
    };
    for (const Case& c : cases) {
        RasterCanvas canvas = preparedCanvas(kSize, kSize);
        canvas.Ellipse(c.left, c.top, c.right, c.bottom);
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                ASSERT_EQ(canvas.pixel(x, y), y == 0 ? c.topRow : c.rest)
                    << "pixel " << x << "," << y << " of box " << c.left << "," << c.top << ","
                    << c.right << "," << c.bottom;
            }
        }
    }
}

// No call, whatever its arguments, may write outside the buffer (AddressSanitizer builds catch
// the write itself) or overflow (UndefinedBehaviorSanitizer).
TEST(RasterCanvas, AnyArgumentsStayInsideTheBuffer)
{
    const std::pair<int, int> sizes[] = {{0, 0}, {0, 5}, {5, 0}, {1, 1}, {7, 5}, {33, 17}};
    std::mt19937 rng(99);
    for (const auto& [w, h] : sizes) {
        RasterCanvas canvas = preparedCanvas(w, h);
        for (int call = 0; call < 3000; ++call) {
            const int a = randomCoordinate(rng), b = randomCoordinate(rng);
            const int c = randomCoordinate(rng), d = randomCoordinate(rng);
            switch (call % 4) {
            case 0:
                canvas.FillRect(a, b, c, d);
                break;
            case 1:
                canvas.MoveTo(a, b);
                break;
            case 2:
                canvas.LineTo(a, b);
                break;
            default:
                canvas.Ellipse(a, b, c, d);
                break;
            }
        }
        EXPECT_EQ(canvas.width(), w);
        EXPECT_EQ(canvas.height(), h);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const Rgb p = canvas.pixel(x, y);
                ASSERT_TRUE(p == kBackground || p == kPen || p == kBrush);
            }
        }
    }
}

TEST(TraceCanvas, RecordsEachCallAsOneLine)
{
    TraceCanvas trace;
    trace.setBrushColor({128, 128, 128});
    trace.FillRect(0, 0, 640, 480);
    trace.setPenColor({255, 0, 7});
    trace.MoveTo(-3, 12);
    trace.LineTo(kMaxInt, kMinInt);
    trace.Ellipse(2, 3, 12, 13);
    EXPECT_EQ(trace.text(), "brush 128 128 128\n"
                            "fill 0 0 640 480\n"
                            "pen 255 0 7\n"
                            "move -3 12\n"
                            "line 2147483647 -2147483648\n"
                            "ellipse 2 3 12 13\n");
    trace.clear();
    EXPECT_EQ(trace.text(), "");
    trace.LineTo(1, 1);
    EXPECT_EQ(trace.text(), "line 1 1\n");
}

const char kSvgHeader[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
                          "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"40\" "
                          "height=\"30\" viewBox=\"0 0 40 30\">\n";

TEST(SvgCanvas, JoinedLinesBecomeOnePathEach)
{
    SvgCanvas svg(40, 30);
    svg.setBrushColor({128, 128, 128});
    svg.FillRect(0, 0, 40, 30);
    svg.setPenColor({255, 0, 0});
    svg.MoveTo(1, 2);
    svg.LineTo(10, 2);
    svg.LineTo(10, 2);  // paints nothing
    svg.LineTo(10, 12);
    svg.setPenColor({255, 0, 0});  // no change: the run goes on
    svg.LineTo(-1, 12);
    svg.setPenColor({0, 0, 255});  // a new run from the pen position
    svg.LineTo(-1, 20);
    svg.MoveTo(5, 5);  // a run without lines
    svg.MoveTo(20, 20);
    svg.LineTo(25, 25);
    svg.setBrushColor({0, 255, 0});
    svg.Ellipse(30, 10, 40, 20);
    svg.LineTo(3, 3);  // still open when the document is made
    const std::string expected =
        std::string(kSvgHeader) +
        "<rect x=\"0\" y=\"0\" width=\"40\" height=\"30\" fill=\"#808080\"/>\n"
        "<path d=\"M 1.5 2.5 L 10.5 2.5 L 10.5 12.5 L -0.5 12.5\" fill=\"none\" "
        "stroke=\"#ff0000\" stroke-width=\"1\"/>\n"
        "<path d=\"M -0.5 12.5 L -0.5 20.5\" fill=\"none\" stroke=\"#0000ff\" "
        "stroke-width=\"1\"/>\n"
        "<path d=\"M 20.5 20.5 L 25.5 25.5\" fill=\"none\" stroke=\"#0000ff\" "
        "stroke-width=\"1\"/>\n"
        "<ellipse cx=\"35\" cy=\"15\" rx=\"4.5\" ry=\"4.5\" fill=\"#00ff00\" stroke=\"#0000ff\" "
        "stroke-width=\"1\"/>\n"
        "<path d=\"M 25.5 25.5 L 3.5 3.5\" fill=\"none\" stroke=\"#0000ff\" "
        "stroke-width=\"1\"/>\n"
        "</svg>\n";
    EXPECT_EQ(svg.document(), expected);
    EXPECT_EQ(svg.document(), expected) << "making the document must not change the canvas";
}

TEST(SvgCanvas, CallsThatPaintNothingAddNothing)
{
    SvgCanvas svg(40, 30);
    svg.FillRect(5, 5, 5, 10);
    svg.FillRect(9, 5, 3, 10);
    svg.Ellipse(5, 5, 10, 5);
    svg.MoveTo(kMinInt, kMaxInt);
    svg.LineTo(kMinInt, kMaxInt);
    svg.setPenColor({1, 2, 3});
    svg.setBrushColor({4, 5, 6});
    EXPECT_EQ(svg.document(), std::string(kSvgHeader) + "</svg>\n");
}

}  // namespace
