#include "copy_text.h"

namespace {
constexpr char kCarriageReturn = 13;
constexpr char kLineFeed = 10;
}  // namespace

void copyText(char* dest, const char* src, int bound)
{
    int i = 0;
    while (i < bound && *src != '\0') {
        if (*src == kLineFeed) {
            if (i + 2 > bound)
                break;
            dest[i] = kCarriageReturn;
            dest[i + 1] = kLineFeed;
            i += 2;
        } else {
            dest[i] = *src;
            i += 1;
        }
        ++src;
    }
    dest[i] = '\0';
}
