#pragma once

#include "view/window_state.h"

// What an action on a window's record must leave unchanged: its scene (compared by bits, so a
// not-a-number equals itself), the pointer modes and the size of the curve table.
struct WindowSnapshot {
    explicit WindowSnapshot(const WindowState& w)
        : scene(w.scene)
        , curveCount(w.curveCount)
        , zoomMode(w.zoomMode)
        , dragging(w.dragging)
    {}

    friend bool operator==(const WindowSnapshot& a, const WindowSnapshot& b)
    {
        return a.scene == b.scene && a.curveCount == b.curveCount && a.zoomMode == b.zoomMode &&
               a.dragging == b.dragging;
    }
    friend bool operator!=(const WindowSnapshot& a, const WindowSnapshot& b) { return !(a == b); }

    Scene scene;
    std::int32_t curveCount;
    std::int32_t zoomMode;
    std::int32_t dragging;
};
