#pragma once

#include <cstddef>

struct PlotPass;
struct LayerKind;

// The legend layer: in the top left corner, one row for each layer that is on (but the axes and
// grid and the legend itself), in the order of the layer table: a swatch of the layer's colour and
// its caption in capitals, in the bitmap font, on a box of the background framed in the axes'
// colour. Rows that do not fit the picture are left out. Allocates nothing.
// `layers` are the layer table's (render/layer_table.h), `rowCount` of them, row i bit i of the
// scene's layers.
void drawLegend(PlotPass& pass, const LayerKind* layers, std::size_t rowCount);
