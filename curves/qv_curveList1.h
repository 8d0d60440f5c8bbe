#pragma once

#include "qv_curveList.h"

// The built-in set: the sixteen curves of the program in their fixed order, "Circle" first.
class qv_curveList1 : public qv_curveList {
public:
    qv_curveList1();
};
