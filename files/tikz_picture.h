#pragma once

#include <string>

#include "view/scene.h"

// The picture of one repaint of a scene over a width x height drawing area (pixels), as a TikZ
// picture: one `tikzpicture` environment holding the same lines and colours as the PNG and SVG
// pictures of the scene, clipped to the view, for a LaTeX document that loads tikz. Its first
// line is the scene, as a comment. Its coordinates are taken from the geometry long before it is
// rounded to pixels: the pass draws on a canvas up to 1024 times finer than the picture (less in
// a view zoomed so far in that the layers' far points would not fit it). Empty without a curve.
std::string tikzPicture(const Scene& scene, int width, int height);
