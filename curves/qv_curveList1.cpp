/*
 * Builds a ready-filled set at construction: texts, then an array of empty entries, then one new
 * curve for each index.
 */
#include "qv_curveList1.h"

#include "graph_curves.h"
#include "lissajous.h"
#include "polar_curves.h"

namespace {
// Last index below plus one, 15 + 1; assigning index 16 without raising this would write past the
// array.
constexpr int kBuiltInCount = 16;
}

qv_curveList1::qv_curveList1()
{
    setTexts("First Curve Set", "Simple curves", "Jem Parrock 19991126");
    // Must precede the assignments: curves is null until this call, and a repeat would destroy
    // them.
    setCurveCount(kBuiltInCount);
    curves[0] = std::make_unique<qv_curve_circle>();
    curves[1] = std::make_unique<qv_curve_line>();
    curves[2] = std::make_unique<qv_curve_sine>();
    curves[3] = std::make_unique<qv_curve_tangent>();
    curves[4] = std::make_unique<qv_curve_polynomial5>();
    curves[5] = std::make_unique<qv_curve_hyperbola>();
    curves[6] = std::make_unique<qv_curve_lissajous>();
    curves[7] = std::make_unique<qv_curve_clover>();
    curves[8] = std::make_unique<qv_curve_freethsnephroid>();
    curves[9] = std::make_unique<qv_curve_spiral1>();
    curves[10] = std::make_unique<qv_curve_exponent>();
    curves[11] = std::make_unique<qv_curve_wacky1>();
    curves[12] = std::make_unique<qv_curve_SpiralFermat>();
    curves[13] = std::make_unique<qv_curve_SpiralFermat_2>();
    curves[14] = std::make_unique<qv_curve_SpiralHyperbolic>();
    curves[15] = std::make_unique<qv_curve_Cardiod>();
}
