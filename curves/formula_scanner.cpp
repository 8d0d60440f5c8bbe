/*
 * Cuts a stretch of formula text into tokens, one per call of next(), which skips blanks and
 * decides by the byte it then stands on. The only state that changes is pos_, which moves past
 * each token returned; once nothing is left, every further call gives End again. Numbers are tried
 * before the punctuation, so ".5" becomes a Number while ".." gets through to the '.' case. A
 * character that fits nothing comes back as Unknown rather than as an error, which leaves the
 * complaint to the caller.
 */
#include "curves/formula_scanner.h"

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

}  // namespace

FormulaScanner::FormulaScanner(std::string_view text, std::size_t begin, std::size_t end)
    : text_(text)
    , pos_(begin)
    , end_(end)
{}

bool FormulaScanner::digitAt(std::size_t i) const
{
    return i < end_ && isDigit(text_[i]);
}

Token FormulaScanner::next()
{
    while (pos_ < end_ && isSpace(text_[pos_]))
        ++pos_;
    Token token;
    token.begin = pos_;
    if (pos_ >= end_) {
        token.end = pos_;
        return token;
    }
    const char c = text_[pos_];
    const auto single = [&](TokenKind kind, std::size_t length) {
        token.kind = kind;
        pos_ += length;
        token.end = pos_;
        return token;
    };
    if (digitAt(pos_) || (c == '.' && digitAt(pos_ + 1))) {
        while (digitAt(pos_))
            ++pos_;
        if (at(pos_, '.') && digitAt(pos_ + 1)) {
            ++pos_;
            while (digitAt(pos_))
                ++pos_;
        }
        if (at(pos_, 'e') || at(pos_, 'E')) {
            // Looks ahead without moving pos_, so that an "e" with no exponent behind it stays
            // unread: "2e+" gives the Number 2, then the Name e, then Plus, while "2e+3" is one
            // Number.
            std::size_t digits = pos_ + 1;
            if (at(digits, '+') || at(digits, '-'))
                ++digits;
            if (digitAt(digits)) {
                pos_ = digits;
                while (digitAt(pos_))
                    ++pos_;
            }
        }
        token.kind = TokenKind::Number;
        token.end = pos_;
        return token;
    }
    if (isNameStart(c)) {
        while (pos_ < end_ && isNamePart(text_[pos_]))
            ++pos_;
        token.kind = TokenKind::Name;
        token.end = pos_;
        return token;
    }
    // text_ may go on beyond end_, so matching the letter's bytes is not enough: the whole letter
    // must also lie before end_.
    for (const std::string_view letter : {kThetaLetter, kPiLetter})
        if (text_.substr(pos_, letter.size()) == letter && pos_ + letter.size() <= end_)
            return single(TokenKind::Name, letter.size());
    switch (c) {
    case '+':
        return single(TokenKind::Plus, 1);
    case '-':
        return single(TokenKind::Minus, 1);
    case '*':
        return at(pos_ + 1, '*') ? single(TokenKind::Caret, 2) : single(TokenKind::Star, 1);
    case '/':
        return single(TokenKind::Slash, 1);
    case '^':
        return single(TokenKind::Caret, 1);
    case '(':
        return single(TokenKind::LeftParen, 1);
    case ')':
        return single(TokenKind::RightParen, 1);
    case ',':
        return single(TokenKind::Comma, 1);
    case '.':
        if (at(pos_ + 1, '.'))
            return single(TokenKind::DotDot, 2);
        break;
    default:
        break;
    }
    // One whole UTF-8 character.
    std::size_t length = 1;
    // Bytes of the form 10xxxxxx continue a UTF-8 character. Taking them along keeps the next
    // token from starting in the middle of one.
    while (pos_ + length < end_ &&
           (static_cast<unsigned char>(text_[pos_ + length]) & 0xC0) == 0x80)
        ++length;
    return single(TokenKind::Unknown, length);
}

bool isNameStart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool isNamePart(char c)
{
    return isNameStart(c) || isDigit(c);
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t';
}
