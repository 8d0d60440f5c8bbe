#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// The tokens of a formula. Spaces and tabs separate tokens and are otherwise ignored.
//
//   Number   decimal digits with an optional fraction and an optional exponent: 1, 2.5, .5, 1e-3.
//            A fraction needs a digit after the ".", an exponent a digit after the "e" and its
//            sign, so "1..2" is 1 .. 2 and "2e" is 2 followed by the name e.
//   Name     an ASCII letter or "_", then letters, digits and "_"; or one of the Greek letters
//            θ and π on its own.
//   + - * / ^ ( ) ,   and ** for ^, .. between the ends of a range.
//   Unknown  any other character (one whole UTF-8 character).
enum class TokenKind : std::uint8_t {
    Number,
    Name,
    Plus,
    Minus,
    Star,
    Slash,
    Caret,
    LeftParen,
    RightParen,
    Comma,
    DotDot,
    Unknown,
    End,
};

struct Token {
    TokenKind kind = TokenKind::End;
    // Byte offsets into the scanned text: [begin, end).
    std::size_t begin = 0;
    std::size_t end = 0;
};

// Reads tokens from text[begin, end) one at a time, from left to right.
class FormulaScanner {
public:
    FormulaScanner(std::string_view text, std::size_t begin, std::size_t end);

    // The next token; End (at the end of the text, spaces skipped) once nothing is left.
    Token next();

    std::string_view text(const Token& token) const
    {
        return text_.substr(token.begin, token.end - token.begin);
    }

private:
    bool at(std::size_t i, char c) const { return i < end_ && text_[i] == c; }
    bool digitAt(std::size_t i) const;

    std::string_view text_;
    std::size_t pos_;
    std::size_t end_;
};

// UTF-8 of the Greek letters the scanner reads as names.
constexpr std::string_view kThetaLetter = "\xCE\xB8";
constexpr std::string_view kPiLetter = "\xCF\x80";

// Names are a letter or "_" followed by letters, digits and "_" (ASCII); spaces are spaces and
// tabs.
bool isNameStart(char c);
bool isNamePart(char c);
bool isSpace(char c);
