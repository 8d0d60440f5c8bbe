#pragma once

#include <string>

#include "canvas/canvas.h"

// Where a TikZ picture's canvas units lie in the world, and how large it prints. Canvas unit
// (X, Y), origin top left, y downward, is world (left + X / across * (right - left),
// top - Y / down * (top - bottom)); the picture shows [left, right] x [bottom, top].
struct TikzFrame {
    double left = 0.0;
    double right = 1.0;
    double bottom = 0.0;
    double top = 1.0;
    // Canvas units across and down the view (> 0).
    double across = 1.0;
    double down = 1.0;
    // About the width the picture prints at, centimetres, for keeping its numbers inside TeX's
    // range. It prints \vorbelwidth wide (below); its height keeps the view's proportions.
    double widthCm = 12.0;
    // Canvas units to a pixel of the picture: a pen this wide draws the picture's usual line.
    int unitsPerPixel = 1;
};

// A canvas that keeps the picture as one `tikzpicture` environment, for a LaTeX document that
// loads the tikz package. The picture prints as wide as the macro \vorbelwidth says, which it
// defines as \linewidth unless the document has defined it before (`\newcommand\vorbelwidth{8cm}`
// before the \input). Its text keeps its size in points. Coordinates are world units with at least
// six significant digits, so the picture prints smoothly at any size. TikZ computes in points up to
// 575 cm: for a view so small, or so far from the origin, that its world units would not fit, they
// are written from the view's centre and magnified by a power of ten, as a comment before the
// picture says.
//
// - FillRect becomes a filled rectangle in the brush colour; Ellipse a filled and outlined
//   ellipse; each run of joined lines one \draw path in the pen colour.
// - Everything is clipped to the view: a line is cut where it leaves a margin around the view,
//   so no coordinate is ever far outside it.
// Numbers are written without regard to the locale.
class TikzCanvas : public Canvas {
public:
    explicit TikzCanvas(const TikzFrame& frame);

    // The environment of everything drawn so far, ending with a line break; `comment` (a line of
    // text, such as the scene) goes first as a TeX comment when not empty.
    std::string document(const std::string& comment = std::string()) const;

    void setPenColor(Rgb color) override;
    void setBrushColor(Rgb color) override;
    void setPenWidth(int width) override;
    void FillRect(int left, int top, int right, int bottom) override;
    void MoveTo(int x, int y) override;
    void LineTo(int x, int y) override;
    void Ellipse(int left, int top, int right, int bottom) override;
    void TextOut(int x, int y, std::string_view text, int pixelSize) override;

private:
    struct WorldPoint {
        double x;
        double y;
    };
    WorldPoint toWorld(double X, double Y) const;
    void appendPoint(std::string& out, WorldPoint p) const;
    // The colour's name, defining it first when it is new.
    std::string colourName(Rgb colour);
    // The \draw option for the pen's width: empty for the picture's usual line.
    std::string widthOption() const;
    void endRun();

    TikzFrame frame_;
    // Coordinates are written from this point (the origin, or the view's centre).
    double originX_ = 0.0;
    double originY_ = 0.0;
    // Coordinates are written times this power of ten.
    double magnification_ = 1.0;
    int digits_ = 6;
    Rgb pen_{0, 0, 0};
    Rgb brush_{255, 255, 255};
    int penWidth_ = 1;
    int penX_ = 0;
    int penY_ = 0;
    std::string colours_;   // \definecolor lines
    std::string shapes_;    // finished commands, one per line
    std::string run_;       // the open run's path; empty when there is no open run
    double runEndX_ = 0.0;  // where it ends, canvas units
    double runEndY_ = 0.0;
};
