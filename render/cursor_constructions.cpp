/*
 * Takes the cursor point once and shares it among the table layers' construct functions; typed
 * constructions come after them and are built from t alone.
 */
#include "render/cursor_constructions.h"

#include <cstddef>

#include "render/construction.h"
#include "render/layer_table.h"
#include "render/pass.h"
#include "render/typed_layers.h"

void drawConstructions(PlotPass& pass)
{
    const CursorPoint at = cursorPointOf(pass.scene);
    // A zero or non-finite tangent, for example, ends it here, so the typed constructions are left
    // out too.
    if (!at.defined)
        return;
    for (std::size_t i = 0; i < kLayerCount; ++i) {
        // A layer that is on may still have no construct function.
        if (pass.scene.layers.test(i) && kLayers[i].construct != nullptr)
            drawConstruction(pass, kLayers[i].construct(pass.scene, at),
                             kLayers[i].colorIn(pass.scene.theme));
    }
    if (pass.constructions != nullptr) {
        for (const PassConstruction& c : *pass.constructions)
            drawConstruction(pass, constructTyped(c, pass.scene.t), c.color);
    }
}
