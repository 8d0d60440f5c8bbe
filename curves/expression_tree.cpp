/*
 * Parses the text of a formula into a tree of ExprNode, folds the constant parts of that tree and
 * compiles it through a ProgramBuilder. Parsing climbs precedences: one operand is read through
 * the prefix entry of the current token's rule, then infix entries extend it while the next
 * operator binds tightly enough. The methods share one token of lookahead, the token consumed
 * before it and a nesting depth, so each must leave current_ on the first token it has not used.
 * Errors leave as SyntaxError with a byte position in the text. Folding and compiling both go from
 * left to right as the formula is written, so neither changes a rounding.
 */
#include "curves/expression_tree.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

#include "curves/function_table.h"
#include "curves/point3.h"

namespace {

// The full doubles, not the curve model's twelve-digit π.
constexpr double kE = 2.718281828459045;

constexpr char kOperandExpected[] = "expected a number, a name or \"(\"";
constexpr char kOperatorExpected[] = "expected an operator (+ - * / ^) or the end of the formula";

ExprNode constantNode(double value)
{
    ExprNode n;
    n.kind = ExprKind::Constant;
    n.value = value;
    return n;
}

// The value of a node whose operands are all constants.
double combineConstants(const ExprNode& n)
{
    switch (n.kind) {
    case ExprKind::Constant:
        return n.value;
    case ExprKind::Variable:
        // A variable has no value here; fold() returns before combining such a node, so this only
        // completes the switch.
        return std::numeric_limits<double>::quiet_NaN();
    case ExprKind::Negate:
        return applyOp(ExprOp::Neg, n.operands[0].value, n.operands[0].value);
    case ExprKind::Call:
        // With one argument back() is operands[0] again, which is harmless because applyOp ignores
        // b for such functions.
        return applyOp(n.function, n.operands[0].value, n.operands.back().value);
    case ExprKind::Power:
        return applyOp(ExprOp::Pow, n.operands[0].value, n.operands[1].value);
    case ExprKind::Sum:
    case ExprKind::Product: {
        const bool sum = n.kind == ExprKind::Sum;
        // The first operand starts the accumulator and its inverse flag is not read, so inverse[0]
        // must stay false. For 8 / 2 * 3 the flags are false, true, false, and acc goes 8, 4, 12.
        double acc = n.operands[0].value;
        for (std::size_t i = 1; i < n.operands.size(); ++i) {
            const ExprOp op = sum ? (n.inverse[i] ? ExprOp::Sub : ExprOp::Add)
                                  : (n.inverse[i] ? ExprOp::Div : ExprOp::Mul);
            acc = applyOp(op, acc, n.operands[i].value);
        }
        return acc;
    }
    }
    return std::numeric_limits<double>::quiet_NaN();
}

// Folds the node; true when it reads the variable.
bool fold(ExprNode& n)
{
    switch (n.kind) {
    case ExprKind::Constant:
        return false;
    case ExprKind::Variable:
        return true;
    default:
        break;
    }
    std::vector<bool> reads(n.operands.size());
    bool any = false;
    for (std::size_t i = 0; i < n.operands.size(); ++i) {
        // Every operand is folded, even after one is known to read the variable, because constant
        // parts further right must still be reduced.
        reads[i] = fold(n.operands[i]);
        any = any || reads[i];
    }
    if (!any) {
        // The value is computed from the old operands before the assignment discards them.
        n = constantNode(combineConstants(n));
        return false;
    }
    // Only the constants at the front of a chain may be joined. 2 * 3 * t is (2 * 3) * t and
    // becomes 6 * t, but t * 2 * 3 is (t * 2) * 3, and turning it into t * 6 could round
    // differently.
    if (n.kind == ExprKind::Sum || n.kind == ExprKind::Product) {
        std::size_t lead = 0;
        while (lead < reads.size() && !reads[lead])
            ++lead;
        // A single leading constant is already folded, so there is nothing to join.
        if (lead >= 2) {
            ExprNode head;
            head.kind = n.kind;
            // For 2 * 3 / 4 * t, lead is 3: head takes 2, 3 and 4 with the flags false, false,
            // true and gives 1.5, leaving the chain 1.5 * t.
            head.operands.assign(std::make_move_iterator(n.operands.begin()),
                                 std::make_move_iterator(n.operands.begin() + lead));
            head.inverse.assign(n.inverse.begin(), n.inverse.begin() + lead);
            // Position 0 stays as the place for the folded value, and its false flag in inverse
            // stays with it. Both vectors lose the same range because they are read by the same
            // index.
            n.operands.erase(n.operands.begin() + 1, n.operands.begin() + lead);
            n.inverse.erase(n.inverse.begin() + 1, n.inverse.begin() + lead);
            n.operands[0] = constantNode(combineConstants(head));
        }
    }
    return true;
}

}  // namespace

// Reads only [begin, end) of the text, while token positions count from the start of the whole
// text, which is what columnOf(text_, ...) relies on.
ExpressionParser::ExpressionParser(std::string_view text, std::size_t begin, std::size_t end,
                                   ExprNames names)
    : text_(text)
    , scanner_(text, begin, end)
    , names_(names)
{
    // Loads the lookahead, so every other method can assume that current_ is valid.
    current_ = scanner_.next();
    previous_.begin = previous_.end = begin;
}

// Every row has a prefix entry, so parsePrecedence calls it without a test; tokens that cannot
// start an operand use missingOperand, which throws. A null infix entry marks a token that ends
// the expression.
const ExpressionParser::Rule& ExpressionParser::rule(TokenKind kind)
{
    using P = ExpressionParser;
    // What each token does where an operand starts (prefix) and after an operand (infix), and
    // how tightly it binds as an operator. Indexed by TokenKind.
    static const Rule kRules[] = {
        {&P::number, nullptr, Precedence::None},               // Number
        {&P::name, nullptr, Precedence::None},                 // Name
        {&P::missingOperand, &P::chain, Precedence::Sum},      // Plus
        {&P::negation, &P::chain, Precedence::Sum},            // Minus
        {&P::missingOperand, &P::chain, Precedence::Product},  // Star
        {&P::missingOperand, &P::chain, Precedence::Product},  // Slash
        {&P::missingOperand, &P::power, Precedence::Power},    // Caret
        {&P::grouping, nullptr, Precedence::None},             // LeftParen
        {&P::missingOperand, nullptr, Precedence::None},       // RightParen
        {&P::missingOperand, nullptr, Precedence::None},       // Comma
        {&P::missingOperand, nullptr, Precedence::None},       // DotDot
        {&P::missingOperand, nullptr, Precedence::None},       // Unknown
        {&P::missingOperand, nullptr, Precedence::None},       // End
    };
    // The token kind is used directly as the index, so a kind added to TokenKind needs a row at
    // the same position, or the later tokens get the wrong rules.
    return kRules[static_cast<int>(kind)];
}

void ExpressionParser::advance()
{
    // implicitProduct() looks back at this token to tell 2(t+1) from t(t+1).
    previous_ = current_;
    current_ = scanner_.next();
}

bool ExpressionParser::match(TokenKind kind)
{
    if (!check(kind))
        return false;
    advance();
    return true;
}

// The caller chooses the position reported, which need not be that of the current token.
void ExpressionParser::consume(TokenKind kind, std::size_t at, const std::string& message)
{
    if (!match(kind))
        throw SyntaxError{at, message};
}

// Consumes the token only on a match. Separators other than ".." and "," are not known here and
// give false without moving.
bool ExpressionParser::accept(std::string_view token)
{
    if (token == "..")
        return match(TokenKind::DotDot);
    if (token == ",")
        return match(TokenKind::Comma);
    return false;
}

bool ExpressionParser::acceptRangeSeparator()
{
    // "to" is scanned as an ordinary name and acts as a separator only where a caller asks for one
    // here.
    if (check(TokenKind::Name) && textOf(current_) == "to") {
        advance();
        return true;
    }
    return match(TokenKind::DotDot);
}

// An empty token stands for the end of the input, which is checked but not consumed. `what`
// becomes the message only when no more specific error fits.
void ExpressionParser::expect(std::string_view token, std::string_view what)
{
    if (token.empty() ? atEnd() : accept(token))
        return;
    // Tested first because a formula stops at an unmatched ")", as in "t+1)", and naming the
    // parenthesis tells more than the caller's message.
    if (check(TokenKind::RightParen))
        throw SyntaxError{current_.begin,
                          "unbalanced parenthesis: \")\" without a \"(\" before it; " +
                              std::string(kOperatorExpected)};
    if (token.empty())
        failUnexpected();
    throw SyntaxError{current_.begin, std::string(what)};
}

// Each call is paired with leave() once the nested part is read. Chains of + - * / need no level
// of their own: their operators are gathered in a loop, so a long sum does not deepen the
// recursion.
void ExpressionParser::enter(std::size_t at)
{
    // Checked before going one level deeper, so no input can exhaust the stack.
    if (depth_ >= kMaxNesting)
        throw SyntaxError{at, "formula nested too deeply: at most " + std::to_string(kMaxNesting) +
                                  " levels of parentheses, functions, signs and powers"};
    ++depth_;
}

// Reports a token found where an operand has just ended, so operators are expected;
// missingOperand() covers the opposite place. Every path throws.
void ExpressionParser::failUnexpected() const
{
    const std::string_view written = textOf(current_);
    switch (current_.kind) {
    case TokenKind::End:
        throw SyntaxError{current_.begin,
                          std::string("the formula ends too early: ") + kOperandExpected};
    case TokenKind::Number:
    case TokenKind::Name:
    // These tokens could start an operand, so two operands stand side by side without an implicit
    // product, as in "t 2" or "(t) 2".
    case TokenKind::LeftParen:
        throw SyntaxError{current_.begin, "missing operator before " + quoted(written) +
                                              ": expected an operator such as \"*\" or \"+\""};
    case TokenKind::DotDot:
        throw SyntaxError{current_.begin,
                          std::string("unexpected \"..\" in a formula: ") + kOperatorExpected};
    default:
        throw SyntaxError{current_.begin,
                          "unexpected character " + quoted(written) + ": " + kOperatorExpected};
    }
}

// Stops at the first token that cannot continue the formula without objecting to it, so the caller
// must follow with accept() or expect() to check what comes next.
ExprNode ExpressionParser::parse()
{
    if (atEnd())
        throw SyntaxError{current_.begin, std::string("missing formula: ") + kOperandExpected};
    return parsePrecedence(Precedence::Sum);
}

// True where a product is written without "*": after a number before a name or "(", as in 2t or
// 2(t+1), and between ")" and "(". A name before "(" does not count, since it would look like a
// call.
bool ExpressionParser::implicitProduct() const
{
    if (previous_.kind == TokenKind::Number)
        return check(TokenKind::LeftParen) ||
               (check(TokenKind::Name) && !(names_.range && textOf(current_) == "to"));
    return previous_.kind == TokenKind::RightParen && check(TokenKind::LeftParen);
}

// The implicit product is tested first because its current token is a name or "(", whose own rule
// has no infix entry and would end the expression.
ExpressionParser::Precedence ExpressionParser::nextPrecedence() const
{
    if (implicitProduct())
        return Precedence::Product;
    const Rule& r = rule(current_.kind);
    return r.infix ? r.precedence : Precedence::None;
}

// Reads an operand and every following operator that binds at least as tightly as `lowest`. In a +
// b * c the right side of + is read from Product upwards, so it takes b * c whole but leaves a
// later + to the outer loop.
ExprNode ExpressionParser::parsePrecedence(Precedence lowest)
{
    ExprNode left = (this->*rule(current_.kind).prefix)();
    // The sum or product `left` is, when this loop made it: a chain of + and - (or * and /)
    // gathers into one node, evaluated from the left, as (a + b) + c in parentheses does not.
    Precedence made = Precedence::None;
    for (;;) {
        const Precedence next = nextPrecedence();
        if (next == Precedence::None || next < lowest)
            return left;
        if (implicitProduct())
            chain(left, made);
        else
            (this->*rule(current_.kind).infix)(left, made);
    }
}

void ExpressionParser::chain(ExprNode& left, Precedence& made)
{
    // Must be settled before advance(): an implicit product has no operator token, and current_ is
    // already the first token of the right operand.
    const bool implicit = implicitProduct();
    const Precedence level = implicit ? Precedence::Product : rule(current_.kind).precedence;
    const bool inverse = !implicit && (check(TokenKind::Minus) || check(TokenKind::Slash));
    if (!implicit)
        advance();
    // The right side is read one level tighter than the operator, so a second operator of the same
    // level returns to the loop and the chain groups from the left. Since the implicit product has
    // the level of "/", 1/2t is (1/2)*t.
    ExprNode right =
        parsePrecedence(level == Precedence::Sum ? Precedence::Product : Precedence::Unary);
    // A new node is opened unless this loop itself made `left` at this level. a - b + c thus gives
    // one Sum of a, b, c with the flags false, true, false, while (a - b) + c keeps the inner Sum
    // as its first operand.
    if (made != level) {
        ExprNode node;
        node.kind = level == Precedence::Sum ? ExprKind::Sum : ExprKind::Product;
        node.operands.push_back(std::move(left));
        node.inverse.push_back(false);
        left = std::move(node);
        made = level;
    }
    left.operands.push_back(std::move(right));
    left.inverse.push_back(inverse);
}

// The exponent is read from Unary upwards, which admits a sign, as in 2^-1, and further powers, so
// 2^3^2 groups from the right as 2^9 = 512. A product ends it: 2^3t is (2^3)*t.
void ExpressionParser::power(ExprNode& left, Precedence& made)
{
    enter(current_.begin);
    advance();
    ExprNode node;
    node.kind = ExprKind::Power;
    node.operands.push_back(std::move(left));
    node.operands.push_back(parsePrecedence(Precedence::Unary));
    leave();
    left = std::move(node);
    made = Precedence::None;
}

// The operand takes in powers but not products: -t^2 is -(t^2), and -a*b is (-a)*b. Each sign
// counts as a level because a run of signs recurses.
ExprNode ExpressionParser::negation()
{
    enter(current_.begin);
    advance();
    ExprNode node;
    node.kind = ExprKind::Negate;
    node.operands.push_back(parsePrecedence(Precedence::Unary));
    leave();
    return node;
}

// Returns the inner tree without a node of its own. The grouping survives because the caller's
// loop did not make that tree and so does not append to it.
ExprNode ExpressionParser::grouping()
{
    const std::size_t open = current_.begin;
    enter(open);
    advance();
    if (check(TokenKind::RightParen))
        throw SyntaxError{current_.begin,
                          "empty parentheses: expected a formula between \"(\" and \")\""};
    ExprNode inner = parsePrecedence(Precedence::Sum);
    if (atEnd())
        throw SyntaxError{current_.begin, "unbalanced parenthesis: \"(\" at column " +
                                              std::to_string(columnOf(text_, open)) +
                                              " is never closed; expected \")\""};
    // The inner formula stopped at a token that is neither the end nor ")", such as a comma or a
    // second operand.
    if (!match(TokenKind::RightParen))
        failUnexpected();
    leave();
    return inner;
}

// Has the signature of a prefix entry so that it fits the rule table, but every path throws and no
// node is returned.
ExprNode ExpressionParser::missingOperand()
{
    const std::string_view written = textOf(current_);
    switch (current_.kind) {
    case TokenKind::End:
        throw SyntaxError{current_.begin,
                          std::string("the formula ends too early: ") + kOperandExpected};
    case TokenKind::Plus:
    case TokenKind::Star:
    case TokenKind::Slash:
    case TokenKind::Caret:
    case TokenKind::RightParen:
        throw SyntaxError{current_.begin, "missing formula before " + quoted(written) + ": " +
                                              kOperandExpected + " before it"};
    case TokenKind::DotDot:
        throw SyntaxError{current_.begin,
                          std::string("unexpected \"..\" in a formula: ") + kOperandExpected};
    default:
        throw SyntaxError{current_.begin,
                          "unexpected character " + quoted(written) + ": " + kOperandExpected};
    }
}

ExprNode ExpressionParser::number()
{
    const Token token = current_;
    advance();
    const std::string_view written = textOf(token);
    // from_chars rounds to nearest and, unlike strtod, ignores the locale (a desktop program may
    // run under one whose decimal separator is a comma).
    double value = 0.0;
    const auto result = std::from_chars(written.data(), written.data() + written.size(), value);
    // Both tests are needed: 1e400 is reported through ec and leaves value at 0, while a token
    // read only in part shows in ptr.
    if (result.ec != std::errc() || result.ptr != written.data() + written.size())
        throw SyntaxError{token.begin, "number out of the range of doubles: " + quoted(written) +
                                           "; expected at most about 1.8e308 in size"};
    return constantNode(value);
}

// Expects the name to be consumed already and current_ to be its "(". `arity` fixes how many
// arguments are read, and each error names the form expected.
ExprNode ExpressionParser::call(const Token& nameToken, ExprOp op, int arity)
{
    const std::string_view name = textOf(nameToken);
    const std::string usage = std::string(name) + (arity == 2 ? "(..., ...)" : "(...)");
    const std::size_t open = current_.begin;
    enter(nameToken.begin);
    advance();
    if (check(TokenKind::RightParen))
        throw SyntaxError{current_.begin, quoted(name) + " needs " +
                                              (arity == 2 ? "two arguments" : "an argument") +
                                              ": expected " + usage};
    ExprNode node;
    node.kind = ExprKind::Call;
    node.function = op;
    // Checks the token after an argument without consuming it: "," must follow every argument but
    // the last, and ")" the last. Anything else throws.
    const auto closing = [&](bool last) {
        if (atEnd())
            throw SyntaxError{current_.begin, "unbalanced parenthesis: \"(\" at column " +
                                                  std::to_string(columnOf(text_, open)) +
                                                  " is never closed; expected \")\""};
        if (check(TokenKind::Comma) && last)
            throw SyntaxError{current_.begin, quoted(name) + " takes " +
                                                  (arity == 2 ? "two arguments" : "one argument") +
                                                  ": expected \")\""};
        if (check(TokenKind::RightParen) && !last)
            throw SyntaxError{current_.begin, quoted(name) +
                                                  " takes two arguments: expected \",\" and " +
                                                  "the second, as in " + usage};
        if (!check(TokenKind::RightParen) && !check(TokenKind::Comma))
            failUnexpected();
    };
    for (int i = 0; i < arity; ++i) {
        node.operands.push_back(parsePrecedence(Precedence::Sum));
        closing(i + 1 == arity);
        // Consumes the "," or ")" that closing() has accepted. After the last argument previous_
        // is the ")", so sin(t)(t+1) is read as a product.
        advance();
    }
    leave();
    return node;
}

// The order of the lookups decides what a name means when several fit: inputs first, then
// functions, the variable, pi and e, parameters and at last free names.
ExprNode ExpressionParser::name()
{
    const Token token = current_;
    advance();
    const std::string_view name = textOf(token);
    if (names_.inputs != nullptr) {
        const auto found = std::find(names_.inputs->begin(), names_.inputs->end(), name);
        if (found != names_.inputs->end()) {
            if (check(TokenKind::LeftParen))
                throw SyntaxError{token.begin, quoted(name) + " is not a function; write " +
                                                   std::string(name) + "*(...) to multiply"};
            ExprNode node;
            node.kind = ExprKind::Variable;
            // The node stores the position in the inputs, so their order must stay the same for
            // whoever supplies the values.
            node.input = static_cast<int>(found - names_.inputs->begin());
            return node;
        }
    }
    const bool parameter = names_.parameters && names_.parameters->count(name) != 0;
    const FunctionRow* function = findFunction(name);
    // A function added to the language after a definition named a parameter so yields to it.
    if (function && !function->reserved && parameter)
        function = nullptr;

    if (function != nullptr) {
        if (!check(TokenKind::LeftParen))
            throw SyntaxError{token.begin, quoted(name) + " is a function: write " +
                                               std::string(name) +
                                               (function->arity == 2 ? "(..., ...)" : "(...)")};
        return call(token, function->op, function->arity);
    }

    // The letter θ means the polar variable even beside a parameter called theta, whereas the
    // spelled word yields to such a parameter.
    const bool polarName = name == kThetaLetter || (name == "theta" && !parameter);
    const bool variable =
        !names_.variable.empty() && (name == names_.variable || (names_.polar && polarName));
    const bool known = name == "pi" || name == kPiLetter || name == "e" || variable || parameter;
    // A known name before "(" is refused rather than multiplied, and the message shows how to
    // write the product.
    if (check(TokenKind::LeftParen)) {
        if (known)
            throw SyntaxError{token.begin, quoted(name) + " is not a function; write " +
                                               std::string(name) + "*(...) to multiply"};
        throw SyntaxError{token.begin, "unknown function " + quoted(name)};
    }
    // Tested before the constants and parameters, so a variable with the same name as one of them
    // wins.
    if (variable) {
        ExprNode node;
        node.kind = ExprKind::Variable;
        return node;
    }
    if (name == "pi" || name == kPiLetter)
        return constantNode(kPi);
    if (name == "e")
        return constantNode(kE);
    if (parameter)
        return constantNode(names_.parameters->find(name)->second);
    // When free names are collected, an unknown name becomes a further input instead of an error.
    // The name being defined and parameters defined later are still refused, with their own
    // messages.
    if (names_.freeNames != nullptr && (names_.defining.empty() || name != names_.defining) &&
        !(names_.laterParameters && names_.laterParameters->count(name) != 0)) {
        std::vector<FreeName>& free = *names_.freeNames;
        auto found = std::find_if(free.begin(), free.end(),
                                  [&](const FreeName& f) { return f.name == name; });
        // Each free name is entered once, with the position of its first use. insert() may
        // reallocate the vector, so `found` is taken from its result.
        if (found == free.end())
            found = free.insert(free.end(), FreeName{std::string(name), token.begin});
        ExprNode node;
        node.kind = ExprKind::Variable;
        const std::size_t inputs = names_.inputs != nullptr ? names_.inputs->size() : 0;
        // Free names are numbered after the inputs: with two inputs and the free names a and b, b
        // gets index 3, and later uses of b get the same index.
        node.input = static_cast<int>(inputs + static_cast<std::size_t>(found - free.begin()));
        return node;
    }
    failUnknownName(token, name);
}

// Goes from the most specific explanation to the most general, and the first that fits is thrown.
// The last statement throws too, which name() relies on as it returns nothing after this call.
void ExpressionParser::failUnknownName(const Token& token, std::string_view name) const
{
    const std::size_t at = token.begin;
    if (!names_.defining.empty() && name == names_.defining)
        throw SyntaxError{at, quoted(name) + " cannot be used in its own definition"};
    if (names_.laterParameters && names_.laterParameters->count(name) != 0)
        throw SyntaxError{at, quoted(name) +
                                  " is defined later; a parameter may use only the parameters "
                                  "defined before it"};
    if (!names_.expectedNames.empty())
        throw SyntaxError{at, "unknown name " + quoted(name) + ": expected " +
                                  std::string(names_.expectedNames)};
    const bool polarName = name == kThetaLetter || name == "theta";
    if (!names_.forbiddenVariable.empty() &&
        (name == names_.forbiddenVariable || (names_.polar && polarName)))
        throw SyntaxError{at, quoted(name) +
                                  " is the curve's variable; only constants can be used here"};
    // Has to come before the general θ message below, which would otherwise answer for θ in y(x)
    // as well.
    if (names_.variable == "x" && (name == "t" || polarName))
        throw SyntaxError{at, "unknown name " + quoted(name) + ": the variable of y(x) is x"};
    // Comes before the next test, which also matches x here but lacks the hint about writing y(x).
    if (names_.variable == "t" && name == "x" && names_.shortY)
        throw SyntaxError{at, "unknown name \"x\": y = ... is y(t), whose variable is t; for a "
                              "graph of x write y(x) = ..."};
    if (names_.variable == "t" && name == "x")
        throw SyntaxError{at, "unknown name \"x\": the variable of x(t), y(t) and r(t) is t"};
    if (polarName)
        throw SyntaxError{at, "unknown name " + quoted(name) +
                                  ": θ is the variable of a polar curve r(θ); the variable here "
                                  "is " +
                                  std::string(names_.variable.empty() ? names_.forbiddenVariable
                                                                      : names_.variable)};
    std::string expected = "expected ";
    if (!names_.variable.empty())
        expected += "the variable " + std::string(names_.variable) + ", ";
    expected += "pi, e or a parameter defined before it (such as a = 2)";
    throw SyntaxError{at, "unknown name " + quoted(name) + ": " + expected};
}

// Inputs and free names count as well, since name() makes Variable nodes for them. The search
// stops at the first one found.
bool usesVariable(const ExprNode& node)
{
    if (node.kind == ExprKind::Variable)
        return true;
    for (const ExprNode& operand : node.operands)
        if (usesVariable(operand))
            return true;
    return false;
}

// Works in place. A formula without variables ends up as a single Constant node, so references to
// its former operands do not survive.
void foldConstants(ExprNode& node)
{
    fold(node);
}

// Compiles operands before the operation that uses them, so an instruction reads only slots
// written earlier. The builder folds constants and shares repeated instructions, so a tree need
// not have gone through foldConstants first.
ProgramBuilder::Value compileExpression(ProgramBuilder& builder, const ExprNode& node)
{
    switch (node.kind) {
    case ExprKind::Constant:
        return builder.constant(node.value);
    case ExprKind::Variable:
        return builder.variable();
    case ExprKind::Negate:
        return builder.unary(ExprOp::Neg, compileExpression(builder, node.operands[0]));
    case ExprKind::Call: {
        // The first operand is compiled in a statement of its own because C++ leaves the order of
        // evaluating arguments open; inside one call, the order of the instructions could differ
        // between compilers.
        const ProgramBuilder::Value u = compileExpression(builder, node.operands[0]);
        if (node.operands.size() == 1)
            return builder.unary(node.function, u);
        return builder.binary(node.function, u, compileExpression(builder, node.operands[1]));
    }
    case ExprKind::Power: {
        const ProgramBuilder::Value base = compileExpression(builder, node.operands[0]);
        return builder.power(base, compileExpression(builder, node.operands[1]));
    }
    case ExprKind::Sum:
    case ExprKind::Product: {
        const bool sum = node.kind == ExprKind::Sum;
        ProgramBuilder::Value acc = compileExpression(builder, node.operands[0]);
        for (std::size_t i = 1; i < node.operands.size(); ++i) {
            const ExprOp op = sum ? (node.inverse[i] ? ExprOp::Sub : ExprOp::Add)
                                  : (node.inverse[i] ? ExprOp::Div : ExprOp::Mul);
            // Each step takes the result so far as its left operand, which keeps the rounding of
            // the written order: a - b + c compiles to a sub, then an add on its result.
            acc = builder.binary(op, acc, compileExpression(builder, node.operands[i]));
        }
        return acc;
    }
    }
    return builder.constant(std::numeric_limits<double>::quiet_NaN());
}

std::string treeListing(const ExprNode& node)
{
    switch (node.kind) {
    case ExprKind::Constant: {
        char number[32];
        // %a writes the double exactly in hexadecimal, so constants that differ only in the last
        // bit stay distinct. The longest finite value takes 24 characters, which fits the buffer.
        std::snprintf(number, sizeof number, "%a", node.value);
        return number;
    }
    case ExprKind::Variable:
        return "t";
    case ExprKind::Negate:
        return "(neg " + treeListing(node.operands[0]) + ")";
    case ExprKind::Call:
        return std::string("(call ") + opName(node.function) + " " + treeListing(node.operands[0]) +
               ")";
    case ExprKind::Power:
        return "(pow " + treeListing(node.operands[0]) + " " + treeListing(node.operands[1]) + ")";
    case ExprKind::Sum:
    case ExprKind::Product: {
        const bool sum = node.kind == ExprKind::Sum;
        std::string out = sum ? "(sum " : "(product ";
        for (std::size_t i = 0; i < node.operands.size(); ++i) {
            if (i > 0)
                out += sum ? (node.inverse[i] ? " - " : " + ") : (node.inverse[i] ? " / " : " * ");
            // Nested chains keep their own parentheses, so t + t + t gives "(sum t + t + t)" but
            // (t + t) + t gives "(sum (sum t + t) + t)".
            out += treeListing(node.operands[i]);
        }
        return out + ")";
    }
    }
    return "?";
}

// Lets the builder fold the formula and reads the constant that remains. A formula that reads the
// variable gives NaN, but so does 0/0, so NaN alone does not tell the two apart; usesVariable()
// does.
double constantValue(const ExprNode& node)
{
    ProgramBuilder builder;
    const ProgramBuilder::Value v = compileExpression(builder, node);
    return builder.isConstant(v) ? builder.constantValue(v)
                                 : std::numeric_limits<double>::quiet_NaN();
}

// Turns a byte offset into a column counted from 1 in characters, taking the text as UTF-8. A
// position past the end gives the column just after the last character.
int columnOf(std::string_view text, std::size_t position)
{
    int column = 1;
    for (std::size_t i = 0; i < position && i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            ++column;
    return column;
}
