/*
 * Fills the set's texts and sizes its curve array, keeping count equal to the array's length.
 */
#include "qv_curveList.h"

#include "copy_text.h"

namespace {
// One below each array's size in the header, 63 for name[64]; change both together.
constexpr int kNameBound = 63;
constexpr int kDescriptionBound = 255;
constexpr int kAuthorBound = 31;
}  // namespace

qv_curveList::qv_curveList()
{
    setTexts("Empty", "Nothing Much", "Nobody");
}

qv_curveList::~qv_curveList()
{
    setCurveCount(0);
}

void qv_curveList::setCurveCount(int n)
{
    if (count > 0) {
        // delete[] alone would destroy the entries last to first.
        for (int i = 0; i < count; ++i)
            curves[i].reset();
        curves.reset();
        count = 0;
    }
    if (n > 0) {
        curves = std::make_unique<std::unique_ptr<qv_curve>[]>(static_cast<size_t>(n));
        count = n;
    }
}

void qv_curveList::setTexts(const char* setName, const char* setDescription, const char* setAuthor)
{
    copyText(name, setName, kNameBound);
    copyText(description, setDescription, kDescriptionBound);
    copyText(author, setAuthor, kAuthorBound);
}
