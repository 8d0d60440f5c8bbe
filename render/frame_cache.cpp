#include "render/frame_cache.h"

#include <algorithm>
#include <cstring>

#include "curves/implicit_curve.h"
#include "render/construction.h"
#include "render/cursor_constructions.h"
#include "render/implicit_layer.h"
#include "render/layer_table.h"
#include "render/pass.h"
#include "render/plot.h"
#include "render/theme.h"
#include "render/typed_layers.h"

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

FrameCache::FrameCache()
    : implicit_(std::make_unique<ImplicitLayerCache>())
{}

FrameCache::~FrameCache() = default;

bool FrameCache::noRealPointInView() const
{
    return valid_ && dynamic_cast<const qv_curve_implicit*>(kept_.curve.get()) != nullptr &&
           kept_.layers.test(layerIndex("curve")) && implicit_->nothingInView();
}

void FrameCache::invalidate()
{
    valid_ = false;
    // The kept scene lets its curve go, and the samples with it.
    kept_ = Scene();
    samples_.reset(nullptr);
    faithful_.reset();
    *implicit_ = ImplicitLayerCache();
    constructions_.clear();
}

RasterCanvas* FrameCache::cachedCanvas(const DrawingArea& area)
{
    auto* canvas = dynamic_cast<RasterCanvas*>(area.canvas);
    if (canvas == nullptr || canvas->width() != area.width || canvas->height() != area.height ||
        static_cast<std::uint64_t>(canvas->width()) * static_cast<std::uint64_t>(canvas->height()) >
            kMaxCachedPixels)
        return nullptr;
    return canvas;
}

bool FrameCache::keeps(const Scene& scene, const RasterCanvas& canvas, std::int32_t scale) const
{
    return valid_ && sameButQAndT(scene, kept_) && canvas.width() == keptWidth_ &&
           canvas.height() == keptHeight_ && scale == keptScale_ &&
           canvas.revision() == canvasRevision_;
}

bool FrameCache::redrawsOnlyQ(const Scene& scene, const DrawingArea& area, std::int32_t scale) const
{
    if (area.canvas == nullptr || scene.curve == nullptr)
        return false;
    const RasterCanvas* canvas = cachedCanvas(area);
    return canvas != nullptr && keeps(scene, *canvas, std::max<std::int32_t>(scale, 1));
}

ChangedRegion FrameCache::drawFrame(const Scene& scene, const DrawingArea& area, std::int32_t scale,
                                    PassControl* control)
{
    control_ = control;
    samples_.setControl(control);
    try {
        ChangedRegion changed = drawFrameOf(scene, area, scale);
        control_ = nullptr;
        samples_.setControl(nullptr);
        return changed;
    } catch (const PassStopped&) {
        // Stopped part way: neither the canvas nor what is kept of it holds a frame.
        control_ = nullptr;
        samples_.setControl(nullptr);
        invalidate();
        throw;
    }
}

ChangedRegion FrameCache::drawFrame(const Scene& scene, const DrawingArea& area, std::int32_t scale,
                                    PassControl* control,
                                    const std::shared_ptr<const qv_curve_typed>& faithful)
{
    givenFaithful_ = &faithful;
    try {
        ChangedRegion changed = drawFrame(scene, area, scale, control);
        givenFaithful_ = nullptr;
        return changed;
    } catch (const PassStopped&) {
        givenFaithful_ = nullptr;
        throw;
    }
}

ChangedRegion FrameCache::drawFrameOf(const Scene& scene, const DrawingArea& area,
                                      std::int32_t scale)
{
    scale = std::max<std::int32_t>(scale, 1);
    if (area.canvas == nullptr || scene.curve == nullptr) {
        invalidate();
        return {};
    }
    RasterCanvas* canvas = cachedCanvas(area);
    if (canvas == nullptr) {
        invalidate();
        renderScaledPlot(scene, area, scale);
        return wholeArea(area.width, area.height);
    }
    const int width = area.width;
    const int height = area.height;

    if (!keeps(scene, *canvas, scale)) {
        kept_ = scene;
        keptWidth_ = width;
        keptHeight_ = height;
        keptScale_ = scale;
        drawWhole(*canvas);
        rememberFrame(scene, *canvas);
        return wholeArea(width, height);
    }
    const Point3& q = scene.pedalPoint;
    const bool qMoved =
        bitsOf(q.x) != qBits_[0] || bitsOf(q.y) != qBits_[1] || bitsOf(q.z) != qBits_[2];
    const bool tMoved = bitsOf(scene.t) != tBits_;
    if (!qMoved && !tMoved)
        return {};
    if (!qMoved && !scene.tCursor) {
        // With the t-cursor off, t draws nothing.
        kept_.t = scene.t;
        tBits_ = bitsOf(scene.t);
        return {};
    }
    const Moving wanted = qMoved ? Moving::QAndT : Moving::TOnly;
    if (wanted == moving_) {
        tOnlyFrames_ = 0;
    } else if (wanted == Moving::QAndT || ++tOnlyFrames_ >= kTOnlyFramesBeforeNarrowing) {
        moving_ = wanted;
        tOnlyFrames_ = 0;
        kept_ = scene;
        drawWhole(*canvas);
        rememberFrame(scene, *canvas);
        return wholeArea(width, height);
    }
    kept_.pedalPoint = q;
    kept_.t = scene.t;
    ChangedRegion changed = drawQLayers(*canvas);
    rememberFrame(scene, *canvas);
    return changed;
}

void FrameCache::rememberFrame(const Scene& scene, const RasterCanvas& canvas)
{
    const Point3& q = scene.pedalPoint;
    qBits_[0] = bitsOf(q.x);
    qBits_[1] = bitsOf(q.y);
    qBits_[2] = bitsOf(q.z);
    tBits_ = bitsOf(scene.t);
    canvasRevision_ = canvas.revision();
}

bool FrameCache::moves(std::size_t step) const
{
    const bool withT = step < kLayerCount && kept_.tCursor && kLayers[step].followsT;
    return moving_ == Moving::QAndT ? dependsOnQ(step) || withT : withT;
}

ScreenMapping FrameCache::keptMapping() const
{
    return screenMappingOf(kept_, keptWidth_, keptHeight_);
}

void FrameCache::drawWhole(RasterCanvas& canvas)
{
    valid_ = false;
    const int width = keptWidth_;
    const int height = keptHeight_;
    samples_.reset(kept_.curve.get());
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
    ThemedCanvas themed(canvas, kept_.theme);
    themed.setBrushColor(kBackgroundGray);
    themed.FillRect(0, 0, width, height);
    if (kept_.lineWidth * keptScale_ != 1)
        themed.setPenWidth(kept_.lineWidth * keptScale_);
    WorkPoints work;
    faithful_ =
        faithfulBoundsOf(givenFaithful_ != nullptr ? *givenFaithful_ : faithfulCurveOf(kept_));
    constructions_.clear();
    if (!kept_.constructions.empty())
        constructions_ = passConstructionsOf(kept_, constructionCurveOf(kept_));
    themeConstructions(constructions_, kept_.theme);
    PlotPass pass(kept_, samples_, keptMapping(), themed, work, faithful_, keptScale_);
    pass.constructions = &constructions_;
    pass.control = control_;
    pass.implicitCache = implicit_.get();
    int total = (kept_.tCursor ? 1 : 0);
    forEachPassStep(constructions_.size(), [&](std::size_t step) { total += isOn(step) ? 1 : 0; });
    int done = 0;
    const auto drawn = [&] {
        if (control_ != nullptr)
            control_->setProgress(++done, total);
    };
    if (control_ != nullptr)
        control_->setProgress(done, total);
    bool sawQLayer = false;
    forEachPassStep(constructions_.size(), [&](std::size_t step) {
        if (!isOn(step))
            return;
        if (moves(step)) {
            sawQLayer = true;
            const PaintLogScope log(canvas, shown.log);
            drawStep(pass, step);
        } else if (sawQLayer) {
            coverLog_.clear();
            {
                const PaintLogScope log(canvas, coverLog_);
                drawStep(pass, step);
            }
            keepCover(canvas, static_cast<int>(step));
        } else {
            drawStep(pass, step);
        }
        drawn();
    });
    if (kept_.tCursor) {
        // The constructions lie over every layer and move with Q and t: logged as the layers
        // that depend on Q are.
        const PaintLogScope log(canvas, shown.log);
        drawConstructions(pass);
        drawn();
    }
    markTiles(shown.log, width, shown.tiles);
    samples_.serve();
    valid_ = true;
}

bool FrameCache::isOn(std::size_t step) const
{
    return step >= kLayerCount || kept_.layers.test(step);
}

bool FrameCache::dependsOnQ(std::size_t step) const
{
    if (step < kLayerCount)
        return kLayers[step].readsQ;
    return constructions_[step - kLayerCount].evaluator->construction().dependsOnQ();
}

void FrameCache::drawStep(PlotPass& pass, std::size_t step)
{
    if (step < kLayerCount)
        drawLayer(pass, kLayers[step]);
    else
        drawTypedConstruction(pass, step - kLayerCount);
}

void FrameCache::keepCover(const RasterCanvas& canvas, int position)
{
    const std::uint32_t* pixels = canvas.data();
    const std::size_t begin = covers_.size();
    for (const std::uint32_t p : coverLog_)
        covers_.push_back({p, pixels[p]});
    coverRuns_.push_back({position, begin, covers_.size()});
}

ChangedRegion FrameCache::drawQLayers(RasterCanvas& canvas)
{
    const int width = keptWidth_;
    const int height = keptHeight_;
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
    ThemedCanvas themed(canvas, kept_.theme);
    themed.setBrushColor(kBackgroundGray);
    if (kept_.lineWidth * keptScale_ != 1)
        themed.setPenWidth(kept_.lineWidth * keptScale_);
    WorkPoints work;
    moveQ(constructions_, kept_);
    PlotPass pass(kept_, samples_, keptMapping(), themed, work, faithful_, keptScale_);
    pass.constructions = &constructions_;
    pass.control = control_;
    pass.implicitCache = implicit_.get();
    now.log.clear();
    {
        const PaintLogScope log(canvas, now.log);
        auto run = coverRuns_.begin();
        forEachPassStep(constructions_.size(), [&](std::size_t step) {
            if (run != coverRuns_.end() && run->position == static_cast<int>(step)) {
                // A layer that does not depend on Q, painted again over the layers before it as it
                // painted in the whole frame.
                for (std::size_t k = run->begin; k < run->end; ++k)
                    pixels[covers_[k].index] = covers_[k].colour;
                ++run;
            } else if (isOn(step) && moves(step)) {
                drawStep(pass, step);
            }
        });
        if (kept_.tCursor)
            drawConstructions(pass);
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
