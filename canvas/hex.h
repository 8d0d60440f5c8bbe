#pragma once

#include <string>

// Appends the two lower-case hexadecimal digits of a byte, high digit first.
inline void appendHexByte(std::string& out, unsigned char byte)
{
    static constexpr char kHexDigits[] = "0123456789abcdef";
    out += kHexDigits[byte >> 4];
    out += kHexDigits[byte & 0xF];
}
