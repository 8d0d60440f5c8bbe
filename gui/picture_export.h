#pragma once

#include <string>

#include "view/layer_switches.h"
#include "view/window_state.h"

// The picture of one repaint of a view, as the window shows it and the render tool writes it: a
// fresh plot pass over a width x height drawing area (pixels) with the given layer switches. The
// window and vorbel-render both call these, so an exported picture and the tool's file of the
// same view are the same bytes.

// The picture as a PNG file; empty when it cannot be encoded (or the area has no pixels).
std::string pngPicture(WindowState& window, int width, int height, const LayerSwitches& layers);

// The picture as a standalone SVG document.
std::string svgPicture(WindowState& window, int width, int height, const LayerSwitches& layers);
