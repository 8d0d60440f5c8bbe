// libFuzzer target over the definitions of typed curves: the input is one definition, parsed
// under AddressSanitizer and UndefinedBehaviorSanitizer. A definition that parses is evaluated at a
// bounded number of parameters along its sweep and at awkward ones (zero, infinities, NaN, the
// extremes of double), and the curve contract is checked on what comes back. Checks that no input
// crashes, throws, exhausts the stack or breaks the contract, and that a refused definition gets a
// column inside it. The same input is read as a construction too (curves/typed_construction.h):
// refused with a column inside it, or bound to a circle and evaluated along it and at the awkward
// parameters without a crash.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string_view>

#include "curves/typed_construction.h"
#include "curves/typed_curve.h"

namespace {

// Parameters evaluated along the sweep; the sweep itself may have up to kMaxSamples steps.
constexpr int kSweepPoints = 64;
// A unit tangent is of length 1 to a few units in the last place.
constexpr double kUnitTolerance = 1e-12;

constexpr double kAwkward[] = {
    0.0,
    -0.0,
    1.0,
    -1.0,
    std::numeric_limits<double>::infinity(),
    -std::numeric_limits<double>::infinity(),
    std::numeric_limits<double>::quiet_NaN(),
    std::numeric_limits<double>::max(),
    std::numeric_limits<double>::lowest(),
    std::numeric_limits<double>::denorm_min(),
    1e300,
    -1e-300,
};

void check(bool condition)
{
    if (!condition)
        std::abort();
}

bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

int characters(std::string_view text)
{
    int n = 0;
    for (char c : text)
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

void evaluate(const qv_curve& curve, double t)
{
    Point3 p{0, 0, 0.5};
    Point3 tangent{0, 0, 0.25};
    Point3 normal{0, 0, 0.125};
    curve.point(t, p);
    curve.tangent(t, tangent);
    curve.normal(t, normal);
    // The caller's z stays as it was.
    check(p.z == 0.5 && tangent.z == 0.25 && normal.z == 0.125);
    // The normal is the tangent turned clockwise.
    check(sameBits(normal.x, tangent.y) && sameBits(normal.y, -tangent.x));
    // The tangent is of unit length, or shorter where its length could not be formed (zero, or
    // too small or too large to square), or not finite where the formulas are undefined.
    const double length = std::hypot(tangent.x, tangent.y);
    check(!std::isfinite(length) || length <= 1.0 + kUnitTolerance);
    // The same point again: evaluation keeps no state.
    Point3 again{0, 0, 0.5};
    curve.point(t, again);
    check(sameBits(again.x, p.x) && sameBits(again.y, p.y));
}

// The input as a construction on a typed ellipse with a constant `a`.
void checkConstruction(std::string_view text)
{
    const ParsedConstruction parsed = parseConstruction(text);
    if (!parsed.construction) {
        check(parsed.error.column >= 1 && parsed.error.column <= characters(text) + 1);
        check(!parsed.error.message.empty());
        return;
    }
    check(parsed.construction->definition == text);
    std::shared_ptr<const qv_curve_typed> ellipse(
        parseCurveDefinition("a = 2; x(t) = a*cos(t); y(t) = sin(t)").curve.release());
    const ConstructionBinding bound =
        bindConstruction(parsed.construction, ellipse, {{0.5, 0.25, 0.0}, 1.0, 0.5});
    if (!bound.evaluator) {
        check(bound.error.column >= 1 && bound.error.column <= characters(text) + 1);
        return;
    }
    for (int k = 0; k < kSweepPoints; ++k) {
        double x = 0.0;
        double y = 0.0;
        bound.evaluator->pointAs(
            ellipse->tMin + (ellipse->tMax - ellipse->tMin) * k / (kSweepPoints - 1), x, y);
    }
    for (double t : kAwkward) {
        double x = 0.0;
        double y = 0.0;
        bound.evaluator->pointAs(t, x, y);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    checkConstruction(text);
    const ParsedDefinition parsed = parseCurveDefinition(text);
    if (!parsed.curve) {
        check(parsed.error.column >= 1 && parsed.error.column <= characters(text) + 1);
        check(!parsed.error.message.empty());
        return 0;
    }
    const qv_curve_typed& curve = *parsed.curve;
    check(curve.definition == text);
    check(std::isfinite(curve.tMin) && std::isfinite(curve.tMax) && curve.tStep > 0.0);
    check(curve.tMin < curve.tMax && curve.tMin + curve.tStep > curve.tMin);
    check(curve.boxMin.x < curve.boxMax.x && curve.boxMin.y < curve.boxMax.y);
    check(curve.boxMin.z == -1.0 && curve.boxMax.z == 1.0);
    check(std::memchr(curve.name, '\0', sizeof curve.name) != nullptr);
    check(std::memchr(curve.formula, '\0', sizeof curve.formula) != nullptr);
    check(std::memchr(curve.description, '\0', sizeof curve.description) != nullptr);

    for (int k = 0; k < kSweepPoints; ++k)
        evaluate(curve, curve.tMin + (curve.tMax - curve.tMin) * k / (kSweepPoints - 1));
    for (double t : kAwkward)
        evaluate(curve, t);
    return 0;
}
