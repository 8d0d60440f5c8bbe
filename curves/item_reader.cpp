/*
 * Cuts a line into items at its semicolons, and writes and reads back values that may hold
 * semicolons themselves. splitItems records offsets only and removes neither quotes nor escapes,
 * so a quoted item's text still has to go through readQuotedValue. Trimming and the test for a
 * bare value share isItemSpace, which keeps writing and reading in step.
 */
#include "curves/item_reader.h"

#include "curves/formula_scanner.h"

ItemLine splitItems(std::string_view line, ItemSpaces spaces, ItemQuotes quotes)
{
    ItemLine read;
    const auto close = [&](std::size_t begin, std::size_t end) {
        std::size_t b = begin;
        std::size_t e = end;
        // The loops cannot cross: a blank item stops at b == e, so the second item of "a; ;b" gets
        // begin 2, end 3 and both text offsets 3.
        while (b < e && isItemSpace(line[b], spaces))
            ++b;
        while (e > b && isItemSpace(line[e - 1], spaces))
            --e;
        read.items.push_back({begin, end, b, e});
    };
    std::size_t begin = 0;
    std::size_t quoteAt = std::string_view::npos;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quotes == ItemQuotes::Plain) {
            if (c == ';') {
                close(begin, i);
                begin = i + 1;
            }
            continue;
        }
        const bool inQuotes = quoteAt != std::string_view::npos;
        if (inQuotes && c == '\\' && i + 1 < line.size()) {
            ++i;
        } else if (c == '"') {
            quoteAt = inQuotes ? std::string_view::npos : i;
        } else if (c == ';' && !inQuotes) {
            close(begin, i);
            begin = i + 1;
        }
    }
    close(begin, line.size());
    read.unclosedQuote = quoteAt;
    return read;
}

bool isItemSpace(char c, ItemSpaces spaces)
{
    return isSpace(c) || (spaces == ItemSpaces::LineBreaks && (c == '\r' || c == '\n'));
}

std::string_view trimmedItem(std::string_view text, ItemSpaces spaces)
{
    while (!text.empty() && isItemSpace(text.front(), spaces))
        text.remove_prefix(1);
    while (!text.empty() && isItemSpace(text.back(), spaces))
        text.remove_suffix(1);
    return text;
}

void appendItemValue(std::string& out, std::string_view value)
{
    // An empty value is quoted, and so is one with outer spaces, which trimming would strip.
    const bool bare = !value.empty() &&
                      value.find_first_of(";\"\\\r\n") == std::string_view::npos &&
                      trimmedItem(value, ItemSpaces::LineBreaks).size() == value.size();
    if (bare)
        out += value;
    else
        appendQuotedItemValue(out, value);
}

void appendQuotedItemValue(std::string& out, std::string_view value)
{
    out += '"';
    for (const char c : value) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    out += '"';
}

bool readQuotedValue(std::string_view value, std::string& unquoted)
{
    // Starts past the opening quote without checking for it, and appends to what unquoted already
    // holds.
    std::size_t i = 1;
    for (; i < value.size() && value[i] != '"'; ++i) {
        if (value[i] == '\\' && i + 1 < value.size())
            ++i;
        unquoted += value[i];
    }
    // With no closing quote i ends at size() or beyond, so this is false too.
    return i + 1 == value.size();
}
