#include "canvas/raster_canvas.h"

#include "canvas/bitmap_font.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <utility>

namespace {

// Coordinates are 32-bit, so their differences need 64 bits and the products of the line's
// closed form (2 * step * minor delta, up to 2^65) and the ellipse test (up to 2^128) need 128.
__extension__ typedef __int128 Int128;
__extension__ typedef unsigned __int128 UInt128;

constexpr std::uint32_t kOpaque = 0xFF000000u;
constexpr Rgb kInitialPen{0, 0, 0};
constexpr Rgb kInitialBrush{255, 255, 255};
constexpr std::uint64_t kMaxUint64 = ~std::uint64_t{0};
constexpr double kTwoPow64 = 18446744073709551616.0;
// The most pixels whose indices fit the 32-bit paint log.
constexpr std::uint64_t kMaxLoggedPixels = std::uint64_t{1} << 32;

// Floor and ceiling of a / b for b > 0, whatever the sign of a.
Int128 floorDiv(Int128 a, Int128 b)
{
    Int128 q = a / b;
    if (a % b != 0 && a < 0) {
        --q;
    }
    return q;
}

Int128 ceilDiv(Int128 a, Int128 b)
{
    return -floorDiv(-a, b);
}

// The largest s with s * s <= k. The double estimate is off by up to a few thousand for k near
// 2^128; one Newton step brings it within one, and the loops make it exact.
std::uint64_t isqrt(UInt128 k)
{
    if (k == 0) {
        return 0;
    }
    const double estimate = std::sqrt(static_cast<double>(k));
    UInt128 s = estimate >= kTwoPow64 ? kMaxUint64 : static_cast<std::uint64_t>(estimate);
    if (s == 0) {
        s = 1;
    }
    s = (s + k / s) / 2;
    if (s > kMaxUint64) {
        s = kMaxUint64;
    }
    while (s * s > k) {
        --s;
    }
    while (s < kMaxUint64 && (s + 1) * (s + 1) <= k) {
        ++s;
    }
    return static_cast<std::uint64_t>(s);
}

// Pixels [lo, hi] of one row; empty when hi < lo.
struct Span {
    std::int64_t lo = 1;
    std::int64_t hi = 0;

    bool empty() const { return hi < lo; }
};

// The inside pixels of each row of the ellipse inscribed in a non-empty box, by the exact
// integer test documented in the header. All rows' spans are centred on the box's centre, which
// makes the picture symmetric and lets the outline be found from the neighbouring rows' spans.
class EllipseRows {
public:
    EllipseRows(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom)
        : left_(left)
        , top_(top)
        , right_(right)
        , bottom_(bottom)
        , width_(right - left)
        , height_(bottom - top)
    {}

    Span row(std::int64_t y) const
    {
        if (y < top_ || y >= bottom_) {
            return {};
        }
        // Twice the distance of the pixel centre from the centre row; |v| < height_ in the box.
        const std::int64_t v = 2 * y + 1 - top_ - bottom_;
        const UInt128 room = static_cast<UInt128>(height_ - v) * static_cast<UInt128>(height_ + v);
        const UInt128 limit = room * static_cast<UInt128>(width_) * static_cast<UInt128>(width_);
        // Largest u with u^2 * h^2 <= limit, i.e. u * h <= isqrt(limit). It is below width_, so
        // the span stays inside the box.
        const auto u =
            static_cast<std::int64_t>(isqrt(limit) / static_cast<std::uint64_t>(height_));
        const std::int64_t twiceCentre = left_ + right_ - 1;
        return {static_cast<std::int64_t>(ceilDiv(twiceCentre - u, 2)),
                static_cast<std::int64_t>(floorDiv(twiceCentre + u, 2))};
    }

private:
    std::int64_t left_;
    std::int64_t top_;
    std::int64_t right_;
    std::int64_t bottom_;
    std::int64_t width_;
    std::int64_t height_;
};

// The serial of the next canvas: revisions of different canvases never meet.
std::uint64_t nextCanvasSerial()
{
    static std::atomic<std::uint64_t> counter{0};
    return counter.fetch_add(1, std::memory_order_relaxed) + 1;
}

bool fitsPaintLog(int width, int height)
{
    return static_cast<std::uint64_t>(std::max(width, 0)) *
               static_cast<std::uint64_t>(std::max(height, 0)) <=
           kMaxLoggedPixels;
}

// Paints `remaining` + 1 steps of a line from p, the Bresenham walk of LineTo. Logging is chosen
// once per line, so a canvas without a log pays nothing for it per pixel.
template <bool kLogged>
void walkLine(std::uint32_t* p, const std::uint32_t* base, std::int64_t remaining,
              std::ptrdiff_t majorStep, std::ptrdiff_t minorStep, std::int64_t error,
              std::int64_t twoM, std::int64_t twoN, std::uint32_t color, std::uint32_t* indices,
              std::uint32_t* previous)
{
    for (;;) {
        if constexpr (kLogged) {
            *indices++ = static_cast<std::uint32_t>(p - base);
            *previous++ = *p;
        }
        *p = color;
        if (remaining-- == 0) {
            break;
        }
        p += majorStep;
        error += twoM;
        if (error >= twoN) {
            error -= twoN;
            p += minorStep;
        }
    }
}

}  // namespace

RasterCanvas::RasterCanvas(int width, int height)
    : pen_(packRgb(kInitialPen))
    , brush_(packRgb(kInitialBrush))
    , serial_(nextCanvasSerial())
{
    resize(width, height);
}

RasterCanvas::RasterCanvas(const RasterCanvas& other)
    : width_(other.width_)
    , height_(other.height_)
    , pixels_(other.pixels_)
    , pen_(other.pen_)
    , brush_(other.brush_)
    , penX_(other.penX_)
    , penY_(other.penY_)
    , serial_(nextCanvasSerial())
{}

void RasterCanvas::swap(RasterCanvas& other) noexcept
{
    using std::swap;
    swap(width_, other.width_);
    swap(height_, other.height_);
    swap(pixels_, other.pixels_);
    swap(pen_, other.pen_);
    swap(brush_, other.brush_);
    swap(penWidth_, other.penWidth_);
    swap(penX_, other.penX_);
    swap(penY_, other.penY_);
    swap(serial_, other.serial_);
    swap(change_, other.change_);
    // A log follows the canvas it is set on, which must not hold more pixels than it indexes.
    if (log_ != nullptr && !fitsPaintLog(width_, height_))
        log_ = nullptr;
    if (other.log_ != nullptr && !fitsPaintLog(other.width_, other.height_))
        other.log_ = nullptr;
}

RasterCanvas& RasterCanvas::operator=(const RasterCanvas& other)
{
    if (this != &other) {
        pixels_ = other.pixels_;
        width_ = other.width_;
        height_ = other.height_;
        pen_ = other.pen_;
        brush_ = other.brush_;
        penX_ = other.penX_;
        penY_ = other.penY_;
        if (log_ != nullptr && !fitsPaintLog(width_, height_)) {
            log_ = nullptr;
        }
        ++change_;
    }
    return *this;
}

PaintLog::Room PaintLog::extend(std::size_t count)
{
    // Grown by doubling, so the buffers are zeroed only as they grow, not for every call.
    const std::size_t needed = size_ + count;
    if (needed > indices_.size()) {
        const std::size_t grown = std::max(needed, 2 * indices_.size());
        indices_.resize(grown);
        previous_.resize(grown);
    }
    const Room room = {indices_.data() + size_, previous_.data() + size_};
    size_ = needed;
    runEnds_.push_back(needed);
    return room;
}

bool RasterCanvas::setPaintLog(PaintLog* log)
{
    if (log != nullptr && !fitsPaintLog(width_, height_)) {
        log_ = nullptr;
        return false;
    }
    log_ = log;
    return true;
}

void RasterCanvas::logRun(const std::uint32_t* first, std::int64_t count)
{
    if (log_ == nullptr) {
        return;
    }
    const auto index = static_cast<std::uint32_t>(first - pixels_.data());
    const PaintLog::Room logged = log_->extend(static_cast<std::size_t>(count));
    for (std::int64_t i = 0; i < count; ++i) {
        logged.indices[i] = index + static_cast<std::uint32_t>(i);
        logged.previous[i] = first[i];
    }
}

void RasterCanvas::resize(int width, int height)
{
    const int w = std::max(width, 0);
    const int h = std::max(height, 0);
    ++change_;
    // The size changes only once the buffer has it: a buffer that cannot be had leaves the canvas
    // as it was (assign keeps the old pixels when it throws).
    pixels_.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), kOpaque);
    width_ = w;
    height_ = h;
    if (!fitsPaintLog(w, h)) {
        log_ = nullptr;
    }
}

Rgb RasterCanvas::pixel(int x, int y) const
{
    return unpackRgb(pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                             static_cast<std::size_t>(x)]);
}

std::uint32_t RasterCanvas::packRgb(Rgb color)
{
    return kOpaque | (std::uint32_t{color.r} << 16) | (std::uint32_t{color.g} << 8) |
           std::uint32_t{color.b};
}

Rgb RasterCanvas::unpackRgb(std::uint32_t pixel)
{
    return Rgb{static_cast<std::uint8_t>(pixel >> 16), static_cast<std::uint8_t>(pixel >> 8),
               static_cast<std::uint8_t>(pixel)};
}

void RasterCanvas::setPenColor(Rgb color)
{
    pen_ = packRgb(color);
}

void RasterCanvas::setBrushColor(Rgb color)
{
    brush_ = packRgb(color);
}

void RasterCanvas::FillRect(int left, int top, int right, int bottom)
{
    ++change_;
    const std::int64_t x0 = std::max(left, 0);
    const std::int64_t x1 = std::min(right, width_);
    const std::int64_t y0 = std::max(top, 0);
    const std::int64_t y1 = std::min(bottom, height_);
    if (x1 <= x0 || y1 <= y0) {
        return;
    }
    for (std::int64_t y = y0; y < y1; ++y) {
        std::uint32_t* row = pixels_.data() + y * width_;
        logRun(row + x0, x1 - x0);
        std::fill(row + x0, row + x1, brush_);
    }
}

void RasterCanvas::MoveTo(int x, int y)
{
    penX_ = x;
    penY_ = y;
}

void RasterCanvas::LineTo(int x, int y)
{
    ++change_;
    const std::int64_t fromX = penX_;
    const std::int64_t fromY = penY_;
    penX_ = x;
    penY_ = y;

    if (penWidth_ > 1) {
        wideLineTo(fromX, fromY, x, y);
        return;
    }
    const std::int64_t dx = x - fromX;
    const std::int64_t dy = y - fromY;
    const bool xMajor = std::llabs(dx) >= std::llabs(dy);
    const std::int64_t n = std::llabs(xMajor ? dx : dy);
    if (n == 0) {
        return;
    }
    const std::int64_t m = std::llabs(xMajor ? dy : dx);
    const std::int64_t majorStart = xMajor ? fromX : fromY;
    const std::int64_t minorStart = xMajor ? fromY : fromX;
    const std::int64_t majorSign = (xMajor ? dx : dy) < 0 ? -1 : 1;
    const std::int64_t minorSign = (xMajor ? dy : dx) < 0 ? -1 : 1;
    const std::int64_t majorSize = xMajor ? width_ : height_;
    const std::int64_t minorSize = xMajor ? height_ : width_;

    // The steps i in [first, last] whose pixel is inside the buffer. Both coordinates are
    // monotone in i, so each one's visible steps form a range found by exact division. A line
    // whose two ends lie inside needs none of it: that is the common case, and the 128-bit
    // divisions would otherwise dominate the cost of a short segment.
    Int128 first = 0;
    Int128 last = n - 1;
    const bool inside = fromX >= 0 && fromX < width_ && fromY >= 0 && fromY < height_ && x >= 0 &&
                        x < width_ && y >= 0 && y < height_;
    if (!inside) {
        auto keepSteps = [&](Int128 lo, Int128 hi) {
            first = std::max(first, lo);
            last = std::min(last, hi);
        };
        if (majorSign > 0) {
            keepSteps(-majorStart, majorSize - 1 - majorStart);
        } else {
            keepSteps(majorStart - (majorSize - 1), majorStart);
        }
        // Minor offset q(i) = floor((2im + n) / 2n) must lie in [qLo, qHi].
        const Int128 qLo = minorSign > 0 ? -minorStart : minorStart - (minorSize - 1);
        const Int128 qHi = minorSign > 0 ? minorSize - 1 - minorStart : minorStart;
        if (m == 0) {
            if (qLo > 0 || qHi < 0) {
                return;
            }
        } else {
            // q(i) >= qLo  <=>  2im >= 2n qLo - n;   q(i) <= qHi  <=>  2im <= 2n qHi + n - 1.
            keepSteps(ceilDiv(2 * n * qLo - n, 2 * m), floorDiv(2 * n * qHi + n - 1, 2 * m));
        }
        if (first > last) {
            return;
        }
    }

    // Start the incremental walk at the first visible step: the error term is the remainder of
    // the closed form's division there, so the walk reproduces the closed form exactly.
    const std::int64_t twoN = 2 * n;
    const std::int64_t twoM = 2 * m;
    std::int64_t error = n;  // the remainder at step 0, where the minor offset is 0
    std::int64_t minorOffset = 0;
    if (first != 0) {
        const Int128 numerator = 2 * first * m + n;
        error = static_cast<std::int64_t>(numerator % twoN);
        minorOffset = static_cast<std::int64_t>(numerator / twoN);
    }
    const std::int64_t major = majorStart + majorSign * static_cast<std::int64_t>(first);
    const std::int64_t minor = minorStart + minorSign * minorOffset;
    const std::int64_t px = xMajor ? major : minor;
    const std::int64_t py = xMajor ? minor : major;
    const std::ptrdiff_t stride = width_;
    const std::ptrdiff_t majorStep = xMajor ? majorSign : majorSign * stride;
    const std::ptrdiff_t minorStep = xMajor ? minorSign * stride : minorSign;

    std::uint32_t* const base = pixels_.data();
    std::uint32_t* p = base + py * stride + px;
    const auto remaining = static_cast<std::int64_t>(last - first);
    if (log_ != nullptr) {
        const PaintLog::Room logged = log_->extend(static_cast<std::size_t>(remaining) + 1);
        walkLine<true>(p, base, remaining, majorStep, minorStep, error, twoM, twoN, pen_,
                       logged.indices, logged.previous);
    } else {
        walkLine<false>(p, base, remaining, majorStep, minorStep, error, twoM, twoN, pen_, nullptr,
                        nullptr);
    }
}

void RasterCanvas::Ellipse(int left, int top, int right, int bottom)
{
    ++change_;
    if (right <= left || bottom <= top) {
        return;
    }
    const EllipseRows rows(left, top, right, bottom);
    const std::int64_t y0 = std::max(top, 0);
    const std::int64_t y1 = std::min(bottom, height_);
    for (std::int64_t y = y0; y < y1; ++y) {
        const Span span = rows.row(y);
        if (span.empty()) {
            continue;
        }
        // The brush interior is the part of the span whose four neighbours are inside too.
        const Span above = rows.row(y - 1);
        const Span below = rows.row(y + 1);
        const std::int64_t lo = std::max({span.lo + 1, above.lo, below.lo});
        const std::int64_t hi = std::min({span.hi - 1, above.hi, below.hi});
        if (above.empty() || below.empty() || hi < lo) {
            paintSpan(y, span.lo, span.hi, pen_);
            continue;
        }
        paintSpan(y, span.lo, lo - 1, pen_);
        paintSpan(y, lo, hi, brush_);
        paintSpan(y, hi + 1, span.hi, pen_);
    }
}

void RasterCanvas::setPenWidth(int width)
{
    penWidth_ = std::max(width, 1);
}

void RasterCanvas::wideLineTo(std::int64_t fromX, std::int64_t fromY, std::int64_t toX,
                              std::int64_t toY)
{
    const std::int64_t dx = toX - fromX;
    const std::int64_t dy = toY - fromY;
    const bool xMajor = std::llabs(dx) >= std::llabs(dy);
    const std::int64_t n = std::llabs(xMajor ? dx : dy);
    if (n == 0)
        return;
    const std::int64_t m = std::llabs(xMajor ? dy : dx);
    const std::int64_t before = (penWidth_ - 1) / 2;
    const std::int64_t after = penWidth_ / 2;
    const std::int64_t majorStart = xMajor ? fromX : fromY;
    const std::int64_t minorStart = xMajor ? fromY : fromX;
    const std::int64_t majorSign = (xMajor ? dx : dy) < 0 ? -1 : 1;
    const std::int64_t minorSign = (xMajor ? dy : dx) < 0 ? -1 : 1;
    const std::int64_t majorSize = xMajor ? width_ : height_;
    const std::int64_t minorSize = xMajor ? height_ : width_;

    // The steps whose square reaches the buffer: those whose pixel lies in the buffer grown by
    // the square's reach, found by exact division as for the thin line.
    Int128 first = 0;
    Int128 last = n - 1;
    const auto keepSteps = [&](Int128 lo, Int128 hi) {
        first = std::max(first, lo);
        last = std::min(last, hi);
    };
    // The grown buffer on each axis, as the lowest and highest coordinate of a reaching pixel.
    const Int128 majorLo = -after;
    const Int128 majorHi = majorSize - 1 + before;
    const Int128 minorLo = -after;
    const Int128 minorHi = minorSize - 1 + before;
    if (majorSign > 0)
        keepSteps(majorLo - majorStart, majorHi - majorStart);
    else
        keepSteps(majorStart - majorHi, majorStart - majorLo);
    const Int128 qLo = minorSign > 0 ? minorLo - minorStart : minorStart - minorHi;
    const Int128 qHi = minorSign > 0 ? minorHi - minorStart : minorStart - minorLo;
    if (m == 0) {
        if (qLo > 0 || qHi < 0)
            return;
    } else {
        keepSteps(ceilDiv(2 * n * qLo - n, 2 * m), floorDiv(2 * n * qHi + n - 1, 2 * m));
    }
    for (Int128 i = first; i <= last; ++i) {
        const auto offset = static_cast<std::int64_t>((2 * i * m + n) / (2 * n));
        const std::int64_t major = majorStart + majorSign * static_cast<std::int64_t>(i);
        const std::int64_t minor = minorStart + minorSign * offset;
        const std::int64_t px = xMajor ? major : minor;
        const std::int64_t py = xMajor ? minor : major;
        for (std::int64_t y = std::max<std::int64_t>(py - before, 0);
             y <= std::min<std::int64_t>(py + after, height_ - 1); ++y)
            paintSpan(y, px - before, px + after, pen_);
    }
}

void RasterCanvas::TextOut(int x, int y, std::string_view text, int pixelSize)
{
    ++change_;
    if (pixelSize < 1)
        return;
    const std::int64_t size = pixelSize;
    std::int64_t cellLeft = x;
    for (const char c : text) {
        const std::uint8_t* rows = glyphRows(c);
        for (int row = 0; rows != nullptr && row < kGlyphHeight; ++row) {
            // Each run of set bits of the row is one span per pixel row it covers.
            int column = 0;
            while (column < kGlyphWidth) {
                const auto set = [&](int i) {
                    return ((rows[row] >> (kGlyphWidth - 1 - i)) & 1) != 0;
                };
                if (!set(column)) {
                    ++column;
                    continue;
                }
                int end = column;
                while (end < kGlyphWidth && set(end))
                    ++end;
                const std::int64_t x0 = cellLeft + column * size;
                const std::int64_t x1 = cellLeft + end * size - 1;
                for (std::int64_t dy = 0; dy < size; ++dy) {
                    const std::int64_t py = std::int64_t{y} + row * size + dy;
                    if (py >= 0 && py < height_)
                        paintSpan(py, x0, x1, pen_);
                }
                column = end;
            }
        }
        cellLeft += kGlyphAdvance * size;
    }
}

void RasterCanvas::paintSpan(std::int64_t y, std::int64_t x0, std::int64_t x1, std::uint32_t color)
{
    const std::int64_t from = std::max<std::int64_t>(x0, 0);
    const std::int64_t to = std::min<std::int64_t>(x1, width_ - 1);
    if (to < from) {
        return;
    }
    std::uint32_t* row = pixels_.data() + y * width_;
    logRun(row + from, to + 1 - from);
    std::fill(row + from, row + to + 1, color);
}
