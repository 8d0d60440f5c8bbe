#pragma once

#include <memory>

#include "qv_curve.h"

// A named collection of curves. The set owns its entries and every curve they point to; an entry
// may be empty. Anyone else holding a curve pointer borrows it for as long as the set lives.
class qv_curveList {
public:
    qv_curveList();
    ~qv_curveList();

    qv_curveList(const qv_curveList&) = delete;
    qv_curveList& operator=(const qv_curveList&) = delete;

    // Destroys every curve held (in index order) and the array, then makes n empty entries if
    // n > 0. Resizing a filled set therefore loses its curves.
    void setCurveCount(int n);

    std::unique_ptr<std::unique_ptr<qv_curve>[]> curves;
    int count = 0;
    char name[64];
    char description[256];
    char author[32];

protected:
    void setTexts(const char* setName, const char* setDescription, const char* setAuthor);
};
