#pragma once

#include "curves/quoted_text.h"

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "curves/expression_program.h"

// The formulas of a typed curve as the user wrote them: a tree kept in the written order, so that
// evaluation does the same operations in the same order as the formula reads.
//
// Grammar (spaces and tabs between tokens are ignored):
//   expression := term (("+" | "-") term)*
//   term       := unary (("*" | "/") unary)*
//   unary      := "-" unary | power
//   power      := primary ("^" unary)?            right-associative: a^b^c = a^(b^c)
//   primary    := number | name | function "(" expression ")" | "(" expression ")"
// so -x^2 = -(x^2) and 2^-x = 2^(-x). A number is decimal digits with an optional fraction and
// an optional exponent (1, 2.5, .5, 1e-3); it is the double nearest to what is written.

enum class ExprKind : std::uint8_t {
    Constant,  // a number, pi, e, a parameter or a folded part without the variable
    Variable,
    Negate,   // operands[0]
    Sum,      // operands[0] +- operands[1] +- ..., from left to right
    Product,  // operands[0] */ operands[1] */ ..., from left to right
    Power,    // operands[0] ^ operands[1]
    Call,     // function(operands[0])
};

struct ExprNode {
    ExprKind kind = ExprKind::Constant;
    // For a Call: the function, one of the unary operations.
    ExprOp function = ExprOp::Sin;
    double value = 0.0;
    std::vector<ExprNode> operands;
    // For Sum and Product: inverse[i] marks operands[i] (i >= 1) as subtracted or divided by.
    std::vector<bool> inverse;
};

// A malformed formula: the byte offset into the whole definition where the fault lies, and what
// it is. Thrown only inside the parser of definitions, which turns it into a returned error.
struct SyntaxError {
    std::size_t position;
    std::string message;
};

// What names mean in one formula.
struct ExprNames {
    // The variable's name ("t" or "x"), or empty where the formula must be a constant.
    std::string_view variable;
    // The name the curve's variable would have if allowed here, for a clear message.
    std::string_view forbiddenVariable;
    // The parameters this formula may use, with their values.
    const std::map<std::string, double, std::less<>>* parameters = nullptr;
    // Parameters defined too late to be used here (a parameter uses only earlier ones).
    const std::map<std::string, double, std::less<>>* laterParameters = nullptr;
    // The parameter this formula defines, which it cannot use.
    std::string_view defining;
};

// The deepest nesting of parentheses, function calls, unary minus signs and powers a formula may
// have. Each level costs a few stack frames while parsing, and later passes recurse as deep.
constexpr int kMaxNesting = 256;

// Reads expressions from text[begin, end). Each parse() reads one expression and stops before a
// token that cannot continue it, which the caller then expects: the end, "..", or ",".
class ExpressionParser {
public:
    ExpressionParser(std::string_view text, std::size_t begin, std::size_t end, ExprNames names);

    // Throws SyntaxError.
    ExprNode parse();

    // Skips spaces; true when nothing is left.
    bool atEnd();
    // Consumes `token` ("..", ",") if it comes next.
    bool accept(std::string_view token);
    // Throws SyntaxError unless `token` comes next or, for an empty token, the end.
    void expect(std::string_view token, std::string_view what);
    std::size_t position() const { return pos_; }

private:
    ExprNode parseSum();
    ExprNode parseProduct();
    ExprNode parseUnary();
    ExprNode parsePower();
    ExprNode parsePrimary();
    ExprNode parseNumber();
    ExprNode parseName();
    void enter(std::size_t at);
    void leave() { --depth_; }
    void skipSpace();
    [[noreturn]] void failUnexpected();

    std::string_view text_;
    std::size_t pos_;
    std::size_t end_;
    ExprNames names_;
    int depth_ = 0;
};

// True when the tree reads the variable.
bool usesVariable(const ExprNode& node);

// Replaces every part that does not read the variable by a Constant holding its value, computed
// with the same operations evaluation would do (for a Sum or Product, the longest leading run of
// constant operands, as the chain is evaluated from the left). The figures do not change.
void foldConstants(ExprNode& node);

// Compiles the tree into `builder` in its written order; returns its value.
ProgramBuilder::Value compileExpression(ProgramBuilder& builder, const ExprNode& node);

// The tree as text, constants as hexadecimal doubles: "(sum t - (call sin t))".
std::string treeListing(const ExprNode& node);

// The value of a tree without the variable (NaN if it reads it).
double constantValue(const ExprNode& node);

// 1-based column of byte `position` in `text`, counting characters (UTF-8 code points).
int columnOf(std::string_view text, std::size_t position);

// Names are a letter or "_" followed by letters, digits and "_" (ASCII); spaces are spaces and
// tabs.
bool isNameStart(char c);
bool isNamePart(char c);
bool isSpace(char c);
