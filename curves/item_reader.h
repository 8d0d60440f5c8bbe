#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Lines of items separated by ';', as curve definitions ("a = 2; r(t) = a*cos(3*t)"),
// constructions and scenes ("vorbel-scene 1; curve = Circle; layers = curve,pedal") are written.
// Items are kept as byte offsets into their line, so that a message can give the column of what
// it names (see columnOf).

// What counts as space around an item.
enum class ItemSpaces {
    Blanks,      // spaces and tabs: definitions and constructions are one line of text
    LineBreaks,  // spaces, tabs, CR and LF: a scene file ends its line, or spans several
};

// Whether double quotes keep a ';' in their item.
enum class ItemQuotes {
    Plain,   // every ';' ends an item
    Quoted,  // a ';' between double quotes belongs to the item; in quotes "\" keeps the next byte
};

// One item of a line: [begin, end) lies between the semicolons around it, [textBegin, textEnd) is
// the same with the spaces at both ends dropped.
struct LineItem {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::size_t textBegin = 0;
    std::size_t textEnd = 0;

    bool blank() const { return textBegin == textEnd; }
    std::string_view in(std::string_view line) const { return line.substr(begin, end - begin); }
    std::string_view textIn(std::string_view line) const
    {
        return line.substr(textBegin, textEnd - textBegin);
    }
};

struct ItemLine {
    // Every item in order, blank ones too: "a; ;b" has three, a line without ';' has one.
    std::vector<LineItem> items;
    // Where a double quote opens that is never closed, or npos.
    std::size_t unclosedQuote = std::string_view::npos;
};

ItemLine splitItems(std::string_view line, ItemSpaces spaces, ItemQuotes quotes);

bool isItemSpace(char c, ItemSpaces spaces);
std::string_view trimmedItem(std::string_view text, ItemSpaces spaces);

// A value as an item of a quoting line holds it: bare when it reads back as it is, else in double
// quotes with '"' and '\' escaped by a backslash.
void appendItemValue(std::string& out, std::string_view value);
// The value in double quotes always, as a definition, which holds semicolons of its own, is kept.
void appendQuotedItemValue(std::string& out, std::string_view value);

// The text of a value that starts with a double quote, as appendItemValue writes it, into
// `unquoted`; false when anything follows the closing quote.
bool readQuotedValue(std::string_view value, std::string& unquoted);
