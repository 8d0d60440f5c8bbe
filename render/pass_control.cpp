#include "render/pass_control.h"

#include "curves/typed_curve.h"

namespace {

// A built-in curve's formulas: a few trigonometric calls and products, about as much as a typed
// formula of this many instructions.
constexpr std::int64_t kBuiltInWork = 24;

}  // namespace

std::int64_t evaluationWork(const qv_curve& curve)
{
    if (const auto* typed = dynamic_cast<const qv_curve_typed*>(&curve))
        return 1 + static_cast<std::int64_t>(typed->instructionCount());
    return kBuiltInWork;
}
