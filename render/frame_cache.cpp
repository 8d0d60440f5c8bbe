#include "render/frame_cache.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "render/break_rule.h"
#include "render/layers.h"
#include "render/plot.h"

namespace {

// The high half of a 64 x 64-bit product.
__extension__ typedef unsigned __int128 UInt128;

// The side of the square tiles the changed region is made of, in pixels: small enough that a
// drag presents little more than it changed, large enough that a curve across the area makes
// few rectangles.
constexpr int kTileShift = 3;
constexpr int kTileSide = 1 << kTileShift;
// The paint log's pixel indices are 32-bit: a larger canvas is always drawn whole.
constexpr std::uint64_t kMaxCachedPixels = std::uint64_t{1} << 32;

// Appends the bytes of each value to a key.
class KeyWriter {
public:
    explicit KeyWriter(std::vector<unsigned char>& bytes)
        : bytes_(bytes)
    {}

    template <typename T> void add(T value)
    {
        static_assert(std::is_arithmetic_v<T>, "only plain numbers have no padding");
        unsigned char raw[sizeof value];
        std::memcpy(raw, &value, sizeof value);
        bytes_.insert(bytes_.end(), raw, raw + sizeof value);
    }
    void add(const Point3& p)
    {
        add(p.x);
        add(p.y);
        add(p.z);
    }
    void add(const PixelPoint3& p)
    {
        add(p.x);
        add(p.y);
        add(p.z);
    }
    // The text up to its terminating zero, and the zero, within `bound` bytes.
    void addText(const char* text, std::size_t bound)
    {
        const void* zero = std::memchr(text, 0, bound);
        const char* end = zero != nullptr ? static_cast<const char*>(zero) : text + bound;
        bytes_.insert(bytes_.end(), text, end);
        bytes_.push_back(0);
    }

private:
    std::vector<unsigned char>& bytes_;
};

// Everything but Q that the pass reads, for the frame of `window` (after its startPass) over a
// width x height area.
void writeKey(const WindowState& window, int width, int height, std::vector<unsigned char>& key)
{
    key.clear();
    KeyWriter writer(key);
    const qv_curve& curve = *window.currentCurve;
    writer.add(reinterpret_cast<std::uintptr_t>(&curve));
    writer.add(curve.tMin);
    writer.add(curve.tMax);
    writer.add(curve.tStep);
    writer.add(curve.boxMin);
    writer.add(curve.boxMax);
    writer.addText(curve.name, sizeof curve.name);
    writer.addText(curve.formula, sizeof curve.formula);
    writer.addText(curve.description, sizeof curve.description);
    writer.add(curve.paramCount);
    for (int i = 0; i < curve.paramCount && curve.params; ++i)
        writer.add(curve.params[i].value);

    writer.add(window.tMin);
    writer.add(window.tMax);
    writer.add(window.tStep);
    writer.add(window.viewMin);
    writer.add(window.viewMax);
    writer.add(window.viewSize);
    writer.add(window.screenMin);
    writer.add(window.screenMax);
    writer.add(window.screenSize);
    writer.add(window.scale);
    writer.add(window.zoom);
    writer.add(window.panOffset);
    writer.add(window.tangentLength);
    writer.add(window.normalLength);
    writer.add(window.inverseRadius);
    writer.add(window.offsetDistance);
    for (const LayerDrawing& layer : kLayerDrawings)
        writer.add(window.*layer.on);
    writer.add(width);
    writer.add(height);
}

std::uint64_t bitsOf(double value)
{
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The canvas logs what it paints into `log` for the lifetime of this value.
class PaintLogScope {
public:
    PaintLogScope(RasterCanvas& canvas, PaintLog& log)
        : canvas_(canvas)
    {
        canvas_.setPaintLog(&log);
    }
    ~PaintLogScope() { canvas_.setPaintLog(nullptr); }
    PaintLogScope(const PaintLogScope&) = delete;
    PaintLogScope& operator=(const PaintLogScope&) = delete;

private:
    RasterCanvas& canvas_;
};

ChangedRegion wholeArea(int width, int height)
{
    ChangedRegion region;
    if (width > 0 && height > 0)
        region.rects.push_back({0, 0, width, height});
    return region;
}

}  // namespace

FrameCache::FrameCache() = default;

FrameCache::~FrameCache() = default;

void FrameCache::invalidate()
{
    valid_ = false;
    key_.clear();
    samples_.reset(nullptr);
}

ChangedRegion FrameCache::draw(WindowState& window, const DrawingArea& area,
                               const LayerSwitches& switches)
{
    if (area.canvas == nullptr || window.currentCurve == nullptr) {
        invalidate();
        return {};
    }
    auto* canvas = dynamic_cast<RasterCanvas*>(area.canvas);
    if (canvas == nullptr || canvas->width() != area.width || canvas->height() != area.height ||
        static_cast<std::uint64_t>(canvas->width()) * static_cast<std::uint64_t>(canvas->height()) >
            kMaxCachedPixels) {
        invalidate();
        renderPlot(window, area, switches);
        return wholeArea(area.width, area.height);
    }
    const int width = area.width;
    const int height = area.height;

    window.startPass(width, height, switches);
    writeKey(window, width, height, nextKey_);
    if (!valid_ || nextKey_ != key_ || canvas->revision() != canvasRevision_) {
        key_.swap(nextKey_);
        drawWhole(window, *canvas, width, height);
        rememberFrame(window.pedalPoint, *canvas);
        return wholeArea(width, height);
    }
    const Point3& q = window.pedalPoint;
    if (bitsOf(q.x) == qBits_[0] && bitsOf(q.y) == qBits_[1] && bitsOf(q.z) == qBits_[2])
        return {};
    ChangedRegion changed = drawQLayers(window, *canvas, width, height);
    rememberFrame(q, *canvas);
    return changed;
}

void FrameCache::rememberFrame(const Point3& q, const RasterCanvas& canvas)
{
    qBits_[0] = bitsOf(q.x);
    qBits_[1] = bitsOf(q.y);
    qBits_[2] = bitsOf(q.z);
    canvasRevision_ = canvas.revision();
}

void FrameCache::drawWhole(WindowState& window, RasterCanvas& canvas, int width, int height)
{
    valid_ = false;
    const WindowState& w = window;
    samples_.reset(w.currentCurve);
    covers_.clear();
    coverRuns_.clear();
    tilesAcross_ = (width + kTileSide - 1) / kTileSide;
    tilesDown_ = (height + kTileSide - 1) / kTileSide;
    wordsPerTileRow_ = static_cast<int>((tilesAcross_ + kBitsPerWord - 1) / kBitsPerWord);
    for (QPixels& set : qPixels_) {
        set.log.clear();
        set.tiles.assign(static_cast<std::size_t>(wordsPerTileRow_) * tilesDown_, 0);
    }
    QPixels& shown = qPixels_[shown_];

    // The pass as renderPlot runs it, the curve asked in the same order; the logs of the layers
    // that depend on Q and of those they lie under are taken between its layers.
    canvas.setBrushColor(kBackgroundGray);
    canvas.FillRect(0, 0, width, height);
    WorkPoints work;
    PlotPass pass{w, samples_, w.screenMapping(), canvas, breakThreshold(width, height), work};
    bool sawQLayer = false;
    int position = 0;
    for (const LayerDrawing& layer : kLayerDrawings) {
        if (w.*layer.on) {
            if (layer.dependsOnQ) {
                sawQLayer = true;
                const PaintLogScope log(canvas, shown.log);
                layer.draw(pass);
            } else if (sawQLayer) {
                coverLog_.clear();
                {
                    const PaintLogScope log(canvas, coverLog_);
                    layer.draw(pass);
                }
                keepCover(canvas, position);
            } else {
                layer.draw(pass);
            }
        }
        ++position;
    }
    markTiles(shown.log, width, shown.tiles);
    samples_.serve();
    valid_ = true;
}

void FrameCache::keepCover(const RasterCanvas& canvas, int position)
{
    const std::uint32_t* pixels = canvas.data();
    const std::size_t begin = covers_.size();
    for (const std::uint32_t p : coverLog_)
        covers_.push_back({p, pixels[p]});
    coverRuns_.push_back({position, begin, covers_.size()});
}

ChangedRegion FrameCache::drawQLayers(WindowState& window, RasterCanvas& canvas, int width,
                                      int height)
{
    const WindowState& w = window;
    QPixels& last = qPixels_[shown_];
    QPixels& now = qPixels_[1 - shown_];
    std::uint32_t* pixels = canvas.data();

    // What the last frame's layers that depend on Q painted is undone, last first: each pixel
    // gets back what it held before the first of them painted it. For a pixel that no layer
    // not depending on Q paints after one that does, that is its colour in a frame without
    // them; the others such layers paint again below.
    for (std::size_t k = last.log.size(); k-- > 0;)
        pixels[last.log[k]] = last.log.previous(k);

    // renderPlot's brush, which fills the markers of Q.
    canvas.setBrushColor(kBackgroundGray);
    WorkPoints work;
    PlotPass pass{w, samples_, w.screenMapping(), canvas, breakThreshold(width, height), work};
    now.log.clear();
    {
        const PaintLogScope log(canvas, now.log);
        auto run = coverRuns_.begin();
        int position = 0;
        for (const LayerDrawing& layer : kLayerDrawings) {
            if (run != coverRuns_.end() && run->position == position) {
                // A layer that does not depend on Q, painted again over the layers before it as it
                // painted in the whole frame.
                for (std::size_t k = run->begin; k < run->end; ++k)
                    pixels[covers_[k].index] = covers_[k].colour;
                ++run;
            } else if (w.*layer.on && layer.dependsOnQ) {
                layer.draw(pass);
            }
            ++position;
        }
    }
    markTiles(now.log, width, now.tiles);

    ChangedRegion changed = changedTiles(last, now, width, height);
    std::fill(last.tiles.begin(), last.tiles.end(), 0);
    shown_ = 1 - shown_;
    return changed;
}

void FrameCache::markTiles(const PaintLog& painted, int width,
                           std::vector<std::uint64_t>& marks) const
{
    // The row of index p is p / width, the high half of p * m with m = floor(2^64 / width) + 1.
    // p * m / 2^64 exceeds p / width by less than 2^-32 (p < 2^32), and p / width lies at least
    // 1 / width below the next whole number, so the floor is exact for every width below 2^32.
    // For a width of one, m = 2^64 does not fit, and each pixel is a row of its own.
    const auto stride = static_cast<std::uint64_t>(width);
    const std::uint64_t multiplier = stride > 1 ? ~std::uint64_t{0} / stride + 1 : 0;
    const auto rowOf = [&](std::uint32_t p) {
        return stride > 1 ? static_cast<std::uint64_t>((static_cast<UInt128>(p) * multiplier) >> 64)
                          : std::uint64_t{p};
    };
    // A run is straight and each step moves at most one pixel along each axis, so the pixels of
    // kTileSide steps lie in the box of the first and the last of them, which spans at most two
    // tiles each way: the tiles of both ends' columns in both ends' rows. Marking those marks
    // every tile the run touches and, along a diagonal, a few it only passes by.
    std::uint64_t* const words = marks.data();
    const auto perRow = static_cast<std::size_t>(wordsPerTileRow_);
    const auto bit = [](std::uint64_t column) {
        return std::uint64_t{1} << (column % kBitsPerWord);
    };
    const auto markRow = [&](std::uint64_t row, std::uint64_t column0, std::uint64_t column1) {
        std::uint64_t* line = words + row * perRow;
        if (column0 / kBitsPerWord == column1 / kBitsPerWord) {
            line[column0 / kBitsPerWord] |= bit(column0) | bit(column1);
        } else {
            line[column0 / kBitsPerWord] |= bit(column0);
            line[column1 / kBitsPerWord] |= bit(column1);
        }
    };
    // Each piece's last pixel is the next piece's first: its row is found once.
    std::size_t begin = 0;
    for (const std::size_t end : painted.runEnds()) {
        std::uint32_t first = painted[begin];
        std::uint64_t y0 = rowOf(first);
        std::uint64_t row0 = y0 >> kTileShift;
        std::uint64_t column0 = (first - y0 * stride) >> kTileShift;
        for (std::size_t from = begin;;) {
            const std::size_t to = std::min<std::size_t>(from + kTileSide, end - 1);
            const std::uint32_t last = painted[to];
            const std::uint64_t y1 = rowOf(last);
            const std::uint64_t row1 = y1 >> kTileShift;
            const std::uint64_t column1 = (last - y1 * stride) >> kTileShift;
            markRow(row0, column0, column1);
            if (row1 != row0)
                markRow(row1, column0, column1);
            if (to == end - 1)
                break;
            from = to;
            row0 = row1;
            column0 = column1;
        }
        begin = end;
    }
}

ChangedRegion FrameCache::changedTiles(const QPixels& last, const QPixels& now, int width,
                                       int height) const
{
    constexpr int kWordBits = static_cast<int>(kBitsPerWord);
    ChangedRegion region;
    for (int row = 0; row < tilesDown_; ++row) {
        const std::size_t rowStart = static_cast<std::size_t>(row) * wordsPerTileRow_;
        const std::uint64_t* before = last.tiles.data() + rowStart;
        const std::uint64_t* after = now.tiles.data() + rowStart;
        // The tiles at `column` and after within its word, as the low bits.
        const auto tilesFrom = [&](int column) {
            const int word = column / kWordBits;
            return (before[word] | after[word]) >> (column % kWordBits);
        };
        const int top = row * kTileSide;
        const int bottom = std::min(top + kTileSide, height);
        int column = 0;
        while (column < tilesAcross_) {
            const std::uint64_t marked = tilesFrom(column);
            if (marked == 0) {
                column += kWordBits - column % kWordBits;
                continue;
            }
            column += __builtin_ctzll(marked);
            const int first = column;
            // On to the first unmarked tile; bits past the last tile are never marked.
            while (column < tilesAcross_) {
                const int inWord = kWordBits - column % kWordBits;
                const std::uint64_t unmarked = ~tilesFrom(column);
                const int run = unmarked == 0 ? kWordBits : __builtin_ctzll(unmarked);
                if (run < inWord) {
                    column += run;
                    break;
                }
                column += inWord;
            }
            region.rects.push_back(
                {first * kTileSide, top, std::min(column * kTileSide, width), bottom});
        }
    }
    return region;
}
