#pragma once

#include <string>

#include "view/scene.h"

// The picture of one repaint of a scene over a width x height drawing area (pixels), as a TikZ
// picture: one `tikzpicture` environment holding the same lines and colours as the PNG and SVG
// pictures of the scene, clipped to the view, for a LaTeX document that loads tikz. Its first
// line is the scene, as a comment. Its coordinates are taken from the geometry long before it is
// rounded to pixels: the pass draws on a canvas many times finer than the picture.
std::string tikzPicture(const Scene& scene, int width, int height);
