/*
 * Copies the options of a view into a window's scene; the form that takes an index looks its curve
 * up and hands it to the form that takes the curve itself.
 */
#include "view/view_setup.h"

#include <utility>

void applyViewSetup(WindowState& window, const ViewSetup& setup)
{
    applyViewSetup(window, setup, window.sharedCurve(setup.curveIndex));
}

void applyViewSetup(WindowState& window, const ViewSetup& setup,
                    std::shared_ptr<const qv_curve> curve)
{
    // Comes first because selecting a curve resets zoom and pan and may move t, which would undo
    // the setup's values.
    window.makeCurrentCurve(std::move(curve));
    window.scene.pedalPoint.x = setup.qX;
    window.scene.pedalPoint.y = setup.qY;
    window.scene.inverseRadius = setup.inverseRadius;
    window.scene.offsetDistance = setup.offset;
    window.scene.fine = setup.fine;
    window.scene.tCursor = setup.tCursor;
    window.scene.t = setup.t;
    window.scene.equalScales = setup.equalScales;
    window.scene.theme = setup.theme;
    window.scene.lineWidth = setup.lineWidth;
    window.scene.constructions = setup.constructions;
    window.setZoom(setup.zoom);
    window.setPanOffset(setup.panX, setup.panY);
}
