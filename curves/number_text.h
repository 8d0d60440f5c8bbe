#pragma once

#include <string>
#include <string_view>

// A finite double in the C locale's decimal notation, as the command line and the window's number
// fields take it: an optional '-', digits with an optional point, an optional exponent (`1e308`,
// `2.5E-3`). No spaces, no '+' before the number, no hexadecimal, no infinities or NaN.
// std::from_chars rounds correctly, so any %.17g text reads back to its double. Returns the reason
// for a refusal (naming the text), or an empty string with the number in `out`.
std::string parseNumber(std::string_view text, double& out);
