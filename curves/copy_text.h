#pragma once

// Bounded copy into a fixed-size text field of bound + 1 bytes. Each line feed of the source is
// stored as carriage return + line feed; every other character, a carriage return included, is
// copied unchanged. At most `bound` characters are written before the terminator, an expanded line
// break counting as two.
//
// A line feed met with exactly one position left (i == bound - 1) would need two: the copy ends
// there, before the pair, so the field never holds a carriage return without its line feed.
void copyText(char* dest, const char* src, int bound);

#include <string>
#include <string_view>

// A stored text with each of its line breaks (CR LF, or a lone CR or LF) replaced by `separator`:
// how a window or a listing shows a text that copyText stored.
std::string plainLines(std::string_view text, std::string_view separator);
