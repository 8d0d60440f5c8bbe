// Definitions keep their meaning: each one in the table that the earlier parser accepted still
// makes the same curve, program and formula trees, bit for bit.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "curves/typed_curve.h"

namespace {

struct Record {
    std::string definition;
    std::vector<std::string> listing;
};

std::string unescaped(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
        } else if (text.compare(i, 2, "\\\\") == 0) {
            out += '\\';
            ++i;
        } else {
            out += static_cast<char>(std::stoi(text.substr(i + 2, 2), nullptr, 16));
            i += 3;
        }
    }
    return out;
}

std::string escaped(const std::string& text)
{
    std::string out;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '\\') {
            out += "\\\\";
        } else if (c < 0x20 || c == 0x7F) {
            char code[8];
            std::snprintf(code, sizeof code, "\\x%02x", c);
            out += code;
        } else {
            out += ch;
        }
    }
    return out;
}

std::vector<Record> records()
{
    std::ifstream in(VORBEL_TEST_DATA "/definition_programs.txt");
    std::vector<Record> out;
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("definition ", 0) == 0)
            out.push_back({unescaped(line.substr(11)), {}});
        else if (line.rfind("  ", 0) == 0 && !out.empty())
            out.back().listing.push_back(line.substr(2));
    }
    return out;
}

// These had no point anywhere (undefined or infinite at every t) and were drawn as nothing; they
// are refused now, and say so.
const std::set<std::string> kNowRefused = {
    "y(x) = 2^2^4^2^4^x^-0",  "y(x) = 2^ 2^4 ^ 2^4 ^x ^-0",
    "r(t) = 0/0 + t",         "y(x) = x/(x - x)",
    "y(x) = x + ln(x - x)",   "y(x) = ln(-1 - x^2)",
    "y(x) = x + sqrt(0-4)*x", "r(t) = t*(1/0)",
};

TEST(DefinitionPrograms, EveryDefinitionParsedBeforeMakesTheSameCurve)
{
    const std::vector<Record> table = records();
    // Every definition of the repository that parsed, and the precedence cases.
    ASSERT_GE(table.size(), 190u);
    for (const Record& r : table) {
        if (kNowRefused.count(r.definition) != 0) {
            const ParsedDefinition refused = parseCurveDefinition(r.definition);
            EXPECT_FALSE(refused.curve) << r.definition;
            EXPECT_NE(refused.error.message.find("has no point"), std::string::npos)
                << r.definition;
            continue;
        }
        std::vector<std::string> listing;
        std::istringstream lines(definitionListing(r.definition));
        std::string line;
        while (std::getline(lines, line))
            listing.push_back(escaped(line));
        EXPECT_EQ(listing, r.listing) << r.definition;
    }
}

}  // namespace
