#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "curves/typed_construction.h"
#include "curves/typed_curve.h"

// A typed curve from its definition, which must read.
inline std::shared_ptr<const qv_curve_typed> typedCurve(const std::string& definition)
{
    ParsedDefinition parsed = parseCurveDefinition(definition);
    EXPECT_TRUE(parsed.curve) << definition << ": " << parsed.error.text();
    return std::shared_ptr<const qv_curve_typed>(std::move(parsed.curve));
}

// A construction bound to a typed curve; both must read and bind.
inline std::shared_ptr<const ConstructionEvaluator>
bound(const std::string& construction, const std::string& curve, ConstructionScene scene = {})
{
    const ParsedConstruction parsed = parseConstruction(construction);
    EXPECT_NE(parsed.construction, nullptr) << construction << ": " << parsed.error.text();
    if (parsed.construction == nullptr)
        return nullptr;
    ConstructionBinding binding = bindConstruction(parsed.construction, typedCurve(curve), scene);
    EXPECT_NE(binding.evaluator, nullptr) << construction << ": " << binding.error.text();
    return binding.evaluator;
}
