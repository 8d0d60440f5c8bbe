#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "curves/interval.h"
#include "curves/typed_curve.h"
#include "render/layer_formula.h"

// Equal stretches of the range a layer drawn to the pixel starts from (render/faithful.h), and
// the search for the zeros of the speed.
constexpr int kStartCells = 64;

namespace faithful {

// The bits of a double, which tell apart what == does not (0 and -0).
inline std::uint64_t bitsOf(double a)
{
    std::uint64_t bits = 0;
    std::memcpy(&bits, &a, sizeof bits);
    return bits;
}

inline bool holdsZero(const Interval& a)
{
    return !a.none() && a.lo <= 0.0 && a.hi >= 0.0;
}

}  // namespace faithful

// The most stretches a CurveBounds keeps (about 300 bytes each).
constexpr std::size_t kKeptStretches = 1 << 16;
// The most refinements for a neighbourhood of Q it keeps: those of the six layers that depend on
// Q about a few neighbourhoods, as a drag back and forth visits them.
constexpr std::size_t kKeptRefinements = 96;

// The bounds of the curve and its derivatives over the stretches of t the layers are refined on,
// and the zeros of its speed. None of them depends on Q, k, d or the view, so every layer of a
// pass shares them, and a frame cache keeps them from frame to frame while only Q and t change:
// a layer that depends on Q is then refined again from the kept bounds, without running the
// curve's formulas over intervals. Each bound is the one the curve's formulas give for the
// stretch and the number of derivatives asked, computed at the first asking, so what a layer
// draws never depends on what was asked before. Not for several threads at once.
class CurveBounds {
public:
    explicit CurveBounds(std::shared_ptr<const qv_curve_typed> curve);
    ~CurveBounds();
    CurveBounds(const CurveBounds&) = delete;
    CurveBounds& operator=(const CurveBounds&) = delete;

    const qv_curve_typed& curve() const { return *curve_; }

    // x and y of P and of its first `order` derivatives over [t0, t1], order 0 to
    // kMostDerivatives: x[k] bounds the k-th derivative of x.
    struct Jets {
        Interval x[faithful::kMostDerivatives + 1];
        Interval y[faithful::kMostDerivatives + 1];
    };
    const Jets& over(double t0, double t1, int order);

    // The zeros of the speed over [start, end] (see faithful.cpp), found at the first asking, and
    // the bounds their search took.
    const std::vector<double>& speedZeros(double start, double end, int& searchBounds);

    // Forgets the bounds kept once they are more than kKeptStretches, and the refinements once
    // they are more than kKeptRefinements: a long drag refines the layers that depend on Q over
    // new stretches. Called between layers, never while one is refined (it holds references to
    // the bounds).
    void trim();

    // The refinement of a layer that depends on Q for every Q of a neighbourhood (see
    // traceFaithfully), kept by what it was made for; null if none is. Its type is the
    // refinement's own (faithful.cpp).
    std::shared_ptr<const void> keptRefinement(const std::vector<std::uint64_t>& key) const;
    void keepRefinement(std::vector<std::uint64_t> key, std::shared_ptr<const void> refinement);

private:
    struct Key {
        std::uint64_t t0;
        std::uint64_t t1;
        int order;
        bool operator==(const Key& other) const
        {
            return t0 == other.t0 && t1 == other.t1 && order == other.order;
        }
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const;
    };

    // The curve's evaluator with its scratch space, kept from bound to bound: making the scratch
    // of four nested derivatives of intervals anew for each bound is dear.
    struct Evaluation;

    std::shared_ptr<const qv_curve_typed> curve_;
    std::unique_ptr<Evaluation> evaluation_;
    std::unordered_map<Key, Jets, KeyHash> jets_;
    std::map<std::vector<std::uint64_t>, std::shared_ptr<const void>> refinements_;
    bool zerosFound_ = false;
    double zerosStart_ = 0.0;
    double zerosEnd_ = 0.0;
    std::vector<double> zeros_;
    int zeroSearch_ = 0;
};
