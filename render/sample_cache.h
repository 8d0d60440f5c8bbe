#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "curves/point3.h"
#include "curves/qv_curve.h"
#include "render/pass_control.h"

// A curve that stands in for another (its source) and keeps what the source answered, so that
// later passes over the same samples need not ask the source again.
//
// While recording, every operation goes to the source, in the order asked, and its answer is
// kept. Afterwards an operation at a t the cache holds is answered from it; any other goes to the
// source and is not kept. Samples are matched by the exact bits of t: first at the sample last
// asked and the one after it, which is where a sweep by repeated addition goes next (each sweep of
// the pass, by the step or by the stride of the line families, is kept in the order first asked),
// then after the sample the cursor last jumped from, then by a hash of t.
//
// The contract lets an operation leave components of `out` as the caller put them. A component the
// source was never seen to change is served only when the caller's value there is the one the
// source left; and an operation that answered the same t differently is never served. In both
// cases the source is asked, so the answer is always the source's own.
//
// The range, box and texts are copied from the source; the parameters are not.
//
// The operations are inline and the class final: code that asks through a SampleCache itself (see
// withCurveType) serves the sample at the cursor or the next one without a call.
class SampleCache final : public qv_curve {
public:
    // Forgets every sample and records for `source` (null: none, and asks nothing of it).
    void reset(const qv_curve* source);
    // Ends the recording: from now on the kept samples answer.
    void serve() { recording_ = false; }
    // The ts held.
    std::size_t size() const { return samples_.size(); }
    // Each question the source answers is reported to `control` as its work (evaluationWork), and
    // may stop the pass there; null reports nothing. The control must outlive its use.
    void setControl(PassControl* control) { control_ = control; }

    void point(double t, Point3& out) const override { ask<kPoint>(t, out); }
    void tangent(double t, Point3& out) const override { ask<kTangent>(t, out); }
    void normal(double t, Point3& out) const override { ask<kNormal>(t, out); }

private:
    enum Operation { kPoint, kTangent, kNormal, kOperationCount };

    // What the source left in `out` for one operation at one t.
    struct Answer {
        Point3 out;
        // Per component x, y, z: all bits set while the source has not been seen to change it.
        std::uint64_t unwritten[3] = {0, 0, 0};
        bool kept = false;
        // Kept, and the same t never gave a different answer.
        bool usable = false;
    };
    struct Sample {
        std::uint64_t tBits = 0;
        Answer answers[kOperationCount];
    };

    static std::uint64_t bitsOf(double value)
    {
        std::uint64_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        return bits;
    }
    // While serving, the sample at the cursor or the next one answers here; anything else (a
    // recording, a jump of the cursor, a t not held) goes to askWithSearch.
    template <Operation operation> void ask(double t, Point3& out) const
    {
        if (!recording_) {
            if (const Sample* sample = nearCursor(bitsOf(t))) {
                if (!reuse(sample->answers[operation], out))
                    askSource(operation, t, out);
                return;
            }
        }
        askWithSearch(operation, t, out);
    }
    // The sample of these bits when it is the one last asked or the next, where a sweep goes,
    // moving the cursor to it; null otherwise.
    Sample* nearCursor(std::uint64_t tBits) const
    {
        const std::size_t count = samples_.size();
        if (cursor_ < count && samples_[cursor_].tBits == tBits)
            return &samples_[cursor_];
        if (cursor_ + 1 < count && samples_[cursor_ + 1].tBits == tBits)
            return &samples_[++cursor_];
        return nullptr;
    }
    void askWithSearch(Operation operation, double t, Point3& out) const;
    void askSource(Operation operation, double t, Point3& out) const;
    // The sample of these bits when it is neither the one at the cursor nor the next, moving the
    // cursor to it; null when none is held.
    Sample* find(std::uint64_t tBits) const;
    // The hash table: slot of the bits of a t; adding a new sample (growing the table when half
    // full), placing one.
    std::size_t slotOf(std::uint64_t tBits) const;
    void index(std::size_t sample) const;
    void place(std::size_t sample) const;
    // Learns from one answer of the source: `before` is what the caller had put in `out`.
    static void keep(Answer& answer, const Point3& before, const Point3& after);
    // Puts the kept answer in `out` when it is the source's answer to this caller.
    static bool reuse(const Answer& kept, Point3& out)
    {
        // A component the source was never seen to write must hold what the source left there.
        const std::uint64_t differs = ((bitsOf(out.x) ^ bitsOf(kept.out.x)) & kept.unwritten[0]) |
                                      ((bitsOf(out.y) ^ bitsOf(kept.out.y)) & kept.unwritten[1]) |
                                      ((bitsOf(out.z) ^ bitsOf(kept.out.z)) & kept.unwritten[2]);
        if (!kept.usable || differs != 0)
            return false;
        out = kept.out;
        return true;
    }

    const qv_curve* source_ = nullptr;
    PassControl* control_ = nullptr;
    // evaluationWork of the source.
    std::int64_t sourceWork_ = 0;
    bool recording_ = true;
    mutable std::vector<Sample> samples_;
    // Open addressing with linear probing: each slot holds a sample's index + 1, or kEmptySlot,
    // with the bits of its t, so that probing for a t reads the table alone.
    static constexpr std::size_t kEmptySlot = 0;
    struct Slot {
        std::uint64_t tBits = 0;
        std::size_t sample = kEmptySlot;
    };
    mutable std::vector<Slot> slots_;
    mutable int slotShift_ = 64;
    // The sample last asked, and the one the cursor was at before it last jumped.
    mutable std::size_t cursor_ = 0;
    mutable std::size_t resume_ = 0;
};

// Calls use(c) with `curve` as the SampleCache it is, or else as a qv_curve: a loop that asks the
// curve for every sample then serves a drag's samples inline, and asks any other curve as before.
template <typename Use> void withCurveType(const qv_curve& curve, Use&& use)
{
    if (const auto* samples = dynamic_cast<const SampleCache*>(&curve))
        use(*samples);
    else
        use(curve);
}
