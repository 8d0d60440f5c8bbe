#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <cstdint>
#include <memory>

#include "canvas/raster_canvas.h"
#include "render/frame_cache.h"
#include "render/layers/osculating.h"
#include "view/scene.h"

class FrameWorker;
class PaintBox;
class QLabel;
class QShortcut;
class QStatusBar;
struct DrawnFrame;

// Draws the frames of a window's drawing area so that the window never waits long for one.
//
// A frame is first drawn on the window's own thread, through the window's frame cache, with a
// limit of kFrameWork on its work (render/pass_control.h): a light frame, which is nearly every
// frame and every drag step of a light scene, is drawn and shown at once, as it always was. A
// frame that passes the limit is stopped there (about a frame's time lost) and its scene is
// heavy: that frame and every later one of the same scene but Q and t go to a worker thread,
// which draws them with a frame cache of its own, while the area keeps showing the last picture.
// The work is counted rather than timed, so a scene takes the same way on every machine and in
// every build, and the drag step of a light scene keeps its path through the cache untouched.
// A whole frame on the window's thread is drawn into a second canvas and swapped in when done,
// so that a frame stopped part way never shows.
//
// The worker takes the scene as a value and hands back a finished canvas; it never touches the
// window. A newer scene stops the frame under way and starts again, as a render thread does;
// only a change of Q or t lets it finish first, so that a drag over a heavy scene shows a frame
// whenever one is done. A light frame drawn meanwhile stops the worker and wins. Escape (in the
// window, while the worker draws) stops it too, leaving the last picture.
//
// Past kProgressDelayMs of the worker's drawing, a label in the status bar says how many of the
// frame's layers are drawn and that Escape stops it; after a stop it says that the picture is of
// an earlier view, until the next frame.
//
// A heavy frame whose layers are drawn to the pixel (a long typed formula, Fine Drawing) takes
// far longer than the same layers in the equal steps of the curve's range. The worker draws those
// first, and once the drawing has gone on for kProvisionalDelayMs the area shows them dimmed,
// halfway to the background, and the label says the picture is provisional; the frame drawn to
// the pixel replaces it when done, and the label says so for a few seconds. Escape leaves the
// provisional picture, and the label says what it is.
class FrameRenderer : public QObject {
    Q_OBJECT

public:
    // Draws into `area`; the label goes at the right of `statusBar`; Escape is taken in the
    // window of `area`.
    FrameRenderer(PaintBox& area, QStatusBar& statusBar);
    ~FrameRenderer() override;

    // Draws the frame of `scene` for a screen of `scale` device pixels to a pixel: at once, or
    // on the worker (see above).
    void drawFrame(const Scene& scene, int scale);
    // Stops the frame the worker draws; the picture shown stays. Whether one was under way.
    bool stop();
    // Whether the worker draws a frame that is still wanted.
    bool busy() const { return busy_; }
    // Whether frames of `scene` go to the worker: its scene but Q and t was found heavy at the
    // area's size now.
    bool heavy(const Scene& scene) const;
    // The osculating circle of the frame of `scene` the worker showed last; false when it showed
    // none of exactly that scene.
    bool osculatingShown(const Scene& scene, OsculatingCircle& circle) const;
    // The status bar's label: its text, empty while hidden.
    QString progressText() const;
    // Whether the area shows a provisional picture (dimmed, in equal steps).
    bool provisional() const { return showingProvisional_; }
    // Whether the frame shown last is of a curve given by an equation with no real point in
    // view.
    bool noRealPointShown() const { return noRealPointShown_; }

signals:
    // A frame drawn by the worker was shown.
    void frameShown();
    // A provisional picture was shown, dimmed, while the frame drawn to the pixel is drawn.
    void provisionalShown();

private:
    void startWorker(const Scene& scene, int width, int height, int scale);
    void receive(const std::shared_ptr<DrawnFrame>& frame);
    void stopWorker();
    void setBusy(bool busy);
    void showProgress();
    void showStopped();
    void showProvisional();

    // Shows the background of `scene` in the area while its first frame of this size is drawn on
    // the worker, rather than the black of a canvas never drawn.
    void showBackground(const Scene& scene, int width, int height);

    PaintBox& area_;
    // The window's own frames: its cache, and the canvas a whole frame is drawn into before it is
    // swapped with the area's.
    FrameCache cache_;
    RasterCanvas spare_;
    bool noRealPointShown_ = false;
    // The scene (but Q and t), size and scale found heavy.
    bool heavyKnown_ = false;
    Scene heavyScene_;
    int heavyWidth_ = 0;
    int heavyHeight_ = 0;
    int heavyScale_ = 1;
    // Every frame asked gets the next number. The worker's frames carry theirs: one older than
    // the last frame drawn here, or than the last one shown, is never shown.
    std::uint64_t generation_ = 0;
    std::uint64_t drawnHere_ = 0;
    std::uint64_t shownFromWorker_ = 0;
    // The last frame asked of the worker.
    std::uint64_t askedOfWorker_ = 0;
    Scene askedScene_;
    int askedWidth_ = 0;
    int askedHeight_ = 0;
    int askedScale_ = 1;
    bool busy_ = false;
    // The size of the last frame the area showed: a canvas of another size holds no picture yet
    // (a new or resized canvas is black).
    int framedWidth_ = -1;
    int framedHeight_ = -1;
    // The scene and osculating circle of the worker's frame shown last.
    bool shownKnown_ = false;
    Scene shownScene_;
    OsculatingCircle shownOsculating_;
    // The provisional frame waiting for kProvisionalDelayMs, the last one shown, and whether the
    // area shows one now.
    std::shared_ptr<DrawnFrame> pendingProvisional_;
    std::uint64_t provisionalShown_ = 0;
    bool showingProvisional_ = false;
    QTimer provisionalTimer_;
    QTimer replacedTimer_;
    QElapsedTimer drawing_;
    QTimer progressTimer_;
    QLabel* progress_ = nullptr;
    QShortcut* escape_ = nullptr;
    std::unique_ptr<FrameWorker> worker_;
};
