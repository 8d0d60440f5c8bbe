#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "curves/qv_curve.h"

// A curve that logs every operation asked of it, 'p', 't' or 'n' with its t, then answers as the
// curve it wraps: for tests of the order in which a pass asks a curve.
class RecordingCurve : public qv_curve {
public:
    explicit RecordingCurve(const qv_curve& inner)
        : inner_(inner)
    {
        tMin = inner.tMin;
        tMax = inner.tMax;
        tStep = inner.tStep;
        boxMin = inner.boxMin;
        boxMax = inner.boxMax;
    }
    void point(double t, Point3& out) const override { log('p', t), inner_.point(t, out); }
    void tangent(double t, Point3& out) const override { log('t', t), inner_.tangent(t, out); }
    void normal(double t, Point3& out) const override { log('n', t), inner_.normal(t, out); }

    // The operations in order, one letter each.
    std::string ops() const
    {
        std::string letters;
        for (const auto& call : calls)
            letters += call.first;
        return letters;
    }

    // The operations with the bits of their t, so that -0 and 0 differ and not-a-number compares.
    std::vector<std::pair<char, std::uint64_t>> callBits() const
    {
        std::vector<std::pair<char, std::uint64_t>> bits;
        for (const auto& [op, t] : calls) {
            std::uint64_t b;
            std::memcpy(&b, &t, sizeof b);
            bits.emplace_back(op, b);
        }
        return bits;
    }

    mutable std::vector<std::pair<char, double>> calls;

private:
    void log(char op, double t) const { calls.emplace_back(op, t); }
    const qv_curve& inner_;
};
