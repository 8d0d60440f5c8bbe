/*
 * Turns the construction lines of a scene into evaluators bound to its curve and draws them with
 * the refinement the point layers use. The curve's typed form comes first, then
 * passConstructionsOf parses and binds the lines that are on, and drawTypedConstruction draws one
 * by its place in that vector. When Q moves, moveQ replaces just the evaluators that read it, with
 * no line parsed again. constructTyped asks the same evaluators for a single t.
 */
#include "render/typed_layers.h"

#include <cmath>

#include "render/faithful.h"
#include "render/pass.h"
#include "render/refinement.h"

std::shared_ptr<const qv_curve_typed> typedFormOf(const std::shared_ptr<const qv_curve>& curve)
{
    if (curve == nullptr)
        return nullptr;
    if (auto typed = std::dynamic_pointer_cast<const qv_curve_typed>(curve))
        return typed;
    if (curve->typedTwin == nullptr)
        return nullptr;
    return parseCurveDefinition(curve->typedTwin).curve;
}

namespace faithful {
namespace {

// A typed construction's refinement evaluates its own formulas (Refinement::at): this formula of
// the curve's point stands in for a layer's and is never asked.
struct ConstructionStandIn : LayerFormula {
    template <typename S, typename J>
    Vec<S> operator()(const Source&, const J& jets, const S& t) const
    {
        return jets.point(t);
    }
};

}  // namespace
}  // namespace faithful

std::shared_ptr<const qv_curve_typed> constructionCurveOf(const Scene& scene)
{
    return typedFormOf(scene.curve);
}

Rgb constructionColor(const TypedConstruction& construction, std::size_t index)
{
    // Colours are packed as 0xRRGGBB: 0x1E90FF gives red 30, green 144 and blue 255.
    const std::uint32_t c = construction.hasColour ? construction.colour : paletteColour(index);
    return {static_cast<std::uint8_t>(c >> 16 & 0xFF), static_cast<std::uint8_t>(c >> 8 & 0xFF),
            static_cast<std::uint8_t>(c & 0xFF)};
}

namespace {

ConstructionScene constructionSceneOf(const Scene& scene)
{
    return {scene.pedalPoint, scene.inverseRadius, scene.offsetDistance};
}

}  // namespace

std::vector<PassConstruction>
passConstructionsOf(const Scene& scene, const std::shared_ptr<const qv_curve_typed>& curve)
{
    std::vector<PassConstruction> made;
    if (curve == nullptr)
        return made;
    for (std::size_t i = 0; i < scene.constructions.size(); ++i) {
        const SceneConstruction& shown = scene.constructions[i];
        if (!shown.on)
            continue;
        const ParsedConstruction parsed = parseConstruction(shown.definition);
        if (parsed.construction == nullptr)
            continue;
        ConstructionBinding bound =
            bindConstruction(parsed.construction, curve, constructionSceneOf(scene));
        // Each entry kept has an evaluator, which moveQ, drawTypedConstruction and constructTyped
        // dereference without a check.
        if (bound.evaluator == nullptr)
            continue;
        // The palette goes by i, which also counts the lines that are off: with the first of three
        // off, the second becomes made[0] yet keeps palette index 1, so switching one line does
        // not recolour the others.
        made.push_back({std::move(bound.evaluator), constructionColor(*parsed.construction, i)});
    }
    return made;
}

void moveQ(std::vector<PassConstruction>& constructions, const Scene& scene)
{
    for (PassConstruction& c : constructions) {
        // An entry that does not read Q also keeps its old k and d, so after a change of those the
        // vector has to be made again by passConstructionsOf.
        if (c.evaluator->construction().dependsOnQ())
            c.evaluator = c.evaluator->withScene(constructionSceneOf(scene));
    }
}

void drawTypedConstruction(PlotPass& pass, std::size_t index)
{
    const PassConstruction& c = (*pass.constructions)[index];
    pass.canvas.setPenColor(c.color);
    // As the built-in layers built from Q do, one that reads Q shows it.
    if (c.evaluator->construction().dependsOnQ())
        drawMarker(pass);
    drawConstructionLayer(pass, *c.evaluator);
}

Construction constructTyped(const PassConstruction& construction, double t)
{
    Construction made;
    const ConstructionEvaluator& e = *construction.evaluator;
    Point3 p;
    e.pointAs(t, p.x, p.y);
    // Where the formulas give no finite point the result stays empty, without an envelope's line
    // too.
    if (!std::isfinite(p.x) || !std::isfinite(p.y))
        return made;
    made.addPoint(p);
    if (e.construction().kind == ConstructionKind::Envelope) {
        Point3 base;
        Point3 direction;
        e.lineAt(t, base, direction);
        // A zero direction fixes no line, so the point of contact then stands alone. Otherwise
        // point (1, 2) with direction (0, 3) gives the line through (1, 2) and (1, 5).
        if (std::isfinite(direction.x) && std::isfinite(direction.y) &&
            (direction.x != 0.0 || direction.y != 0.0))
            made.add(Construction::Kind::Line, p, p + direction);
    }
    return made;
}

FaithfulDrawing traceConstruction(const ConstructionEvaluator& construction,
                                  const ScreenMapping& screen, int budget, PassControl* control,
                                  std::int32_t unitsPerPixel)
{
    const qv_curve_typed& curve = construction.curve();
    const faithful::Source source{curve, Point3(), 1.0, 0.5, {}};
    faithful::Refinement<faithful::ConstructionStandIn> refinement(source, construction, screen);
    refinement.setUnitsPerPixel(unitsPerPixel);
    refinement.setControl(control);
    return refinement.run(curve.tMin, curve.rangeEnd(), budget);
}

void drawConstructionLayer(PlotPass& pass, const ConstructionEvaluator& construction)
{
    drawTrace(pass, traceConstruction(construction, pass.screen, kBoundBudget, pass.control,
                                      pass.unitsPerPixel));
}
