#pragma once

#include <atomic>
#include <cstdint>
#include <limits>

#include "curves/qv_curve.h"

// Thrown out of a pass that was told to stop. The canvas it drew into holds part of a frame and
// is thrown away; nothing else the pass touched is left half done.
struct PassStopped {};

// How a pass that may run long is stopped, and how far it has gone. The pass reports its work at
// the points where it samples (each curve evaluation a frame cache asks its curve for, each bound
// a layer drawn to the pixel computes) and stops there, by throwing PassStopped:
// - at once after stop(), which any thread may call (the window's Escape, a newer scene);
// - once its work passes the limit: the window's test of whether a frame is light enough to
//   draw on its own thread. The work is counted, not timed, so the same scene takes the same
//   way on every machine and in every build.
// Everything but stop() and the progress belongs to the thread that runs the pass.
class PassControl {
public:
    // No limit.
    PassControl() = default;
    explicit PassControl(std::int64_t workLimit)
        : limit_(workLimit)
    {}
    PassControl(const PassControl&) = delete;
    PassControl& operator=(const PassControl&) = delete;

    void stop() { stopped_.store(true, std::memory_order_relaxed); }
    bool stopped() const { return stopped_.load(std::memory_order_relaxed); }

    // Adds `work` units; throws PassStopped when stopped or past the limit.
    void step(std::int64_t work)
    {
        work_ += work;
        if (work_ > limit_ || stopped_.load(std::memory_order_relaxed))
            throw PassStopped{};
    }
    // Whether the limit was passed, as opposed to a stop.
    bool overLimit() const { return work_ > limit_; }
    std::int64_t work() const { return work_; }

    // The layers of the frame drawn so far, of `total`: read from any thread.
    void setProgress(int done, int total)
    {
        total_.store(total, std::memory_order_relaxed);
        done_.store(done, std::memory_order_relaxed);
    }
    int layersDone() const { return done_.load(std::memory_order_relaxed); }
    int layersTotal() const { return total_.load(std::memory_order_relaxed); }

private:
    std::atomic<bool> stopped_{false};
    std::int64_t limit_ = std::numeric_limits<std::int64_t>::max();
    std::int64_t work_ = 0;
    std::atomic<int> done_{0};
    std::atomic<int> total_{0};
};

// The work units of one evaluation of `curve` (a point, tangent or normal): about the number of
// instructions its compiled formulas run, a fixed figure for a built-in curve.
std::int64_t evaluationWork(const qv_curve& curve);

// The work units of one bound of a layer drawn to the pixel over `curve`: its formulas run over
// intervals with up to four derivatives, about kBoundWorkFactor evaluations' worth.
constexpr std::int64_t kBoundWorkFactor = 40;

// The work a frame drawn on the window's own thread may take before it is handed to a worker:
// about a frame (16 ms) of curve evaluations on the build machine (docs/benchmarks.md).
constexpr std::int64_t kFrameWork = 4'000'000;
