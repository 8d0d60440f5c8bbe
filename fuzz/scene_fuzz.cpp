// libFuzzer target over the reading of scenes: any text is read as a scene file would be, under
// AddressSanitizer and UndefinedBehaviorSanitizer. A text that reads must be drawable and must
// read back, once written, to the same scene: the writer and the reader agree on every scene the
// reader accepts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "canvas/trace_canvas.h"
#include "files/scene_file.h"
#include "render/plot.h"
#include "view/window_state.h"

namespace {

// The drawing area of the check, small: the pass itself has a fuzz target of its own.
constexpr int kSide = 64;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    WindowState window;
    window.loadCurves();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const SceneReading reading = readSceneText(text, window);
    if (!reading.ok())
        return 0;
    WindowState shown;
    shown.loadCurves();
    applySceneReading(shown, reading);
    if (shown.currentCurve() == nullptr)
        std::abort();

    const std::string written = sceneText(shown.scene);
    const SceneReading again = readSceneText(written, shown);
    if (!again.ok())
        std::abort();
    WindowState reread;
    reread.loadCurves();
    applySceneReading(reread, again);
    // The curve is another object when the scene defined it; everything else is the same bits.
    Scene first = shown.scene;
    Scene second = reread.scene;
    if (first.curve.get() != nullptr && second.curve.get() != nullptr &&
        std::string_view(first.curve->name) == second.curve->name)
        second.curve = first.curve;
    if (first != second)
        std::abort();

    TraceCanvas canvas;
    renderPlot(shown.scene, {&canvas, kSide, kSide});
    return 0;
}
