#pragma once

#include <string>

#include "view/scene.h"

// The picture of one repaint of a scene, as the window shows it and the render tool writes it: a
// fresh plot pass over a width x height drawing area (pixels). The window and vorbel-render both
// call these, so an exported picture and the tool's file of the same scene are the same bytes.
// Each carries its scene and its size (see files/scene_file.h), so that opening the picture
// brings the scene back, and the bytes stay a function of the scene and the size alone.

// The picture as a PNG file; empty when it cannot be encoded (or the area has no pixels). With a
// `scale` above 1, for print, the same view `scale` times as many pixels across and down, its
// lines, marks and numbers as much wider (renderScaledPlot); its scene says the view's size.
std::string pngPicture(const Scene& scene, int width, int height, int scale = 1);

// The picture as a standalone SVG document, `scale` times as large as PNG's.
std::string svgPicture(const Scene& scene, int width, int height, int scale = 1);
