#include "curves/expression_tree.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

namespace {

struct FunctionName {
    std::string_view name;
    ExprOp op;
};

// ln and log are both the natural logarithm.
constexpr FunctionName kFunctions[] = {
    {"sin", ExprOp::Sin},   {"cos", ExprOp::Cos},   {"tan", ExprOp::Tan},   {"asin", ExprOp::Asin},
    {"acos", ExprOp::Acos}, {"atan", ExprOp::Atan}, {"sinh", ExprOp::Sinh}, {"cosh", ExprOp::Cosh},
    {"tanh", ExprOp::Tanh}, {"exp", ExprOp::Exp},   {"ln", ExprOp::Log},    {"log", ExprOp::Log},
    {"sqrt", ExprOp::Sqrt}, {"abs", ExprOp::Abs},
};

// The full doubles, not the curve model's twelve-digit π.
constexpr double kPi = 3.141592653589793;
constexpr double kE = 2.718281828459045;

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

const FunctionName* findFunction(std::string_view name)
{
    for (const FunctionName& f : kFunctions)
        if (f.name == name)
            return &f;
    return nullptr;
}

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
        return std::numeric_limits<double>::quiet_NaN();
    case ExprKind::Negate:
        return applyOp(ExprOp::Neg, n.operands[0].value, n.operands[0].value);
    case ExprKind::Call:
        return applyOp(n.function, n.operands[0].value, n.operands[0].value);
    case ExprKind::Power:
        return applyOp(ExprOp::Pow, n.operands[0].value, n.operands[1].value);
    case ExprKind::Sum:
    case ExprKind::Product: {
        const bool sum = n.kind == ExprKind::Sum;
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
        reads[i] = fold(n.operands[i]);
        any = any || reads[i];
    }
    if (!any) {
        n = constantNode(combineConstants(n));
        return false;
    }
    if (n.kind == ExprKind::Sum || n.kind == ExprKind::Product) {
        std::size_t lead = 0;
        while (lead < reads.size() && !reads[lead])
            ++lead;
        if (lead >= 2) {
            ExprNode head;
            head.kind = n.kind;
            head.operands.assign(std::make_move_iterator(n.operands.begin()),
                                 std::make_move_iterator(n.operands.begin() + lead));
            head.inverse.assign(n.inverse.begin(), n.inverse.begin() + lead);
            n.operands.erase(n.operands.begin() + 1, n.operands.begin() + lead);
            n.inverse.erase(n.inverse.begin() + 1, n.inverse.begin() + lead);
            n.operands[0] = constantNode(combineConstants(head));
        }
    }
    return true;
}

}  // namespace

ExpressionParser::ExpressionParser(std::string_view text, std::size_t begin, std::size_t end,
                                   ExprNames names)
    : text_(text)
    , pos_(begin)
    , end_(end)
    , names_(names)
{}

void ExpressionParser::skipSpace()
{
    while (pos_ < end_ && isSpace(text_[pos_]))
        ++pos_;
}

bool ExpressionParser::atEnd()
{
    skipSpace();
    return pos_ >= end_;
}

bool ExpressionParser::accept(std::string_view token)
{
    skipSpace();
    if (text_.substr(pos_, token.size()) == token && pos_ + token.size() <= end_) {
        pos_ += token.size();
        return true;
    }
    return false;
}

void ExpressionParser::expect(std::string_view token, std::string_view what)
{
    skipSpace();
    if (token.empty() ? pos_ >= end_ : accept(token))
        return;
    if (pos_ < end_ && text_[pos_] == ')')
        throw SyntaxError{pos_, "unbalanced parenthesis: \")\" without a \"(\" before it"};
    if (token.empty())
        failUnexpected();
    throw SyntaxError{pos_, std::string(what)};
}

void ExpressionParser::enter(std::size_t at)
{
    // Checked before going one level deeper, so no input can exhaust the stack.
    if (depth_ >= kMaxNesting)
        throw SyntaxError{at, "formula nested too deeply: at most " + std::to_string(kMaxNesting) +
                                  " levels of parentheses, functions, signs and powers"};
    ++depth_;
}

void ExpressionParser::failUnexpected()
{
    skipSpace();
    if (pos_ >= end_)
        throw SyntaxError{pos_, "the formula ends too early"};
    const char c = text_[pos_];
    if (isNameStart(c) || isDigit(c) || c == '(' ||
        (c == '.' && pos_ + 1 < end_ && isDigit(text_[pos_ + 1]))) {
        std::size_t stop = pos_ + 1;
        if (c != '(')
            while (stop < end_ && (isNamePart(text_[stop]) || text_[stop] == '.'))
                ++stop;
        throw SyntaxError{pos_,
                          "missing operator before " + quoted(text_.substr(pos_, stop - pos_))};
    }
    if (text_.substr(pos_, 2) == ".." && pos_ + 2 <= end_)
        throw SyntaxError{pos_, "unexpected \"..\" in a formula"};
    // One whole UTF-8 character, for the message.
    std::size_t stop = pos_ + 1;
    while (stop < end_ && (static_cast<unsigned char>(text_[stop]) & 0xC0) == 0x80)
        ++stop;
    throw SyntaxError{pos_, "unexpected character " + quoted(text_.substr(pos_, stop - pos_))};
}

ExprNode ExpressionParser::parse()
{
    skipSpace();
    if (pos_ >= end_)
        throw SyntaxError{pos_, "missing formula"};
    return parseSum();
}

ExprNode ExpressionParser::parseSum()
{
    ExprNode first = parseProduct();
    skipSpace();
    if (pos_ >= end_ || (text_[pos_] != '+' && text_[pos_] != '-'))
        return first;
    ExprNode sum;
    sum.kind = ExprKind::Sum;
    sum.operands.push_back(std::move(first));
    sum.inverse.push_back(false);
    while (pos_ < end_ && (text_[pos_] == '+' || text_[pos_] == '-')) {
        sum.inverse.push_back(text_[pos_] == '-');
        ++pos_;
        sum.operands.push_back(parseProduct());
        skipSpace();
    }
    return sum;
}

ExprNode ExpressionParser::parseProduct()
{
    ExprNode first = parseUnary();
    skipSpace();
    if (pos_ >= end_ || (text_[pos_] != '*' && text_[pos_] != '/'))
        return first;
    ExprNode product;
    product.kind = ExprKind::Product;
    product.operands.push_back(std::move(first));
    product.inverse.push_back(false);
    while (pos_ < end_ && (text_[pos_] == '*' || text_[pos_] == '/')) {
        product.inverse.push_back(text_[pos_] == '/');
        ++pos_;
        product.operands.push_back(parseUnary());
        skipSpace();
    }
    return product;
}

ExprNode ExpressionParser::parseUnary()
{
    skipSpace();
    if (pos_ < end_ && text_[pos_] == '-') {
        enter(pos_);
        ++pos_;
        ExprNode negate;
        negate.kind = ExprKind::Negate;
        negate.operands.push_back(parseUnary());
        leave();
        return negate;
    }
    return parsePower();
}

ExprNode ExpressionParser::parsePower()
{
    ExprNode base = parsePrimary();
    skipSpace();
    if (pos_ >= end_ || text_[pos_] != '^')
        return base;
    enter(pos_);
    ++pos_;
    ExprNode power;
    power.kind = ExprKind::Power;
    power.operands.push_back(std::move(base));
    power.operands.push_back(parseUnary());
    leave();
    return power;
}

ExprNode ExpressionParser::parsePrimary()
{
    skipSpace();
    if (pos_ >= end_)
        throw SyntaxError{pos_, "the formula ends too early"};
    const char c = text_[pos_];
    if (isDigit(c) || (c == '.' && pos_ + 1 < end_ && isDigit(text_[pos_ + 1])))
        return parseNumber();
    if (isNameStart(c))
        return parseName();
    if (c == '(') {
        const std::size_t open = pos_;
        enter(open);
        ++pos_;
        skipSpace();
        if (pos_ < end_ && text_[pos_] == ')')
            throw SyntaxError{pos_, "empty parentheses"};
        ExprNode inner = parseSum();
        skipSpace();
        if (pos_ >= end_)
            throw SyntaxError{pos_, "unbalanced parenthesis: \"(\" at column " +
                                        std::to_string(columnOf(text_, open)) + " is never closed"};
        if (text_[pos_] != ')')
            failUnexpected();
        ++pos_;
        leave();
        return inner;
    }
    if (c == ')')
        throw SyntaxError{pos_, "missing formula before \")\""};
    if (c == '+' || c == '*' || c == '/' || c == '^')
        throw SyntaxError{pos_, "missing formula before " + quoted(text_.substr(pos_, 1))};
    failUnexpected();
}

ExprNode ExpressionParser::parseNumber()
{
    const std::size_t start = pos_;
    while (pos_ < end_ && isDigit(text_[pos_]))
        ++pos_;
    if (pos_ + 1 < end_ && text_[pos_] == '.' && isDigit(text_[pos_ + 1])) {
        ++pos_;
        while (pos_ < end_ && isDigit(text_[pos_]))
            ++pos_;
    }
    if (pos_ < end_ && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
        std::size_t digits = pos_ + 1;
        if (digits < end_ && (text_[digits] == '+' || text_[digits] == '-'))
            ++digits;
        if (digits < end_ && isDigit(text_[digits])) {
            pos_ = digits;
            while (pos_ < end_ && isDigit(text_[pos_]))
                ++pos_;
        }
    }
    const std::string_view written = text_.substr(start, pos_ - start);
    // from_chars rounds to nearest and, unlike strtod, ignores the locale (a desktop program may
    // run under one whose decimal separator is a comma).
    double value = 0.0;
    const auto result = std::from_chars(written.data(), written.data() + written.size(), value);
    if (result.ec != std::errc() || result.ptr != written.data() + written.size())
        throw SyntaxError{start, "number out of the range of doubles: " + quoted(written)};
    return constantNode(value);
}

ExprNode ExpressionParser::parseName()
{
    const std::size_t start = pos_;
    while (pos_ < end_ && isNamePart(text_[pos_]))
        ++pos_;
    const std::string_view name = text_.substr(start, pos_ - start);
    skipSpace();
    const bool call = pos_ < end_ && text_[pos_] == '(';
    const FunctionName* function = findFunction(name);

    if (function != nullptr) {
        if (!call)
            throw SyntaxError{start, quoted(name) + " is a function: write " + std::string(name) +
                                         "(...)"};
        const std::size_t open = pos_;
        enter(start);
        ++pos_;
        skipSpace();
        if (pos_ < end_ && text_[pos_] == ')')
            throw SyntaxError{pos_, quoted(name) + " needs an argument"};
        ExprNode callNode;
        callNode.kind = ExprKind::Call;
        callNode.function = function->op;
        callNode.operands.push_back(parseSum());
        skipSpace();
        if (pos_ >= end_)
            throw SyntaxError{pos_, "unbalanced parenthesis: \"(\" at column " +
                                        std::to_string(columnOf(text_, open)) + " is never closed"};
        if (text_[pos_] != ')') {
            if (text_[pos_] == ',')
                throw SyntaxError{pos_, quoted(name) + " takes one argument"};
            failUnexpected();
        }
        ++pos_;
        leave();
        return callNode;
    }

    const bool known = name == "pi" || name == "e" || name == names_.variable ||
                       (names_.parameters && names_.parameters->count(name) != 0);
    if (call) {
        if (known)
            throw SyntaxError{start, quoted(name) + " is not a function; write " +
                                         std::string(name) + "*(...) to multiply"};
        throw SyntaxError{start, "unknown function " + quoted(name)};
    }
    if (!names_.variable.empty() && name == names_.variable) {
        ExprNode variable;
        variable.kind = ExprKind::Variable;
        return variable;
    }
    if (name == "pi")
        return constantNode(kPi);
    if (name == "e")
        return constantNode(kE);
    if (names_.parameters) {
        const auto found = names_.parameters->find(name);
        if (found != names_.parameters->end())
            return constantNode(found->second);
    }
    if (!names_.defining.empty() && name == names_.defining)
        throw SyntaxError{start, quoted(name) + " cannot be used in its own definition"};
    if (names_.laterParameters && names_.laterParameters->count(name) != 0)
        throw SyntaxError{start, quoted(name) +
                                     " is defined later; a parameter may use only the parameters "
                                     "defined before it"};
    if (!names_.forbiddenVariable.empty() && name == names_.forbiddenVariable)
        throw SyntaxError{start, quoted(name) +
                                     " is the curve's variable; only constants can be used here"};
    if (names_.variable == "x" && name == "t")
        throw SyntaxError{start, "unknown name \"t\": the variable of y(x) is x"};
    if (names_.variable == "t" && name == "x")
        throw SyntaxError{start, "unknown name \"x\": the variable of x(t), y(t) and r(t) is t"};
    throw SyntaxError{start, "unknown name " + quoted(name)};
}

bool usesVariable(const ExprNode& node)
{
    if (node.kind == ExprKind::Variable)
        return true;
    for (const ExprNode& operand : node.operands)
        if (usesVariable(operand))
            return true;
    return false;
}

void foldConstants(ExprNode& node)
{
    fold(node);
}

ProgramBuilder::Value compileExpression(ProgramBuilder& builder, const ExprNode& node)
{
    switch (node.kind) {
    case ExprKind::Constant:
        return builder.constant(node.value);
    case ExprKind::Variable:
        return builder.variable();
    case ExprKind::Negate:
        return builder.unary(ExprOp::Neg, compileExpression(builder, node.operands[0]));
    case ExprKind::Call:
        return builder.unary(node.function, compileExpression(builder, node.operands[0]));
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
            out += treeListing(node.operands[i]);
        }
        return out + ")";
    }
    }
    return "?";
}

double constantValue(const ExprNode& node)
{
    ProgramBuilder builder;
    const ProgramBuilder::Value v = compileExpression(builder, node);
    return builder.isConstant(v) ? builder.constantValue(v)
                                 : std::numeric_limits<double>::quiet_NaN();
}

int columnOf(std::string_view text, std::size_t position)
{
    int column = 1;
    for (std::size_t i = 0; i < position && i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            ++column;
    return column;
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
