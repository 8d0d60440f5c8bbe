#include "view/view_setup.h"

void applyViewSetup(WindowState& window, const ViewSetup& setup)
{
    window.makeCurrent(setup.curveIndex);
    window.pedalPoint.x = setup.qX;
    window.pedalPoint.y = setup.qY;
    window.inverseRadius = setup.inverseRadius;
    window.offsetDistance = setup.offset;
    window.setZoom(setup.zoom);
    window.setPanOffset(setup.panX, setup.panY);
}
