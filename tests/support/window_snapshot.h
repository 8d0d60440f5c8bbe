#pragma once

#include <cstring>

#include "view/window_state.h"

// The value fields of a window's record, compared bit for bit (so a not-a-number compares equal
// to itself): what an action must leave unchanged.
struct WindowSnapshot {
    explicit WindowSnapshot(const WindowState& w)
        : currentCurve(w.currentCurve)
        , curveCount(w.curveCount)
        , viewMin(w.viewMin)
        , viewMax(w.viewMax)
        , viewSize(w.viewSize)
        , screenMin(w.screenMin)
        , screenMax(w.screenMax)
        , screenSize(w.screenSize)
        , scale(w.scale)
        , tMin(w.tMin)
        , tMax(w.tMax)
        , tStep(w.tStep)
        , zoom(w.zoom)
        , panOffset(w.panOffset)
        , zoomMode(w.zoomMode)
        , switches{w.showCurve,        w.showNormals,   w.showTangents, w.showPedal,
                   w.showInversePedal, w.showDoddle,    w.showEvolute,  w.showTangentEvolute,
                   w.showOrthotomic,   w.showCaustic,   w.showInverse,  w.showInvolute,
                   w.showParallel,     w.showOsculating}
        , tangentLength(w.tangentLength)
        , normalLength(w.normalLength)
        , pedalPoint(w.pedalPoint)
        , dragging(w.dragging)
        , inverseRadius(w.inverseRadius)
        , offsetDistance(w.offsetDistance)
    {}

    friend bool operator==(const WindowSnapshot& a, const WindowSnapshot& b)
    {
        return a.currentCurve == b.currentCurve && a.curveCount == b.curveCount &&
               same(a.viewMin, b.viewMin) && same(a.viewMax, b.viewMax) &&
               same(a.viewSize, b.viewSize) && same(a.screenMin, b.screenMin) &&
               same(a.screenMax, b.screenMax) && same(a.screenSize, b.screenSize) &&
               same(a.scale, b.scale) && same(a.tMin, b.tMin) && same(a.tMax, b.tMax) &&
               same(a.tStep, b.tStep) && same(a.zoom, b.zoom) && same(a.panOffset, b.panOffset) &&
               a.zoomMode == b.zoomMode && same(a.switches, b.switches) &&
               same(a.tangentLength, b.tangentLength) && same(a.normalLength, b.normalLength) &&
               same(a.pedalPoint, b.pedalPoint) && a.dragging == b.dragging &&
               same(a.inverseRadius, b.inverseRadius) && same(a.offsetDistance, b.offsetDistance);
    }
    friend bool operator!=(const WindowSnapshot& a, const WindowSnapshot& b) { return !(a == b); }

    qv_curve* currentCurve;
    std::int32_t curveCount;
    Point3 viewMin, viewMax, viewSize;
    PixelPoint3 screenMin, screenMax, screenSize;
    Point3 scale;
    double tMin, tMax, tStep, zoom;
    Point3 panOffset;
    std::int32_t zoomMode;
    std::int32_t switches[14];
    double tangentLength, normalLength;
    Point3 pedalPoint;
    std::int32_t dragging;
    double inverseRadius, offsetDistance;

private:
    template <typename T> static bool same(const T& a, const T& b)
    {
        return std::memcmp(&a, &b, sizeof(T)) == 0;
    }
};
