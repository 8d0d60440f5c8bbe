// libFuzzer target over the plot pass: the curve, the drawing-area size, the layer switches, Q,
// the zoom, the pan, the inverse curve's radius and the parallels' distance all come from the
// input, and one repaint draws into a raster canvas under AddressSanitizer and
// UndefinedBehaviorSanitizer. Checks that the pass stays inside its buffer, has no undefined
// behaviour and does a bounded amount of work for any view.
//
// Input layout (little-endian, missing bytes read as zero):
//   u8 curve index (mod 16), u16 layer switches (bit i for kLayers[i], the i-th layer a pass
//   draws), u16 width, u16 height (each mod 1025), f64 zoom, f64 pan x, f64 pan y, f64 Q x,
//   f64 Q y, f64 inverse radius, f64 parallel distance — 63 bytes. A radius or distance that is
//   not a finite number above 0 is replaced by its default, as the options refuse it.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "canvas/raster_canvas.h"
#include "render/layer_table.h"
#include "render/plot.h"
#include "view/view_setup.h"
#include "view/window_state.h"

namespace {

constexpr int kMaxSide = 1024;
// The most calls one pass can make: at most sixteen per sample of the longest sweep (802
// samples): ten for the first eight layers, one for each later one and two for the parallels;
// then the osculating circle's segments (at most 4096 over its arcs, one more per arc, and its
// centre's cross), the background, the pens and the markers.
constexpr long kMaxCalls = 16L * 802 + 4096 + 128;

class Reader {
public:
    Reader(const std::uint8_t* data, size_t size)
        : data_(data)
        , size_(size)
    {}
    template <typename T> T read()
    {
        unsigned char bytes[sizeof(T)] = {};
        for (size_t i = 0; i < sizeof(T) && offset_ < size_; ++i)
            bytes[i] = data_[offset_++];
        T value;
        std::memcpy(&value, bytes, sizeof(T));
        return value;
    }

private:
    const std::uint8_t* data_;
    size_t size_;
    size_t offset_ = 0;
};

// Counts the calls a pass makes on its way to the raster canvas.
class CountingCanvas : public Canvas {
public:
    explicit CountingCanvas(Canvas& inner)
        : inner_(inner)
    {}
    void setPenColor(Rgb c) override { ++calls, inner_.setPenColor(c); }
    void setBrushColor(Rgb c) override { ++calls, inner_.setBrushColor(c); }
    void setPenWidth(int w) override { ++calls, inner_.setPenWidth(w); }
    void FillRect(int l, int t, int r, int b) override { ++calls, inner_.FillRect(l, t, r, b); }
    void MoveTo(int x, int y) override { ++calls, inner_.MoveTo(x, y); }
    void LineTo(int x, int y) override { ++calls, inner_.LineTo(x, y); }
    void Ellipse(int l, int t, int r, int b) override { ++calls, inner_.Ellipse(l, t, r, b); }
    void TextOut(int x, int y, std::string_view text, int size) override
    {
        ++calls, inner_.TextOut(x, y, text, size);
    }

    long calls = 0;

private:
    Canvas& inner_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    Reader in(data, size);
    ViewSetup view;
    view.curveIndex = in.read<std::uint8_t>() % 16;
    const std::uint16_t bits = in.read<std::uint16_t>();
    view.width = in.read<std::uint16_t>() % (kMaxSide + 1);
    view.height = in.read<std::uint16_t>() % (kMaxSide + 1);
    view.zoom = in.read<double>();
    view.panX = in.read<double>();
    view.panY = in.read<double>();
    view.qX = in.read<double>();
    view.qY = in.read<double>();
    const double inverseRadius = in.read<double>();
    const double offset = in.read<double>();
    if (std::isfinite(inverseRadius) && inverseRadius > 0.0)
        view.inverseRadius = inverseRadius;
    if (std::isfinite(offset) && offset > 0.0)
        view.offset = offset;

    WindowState window;
    window.loadCurves();
    applyViewSetup(window, view);

    for (std::size_t i = 0; i < kLayerCount; ++i)
        window.scene.layers.set(i, ((bits >> i) & 1) != 0);
    RasterCanvas raster(view.width, view.height);
    CountingCanvas canvas(raster);
    renderPlot(window.scene, {&canvas, view.width, view.height});
    if (canvas.calls > kMaxCalls)
        std::abort();
    return 0;
}
