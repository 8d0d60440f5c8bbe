/*
 * Turns a whole text into a finite double, or returns the reason for refusing it; out is written
 * only on success.
 */
#include "curves/number_text.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include "curves/quoted_text.h"

std::string parseNumber(std::string_view text, double& out)
{
    if (text.empty())
        return "empty number";
    double value = 0.0;
    const char* const end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value, std::chars_format::general);
    if (ec == std::errc::result_out_of_range)
        return quoted(text) + " is out of range for a double";
    // from_chars stops at the first byte it cannot use, so "1.5x" leaves ptr short of end.
    if (ec != std::errc() || ptr != end)
        return quoted(text) + " is not a number";
    // from_chars also accepts "inf" and "nan".
    if (!std::isfinite(value))
        return quoted(text) + " is not a finite number";
    out = value;
    return {};
}
