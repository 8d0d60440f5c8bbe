#include "canvas/tikz_canvas.h"

#include "canvas/bitmap_font.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

namespace {

// TikZ computes in points with about five decimal digits up to 16383.99pt (575 cm): coordinates
// times the unit must stay well inside that, or they are written from the view's centre...
constexpr double kSafeCentimetres = 400.0;
// ... and the unit itself too, or the coordinates are written magnified by a power of ten.
constexpr double kLargestUnitCentimetres = 100.0;
// How far outside the view a line is still followed before it is cut, as a part of the view's
// size: enough that no stroke visibly ends at the edge.
constexpr double kClipMargin = 0.01;
// The strokes' width, points: a fine line on paper.
constexpr double kLineWidthPt = 0.5;

std::string number(double value, int digits)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*g", digits, value);
    // "%g" follows the C locale only in the C locale; a decimal comma would break TikZ.
    std::string out(buffer);
    std::replace(out.begin(), out.end(), ',', '.');
    return out == "-0" ? "0" : out;
}

// \vorbelwidth divided by `divisor` (> 0), in TeX's own arithmetic: the width times N / M, whole
// numbers, with a product of 64 bits before the division, so the result is right to the scaled
// point (pgfmath keeps five decimals of a point, too few for a unit of a view zoomed far out). M
// has nine digits wherever N = 10^k (k <= 9) allows.
std::string widthOver(double divisor)
{
    constexpr int kMostDigits = 9;
    constexpr double kLargestWhole = 2147483647.0;
    const int exponent =
        std::clamp(8 - static_cast<int>(std::floor(std::log10(divisor))), 0, kMostDigits);
    const double times = std::pow(10.0, exponent);
    const double over = std::clamp(std::round(divisor * times), 1.0, kLargestWhole);
    return "\\dimexpr\\vorbelwidth*" + number(times, 10) + "/" + number(over, 10) + "\\relax";
}

// Liang and Barsky's clipping of the segment a-b to the box: false when none of it is inside.
bool clipSegment(double& ax, double& ay, double& bx, double& by, double xLow, double xHigh,
                 double yLow, double yHigh)
{
    double t0 = 0.0;
    double t1 = 1.0;
    const double dx = bx - ax;
    const double dy = by - ay;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {ax - xLow, xHigh - ax, ay - yLow, yHigh - ay};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0) {
            if (q[i] < 0.0)
                return false;
            continue;
        }
        const double r = q[i] / p[i];
        if (p[i] < 0.0)
            t0 = std::max(t0, r);
        else
            t1 = std::min(t1, r);
        if (t0 > t1)
            return false;
    }
    const double x0 = ax + t0 * dx;
    const double y0 = ay + t0 * dy;
    bx = ax + t1 * dx;
    by = ay + t1 * dy;
    ax = x0;
    ay = y0;
    return true;
}

}  // namespace

TikzCanvas::TikzCanvas(const TikzFrame& frame)
    : frame_(frame)
{
    const double width = frame_.right - frame_.left;
    const double height = frame_.top - frame_.bottom;
    const double unit = frame_.widthCm / width;
    const double reach = std::max({std::fabs(frame_.left), std::fabs(frame_.right),
                                   std::fabs(frame_.bottom), std::fabs(frame_.top)});
    if (reach * unit > kSafeCentimetres) {
        originX_ = 0.5 * (frame_.left + frame_.right);
        originY_ = 0.5 * (frame_.bottom + frame_.top);
    }
    if (unit > kLargestUnitCentimetres) {
        const int exponent =
            static_cast<int>(std::ceil(std::log10(unit / kLargestUnitCentimetres)));
        magnification_ = std::pow(10.0, exponent);
    }
    // Six significant digits of the view's size, however far from the origin it lies.
    const double span = std::max(width, height);
    const double magnitude =
        std::max({std::fabs(frame_.left - originX_), std::fabs(frame_.right - originX_),
                  std::fabs(frame_.bottom - originY_), std::fabs(frame_.top - originY_), span});
    digits_ = std::clamp(6 + static_cast<int>(std::ceil(std::log10(magnitude / span))), 6, 17);
}

TikzCanvas::WorldPoint TikzCanvas::toWorld(double X, double Y) const
{
    return {frame_.left + X / frame_.across * (frame_.right - frame_.left),
            frame_.top - Y / frame_.down * (frame_.top - frame_.bottom)};
}

void TikzCanvas::appendPoint(std::string& out, WorldPoint p) const
{
    out += '(';
    out += number((p.x - originX_) * magnification_, digits_);
    out += ',';
    out += number((p.y - originY_) * magnification_, digits_);
    out += ')';
}

std::string TikzCanvas::colourName(Rgb colour)
{
    char name[32];
    std::snprintf(name, sizeof name, "vorbel%02X%02X%02X", colour.r, colour.g, colour.b);
    const std::string definition = std::string("\\definecolor{") + name + "}{RGB}{" +
                                   std::to_string(colour.r) + "," + std::to_string(colour.g) + "," +
                                   std::to_string(colour.b) + "}\n";
    if (colours_.find(definition) == std::string::npos)
        colours_ += definition;
    return name;
}

void TikzCanvas::setPenColor(Rgb color)
{
    if (color != pen_)
        endRun();
    pen_ = color;
}

void TikzCanvas::setPenWidth(int width)
{
    if (std::max(width, 1) != penWidth_)
        endRun();
    penWidth_ = std::max(width, 1);
}

std::string TikzCanvas::widthOption() const
{
    // The picture's usual line is a pen of one pixel; a wider one is that many times as wide.
    if (penWidth_ <= frame_.unitsPerPixel)
        return {};
    return ", line width=" +
           number(kLineWidthPt * penWidth_ / std::max(frame_.unitsPerPixel, 1), 3) + "pt";
}

void TikzCanvas::setBrushColor(Rgb color)
{
    brush_ = color;
}

void TikzCanvas::FillRect(int left, int top, int right, int bottom)
{
    endRun();
    if (right <= left || bottom <= top)
        return;
    // The view is the picture: a fill is cut to it.
    const WorldPoint a =
        toWorld(std::max<double>(left, 0.0), std::min<double>(bottom, frame_.down));
    const WorldPoint b =
        toWorld(std::min<double>(right, frame_.across), std::max<double>(top, 0.0));
    if (!(a.x < b.x && a.y < b.y))
        return;
    shapes_ += "\\fill[" + colourName(brush_) + "] ";
    appendPoint(shapes_, a);
    shapes_ += " rectangle ";
    appendPoint(shapes_, b);
    shapes_ += ";\n";
}

void TikzCanvas::MoveTo(int x, int y)
{
    endRun();
    penX_ = x;
    penY_ = y;
}

void TikzCanvas::LineTo(int x, int y)
{
    if (x == penX_ && y == penY_)
        return;
    const double marginX = kClipMargin * frame_.across;
    const double marginY = kClipMargin * frame_.down;
    double ax = penX_;
    double ay = penY_;
    double bx = x;
    double by = y;
    penX_ = x;
    penY_ = y;
    if (!clipSegment(ax, ay, bx, by, -marginX, frame_.across + marginX, -marginY,
                     frame_.down + marginY)) {
        endRun();
        return;
    }
    // A run goes on where the last segment ended, when neither was cut there.
    if (run_.empty() || ax != runEndX_ || ay != runEndY_) {
        endRun();
        run_ = "\\draw[" + colourName(pen_) + widthOption() + "] ";
        appendPoint(run_, toWorld(ax, ay));
    }
    run_ += " -- ";
    appendPoint(run_, toWorld(bx, by));
    runEndX_ = bx;
    runEndY_ = by;
}

void TikzCanvas::Ellipse(int left, int top, int right, int bottom)
{
    endRun();
    if (right <= left || bottom <= top)
        return;
    const double cx = 0.5 * (static_cast<double>(left) + right);
    const double cy = 0.5 * (static_cast<double>(top) + bottom);
    const double rx = 0.5 * (static_cast<double>(right) - left);
    const double ry = 0.5 * (static_cast<double>(bottom) - top);
    // Only an ellipse that reaches into the view.
    if (cx + rx < 0.0 || cx - rx > frame_.across || cy + ry < 0.0 || cy - ry > frame_.down)
        return;
    const double unitX = (frame_.right - frame_.left) / frame_.across;
    const double unitY = (frame_.top - frame_.bottom) / frame_.down;
    shapes_ += "\\filldraw[fill=" + colourName(brush_) + ", draw=" + colourName(pen_) + "] ";
    appendPoint(shapes_, toWorld(cx, cy));
    shapes_ += " ellipse [x radius=" + number(rx * unitX * magnification_, digits_) +
               ", y radius=" + number(ry * unitY * magnification_, digits_) + "];\n";
}

void TikzCanvas::endRun()
{
    if (!run_.empty()) {
        shapes_ += run_;
        shapes_ += ";\n";
        run_.clear();
    }
}

std::string TikzCanvas::document(const std::string& comment) const
{
    const double width = frame_.right - frame_.left;
    const double height = frame_.top - frame_.bottom;
    // The units as parts of the printed width, \vorbelwidth: equal pixels across and down print
    // as equal lengths, as on the screen.
    const double acrossX = width * magnification_;
    const double acrossY = height * magnification_ * frame_.across / frame_.down;
    std::string out;
    if (!comment.empty()) {
        out += "% ";
        for (const char c : comment) {
            if (c != '\n')
                out += c;
        }
        out += '\n';
    }
    if (originX_ != 0.0 || originY_ != 0.0 || magnification_ != 1.0)
        out += "% x and y are world units from the view's centre (" + number(originX_, 17) + ", " +
               number(originY_, 17) + "), times " + number(magnification_, 17) + "\n";
    out += "% Printed \\vorbelwidth wide: the line's width unless the document defines it first\n";
    // The line ends in a comment, so that it adds no space before the picture.
    out += "\\providecommand{\\vorbelwidth}{\\linewidth}%\n";
    out += "\\begin{tikzpicture}[x={" + widthOver(acrossX) + "}, y={" + widthOver(acrossY) +
           "}, line width=" + number(kLineWidthPt, 3) + "pt, line join=round, line cap=round]\n";
    out += colours_;
    out += "\\clip ";
    appendPoint(out, {frame_.left, frame_.bottom});
    out += " rectangle ";
    appendPoint(out, {frame_.right, frame_.top});
    out += ";\n";
    out += shapes_;
    if (!run_.empty())
        out += run_ + ";\n";
    out += "\\end{tikzpicture}\n";
    return out;
}

void TikzCanvas::TextOut(int x, int y, std::string_view text, int pixelSize)
{
    endRun();
    if (text.empty() || pixelSize < 1)
        return;
    if (x > frame_.across || y > frame_.down || x + textWidth(text) * pixelSize < 0 ||
        y + kGlyphHeight * pixelSize < 0)
        return;
    // \tiny is about as tall as the cells of a picture printed at 96 pixels to the inch; text
    // drawn in cells two or three pixels wide (a wider line) is set about as many times as tall.
    const int cellPixels = pixelSize / std::max(1, frame_.unitsPerPixel);
    const char* const font = cellPixels >= 3   ? "\\Large"
                             : cellPixels == 2 ? "\\normalsize"
                                               : "\\tiny";
    shapes_ += "\\node[anchor=north west, inner sep=0, font=" + std::string(font) +
               ", text=" + colourName(pen_) + "] at ";
    appendPoint(shapes_, toWorld(x, y));
    shapes_ += " {";
    // The font's characters are plain in TeX, but for the minus sign, set as one.
    for (const char c : text) {
        if (c == '-')
            shapes_ += "$-$";
        else
            shapes_ += c;
    }
    shapes_ += "};\n";
}
