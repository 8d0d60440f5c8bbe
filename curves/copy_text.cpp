/*
 * Expands line feeds to CR LF while copying into a bounded field, and turns line breaks of any
 * form into a chosen separator for display.
 */
#include "curves/copy_text.h"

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

std::string plainLines(std::string_view text, std::string_view separator)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\r' && c != '\n') {
            out += c;
            continue;
        }
        // Steps over the second half of a CR LF pair, so the pair yields one separator; LF CR
        // would yield two.
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        out += separator;
    }
    return out;
}
