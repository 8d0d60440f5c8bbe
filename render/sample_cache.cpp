/*
 * Records a curve's answers by the exact bits of t and replays them later. reset starts a
 * recording, in which askWithSearch puts every question to the source and files the answer under
 * its t; after serve it only gets the questions that the inline path could not place at the
 * cursor. samples_ keeps the ts in the order first asked, and slots_ finds them by hash. Even
 * const questions move cursor_ and resume_, so one cache must not be asked from two threads at
 * once.
 */
#include "render/sample_cache.h"

#include <cstring>

namespace {

constexpr double Point3::*kComponents[] = {&Point3::x, &Point3::y, &Point3::z};

constexpr std::uint64_t kAllBits = ~std::uint64_t{0};
// 2^64 / the golden ratio, odd.
constexpr std::uint64_t kHashMultiplier = 0x9E3779B97F4A7C15u;
// The hash table's first size: a power of two.
constexpr std::size_t kFirstSlotCount = 1024;

}  // namespace

void SampleCache::reset(const qv_curve* source)
{
    source_ = source;
    recording_ = true;
    samples_.clear();
    // An empty table makes find stop early and makes index start again at the first size, setting
    // slotShift_ anew.
    slots_.clear();
    cursor_ = 0;
    resume_ = 0;
    if (source != nullptr) {
        sourceWork_ = evaluationWork(*source);
        tMin = source->tMin;
        tMax = source->tMax;
        tStep = source->tStep;
        boxMin = source->boxMin;
        boxMax = source->boxMax;
        std::memcpy(name, source->name, sizeof name);
        std::memcpy(formula, source->formula, sizeof formula);
        std::memcpy(description, source->description, sizeof description);
    }
}

void SampleCache::askWithSearch(Operation operation, double t, Point3& out) const
{
    if (source_ == nullptr)
        return;
    const std::uint64_t tBits = bitsOf(t);
    if (!recording_) {
        // ask found the t at neither the cursor nor the next sample.
        const Sample* sample = find(tBits);
        if (sample == nullptr || !reuse(sample->answers[operation], out))
            askSource(operation, t, out);
        return;
    }
    Sample* sample = nearCursor(tBits);
    if (sample == nullptr)
        sample = find(tBits);
    // Copied first because the source overwrites out, and keep needs both states to tell which
    // components it changed.
    const Point3 before = out;
    askSource(operation, t, out);
    if (sample == nullptr) {
        cursor_ = samples_.size();
        samples_.push_back({});
        samples_.back().tBits = tBits;
        // index hashes the sample's tBits, so they must be set by now.
        index(cursor_);
        sample = &samples_.back();
    }
    keep(sample->answers[operation], before, out);
}

void SampleCache::askSource(Operation operation, double t, Point3& out) const
{
    if (control_ != nullptr)
        control_->step(sourceWork_);
    switch (operation) {
    case kPoint:
        source_->point(t, out);
        return;
    case kTangent:
        source_->tangent(t, out);
        return;
    case kNormal:
        source_->normal(t, out);
        return;
    case kOperationCount:
        return;
    }
}

SampleCache::Sample* SampleCache::find(std::uint64_t tBits) const
{
    const std::size_t count = samples_.size();
    // A t that two sweeps share sends the cursor to the other sweep's sample: the sweep it left
    // goes on after the sample it was at.
    if (resume_ + 1 < count && samples_[resume_ + 1].tBits == tBits) {
        cursor_ = ++resume_;
        return &samples_[cursor_];
    }
    if (slots_.empty())
        return nullptr;
    const std::size_t mask = slots_.size() - 1;
    // Ends even for a t not held, because index leaves at least half of the slots empty.
    for (std::size_t slot = slotOf(tBits);; slot = (slot + 1) & mask) {
        const Slot& held = slots_[slot];
        if (held.sample == kEmptySlot)
            return nullptr;
        if (held.tBits == tBits) {
            resume_ = cursor_;
            cursor_ = held.sample - 1;
            return &samples_[cursor_];
        }
    }
}

// Needs a table: slotShift_ is 64 until index first sizes one, and a shift by 64 is undefined.
// With 1024 slots the shift is 54, which leaves 10 bits, 0 to 1023.
std::size_t SampleCache::slotOf(std::uint64_t tBits) const
{
    // Fibonacci hashing: the top bits of the product mix every bit of t.
    return static_cast<std::size_t>((tBits * kHashMultiplier) >> slotShift_);
}

void SampleCache::index(std::size_t sample) const
{
    if (2 * samples_.size() > slots_.size()) {
        // Kept at most half full, so a miss ends after a few probes.
        const std::size_t size = slots_.empty() ? kFirstSlotCount : 2 * slots_.size();
        slots_.assign(size, Slot{});
        slotShift_ = 64;
        for (std::size_t s = size; s > 1; s /= 2)
            --slotShift_;
        for (std::size_t i = 0; i < samples_.size(); ++i) {
            // The new sample is already in samples_ and is placed below; placing it here too would
            // take two slots.
            if (i != sample)
                place(i);
        }
    }
    place(sample);
}

void SampleCache::place(std::size_t sample) const
{
    const std::size_t mask = slots_.size() - 1;
    const std::uint64_t tBits = samples_[sample].tBits;
    std::size_t slot = slotOf(tBits);
    while (slots_[slot].sample != kEmptySlot)
        slot = (slot + 1) & mask;
    // Stored plus one so that sample 0 differs from kEmptySlot; tBits cannot mark an empty slot,
    // since t = 0.0 has all bits zero.
    slots_[slot] = {tBits, sample + 1};
}

void SampleCache::keep(Answer& answer, const Point3& before, const Point3& after)
{
    // Compared as bits, so an unchanged NaN counts as equal and -0.0 differs from 0.0.
    const std::uint64_t was[3] = {bitsOf(before.x), bitsOf(before.y), bitsOf(before.z)};
    const std::uint64_t now[3] = {bitsOf(after.x), bitsOf(after.y), bitsOf(after.z)};
    if (!answer.kept) {
        answer.kept = true;
        answer.usable = true;
        answer.out = after;
        for (int c = 0; c < 3; ++c)
            answer.unwritten[c] = now[c] == was[c] ? kAllBits : 0;
        return;
    }
    // If y was 0 before and after the first answer, it counts as unwritten; a later 5 turned into
    // 0 shows that the source does write it. A result other than 0 clears usable until the next
    // reset.
    for (int c = 0; c < 3; ++c) {
        if (now[c] != bitsOf(answer.out.*kComponents[c]))
            answer.usable = false;
        else if (now[c] != was[c])
            answer.unwritten[c] = 0;
    }
}
