#pragma once

#include "curves/quoted_text.h"

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "curves/expression_program.h"
#include "curves/formula_scanner.h"

// The formulas of a typed curve as the user wrote them: a tree kept in the written order, so that
// evaluation does the same operations in the same order as the formula reads.
//
// A formula is read from the tokens of formula_scanner.h by precedence, lowest first:
//   + -          sums, from left to right
//   * /          products, from left to right; a product may also be written without "*"
//                between a number and a name or "(" (2t, 2cos(t), 2pi, 2(t + 1)) and between
//                ")" and "(", and reads as if the "*" were there
//   - (prefix)   negation
//   ^ (or **)    powers, from right to left: a^b^c = a^(b^c); the exponent may be negated
//   operands     a number, a name, function(arguments), (formula)
// so -x^2 = -(x^2), 2^-x = 2^(-x) and 1/2t = (1/2)*t. A number is the double nearest to what is
// written.

enum class ExprKind : std::uint8_t {
    Constant,  // a number, pi, e, a parameter or a folded part without the variable
    Variable,
    Negate,   // operands[0]
    Sum,      // operands[0] +- operands[1] +- ..., from left to right
    Product,  // operands[0] */ operands[1] */ ..., from left to right
    Power,    // operands[0] ^ operands[1]
    Call,     // function(operands[0]) or function(operands[0], operands[1])
};

struct ExprNode {
    ExprKind kind = ExprKind::Constant;
    // For a Call: the function's operation (function_table.h).
    ExprOp function = ExprOp::Sin;
    double value = 0.0;
    std::vector<ExprNode> operands;
    // For Sum and Product: inverse[i] marks operands[i] (i >= 1) as subtracted or divided by.
    std::vector<bool> inverse;
    // For a Variable read from ExprNames::inputs: its place in that list.
    int input = 0;
};

// A malformed formula: the byte offset into the whole definition where the fault lies, and what
// it is. Thrown only inside the parser of definitions, which turns it into a returned error.
struct SyntaxError {
    std::size_t position;
    std::string message;
};

// A name a formula reads that it leaves to be bound later, and the byte offset of its first use.
struct FreeName {
    std::string name;
    std::size_t position = 0;
};

// What names mean in one formula.
struct ExprNames {
    // The variable's name ("t" or "x"), or empty where the formula must be a constant.
    std::string_view variable;
    // A polar curve's: θ and theta (unless a parameter is called theta) are its variable too.
    bool polar = false;
    // In a range, "to" between the ends is no name to multiply by.
    bool range = false;
    // The formula was written "y = ...": an x in it asks for a graph.
    bool shortY = false;
    // The name the curve's variable would have if allowed here, for a clear message.
    std::string_view forbiddenVariable;
    // The parameters this formula may use, with their values.
    const std::map<std::string, double, std::less<>>* parameters = nullptr;
    // Parameters defined too late to be used here (a parameter uses only earlier ones).
    const std::map<std::string, double, std::less<>>* laterParameters = nullptr;
    // The parameter this formula defines, which it cannot use.
    std::string_view defining;
    // Further names read as variables (a construction's vocabulary: px, py, kappa, ...), each a
    // Variable node whose `input` is its place here. They come before the parameters.
    const std::vector<std::string_view>* inputs = nullptr;
    // What an unknown name is told it should have been, in place of the curve's wording.
    std::string_view expectedNames;
    // Where set, a name that is none of the above is no fault but a free name, bound later (a
    // construction's reference to a constant of whichever curve it is drawn on): a Variable node
    // whose `input` is inputs->size() plus its place here, with where it is first written.
    std::vector<FreeName>* freeNames = nullptr;
};

// The deepest nesting of parentheses, function calls, unary minus signs and powers a formula may
// have. Each level costs a few stack frames while parsing, and later passes recurse as deep.
constexpr int kMaxNesting = 256;

// Reads expressions from text[begin, end). Each parse() reads one expression and stops before a
// token that cannot continue it, which the caller then expects: the end, "..", "to" or ",".
class ExpressionParser {
public:
    ExpressionParser(std::string_view text, std::size_t begin, std::size_t end, ExprNames names);

    // Throws SyntaxError.
    ExprNode parse();

    // True when nothing is left.
    bool atEnd() const { return current_.kind == TokenKind::End; }
    // Consumes `token` ("..", ",") if it comes next.
    bool accept(std::string_view token);
    // Consumes ".." or the word "to" between the ends of a range, if one comes next.
    bool acceptRangeSeparator();
    // Throws SyntaxError unless `token` comes next or, for an empty token, the end; `what` says
    // what was expected.
    void expect(std::string_view token, std::string_view what);
    // Where the next token starts (spaces skipped).
    std::size_t position() const { return current_.begin; }

private:
    enum class Precedence : std::uint8_t { None, Sum, Product, Unary, Power };
    using Prefix = ExprNode (ExpressionParser::*)();
    using Infix = void (ExpressionParser::*)(ExprNode& left, Precedence& chain);
    struct Rule {
        Prefix prefix;
        Infix infix;
        Precedence precedence;
    };
    static const Rule& rule(TokenKind kind);

    void advance();
    bool check(TokenKind kind) const { return current_.kind == kind; }
    bool match(TokenKind kind);
    void consume(TokenKind kind, std::size_t at, const std::string& message);
    std::string_view textOf(const Token& token) const { return scanner_.text(token); }

    ExprNode parsePrecedence(Precedence lowest);
    // The precedence of what comes next as an operator, an implicit product included.
    Precedence nextPrecedence() const;
    bool implicitProduct() const;

    ExprNode number();
    ExprNode name();
    ExprNode grouping();
    ExprNode negation();
    ExprNode missingOperand();
    void chain(ExprNode& left, Precedence& chain);
    void power(ExprNode& left, Precedence& chain);
    ExprNode call(const Token& nameToken, ExprOp op, int arity);

    void enter(std::size_t at);
    void leave() { --depth_; }
    [[noreturn]] void failUnexpected() const;
    [[noreturn]] void failUnknownName(const Token& token, std::string_view name) const;

    std::string_view text_;
    FormulaScanner scanner_;
    Token current_;
    Token previous_;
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
