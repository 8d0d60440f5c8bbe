// Lines of ';'-separated items: where each item lies, what counts as space around it, the quotes
// that keep a ';', and values written bare or quoted reading back as they were.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "curves/item_reader.h"

namespace {

struct Split {
    std::string line;
    ItemSpaces spaces;
    ItemQuotes quotes;
    std::vector<std::string> texts;  // each item's text, spaces at its ends dropped
    std::size_t unclosedQuote;
};

constexpr std::size_t kNone = std::string_view::npos;

TEST(ItemReader, SplitsAtTheSemicolonsAndDropsTheSpacesAround)
{
    const ItemSpaces blanks = ItemSpaces::Blanks;
    const ItemSpaces breaks = ItemSpaces::LineBreaks;
    const ItemQuotes plain = ItemQuotes::Plain;
    const ItemQuotes quoted = ItemQuotes::Quoted;
    const Split cases[] = {
        {"", blanks, plain, {""}, kNone},
        {"a = 1", blanks, plain, {"a = 1"}, kNone},
        {"  a = 1 ;\tb = 2\t", blanks, plain, {"a = 1", "b = 2"}, kNone},
        {"a;;b;", blanks, plain, {"a", "", "b", ""}, kNone},
        {" ; ", blanks, plain, {"", ""}, kNone},
        // Definitions are one line: a line break is no space to them, and a quote keeps nothing.
        {"a\n; b\r", blanks, plain, {"a\n", "b\r"}, kNone},
        {"name = \"a;b\"", blanks, plain, {"name = \"a", "b\""}, kNone},
        // Scenes: line breaks are spaces, and quotes keep their semicolons and escapes.
        {"a\n; b\r\n", breaks, quoted, {"a", "b"}, kNone},
        {"v 1; d = \"x = t; y = t\"; z = 2",
         breaks,
         quoted,
         {"v 1", "d = \"x = t; y = t\"", "z = 2"},
         kNone},
        {"d = \"say \\\"hi;\\\"\"; z", breaks, quoted, {"d = \"say \\\"hi;\\\"\"", "z"}, kNone},
        {"d = \"a\\\\\"; z", breaks, quoted, {"d = \"a\\\\\"", "z"}, kNone},
        // Outside quotes a backslash is an ordinary byte.
        {"d = a\\\"; z\"", breaks, quoted, {"d = a\\\"; z\""}, kNone},
        {"a; d = \"open; z", breaks, quoted, {"a", "d = \"open; z"}, 7},
        {"d = \"ends in \\", breaks, quoted, {"d = \"ends in \\"}, 4},
    };
    for (const Split& c : cases) {
        SCOPED_TRACE(c.line);
        const ItemLine read = splitItems(c.line, c.spaces, c.quotes);
        EXPECT_EQ(read.unclosedQuote, c.unclosedQuote);
        ASSERT_EQ(read.items.size(), c.texts.size());
        std::size_t from = 0;
        for (std::size_t i = 0; i < read.items.size(); ++i) {
            const LineItem& item = read.items[i];
            EXPECT_EQ(item.textIn(c.line), c.texts[i]) << "item " << i;
            EXPECT_EQ(item.blank(), c.texts[i].empty()) << "item " << i;
            // The items tile the line, one ';' between each and the next.
            EXPECT_EQ(item.begin, from) << "item " << i;
            EXPECT_LE(item.begin, item.textBegin);
            EXPECT_LE(item.textEnd, item.end);
            EXPECT_EQ(trimmedItem(item.in(c.line), c.spaces), c.texts[i]);
            from = item.end + 1;
        }
        EXPECT_EQ(read.items.back().end, c.line.size());
    }
}

// A value written into a scene's line reads back as it was, as its one item's text: bare where
// that is the same text, quoted otherwise.
TEST(ItemReader, ValuesReadBackAsWritten)
{
    const struct {
        std::string value;
        bool bare;
    } cases[] = {
        {"Cardiod", true},      {"curve,pedal,evolute", true},
        {"two words", true},    {"", false},
        {" leading", false},    {"trailing ", false},
        {"\ttab", false},       {"tab\t", false},
        {"semi;colon", false},  {"say \"hi\"", false},
        {"back\\slash", false}, {"line\nbreak", false},
        {"return\r", false},    {"x(t) = cos(t); y(t) = sin(t); name = \"Circle \\ 1\"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        std::string line = "v = ";
        appendItemValue(line, c.value);
        line += "; after = 1";
        const ItemLine read = splitItems(line, ItemSpaces::LineBreaks, ItemQuotes::Quoted);
        ASSERT_EQ(read.unclosedQuote, kNone) << line;
        ASSERT_EQ(read.items.size(), 2u) << line;
        const std::string_view value = read.items[0].textIn(line).substr(4);
        if (c.bare) {
            EXPECT_EQ(value, c.value);
            continue;
        }
        ASSERT_FALSE(value.empty());
        EXPECT_EQ(value.front(), '"');
        std::string unquoted;
        EXPECT_TRUE(readQuotedValue(value, unquoted));
        EXPECT_EQ(unquoted, c.value);

        std::string always;
        appendQuotedItemValue(always, c.value);
        EXPECT_EQ(always, value) << "a value that needs quotes is quoted the one way";
    }
}

TEST(ItemReader, RefusesTextAfterTheClosingQuote)
{
    const struct {
        std::string value;
        bool whole;
        std::string unquoted;
    } cases[] = {
        {"\"a\"", true, "a"},    {"\"\"", true, ""},      {"\"a\\\"b\"", true, "a\"b"},
        {"\"a\" b", false, "a"}, {"\"a\"\"", false, "a"}, {"\"open", false, "open"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        std::string unquoted;
        EXPECT_EQ(readQuotedValue(c.value, unquoted), c.whole);
        EXPECT_EQ(unquoted, c.unquoted);
    }
}

}  // namespace
