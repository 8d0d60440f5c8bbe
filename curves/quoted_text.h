#pragma once

#include <string>
#include <string_view>

// Appends the two lower-case hexadecimal digits of a byte, high digit first.
void appendHexByte(std::string& out, unsigned char byte);

// Text (a name, an option's value, a path) in double quotes for a one-line message: control
// characters are escaped as \xNN, quotes and backslashes with a backslash.
std::string quoted(std::string_view text);
