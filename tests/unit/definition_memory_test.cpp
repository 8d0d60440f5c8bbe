// Parsing stays within bounded memory: the window parses the definition at every keystroke, so a
// parse that kept anything behind (GiNaC's symbols or caches, our own) would grow without end.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include <unistd.h>

#include "curves/function_table.h"
#include "curves/typed_curve.h"

namespace {

constexpr int kDefinitions = 100000;
constexpr int kWarmUp = 1000;
// A few MB: what the allocator may keep in its free lists, far below the 25 MB that a quarter of
// a kilobyte kept per definition would make.
constexpr long kMostGrowthBytes = 4L << 20;

long residentBytes()
{
    long pages = 0;
    long resident = 0;
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm)
        return -1;
    const int read = std::fscanf(statm, "%ld %ld", &pages, &resident);
    std::fclose(statm);
    return read == 2 ? resident * sysconf(_SC_PAGESIZE) : -1;
}

// Definition number i: distinct numbers, every function, the constants GiNaC cannot hold as
// numbers (passed to it as symbols), huge exponents, parameters, and definitions refused.
std::string definition(int i)
{
    const FunctionRow& f = functionRows()[i % functionRowCount()];
    const std::string call =
        std::string(f.name) + (f.arity == 2 ? "(x, 0." + std::to_string(i % 97 + 1) + ")" : "(x)");
    const std::string number = std::to_string(i) + "." + std::to_string(i % 13);
    switch (i % 6) {
    case 0:
        return "y(x) = " + number + "*" + call + " + x^" + std::to_string(i % 7) + "; samples = 8";
    case 1:
        return "a = " + number + "; x(t) = a*cos(t)^3 + 1e-310*t; y = 2sin(t)/(t - " + number +
               "); samples = 8";
    case 2:
        return "r(θ) = 1 + " + number +
               "cos(θ)**2 + (3*θ)^9007199254740992; θ = 0 to 2π; "
               "samples = 8";
    case 3:
        return "y(x) = " + call + "*" + call + "/(x + " + number + "); samples = 8";
    case 4:
        return "y(x) = son(x) + " + number;
    default:
        return "x(t) = t; y(t) = " + number + "/0";
    }
}

TEST(DefinitionMemory, ParsingAndDroppingDefinitionsKeepsNothing)
{
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer keeps freed blocks in its quarantine (256 MB by default) so that a later
    // use of one is caught: resident memory then grows with every allocation, kept or not.
    GTEST_SKIP() << "resident memory says nothing under AddressSanitizer's quarantine";
#endif
    long afterWarmUp = 0;
    int parsed = 0;
    for (int i = 0; i < kDefinitions; ++i) {
        parsed += parseCurveDefinition(definition(i)).curve ? 1 : 0;
        if (i + 1 == kWarmUp)
            afterWarmUp = residentBytes();
    }
    const long atEnd = residentBytes();
    ASSERT_GT(afterWarmUp, 0);
    // Both the curves and the refusals were made.
    EXPECT_GT(parsed, kDefinitions / 2);
    EXPECT_LT(parsed, kDefinitions);
    EXPECT_LE(atEnd - afterWarmUp, kMostGrowthBytes)
        << "resident memory grew from " << afterWarmUp << " to " << atEnd << " bytes";
}

}  // namespace
