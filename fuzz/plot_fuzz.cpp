// libFuzzer target over the plot pass: the curve, the drawing-area size, the layer switches, Q,
// the zoom and the pan all come from the input, and one repaint draws into a raster canvas under
// AddressSanitizer and UndefinedBehaviorSanitizer. Checks that the pass stays inside its buffer,
// has no undefined behaviour and does a bounded amount of work for any view.
//
// Input layout (little-endian, missing bytes read as zero):
//   u8 curve index (mod 16), u8 layer switches (one bit each), u16 width, u16 height (each
//   mod 1025), f64 zoom, f64 pan x, f64 pan y, f64 Q x, f64 Q y  — 46 bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "app/window_state.h"
#include "platform/raster_canvas.h"
#include "render/plot.h"

namespace {

constexpr int kMaxSide = 1024;
// The most calls one pass can make: at most ten per sample of the longest sweep (802 samples),
// plus the background and the markers.
constexpr long kMaxCalls = 10L * 802 + 64;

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
    void FillRect(int l, int t, int r, int b) override { ++calls, inner_.FillRect(l, t, r, b); }
    void MoveTo(int x, int y) override { ++calls, inner_.MoveTo(x, y); }
    void LineTo(int x, int y) override { ++calls, inner_.LineTo(x, y); }
    void Ellipse(int l, int t, int r, int b) override { ++calls, inner_.Ellipse(l, t, r, b); }

    long calls = 0;

private:
    Canvas& inner_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    Reader in(data, size);
    const int curve = in.read<std::uint8_t>() % 16;
    const std::uint8_t bits = in.read<std::uint8_t>();
    const int width = in.read<std::uint16_t>() % (kMaxSide + 1);
    const int height = in.read<std::uint16_t>() % (kMaxSide + 1);
    const double zoom = in.read<double>();
    const double panX = in.read<double>();
    const double panY = in.read<double>();
    const double qx = in.read<double>();
    const double qy = in.read<double>();

    WindowState window;
    window.loadCurves();
    window.selectCurve(curve);
    window.setZoom(zoom);
    window.setPanOffset(panX, panY);
    window.pedalPoint.x = qx;
    window.pedalPoint.y = qy;

    const LayerSwitches switches{(bits & 1) != 0,  (bits & 2) != 0,  (bits & 4) != 0,
                                 (bits & 8) != 0,  (bits & 16) != 0, (bits & 32) != 0,
                                 (bits & 64) != 0, (bits & 128) != 0};
    RasterCanvas raster(width, height);
    CountingCanvas canvas(raster);
    repaintPlot(window, {&canvas, width, height}, switches);
    if (canvas.calls > kMaxCalls)
        std::abort();
    return 0;
}
