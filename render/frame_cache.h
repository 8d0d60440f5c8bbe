#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "canvas/canvas.h"
#include "canvas/raster_canvas.h"
#include "curves/point3.h"
#include "curves/typed_curve.h"
#include "render/layer_table.h"
#include "render/pass_control.h"
#include "render/sample_cache.h"
#include "render/typed_layers.h"
#include "view/scene.h"
#include "view/screen_mapping.h"

class CurveBounds;
class ImplicitLayerCache;

// A rectangle of pixels [left, right) x [top, bottom), origin top left, y downward.
struct PixelRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    friend bool operator==(PixelRect a, PixelRect b)
    {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    }
};

// The pixels a frame changed, covered by rectangles that do not overlap, inside the drawing area;
// none when the frame left every pixel as it was.
struct ChangedRegion {
    std::vector<PixelRect> rects;

    bool empty() const { return rects.empty(); }
};

// Draws the frames of one drawing area, each byte for byte the frame renderPlot draws of its scene,
// and redraws only what the point Q touches while nothing but Q and t change (a drag of Q, a step
// of the t-cursor). With the t-cursor on, its constructions, drawn over every layer, are redrawn
// with the layers that depend on Q; the osculating circle, which then stands at P(t), is one of
// them already. While t alone changes (a step of t, Play), only what moves with t is redrawn: the
// constructions and the osculating circle (kLayers' followsT), so that a step of t with every layer
// on costs far less than a drag step. Which of the two the cache keeps apart is chosen by what the
// frames change (see Moving); below, "the layers that depend on Q" are those kept apart.
//
// A frame like the last but for Q undoes what the last frame's layers that depend on Q painted,
// from their paint log in reverse, then draws those layers (kLayers' readsQ) in order
// with the same layer functions as the full pass (the typed constructions that depend on Q too),
// over the samples kept from it. Each layer that does not depend on Q but comes after one that does
// is painted again at its place in the order from what it painted in the whole frame, so every
// pixel ends as the last layer of the pass to paint it leaves it. That holds because each layer
// sets its own pen and moves before it draws, as layers.h has them, so a layer draws the same
// whether or not the layers before it ran.
//
// The undo gives a pixel back what it held before the first layer depending on Q painted it in
// that frame. For a pixel that no later layer not depending on Q paints, that is, frame after
// frame, the colour it has in a frame without the layers that depend on Q; every other pixel is
// painted again by such a layer in each frame.
//
// What the window does with it:
//     const ChangedRegion changed = cache.drawFrame(scene, area);
//     for (const PixelRect& r : changed.rects) ... update that rectangle of the area.
class FrameCache {
public:
    FrameCache();
    ~FrameCache();
    FrameCache(const FrameCache&) = delete;
    FrameCache& operator=(const FrameCache&) = delete;

    // Draws the frame of `scene` into `area`, whose canvas holds the last frame this cache drew
    // there or anything else. Afterwards the area holds exactly what renderPlot(scene, area)
    // draws. Returns the pixels that changed: the whole area unless the cache could redraw only
    // what Q touches. Without a canvas or a curve nothing is drawn, as renderPlot draws nothing,
    // and the region is empty. A canvas other than a RasterCanvas of the area's size is drawn by
    // renderPlot itself.
    //
    // With a `scale` above 1 the frame is renderScaledPlot's: for a screen of that many device
    // pixels to a pixel, the lines, marks and numbers are that many times as wide.
    //
    // With a `control`, the frame reports its work there and stops when told (PassControl): it
    // then throws PassStopped, the canvas holds part of a frame, and the next frame is drawn
    // whole. While the whole frame is drawn, the control's progress counts the layers drawn.
    ChangedRegion drawFrame(const Scene& scene, const DrawingArea& area, std::int32_t scale = 1,
                            PassControl* control = nullptr);
    // The same, with the curve the scene's layers are drawn to the pixel from made by the caller
    // (faithfulCurveOf(scene)): a frame drawn on a worker has it made on the window's thread, so
    // that the worker does not queue at the parser's GiNaC lock (curves/expression_derivative.h)
    // behind a definition the curve dialog reads.
    ChangedRegion drawFrame(const Scene& scene, const DrawingArea& area, std::int32_t scale,
                            PassControl* control,
                            const std::shared_ptr<const qv_curve_typed>& faithful);

    // Whether drawFrame would redraw only what Q and t touch, over the frame this cache last
    // drew into the same canvas: false when it would draw the frame whole.
    bool redrawsOnlyQ(const Scene& scene, const DrawingArea& area, std::int32_t scale = 1) const;

    // The scene's curve as the last frame asked it: it answers from the samples that frame kept
    // and asks the curve itself for any other, always with the curve's own answer.
    const qv_curve& keptSamples() const { return samples_; }

    // Whether the last frame showed a curve given by an equation with no real point in view.
    bool noRealPointInView() const;

    // Forgets everything kept: the next frame is drawn whole. Needed only for a change the cache
    // cannot see: a curve changed in place.
    void invalidate();

private:
    static constexpr std::size_t kBitsPerWord = 64;
    // A step of t after this many frames in a row that moved t alone, with QAndT kept apart,
    // draws the frame whole to keep TOnly apart from then on. Not at the first: a drag with Play
    // on moves Q between ticks of t, and each change of what is kept apart costs a whole frame.
    static constexpr int kTOnlyFramesBeforeNarrowing = 3;

    // What the kept frames redraw: every layer that depends on Q or moves with t, and the
    // constructions at t (a drag, or Q and t together); or only what moves with t (the
    // constructions and the layers that follow t).
    enum class Moving { QAndT, TOnly };
    // Whether the kept frames draw the pass's step `step` (forEachPassStep) again, for the kept
    // scene.
    bool moves(std::size_t step) const;

    // The pixels the layers that depend on Q painted in one frame, as the canvas logged them, and
    // the tiles of kTileSide x kTileSide pixels that hold one: a bit per tile, row by row, each
    // row starting a new word.
    struct QPixels {
        PaintLog log;
        std::vector<std::uint64_t> tiles;
    };

    // The kept scene's view over the kept area.
    ScreenMapping keptMapping() const;
    ChangedRegion drawFrameOf(const Scene& scene, const DrawingArea& area, std::int32_t scale);
    // Whether the kept frame serves a frame of `scene` in `canvas`: the same scene but Q and t,
    // size, scale and canvas revision.
    bool keeps(const Scene& scene, const RasterCanvas& canvas, std::int32_t scale) const;
    // The canvas drawFrame draws into through the frame cache, or null when renderPlot draws it.
    static RasterCanvas* cachedCanvas(const DrawingArea& area);
    // Draws the whole frame of the kept scene as the pass does and keeps what later frames reuse.
    void drawWhole(RasterCanvas& canvas);
    // A step of the pass (forEachPassStep): whether it is on, whether it depends on Q, and its
    // drawing.
    bool isOn(std::size_t step) const;
    bool dependsOnQ(std::size_t step) const;
    void drawStep(PlotPass& pass, std::size_t step);
    // Keeps what the layer at `position`, just drawn, painted (logged in coverLog_) as its cover.
    void keepCover(const RasterCanvas& canvas, int position);
    // Redraws only what the layers that depend on Q paint; returns the tiles that changed.
    ChangedRegion drawQLayers(RasterCanvas& canvas);
    // Marks in `marks` the tiles of the pixels `painted` holds, and perhaps a few more near them.
    void markTiles(const PaintLog& painted, int width, std::vector<std::uint64_t>& marks) const;
    // The tiles of `last` and `now` together as rectangles of the area.
    ChangedRegion changedTiles(const QPixels& last, const QPixels& now, int width,
                               int height) const;
    // Q, t and the canvas's revision as this frame leaves them.
    void rememberFrame(const Scene& scene, const RasterCanvas& canvas);

    // --- What is kept, and what throws it away ----------------------------------------------
    // All of it holds for the kept scene but Q and t, the kept size of the area and one revision
    // of the canvas, the one this cache left it at. A frame whose scene differs in anything but Q
    // and t (sameButQAndT: the curve object, and every number by its bits), an area of another
    // size, or a canvas that anything else painted, resized or wrote to since, throws everything
    // away and the frame is drawn whole. The kept scene keeps its curve alive, so the samples'
    // source cannot go while they are kept.
    bool valid_ = false;
    Scene kept_;
    int keptWidth_ = 0;
    std::int32_t keptScale_ = 1;
    int keptHeight_ = 0;
    RasterCanvas::Revision canvasRevision_;
    // Q and t of the last frame by the bits of their figures: a frame with the same Q and t
    // changes nothing.
    std::uint64_t qBits_[3] = {0, 0, 0};
    std::uint64_t tBits_ = 0;
    Moving moving_ = Moving::QAndT;
    // Frames in a row that moved t alone while QAndT was kept apart.
    int tOnlyFrames_ = 0;
    // Every point, tangent and normal the whole frame asked of the curve, serving the later
    // frames; asked in the pass's own order while recording.
    SampleCache samples_;
    // The bounds of the curve the kept scene's layers are drawn to the pixel from, or null
    // (faithfulCurveOf, faithfulBoundsOf), made once per kept scene: for a built-in the curve is
    // parsed from its formulas. Layers that do not depend on Q are never drawn again while Q alone
    // changes, so their refinement is kept as the pixels it drew; those that do are refined again
    // from the curve's bounds kept here.
    std::shared_ptr<CurveBounds> faithful_;
    // The drawing of a curve given by an equation, kept while its view stays: a drag of Q, a
    // change of theme or of the layers does not draw it again.
    std::unique_ptr<ImplicitLayerCache> implicit_;
    // The typed constructions of the kept scene, bound to its curve; those that depend on Q are
    // bound again for each frame's Q.
    std::vector<PassConstruction> constructions_;
    // What each switched-on layer that does not depend on Q but comes after one that does painted:
    // each pixel's index and the colour the layer left there, in the order painted; the layers'
    // runs in the order of the pass.
    struct Cover {
        std::uint32_t index;
        std::uint32_t colour;
    };
    struct CoverRun {
        int position;  // a step of the pass (forEachPassStep)
        std::size_t begin;
        std::size_t end;
    };
    std::vector<Cover> covers_;
    std::vector<CoverRun> coverRuns_;
    // The pixels of the layers that depend on Q, with the colours they painted over: of the last
    // frame drawn (qPixels_[shown_]) and of the frame being drawn.
    QPixels qPixels_[2];
    int shown_ = 0;
    // What a layer not depending on Q painted while the whole frame is drawn.
    PaintLog coverLog_;
    int tilesAcross_ = 0;
    int tilesDown_ = 0;
    int wordsPerTileRow_ = 0;
    // The control of the frame being drawn, or null; the faithful curve its caller made, or null.
    PassControl* control_ = nullptr;
    const std::shared_ptr<const qv_curve_typed>* givenFaithful_ = nullptr;
};
