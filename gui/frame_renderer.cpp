#include "gui/frame_renderer.h"

#include <QKeySequence>
#include <QLabel>
#include <QShortcut>
#include <QStatusBar>
#include <QThread>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <new>
#include <utility>

#include "gui/paint_box.h"
#include "render/pass.h"
#include "render/pass_control.h"
#include "render/plot.h"
#include "render/theme.h"

namespace {

// How long the worker draws before the status bar says so (ms), and how often the label follows
// its progress then.
constexpr int kProgressDelayMs = 500;
constexpr int kProgressTickMs = 250;
// A provisional picture waits this long after the drawing began (ms), so that a frame done soon
// after it never flashes dimmed; and how long the status bar says the certified one replaced it.
constexpr int kProvisionalDelayMs = 250;
constexpr int kReplacedMessageMs = 4000;

// The layers drawn in the equal steps of the curve's range, for a provisional picture.
const std::shared_ptr<const qv_curve_typed> kEqualSteps;

// Each pixel halfway to `background`: a provisional picture, still readable, plainly not the
// finished one.
void dim(RasterCanvas& canvas, Rgb background)
{
    std::uint32_t* pixel = canvas.data();
    const std::size_t count = static_cast<std::size_t>(canvas.width()) * canvas.height();
    const std::uint32_t r = background.r;
    const std::uint32_t g = background.g;
    const std::uint32_t b = background.b;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t p = pixel[i];
        pixel[i] = 0xFF000000u | (((p >> 16 & 0xFF) + r) / 2) << 16 |
                   (((p >> 8 & 0xFF) + g) / 2) << 8 | ((p & 0xFF) + b) / 2;
    }
}

bool sameFrame(const Scene& a, int aWidth, int aHeight, int aScale, const Scene& b, int bWidth,
               int bHeight, int bScale)
{
    return sameButQAndT(a, b) && aWidth == bWidth && aHeight == bHeight && aScale == bScale;
}

}  // namespace

// One frame asked of the worker: the scene as a value, the area's size and scale, its number,
// and the curve its layers are drawn to the pixel from, made on the window's thread.
struct FrameJob {
    Scene scene;
    int width = 0;
    int height = 0;
    int scale = 1;
    std::uint64_t generation = 0;
    std::shared_ptr<const qv_curve_typed> faithful;
};

// A frame the worker finished: its number and scene, the picture, and the osculating circle the
// status line shows with it; or the provisional picture of a frame drawn to the pixel, in equal
// steps.
struct DrawnFrame {
    std::uint64_t generation = 0;
    Scene scene;
    RasterCanvas canvas;
    OsculatingCircle osculating;
    bool provisional = false;
    bool noRealPoint = false;
};

// The worker thread: draws the latest job it was given with a frame cache and canvas of its own,
// and hands each finished frame to `deliver` (on its own thread). A newer job stops the one under
// way unless only Q and t changed. A job whose layers are drawn to the pixel and that its cache
// draws whole is first drawn in the equal steps of the curve's range, with a cache of its own,
// and handed on as a provisional frame: in a fraction of the time, for the window to show
// meanwhile.
class FrameWorker : public QThread {
public:
    using Deliver = std::function<void(std::shared_ptr<DrawnFrame>)>;

    explicit FrameWorker(Deliver deliver)
        : deliver_(std::move(deliver))
    {}

    ~FrameWorker() override
    {
        {
            const std::lock_guard lock(mutex_);
            quit_ = true;
            if (control_ != nullptr)
                control_->stop();
            wake_.notify_one();
        }
        wait();
    }

    void draw(FrameJob job)
    {
        const std::lock_guard lock(mutex_);
        // A frame of the same scene but Q and t finishes first: after it, the worker's cache
        // redraws only what Q and t touch, and a drag shows its frames as they come.
        if (control_ != nullptr &&
            !sameFrame(job.scene, job.width, job.height, job.scale, running_.scene, running_.width,
                       running_.height, running_.scale))
            control_->stop();
        pending_ = std::move(job);
        hasPending_ = true;
        if (!isRunning())
            start(QThread::LowPriority);
        else
            wake_.notify_one();
    }

    void stop()
    {
        const std::lock_guard lock(mutex_);
        hasPending_ = false;
        pending_ = FrameJob();
        if (control_ != nullptr)
            control_->stop();
    }

    // The layers drawn of the frame under way, and how many it has.
    void progress(int& done, int& total) const
    {
        const std::lock_guard lock(mutex_);
        done = control_ != nullptr ? control_->layersDone() : 0;
        total = control_ != nullptr ? control_->layersTotal() : 0;
    }

protected:
    void run() override
    {
        for (;;) {
            FrameJob job;
            PassControl provisionalControl;
            PassControl control;
            {
                std::unique_lock lock(mutex_);
                while (!hasPending_ && !quit_)
                    wake_.wait(lock);
                if (quit_)
                    return;
                job = std::move(pending_);
                pending_ = FrameJob();
                hasPending_ = false;
                running_.scene = job.scene;
                running_.width = job.width;
                running_.height = job.height;
                running_.scale = job.scale;
                control_ = &provisionalControl;
            }
            if (wantsProvisional(job)) {
                std::shared_ptr<DrawnFrame> provisional = drawProvisional(job, provisionalControl);
                if (provisional != nullptr)
                    deliver_(std::move(provisional));
            }
            {
                const std::lock_guard lock(mutex_);
                // A stop meant for the job stops it whole.
                if (provisionalControl.stopped())
                    control.stop();
                control_ = &control;
            }
            std::shared_ptr<DrawnFrame> frame = drawJob(job, control);
            {
                const std::lock_guard lock(mutex_);
                control_ = nullptr;
                running_.scene = Scene();
            }
            if (frame != nullptr)
                deliver_(std::move(frame));
        }
    }

private:
    bool wantsProvisional(const FrameJob& job)
    {
        if (job.faithful == nullptr || job.scene.curve == nullptr)
            return false;
        const bool sized = canvas_.width() == job.width && canvas_.height() == job.height;
        return !sized ||
               !cache_.redrawsOnlyQ(job.scene, {&canvas_, job.width, job.height}, job.scale);
    }

    std::shared_ptr<DrawnFrame> drawProvisional(const FrameJob& job, PassControl& control)
    {
        try {
            if (provisional_.width() != job.width || provisional_.height() != job.height)
                provisional_.resize(job.width, job.height);
            provisionalCache_.drawFrame(job.scene, {&provisional_, job.width, job.height},
                                        job.scale, &control, kEqualSteps);
            auto frame = std::make_shared<DrawnFrame>();
            frame->generation = job.generation;
            frame->scene = job.scene;
            frame->canvas = provisional_;
            frame->provisional = true;
            return frame;
        } catch (const PassStopped&) {
            return nullptr;
        } catch (const std::bad_alloc&) {
            provisionalCache_.invalidate();
            return nullptr;
        }
    }

    std::shared_ptr<DrawnFrame> drawJob(const FrameJob& job, PassControl& control)
    {
        try {
            if (canvas_.width() != job.width || canvas_.height() != job.height)
                canvas_.resize(job.width, job.height);
            cache_.drawFrame(job.scene, {&canvas_, job.width, job.height}, job.scale, &control,
                             job.faithful);
            auto frame = std::make_shared<DrawnFrame>();
            frame->generation = job.generation;
            frame->scene = job.scene;
            frame->canvas = canvas_;
            frame->noRealPoint = cache_.noRealPointInView();
            // The circle is found over the samples the frame kept, as its layer was drawn: the
            // same answers as the curve's, without asking a heavy curve again.
            if (job.scene.curve != nullptr) {
                Scene asked = job.scene;
                asked.curve = std::shared_ptr<const qv_curve>(std::shared_ptr<const qv_curve>(),
                                                              &cache_.keptSamples());
                frame->osculating = osculatingCircleOf(asked);
            }
            return frame;
        } catch (const PassStopped&) {
            return nullptr;
        } catch (const std::bad_alloc&) {
            // A canvas or a cache larger than memory holds: no frame, as a canvas that cannot be
            // had shows none.
            cache_.invalidate();
            return nullptr;
        }
    }

    struct Running {
        Scene scene;
        int width = 0;
        int height = 0;
        int scale = 1;
    };

    const Deliver deliver_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    FrameJob pending_;
    bool hasPending_ = false;
    bool quit_ = false;
    // The frame under way and its control, or none (null).
    Running running_;
    PassControl* control_ = nullptr;
    // The worker thread's own, and those of its provisional frames.
    FrameCache cache_;
    RasterCanvas canvas_;
    FrameCache provisionalCache_;
    RasterCanvas provisional_;
};

FrameRenderer::FrameRenderer(PaintBox& area, QStatusBar& statusBar)
    : QObject(&area)
    , area_(area)
    , progress_(new QLabel(&statusBar))
    , escape_(new QShortcut(QKeySequence(Qt::Key_Escape), area.window()))
{
    progress_->setObjectName(QStringLiteral("drawingProgress"));
    progress_->setToolTip(
        QStringLiteral("A picture that takes long is drawn while you go on working: how much of "
                       "it is drawn; Escape stops it"));
    statusBar.addPermanentWidget(progress_);
    progress_->hide();
    // Escape is the window's only while a drawing is under way.
    escape_->setContext(Qt::WindowShortcut);
    escape_->setEnabled(false);
    connect(escape_, &QShortcut::activated, this, [this] { stop(); });
    progressTimer_.setSingleShot(true);
    connect(&progressTimer_, &QTimer::timeout, this, &FrameRenderer::showProgress);
    provisionalTimer_.setSingleShot(true);
    connect(&provisionalTimer_, &QTimer::timeout, this, &FrameRenderer::showProvisional);
    replacedTimer_.setSingleShot(true);
    connect(&replacedTimer_, &QTimer::timeout, this, [this] {
        if (!busy_)
            progress_->hide();
    });
    worker_ = std::make_unique<FrameWorker>([this](std::shared_ptr<DrawnFrame> frame) {
        // Queued to this object's thread; dropped with this object, which waits for the worker
        // before it goes.
        QMetaObject::invokeMethod(
            this, [this, frame = std::move(frame)] { receive(frame); }, Qt::QueuedConnection);
    });
}

FrameRenderer::~FrameRenderer()
{
    worker_.reset();
}

bool FrameRenderer::heavy(const Scene& scene) const
{
    const DrawingArea area = area_.drawingArea();
    const int scale = qMax(1, qRound(area_.devicePixelRatioF()));
    return heavyKnown_ && sameFrame(scene, area.width, area.height, scale, heavyScene_, heavyWidth_,
                                    heavyHeight_, heavyScale_);
}

void FrameRenderer::drawFrame(const Scene& scene, int scale)
{
    ++generation_;
    const DrawingArea area = area_.drawingArea();
    if (heavyKnown_ && sameFrame(scene, area.width, area.height, scale, heavyScene_, heavyWidth_,
                                 heavyHeight_, heavyScale_)) {
        startWorker(scene, area.width, area.height, scale);
        return;
    }
    if (cache_.redrawsOnlyQ(scene, area, scale)) {
        // A step of Q or t over a light scene: the cache redraws what they touch, in place.
        area_.drawFrameChanges(
            [&](const DrawingArea& shown) { return cache_.drawFrame(scene, shown, scale); });
    } else {
        PassControl control(kFrameWork);
        bool spare = true;
        try {
            if (spare_.width() != area.width || spare_.height() != area.height)
                spare_.resize(area.width, area.height);
        } catch (const std::bad_alloc&) {
            // No room for a second canvas: the frame is drawn in place, as it was before.
            spare = false;
        }
        try {
            if (spare)
                cache_.drawFrame(scene, {&spare_, area.width, area.height}, scale, &control);
            else
                area_.drawFrameChanges([&](const DrawingArea& shown) {
                    return cache_.drawFrame(scene, shown, scale);
                });
        } catch (const PassStopped&) {
            heavyKnown_ = true;
            heavyScene_ = scene;
            heavyWidth_ = area.width;
            heavyHeight_ = area.height;
            heavyScale_ = scale;
            if (spare && (area.width != framedWidth_ || area.height != framedHeight_))
                showBackground(scene, area.width, area.height);
            startWorker(scene, area.width, area.height, scale);
            return;
        }
        if (spare && scene.curve != nullptr)
            area_.showFrame(spare_);
    }
    showingProvisional_ = false;
    framedWidth_ = area.width;
    framedHeight_ = area.height;
    noRealPointShown_ = cache_.noRealPointInView();
    heavyKnown_ = false;
    drawnHere_ = generation_;
    stopWorker();
    progress_->hide();
}

void FrameRenderer::showBackground(const Scene& scene, int width, int height)
{
    ThemedCanvas themed(spare_, scene.theme);
    themed.setBrushColor(kBackgroundGray);
    themed.FillRect(0, 0, width, height);
    if (area_.showFrame(spare_)) {
        framedWidth_ = width;
        framedHeight_ = height;
        showingProvisional_ = false;
    }
}

void FrameRenderer::startWorker(const Scene& scene, int width, int height, int scale)
{
    if (busy_ && scene == askedScene_ && width == askedWidth_ && height == askedHeight_ &&
        scale == askedScale_)
        return;
    FrameJob job;
    job.scene = scene;
    job.width = width;
    job.height = height;
    job.scale = scale;
    job.generation = generation_;
    // A built-in's twin is parsed here, never on the worker.
    job.faithful = faithfulCurveOf(scene);
    askedOfWorker_ = generation_;
    askedScene_ = scene;
    askedWidth_ = width;
    askedHeight_ = height;
    askedScale_ = scale;
    worker_->draw(std::move(job));
    setBusy(true);
}

void FrameRenderer::receive(const std::shared_ptr<DrawnFrame>& frame)
{
    if (frame->generation <= drawnHere_ || frame->generation <= shownFromWorker_)
        return;
    if (frame->provisional) {
        // A provisional picture of a view the window has left since says nothing of the one
        // asked for now: only the latest job's is shown.
        if (frame->generation < askedOfWorker_ || frame->generation <= provisionalShown_)
            return;
        pendingProvisional_ = frame;
        const qint64 wait = kProvisionalDelayMs - drawing_.elapsed();
        if (wait > 0)
            provisionalTimer_.start(static_cast<int>(wait));
        else
            showProvisional();
        return;
    }
    if (!area_.showFrame(frame->canvas))
        return;
    pendingProvisional_.reset();
    provisionalTimer_.stop();
    const bool replaced = showingProvisional_;
    showingProvisional_ = false;
    framedWidth_ = frame->canvas.width();
    framedHeight_ = frame->canvas.height();
    noRealPointShown_ = frame->noRealPoint;
    shownFromWorker_ = frame->generation;
    shownKnown_ = true;
    shownScene_ = frame->scene;
    shownOsculating_ = frame->osculating;
    if (frame->generation >= askedOfWorker_)
        setBusy(false);
    if (replaced && !busy_) {
        progress_->setText(
            QStringLiteral("Drawn to the pixel: the provisional picture is replaced"));
        progress_->show();
        replacedTimer_.start(kReplacedMessageMs);
    }
    Q_EMIT frameShown();
}

void FrameRenderer::showProvisional()
{
    const std::shared_ptr<DrawnFrame> frame = std::move(pendingProvisional_);
    pendingProvisional_.reset();
    if (frame == nullptr || !busy_ || frame->generation <= drawnHere_ ||
        frame->generation <= shownFromWorker_ || frame->generation < askedOfWorker_)
        return;
    dim(frame->canvas, themedColor(kBackgroundGray, frame->scene.theme));
    if (!area_.showFrame(frame->canvas))
        return;
    framedWidth_ = frame->canvas.width();
    framedHeight_ = frame->canvas.height();
    provisionalShown_ = frame->generation;
    showingProvisional_ = true;
    showProgress();
    Q_EMIT provisionalShown();
}

bool FrameRenderer::stop()
{
    if (!busy_)
        return false;
    stopWorker();
    showStopped();
    return true;
}

void FrameRenderer::stopWorker()
{
    if (!busy_)
        return;
    worker_->stop();
    // Whatever the worker still hands back is older than this.
    drawnHere_ = generation_;
    setBusy(false);
}

void FrameRenderer::setBusy(bool busy)
{
    if (busy == busy_)
        return;
    busy_ = busy;
    escape_->setEnabled(busy);
    if (busy) {
        // What the label said of an earlier drawing no longer holds.
        replacedTimer_.stop();
        progress_->hide();
        drawing_.start();
        progressTimer_.start(kProgressDelayMs);
    } else {
        progressTimer_.stop();
        progress_->hide();
    }
}

void FrameRenderer::showProgress()
{
    if (!busy_)
        return;
    int done = 0;
    int total = 0;
    worker_->progress(done, total);
    const qint64 seconds = drawing_.elapsed() / 1000;
    const QString drawing = total > 0 ? QStringLiteral("%1 of %2 layers, %3 s (Escape stops)")
                                            .arg(done)
                                            .arg(total)
                                            .arg(seconds)
                                      : QStringLiteral("%1 s (Escape stops)").arg(seconds);
    progress_->setText(
        showingProvisional_
            ? QStringLiteral("Provisional picture (dimmed, in equal steps); drawing to the "
                             "pixel: ") +
                  drawing
            : QStringLiteral("Drawing: ") + drawing);
    progress_->show();
    progressTimer_.start(kProgressTickMs);
}

void FrameRenderer::showStopped()
{
    pendingProvisional_.reset();
    provisionalTimer_.stop();
    progress_->setText(showingProvisional_
                           ? QStringLiteral("Drawing stopped: the dimmed picture is provisional, "
                                            "in equal steps")
                           : QStringLiteral("Drawing stopped: the picture is of an earlier view"));
    progress_->show();
}

bool FrameRenderer::osculatingShown(const Scene& scene, OsculatingCircle& circle) const
{
    if (!shownKnown_ || shownScene_ != scene)
        return false;
    circle = shownOsculating_;
    return true;
}

QString FrameRenderer::progressText() const
{
    return progress_->isHidden() ? QString() : progress_->text();
}
