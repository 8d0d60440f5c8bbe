#pragma once

struct PlotPass;

// Draws, for each layer of the pass's scene that is on, its construction at the cursor point, in
// the layer's colour (render/layer_table.h), then those of the pass's typed constructions
// (render/typed_layers.h), after every layer: the pass draws them when the
// scene's t-cursor is on. The brush is the background's grey again afterwards.
void drawConstructions(PlotPass& pass);
