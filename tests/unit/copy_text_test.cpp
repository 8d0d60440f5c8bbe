/*
 * Runs copyText over a table of sources and bounds, checking the stored text and the bytes around
 * it. Each case copies into a patterned array, so one run shows the result, the terminator's place
 * and a stray write on either side. The table covers line break expansion and bounds of zero or
 * less.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "curves/copy_text.h"

namespace {

struct CopyCase {
    const char* label;
    std::string source;
    // Counts stored characters after expansion, without the terminator: "abc\n" needs 5.
    int bound;
    std::string stored;
};

class CopyTextTest : public ::testing::TestWithParam<CopyCase> {};

TEST_P(CopyTextTest, StoresBoundedTextWithCrLfLineBreaks)
{
    const CopyCase& c = GetParam();
    // A guard pattern around the field shows any write past bound + 1 bytes.
    char field[300];
    std::memset(field, '#', sizeof field);
    // Starting at index 1 leaves field[0] as the guard in front.
    copyText(field + 1, c.source.c_str(), c.bound);

    EXPECT_EQ(std::string(field + 1), c.stored);
    EXPECT_EQ(field[0], '#');
    // The terminator sits at field[written]: for "abc\r\n" that is field[6], so the untouched
    // pattern must begin at field[7].
    const size_t written = c.stored.size() + 1;
    for (size_t i = written + 1; i < sizeof field; ++i)
        ASSERT_EQ(field[i], '#') << "byte " << i - 1 << " written past the terminator";
    EXPECT_LE(c.stored.size(), static_cast<size_t>(c.bound < 0 ? 0 : c.bound));
}

const std::string k31(31, 'a');

INSTANTIATE_TEST_SUITE_P(
    Cases, CopyTextTest,
    ::testing::Values(CopyCase{"line break expands", "x = t\ny = 0", 127, "x = t\r\ny = 0"},
                      CopyCase{"exactly bound characters", k31, 31, k31},
                      CopyCase{"one more loses the last", k31 + "b", 31, k31},
                      CopyCase{"bound zero keeps only the terminator", "abc", 0, ""},
                      CopyCase{"negative bound keeps only the terminator", "abc", -5, ""},
                      CopyCase{"existing CR LF becomes CR CR LF", "a\r\nb", 31, "a\r\r\nb"},
                      CopyCase{"empty source", "", 31, ""},
                      CopyCase{"line break as the last two places", "abc\n", 5, "abc\r\n"},
                      // With one place left a line break cannot fit: the copy ends before it, never
                      // storing a carriage return without its line feed.
                      CopyCase{"line break with one place left", "abcd\nz", 5, "abcd"},
                      CopyCase{"leading line break with bound one", "\nz", 1, ""}),
    [](const ::testing::TestParamInfo<CopyCase>& info) {
        // GoogleTest needs unique names, so labels must still differ after the replacement.
        std::string name = info.param.label;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

}  // namespace
