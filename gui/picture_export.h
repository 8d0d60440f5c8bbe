#pragma once

#include <string>

#include "view/scene.h"

// The picture of one repaint of a scene, as the window shows it and the render tool writes it: a
// fresh plot pass over a width x height drawing area (pixels). The window and vorbel-render both
// call these, so an exported picture and the tool's file of the same scene are the same bytes.
// Each carries its scene and its size (see render/scene_file.h), so that opening the picture
// brings the scene back, and the bytes stay a function of the scene and the size alone.

// The picture as a PNG file; empty when it cannot be encoded (or the area has no pixels).
std::string pngPicture(const Scene& scene, int width, int height);

// The picture as a standalone SVG document.
std::string svgPicture(const Scene& scene, int width, int height);
