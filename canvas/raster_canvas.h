#pragma once

#include "canvas/canvas.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The pixels a RasterCanvas painted while it logged into this: the index y * width + x of every
// pixel painted, once for each time, in the order painted, with the colour the pixel had just
// before (so painting them back in reverse order undoes the painting).
//
// The indices come in runs, each the pixels of one straight piece in the order painted: the
// visible pixels of a line, or a span of one row. Each pixel of a run is a neighbour of the one
// before (one step along x, y or both), every step the same way along each axis. Run k ends at
// index runEnds()[k] (exclusive) of the log and starts where run k - 1 ends.
class PaintLog {
public:
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const std::uint32_t* begin() const { return indices_.data(); }
    const std::uint32_t* end() const { return indices_.data() + size_; }
    std::uint32_t operator[](std::size_t i) const { return indices_[i]; }
    // The colour pixel [i] had before it was painted, as the canvas keeps it (0xFFRRGGBB).
    std::uint32_t previous(std::size_t i) const { return previous_[i]; }
    const std::vector<std::size_t>& runEnds() const { return runEnds_; }
    // Forgets the indices, keeping the room they took.
    void clear()
    {
        size_ = 0;
        runEnds_.clear();
    }

private:
    friend class RasterCanvas;
    // Room for a run of `count` more indices and previous colours, which the caller fills.
    struct Room {
        std::uint32_t* indices;
        std::uint32_t* previous;
    };
    Room extend(std::size_t count);

    std::vector<std::uint32_t> indices_;
    std::vector<std::uint32_t> previous_;
    std::size_t size_ = 0;
    std::vector<std::size_t> runEnds_;
};

// A canvas that paints into its own 32-bit pixel buffer. Each pixel is 0xFFRRGGBB, rows top to
// bottom with a stride of exactly width() pixels: the layout of QImage::Format_RGB32, so the
// window can show the buffer without copying it.
//
// A fresh canvas is all black, the pen is at (0, 0), the pen colour is black and the brush colour
// is white (the window system's defaults for a new device context).
//
// Every call accepts any 32-bit coordinates: what falls outside the buffer is clipped, the pixels
// that remain are exactly those the unclipped shape would have, and the cost of a call depends
// only on how much of the shape is visible.
//
// LineTo paints the Bresenham line from the pen (x0, y0) to (x1, y1) without its end pixel. With
// n the larger of |x1 - x0| and |y1 - y0| (the major axis; x when they are equal) and m the
// smaller, step i = 0 .. n - 1 paints the pixel at major0 + i on the major axis and
// minor0 + round_half_up(i * m / n) on the minor one, both moving towards the end point.
//
// Ellipse paints the pixels whose centres lie in the ellipse inscribed in the box
// [left, right) x [top, bottom). With w = right - left and h = bottom - top, pixel (x, y) is
// inside when
//     (2x + 1 - left - right)^2 * h^2 + (2y + 1 - top - bottom)^2 * w^2 <= w^2 * h^2,
// evaluated exactly in integers: the set is symmetric left to right and top to bottom within the
// box. Inside pixels with a 4-neighbour outside take the pen colour, the rest the brush colour.
//
// With a pen wider than one pixel, LineTo paints, for each pixel (x, y) of that line, the square
// [x - (w - 1) / 2, x + w / 2] x [y - (w - 1) / 2, y + w / 2] of the pen width w, one row at a
// time.
//
// For redrawing only what changed in a frame the canvas can log the pixels it paints, and tells by
// its revision whether its pixels may have changed since a given moment.
class RasterCanvas : public Canvas {
public:
    // Negative sizes count as zero. A zero-sized canvas accepts every call and paints nothing.
    explicit RasterCanvas(int width = 0, int height = 0);
    // A copy has the pixels, pen and colours of the original, a revision of its own and no log.
    RasterCanvas(const RasterCanvas& other);
    RasterCanvas& operator=(const RasterCanvas& other);
    // Exchanges everything but the paint logs with `other`, the revisions too: a frame drawn into
    // one canvas is then shown from the other without a copy, and whatever knew the frame by its
    // revision still knows it.
    void swap(RasterCanvas& other) noexcept;

    // Reallocates the buffer, all black. The pen and the colours are kept. Throws std::bad_alloc,
    // leaving the canvas unchanged, when the buffer cannot be had.
    void resize(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    const std::uint32_t* data() const { return pixels_.data(); }
    // Writable pixels: taking them counts as a change of the revision.
    std::uint32_t* data()
    {
        ++change_;
        return pixels_.data();
    }

    // The pixels as they are now: a new value after every call that may change one (painting,
    // resize, the writable data()), and never the value of another canvas of the process.
    struct Revision {
        std::uint64_t canvas = 0;
        std::uint64_t change = 0;

        friend bool operator==(Revision a, Revision b)
        {
            return a.canvas == b.canvas && a.change == b.change;
        }
        friend bool operator!=(Revision a, Revision b) { return !(a == b); }
    };
    Revision revision() const { return {serial_, change_}; }

    // While a log is set, every painting call appends to it what it paints (see PaintLog); the
    // pixels themselves are painted exactly as without it. Null (the default) turns logging off;
    // the caller owns the log. Refused, turning logging off and returning false, for a canvas of
    // more than 2^32 pixels, whose indices do not fit; resize to such a size turns it off too.
    bool setPaintLog(PaintLog* log);
    bool logging() const { return log_ != nullptr; }

    // Precondition: 0 <= x < width(), 0 <= y < height().
    Rgb pixel(int x, int y) const;

    static std::uint32_t packRgb(Rgb color);
    static Rgb unpackRgb(std::uint32_t pixel);

    void setPenColor(Rgb color) override;
    void setBrushColor(Rgb color) override;
    void setPenWidth(int width) override;
    void FillRect(int left, int top, int right, int bottom) override;
    void MoveTo(int x, int y) override;
    void LineTo(int x, int y) override;
    void Ellipse(int left, int top, int right, int bottom) override;
    void TextOut(int x, int y, std::string_view text, int pixelSize) override;

private:
    // Paints the pixels of row y with x in [x0, x1], clipped to the buffer; y must be visible.
    void paintSpan(std::int64_t y, std::int64_t x0, std::int64_t x1, std::uint32_t color);
    // LineTo with a pen wider than one pixel: the thin line's pixels stamped with squares.
    void wideLineTo(std::int64_t fromX, std::int64_t fromY, std::int64_t toX, std::int64_t toY);
    // Logs the `count` pixels from `first` on, when logging: called before they are painted.
    void logRun(const std::uint32_t* first, std::int64_t count);

    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint32_t> pixels_;
    std::uint32_t pen_;
    std::uint32_t brush_;
    int penWidth_ = 1;
    int penX_ = 0;
    int penY_ = 0;
    PaintLog* log_ = nullptr;
    std::uint64_t serial_;
    std::uint64_t change_ = 0;
};
