/*
 * Turns a one-line text definition of a plane curve into an object that evaluates compiled
 * programs for its points and tangents. The text is split into items, the item heads settle which
 * kind of curve is meant, and only then are the values read, since the kind decides which variable
 * and range they may use. Faults are collected along the way, and compiling starts only when there
 * are none, because it relies on the needed formulas being present. The finished curve is swept
 * once to refuse a formula without values and to fit a window. Changing a constant means splicing
 * a number into the stored text and parsing it again.
 */
#include "curves/typed_curve.h"

#include <charconv>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <optional>
#include <utility>

#include "curves/copy_text.h"
#include "curves/curve_shapes.h"
#include "curves/expression_derivative.h"
#include "curves/expression_tree.h"
#include "curves/function_table.h"
#include "curves/item_reader.h"

namespace {

// End of the default range of parametric and polar curves, which starts at 0; setRange uses it
// when the definition gives no range.
constexpr double kTwoPi = 2.0 * kPi;
constexpr double kGraphStart = -5.0;
constexpr double kGraphEnd = 5.0;

// The fitted window's margin on each side, as a fraction of the fitted extent.
constexpr long double kWindowMargin = 0.1L;
// Runaway points: the full extent of an axis counts as blown up by a pole when it is more than
// this many times the extent of the 2nd to 98th percentile.
constexpr long double kRunawayRatio = 10.0L;
constexpr double kLowPercentile = 0.02;
constexpr double kHighPercentile = 0.98;
// Below this many points 2% is less than one point and the percentiles tell nothing.
constexpr std::size_t kFewestForPercentiles = 50;
// An extent below this fraction of its distance from 0 is too thin to draw (a point, a line along
// an axis, or one drawn far from the origin at the limit of double precision).
constexpr long double kThinExtent = 0x1p-40L;
// A thin axis becomes its centre plus and minus this, in world units (or more far from 0).
constexpr double kThinHalfWidth = 1.0;

// The most instructions the window fit evaluates, about a tenth of a second.
constexpr double kMaxFitWork = 2e7;
// The largest stride of the window fit's sweep: one point in so many is looked at.
constexpr long kMaxFitStride = 1L << 53;

// A step below this fraction of the range's largest bound is lost, or nearly, when added to t:
// the sweep would crawl or stop.
constexpr double kSmallestRelativeStep = 0x1p-42;

// Limits handed to copyText for the curve's text fields. The name and the description have already
// passed the byte limits of readText, while formulaText builds its text without any limit of its
// own.
constexpr int kFormulaBound = 127;
constexpr int kNameBound = 31;
constexpr int kDescriptionBound = 255;

using Parameters = std::map<std::string, double, std::less<>>;

// The order matters to the listing: formulas are kept in a map keyed by role, so their trees come
// out as X, Y, R, GraphY whatever their order in the text.
enum class Role { X, Y, R, GraphY, RangeT, RangeX, Samples, Window, Name, Description, Parameter };

// Values are kept as byte offsets into the definition, not as copies, so a fault can be placed in
// the text and a constant's value can later be replaced in it.
struct Item {
    Role role;
    std::string head;        // "x(t)", "samples", a parameter's name; x(t) also for "x = ..."
    std::size_t headAt;      // where the item starts
    std::size_t valueBegin;  // first character after "=", spaces skipped
    std::size_t valueEnd;    // end of the item, trailing spaces dropped
    // The range written "θ = A .. B" or "theta = A .. B", which only a polar curve takes.
    bool polarRange = false;
    // "x = ..." with no "(t)": a range of a graph or the formula x(t), as the value reads.
    bool shortX = false;
    // "y = ...": the formula y(t).
    bool shortY = false;
};

// Whether an item's value reads as a range: ".." or "to" after an operand, outside parentheses.
bool readsAsRange(std::string_view text, std::size_t begin, std::size_t end)
{
    FormulaScanner scanner(text, begin, end);
    int depth = 0;
    // End stands for "no token yet", so a leading "to" is not taken as a separator.
    TokenKind previous = TokenKind::End;
    for (Token token = scanner.next(); token.kind != TokenKind::End; token = scanner.next()) {
        if (token.kind == TokenKind::LeftParen)
            ++depth;
        if (token.kind == TokenKind::RightParen)
            --depth;
        // A name "to" separates only after something that can end an operand: in "0 to 3" it
        // follows a number and makes a range, while in "to * 2" it comes first and is an ordinary
        // name.
        const bool afterOperand = previous == TokenKind::Number || previous == TokenKind::Name ||
                                  previous == TokenKind::RightParen;
        if (depth == 0 &&
            (token.kind == TokenKind::DotDot ||
             (afterOperand && token.kind == TokenKind::Name && scanner.text(token) == "to")))
            return true;
        previous = token.kind;
    }
    return false;
}

// The t, x, y and r heads are taken by earlier branches of readHead, so in practice this refuses
// pi, e and the functions whose table row is marked reserved. Other function names stay free for
// parameters.
bool isReservedName(std::string_view name)
{
    for (const char* reserved : {"t", "x", "y", "r", "pi", "e"})
        if (name == reserved)
            return true;
    const FunctionRow* function = findFunction(name);
    return function && function->reserved;
}

// A range that comes from readRange has finite ends and start below end; setRange relies on that
// and checks only the width and the step.
struct Range {
    double start;
    double end;
};

// The curves are flat, so both makers of a window, fitWindow and readWindow, set z to -1 .. 1.
struct Window {
    Point3 min;
    Point3 max;
};

// One axis of a fitted window, from the finite coordinates of the sweep.
std::pair<double, double> fitAxis(std::vector<double>& values)
{
    // No finite point was seen, which assemble lets through when the sweep skipped points; the
    // axis then gets -1 .. 1.
    if (values.empty())
        return {-kThinHalfWidth, kThinHalfWidth};
    const auto [lowest, highest] = std::minmax_element(values.begin(), values.end());
    // Copied out before nth_element reorders the vector, after which the two iterators would point
    // at other numbers.
    long double low = *lowest;
    long double high = *highest;
    if (values.size() >= kFewestForPercentiles) {
        const std::size_t last = values.size() - 1;
        // Floor and ceil round outwards, so the percentiles never cut more than 2% at an end. With
        // 1024 values last is 1023: 20.46 gives index 20 and 1002.54 gives index 1003.
        const auto lowIndex = static_cast<std::size_t>(std::floor(kLowPercentile * last));
        const auto highIndex = static_cast<std::size_t>(std::ceil(kHighPercentile * last));
        std::nth_element(values.begin(), values.begin() + lowIndex, values.end());
        const long double p2 = values[lowIndex];
        std::nth_element(values.begin(), values.begin() + highIndex, values.end());
        const long double p98 = values[highIndex];
        // Extended precision: the extent of doubles near ±DBL_MAX does not overflow.
        if (high - low > kRunawayRatio * (p98 - p2)) {
            // If the middle of the values spans 4 and the whole spans 1000, the limit of 40 is
            // passed and the window keeps to the middle. When the two percentiles are equal, any
            // spread at all passes the limit, and the thin case below then widens the single
            // value.
            low = p2;
            high = p98;
        }
    }
    const long double extent = high - low;
    const long double magnitude = std::max(std::fabs(low), std::fabs(high));
    // The comparison includes equality so that an axis where every value is 0, with extent and
    // magnitude both 0, counts as thin. A constant 3 becomes 2 .. 4.
    if (extent <= kThinExtent * magnitude) {
        const long double centre = (low + high) / 2;
        // Far from 0 a half width of 1 could vanish in rounding, so it grows with the centre: at
        // 1e15 it is about 909.
        const long double half =
            std::max(static_cast<long double>(kThinHalfWidth), std::fabs(centre) * kThinExtent);
        low = centre - half;
        high = centre + half;
    } else {
        // An extent of 0 .. 10 becomes -1 .. 11.
        low -= kWindowMargin * extent;
        high += kWindowMargin * extent;
    }
    // The margin can push a bound past the largest double, so it is brought back into range before
    // the conversion and the window stays finite.
    const auto clamp = [](long double v) {
        return static_cast<double>(
            std::clamp(v, static_cast<long double>(-DBL_MAX), static_cast<long double>(DBL_MAX)));
    };
    return {clamp(low), clamp(high)};
}

// The finite points of the sweep every user of the curve makes, or of every stride-th point of it
// when the formulas are so long that evaluating them all would keep the definition waiting (see
// kMaxFitWork).
struct Sweep {
    std::vector<double> xs;
    std::vector<double> ys;
    // Whether every point of the sweep was looked at.
    bool whole = true;
};

Sweep sweepPoints(const qv_curve& curve, std::size_t instructions)
{
    Sweep sweep;
    // The count also guards the sweep against rounding that would let it run a step or two long.
    const double count = std::floor((curve.tMax - curve.tMin) / curve.tStep) + 2;
    // The extra 1 gives each point a cost even when its program has no instructions.
    const double work = count * static_cast<double>(instructions + 1);
    // A range that rounds to no step at all (a step far below the ends' spacing) gives an infinite
    // count: then only the first point is looked at.
    const double wanted = work > kMaxFitWork ? std::ceil(work / kMaxFitWork) : 1.0;
    // The comparison comes before the cast because converting an infinite or oversized double to
    // long is undefined.
    const long stride =
        wanted < static_cast<double>(kMaxFitStride) ? static_cast<long>(wanted) : kMaxFitStride;
    // A sweep that skipped points cannot prove that a curve has none; assemble refuses an empty
    // curve only when this is true.
    sweep.whole = stride == 1 && std::isfinite(count);
    long steps = 0;
    // The loop ends only if adding tStep moves t upwards. setRange has checked that before
    // assemble calls this, so the order of those calls must stay. Skipped points still advance t
    // by addition, so the points looked at are the same ones a full sweep reaches.
    for (double t = curve.tMin; t <= curve.tMax && steps <= count; t = t + curve.tStep, ++steps) {
        if (steps % stride != 0)
            continue;
        Point3 p;
        curve.point(t, p);
        // A point counts only when both coordinates are finite. This keeps xs and ys the same
        // length, so testing one of them for emptiness is enough.
        if (std::isfinite(p.x) && std::isfinite(p.y)) {
            sweep.xs.push_back(p.x);
            sweep.ys.push_back(p.y);
        }
    }
    return sweep;
}

// fitAxis reorders the vectors it is given, so after this call xs[i] and ys[i] no longer belong to
// the same point.
Window fitWindow(Sweep& sweep)
{
    const auto [x0, x1] = fitAxis(sweep.xs);
    const auto [y0, y1] = fitAxis(sweep.ys);
    return {{x0, y0, -1.0}, {x1, y1, 1.0}};
}

}  // namespace

// Reads a definition and assembles its curve. Every item is read, and of the faults found the one
// furthest left is reported; faults of the whole (a missing item) lie at the end of the text.
// Faults are thrown as SyntaxError, so every check reads as one line.
struct CurveAssembly {
    // Keeps a view, not a copy: the caller's text must live until parse() or listing() returns. An
    // object serves one parse, since items and firstFault are filled and never reset.
    explicit CurveAssembly(std::string_view text)
        : text(text)
    {}

    // The listing of definitionListing().
    std::string listing()
    {
        const ParsedDefinition parsed = parse();
        if (!parsed.curve)
            return "refused: " + parsed.error.text() + "\n";
        const qv_curve_typed& c = *parsed.curve;
        // Indexed by the value of the kind, so the order here must follow the enumerators of
        // TypedCurveKind.
        static const char* const kKinds[] = {"parametric", "polar", "graph"};
        std::string out = std::string("kind ") + kKinds[static_cast<int>(c.kind_)] + "\n";
        char line[256];
        // Hexadecimal floating point shows a double exactly, so two listings differ whenever a
        // bound differs in its last bit. Even six such numbers of about 24 characters fit the
        // buffer.
        std::snprintf(line, sizeof line, "range %a %a %a end %a equal steps %d\n", c.tMin, c.tStep,
                      c.tMax, c.rangeEnd_, c.equalSteps_ ? 1 : 0);
        out += line;
        std::snprintf(line, sizeof line, "box %a %a %a .. %a %a %a\n", c.boxMin.x, c.boxMin.y,
                      c.boxMin.z, c.boxMax.x, c.boxMax.y, c.boxMax.z);
        out += line;
        out += std::string("name ") + c.name + "\nformula " + c.formula + "\ndescription " +
               c.description + "\npoints\n" + c.pointProgram_.listing();
        // The formulas were stored after constant folding, so the trees shown are the folded ones
        // and not a literal image of the text.
        for (const auto& [role, tree] : formulas)
            out += "tree " + treeListing(tree) + "\n";
        return out;
    }

    // The place where exceptions end: a SyntaxError's byte position becomes a column, and running
    // out of memory, which has no place in the text, is put at column 1. After a fault the curve
    // pointer stays null, which is what callers test.
    ParsedDefinition parse()
    {
        ParsedDefinition result;
        try {
            result.curve = assemble();
        } catch (const SyntaxError& e) {
            result.error = {columnOf(text, e.position), e.message};
        } catch (const std::bad_alloc&) {
            result.error = {1, "out of memory"};
        }
        return result;
    }

private:
    std::string_view text;
    std::vector<Item> items;
    // Filled by readParameters before any other value is read; constantNames and readFormula hand
    // out pointers to it.
    Parameters parameters;
    std::optional<SyntaxError> firstFault;

    // What the items say, once read.
    std::map<Role, ExprNode> formulas;
    // An empty optional means the item was not written. That differs from writing the default
    // value: samples, when present, also switches on equal steps, and a missing window is fitted
    // to the points.
    std::optional<Range> range;
    std::optional<int> samples;
    std::optional<Window> window;
    std::string name = kDefaultTypedCurveName;
    std::string description;

    [[noreturn]] static void fail(std::size_t at, std::string message)
    {
        throw SyntaxError{at, std::move(message)};
    }

    // The comparison is strict, so of two faults at the same position the one noted first stays.
    void note(const SyntaxError& fault)
    {
        if (!firstFault || fault.position < firstFault->position)
            firstFault = fault;
    }

    // Turns a thrown fault into a noted one so that reading goes on with the next item. Only
    // SyntaxError is caught; std::bad_alloc still travels up to parse().
    template <typename Step> void attempt(Step&& step)
    {
        try {
            step();
        } catch (const SyntaxError& fault) {
            note(fault);
        }
    }

    void checkCharacters()
    {
        std::size_t characters = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const auto c = static_cast<unsigned char>(text[i]);
            // Counts UTF-8 characters and not bytes by passing over continuation bytes, so θ
            // counts once. The fault is thrown outside attempt(), which ends the assembly at once
            // instead of reading an overlong text.
            if ((c & 0xC0) != 0x80 && ++characters > static_cast<std::size_t>(kMaxDefinitionLength))
                fail(i, "the definition is longer than " + std::to_string(kMaxDefinitionLength) +
                            " characters");
        }
        for (std::size_t i = 0; i < text.size(); ++i) {
            const auto c = static_cast<unsigned char>(text[i]);
            // A tab is allowed. This fault is only noted, so one further left in the text can
            // still replace it, and the scan stops at the first hit because a later one could not
            // win.
            if ((c < 0x20 && c != '\t') || c == 0x7F) {
                note({i, "control character (code " + std::to_string(c) +
                             ") in the definition; a definition is one line of text"});
                return;
            }
        }
    }

    // Each item's head, and where its value lies.
    void readHeads()
    {
        for (const LineItem& item : splitItems(text, ItemSpaces::Blanks, ItemQuotes::Plain).items) {
            // Blank items are passed over. An item whose head cannot be read is left out of items,
            // but its fault is noted, so the later steps can work on the rest without the
            // definition being accepted.
            if (!item.blank())
                attempt([&] { items.push_back(readHead(item.textBegin, item.textEnd)); });
        }
    }

    // Moves pos through the head and leaves it at the value. In "x(t) = cos(t)" the head is
    // "x(t)", the value begins at offset 7 and ends at 13. The head is rebuilt from its names, so
    // "x ( t )" gives the same one.
    Item readHead(std::size_t begin, std::size_t end)
    {
        std::size_t pos = begin;
        const auto skip = [&] {
            while (pos < end && isSpace(text[pos]))
                ++pos;
        };
        // A name, or θ on its own.
        const auto name = [&]() -> std::string_view {
            const std::size_t start = pos;
            // The letter is a complete name, so "θ2 = 1" stops after θ and fails at the 2, where
            // "=" is expected.
            if (text.substr(pos, kThetaLetter.size()) == kThetaLetter) {
                pos += kThetaLetter.size();
                return kThetaLetter;
            }
            while (pos < end && isNamePart(text[pos]))
                ++pos;
            return text.substr(start, pos - start);
        };
        // Tested before each call of name(), which reports nothing itself and may come back empty.
        const auto nameStart = [&] {
            return pos < end && (isNameStart(text[pos]) ||
                                 text.substr(pos, kThetaLetter.size()) == kThetaLetter);
        };
        if (!nameStart())
            fail(pos, "expected an item such as \"x(t) = ...\" or \"name = ...\"");
        std::string head(name());
        skip();
        bool formula = false;
        if (pos < end && text[pos] == '(') {
            ++pos;
            skip();
            if (!nameStart())
                fail(pos, "expected the variable after " + quoted(head + "("));
            const std::string variable(name());
            skip();
            if (pos >= end || text[pos] != ')')
                fail(pos, "expected \")\" after " + quoted(head + "(" + variable));
            ++pos;
            skip();
            head += "(" + variable + ")";
            formula = true;
        }
        if (pos >= end || text[pos] != '=')
            fail(pos, "expected \"=\" after " + quoted(head));
        ++pos;
        skip();

        // A head that no branch below claims keeps this role and defines a parameter.
        Role role = Role::Parameter;
        bool polarRange = false;
        bool shortX = false;
        const bool polarName = head == kThetaLetter || head == "theta";
        if (formula) {
            // r(θ) and r(theta) are r(t) with the polar names of the variable.
            if (head == "r(" + std::string(kThetaLetter) + ")" || head == "r(theta)")
                head = "r(t)";
            if (head == "x(t)")
                role = Role::X;
            else if (head == "y(t)")
                role = Role::Y;
            else if (head == "r(t)")
                role = Role::R;
            else if (head == "y(x)")
                role = Role::GraphY;
            else
                fail(begin, "unknown curve formula " + quoted(head) +
                                ": the curve is x(t) and y(t), r(t), or y(x)");
        } else if (head == "t") {
            role = Role::RangeT;
        } else if (polarName && (head == kThetaLetter || readsAsRange(text, pos, end))) {
            // theta = 0.5 names a parameter, as it always has; a range makes it the polar range.
            role = Role::RangeT;
            // Takes the same head as "t = ...", so giving both is found as a duplicate; polarRange
            // remembers which spelling was used.
            head = "t";
            polarRange = true;
        } else if (head == "x") {
            // Settled once every item is read (see settleShortX).
            role = Role::RangeX;
            shortX = true;
        } else if (head == "y") {
            role = Role::Y;
            // The long form makes "y = ..." and "y(t) = ..." duplicates of each other; the branch
            // for r does the same.
            head = "y(t)";
        } else if (head == "r") {
            role = Role::R;
            head = "r(t)";
        } else if (head == "samples") {
            role = Role::Samples;
        } else if (head == "window") {
            role = Role::Window;
        } else if (head == "name") {
            role = Role::Name;
        } else if (head == "description") {
            role = Role::Description;
        } else if (isReservedName(head)) {
            fail(begin, quoted(head) + " cannot name a parameter");
        }
        // At this point pos is the start of the value. The last flag tells "y = ..." from a
        // written "y(t) = ...", which share a head but differ in formula.
        return {role, head, begin, pos, end, polarRange, shortX, head == "y(t)" && !formula};
    }

    // "x = ..." is the range of a graph when there is one or when it reads as a range (the
    // message for a curve that is no graph then says so); else it is the formula x(t).
    void settleShortX()
    {
        // Needs every head, since y(x) may come after "x = ..." in the text, and must run before
        // dropDuplicates, so that "x = ..." and "x(t) = ..." are compared under the same role and
        // head.
        const bool graph = find(Role::GraphY) != nullptr;
        for (Item& item : items) {
            if (!item.shortX || graph || readsAsRange(text, item.valueBegin, item.valueEnd))
                continue;
            item.role = Role::X;
            item.head = "x(t)";
        }
    }

    // The pointer goes into items and is invalid once that vector changes. After dropDuplicates
    // each role except Parameter has at most one item, so the first match is the only one.
    const Item* find(Role role) const
    {
        for (const Item& item : items)
            if (item.role == role)
                return &item;
        return nullptr;
    }

    // A repeated item is reported and then left out.
    void dropDuplicates()
    {
        std::vector<Item> kept;
        for (const Item& item : items) {
            // The head is compared as well because all parameters share one role.
            const auto same = [&item](const Item& k) {
                return k.role == item.role && k.head == item.head;
            };
            const auto first = std::find_if(kept.begin(), kept.end(), same);
            if (first == kept.end()) {
                kept.push_back(item);
                continue;
            }
            note({item.headAt,
                  (item.role == Role::Parameter ? "parameter " + quoted(item.head) : item.head) +
                      " given twice (first at column " +
                      std::to_string(columnOf(text, first->headAt)) + ")"});
        }
        items = std::move(kept);
    }

    // Where the first formula of the curve begins.
    std::size_t firstFormulaAt() const
    {
        // Items are in text order, so this is the leftmost formula whatever its role.
        for (const Item& item : items)
            if (item.role == Role::X || item.role == Role::Y || item.role == Role::R ||
                item.role == Role::GraphY)
                return item.valueBegin;
        return text.size();
    }

    // The kind the curve items ask for; items that cannot go together are reported at the later.
    TypedCurveKind decideKind()
    {
        const Item* x = find(Role::X);
        const Item* y = find(Role::Y);
        const Item* r = find(Role::R);
        const Item* graph = find(Role::GraphY);
        // Faults are noted and not thrown, so a kind is still chosen after a clash and the
        // remaining items can be checked under it.
        const auto clash = [this](const Item* a, const Item* b) {
            if (!a || !b)
                return;
            const Item* bad = a->headAt > b->headAt ? a : b;
            const Item* other = bad == a ? b : a;
            note({bad->headAt, bad->head + " cannot be combined with " + other->head});
        };
        for (const Item* other : {x, y, r})
            clash(graph, other);
        for (const Item* other : {x, y})
            clash(r, other);
        if (graph)
            return TypedCurveKind::Graph;
        if (r)
            return TypedCurveKind::Polar;
        // Also the result when there is no curve formula at all; checkComplete reports that case.
        return TypedCurveKind::Parametric;
    }

    // Faults of the whole definition, placed at its end, where a missing item would go.
    void checkComplete(TypedCurveKind kind)
    {
        // The other two kinds are chosen only when their single formula is present, so nothing can
        // be missing.
        if (kind != TypedCurveKind::Parametric)
            return;
        const bool x = find(Role::X) != nullptr;
        const bool y = find(Role::Y) != nullptr;
        if (x && !y)
            note({text.size(), "missing y(t): a parametric curve needs both x(t) and y(t)"});
        if (y && !x)
            note({text.size(), "missing x(t): a parametric curve needs both x(t) and y(t)"});
        if (!x && !y)
            note({text.size(), "no curve: give x(t) and y(t), r(t), or y(x)"});
    }

    // The result points at parameters, so it is useful only after readParameters and must not
    // outlive this object.
    ExprNames constantNames(std::string_view variable) const
    {
        ExprNames names;
        names.forbiddenVariable = variable;
        names.parameters = &parameters;
        return names;
    }

    // Each parameter may use those before it. One that does not parse still counts as defined
    // (as NaN), so that its uses are not reported as unknown names as well.
    void readParameters(std::string_view variable)
    {
        // known holds the parameters already read and later the names still to come, so the parser
        // can tell a name used too early from an unknown one. With a = 2 followed by b = 3*a, b
        // becomes 6; in the other order a is still in later when b is read.
        Parameters known;
        Parameters later;
        for (const Item& item : items)
            if (item.role == Role::Parameter)
                later.emplace(item.head, 0.0);
        for (const Item& item : items) {
            if (item.role != Role::Parameter)
                continue;
            // Taken out before its own value is parsed, so while it is being read the parameter is
            // in neither map and is known only through names.defining.
            later.erase(item.head);
            double value = std::numeric_limits<double>::quiet_NaN();
            attempt([&] {
                ExprNames names;
                names.forbiddenVariable = variable;
                names.parameters = &known;
                names.laterParameters = &later;
                names.defining = item.head;
                ExpressionParser parser(text, item.valueBegin, item.valueEnd, names);
                const ExprNode node = parser.parse();
                parser.expect("", "");
                value = constantValue(node);
                // Catches values that parse but overflow or are undefined, before they spread into
                // formulas, ranges and the window.
                if (!std::isfinite(value))
                    fail(item.valueBegin, "parameter " + quoted(item.head) + " is not finite");
            });
            known[item.head] = value;
        }
        parameters = std::move(known);
    }

    ExprNode readFormula(const Item& item)
    {
        ExprNames names;
        // Only a graph runs over x; the other formulas run over t, and r(t) may also use the polar
        // names for it.
        names.variable = item.role == Role::GraphY ? "x" : "t";
        names.polar = item.role == Role::R;
        names.shortY = item.shortY;
        names.parameters = &parameters;
        ExpressionParser parser(text, item.valueBegin, item.valueEnd, names);
        ExprNode node = parser.parse();
        parser.expect("", "");
        foldConstants(node);
        return node;
    }

    double readConstant(ExpressionParser& parser, std::size_t& at)
    {
        parser.atEnd();
        // Taken before parsing, so a later complaint about the value points at its start and not
        // at where the parser stopped.
        at = parser.position();
        return constantValue(parser.parse());
    }

    Range readRange(const Item& item, std::string_view variable, bool polar)
    {
        ExprNames names = constantNames(variable);
        names.polar = polar;
        names.range = true;
        ExpressionParser parser(text, item.valueBegin, item.valueEnd, names);
        std::size_t startAt = 0;
        std::size_t endAt = 0;
        const double start = readConstant(parser, startAt);
        if (!parser.acceptRangeSeparator())
            parser.expect("..", "expected \"..\" or \"to\" between the start and the end of the "
                                "range");
        const double end = readConstant(parser, endAt);
        parser.expect("", "");
        // Both ends are tested for being finite before they are compared, so an undefined end gets
        // its own message and not the one for an empty range.
        if (!std::isfinite(start))
            fail(startAt, "the start of the range is not finite");
        if (!std::isfinite(end))
            fail(endAt, "the end of the range is not finite");
        if (!(start < end))
            fail(startAt, "empty range: the start must be below the end");
        return {start, end};
    }

    int readSamples(const Item& item, std::string_view variable)
    {
        ExpressionParser parser(text, item.valueBegin, item.valueEnd, constantNames(variable));
        std::size_t at = 0;
        const double n = readConstant(parser, at);
        parser.expect("", "");
        // An expression is welcome as long as its value is whole: 2*50 gives 100, while 99.5 is
        // refused here. Zero passes this test and is caught by the next.
        if (!std::isfinite(n) || n != std::floor(n))
            fail(at, "samples must be a whole number");
        if (n < 1)
            fail(at, "samples must be at least 1");
        if (n > kMaxSamples)
            fail(at, "samples must be at most " + std::to_string(kMaxSamples));
        // The limits were checked on the double because converting a value outside the range of
        // int is undefined.
        return static_cast<int>(n);
    }

    Window readWindow(const Item& item, std::string_view variable)
    {
        ExpressionParser parser(text, item.valueBegin, item.valueEnd, constantNames(variable));
        // In the order written: X0, X1, Y0, Y1, each with its position in at for the messages
        // below.
        double v[4];
        std::size_t at[4];
        for (int i = 0; i < 4; ++i) {
            v[i] = readConstant(parser, at[i]);
            if (i == 0 || i == 2)
                parser.expect("..", "expected \"..\" in \"window = X0 .. X1, Y0 .. Y1\"");
            else if (i == 1)
                parser.expect(",", "expected \",\" between the x and the y range of the window");
        }
        parser.expect("", "");
        for (int i = 0; i < 4; ++i)
            if (!std::isfinite(v[i]))
                fail(at[i], "window bound is not finite");
        if (!(v[0] < v[1]))
            fail(at[0], "empty window: X0 must be below X1");
        if (!(v[2] < v[3]))
            fail(at[2], "empty window: Y0 must be below Y1");
        // The written order goes by axis and the box by corner: -2 .. 2, 0 .. 5 becomes (-2, 0,
        // -1) and (2, 5, 1).
        return {{v[0], v[2], -1.0}, {v[1], v[3], 1.0}};
    }

    std::string readText(const Item& item, const char* what, int maxBytes)
    {
        const std::string_view value = trimmedItem(
            text.substr(item.valueBegin, item.valueEnd - item.valueBegin), ItemSpaces::Blanks);
        if (value.empty())
            fail(item.valueBegin, std::string("the ") + what + " is empty");
        // The limit is in bytes, so a text with letters outside ASCII reaches it with fewer
        // characters.
        if (value.size() > static_cast<std::size_t>(maxBytes))
            fail(item.valueBegin, std::string("the ") + what +
                                      " is too long: " + std::to_string(value.size()) +
                                      " bytes, at most " + std::to_string(maxBytes));
        return std::string(value);
    }

    void readItems(TypedCurveKind kind)
    {
        const std::string_view variable = kind == TypedCurveKind::Graph ? "x" : "t";
        // Comes first so that a formula, range or window may use a parameter defined anywhere in
        // the text; only the parameters themselves depend on their order.
        readParameters(variable);
        for (const Item& item : items) {
            // Each item gets its own attempt, so a fault in one does not hide a fault further left
            // in another.
            attempt([&] {
                switch (item.role) {
                case Role::X:
                case Role::Y:
                case Role::R:
                case Role::GraphY:
                    formulas[item.role] = readFormula(item);
                    break;
                case Role::RangeT:
                case Role::RangeX:
                    // The kind is checked before the value is parsed, so a range on the wrong
                    // curve is reported as such, at its head, and not as a fault inside the value.
                    if (item.polarRange && kind != TypedCurveKind::Polar)
                        fail(item.headAt, std::string(kThetaLetter) +
                                              " = A .. B is the range of a polar curve r(" +
                                              std::string(kThetaLetter) + "); this curve takes " +
                                              (kind == TypedCurveKind::Graph ? "x" : "t") +
                                              " = A .. B");
                    if (kind == TypedCurveKind::Graph && item.role == Role::RangeT)
                        fail(item.headAt, "a graph y(x) takes its range as x = A .. B");
                    if (kind != TypedCurveKind::Graph && item.role == Role::RangeX)
                        fail(item.headAt, "x = A .. B is the range of a graph y(x); this curve "
                                          "takes t = A .. B");
                    range = readRange(item, variable, kind == TypedCurveKind::Polar);
                    break;
                case Role::Samples:
                    samples = readSamples(item, variable);
                    break;
                case Role::Window:
                    window = readWindow(item, variable);
                    break;
                case Role::Name:
                    name = readText(item, "name", kMaxCurveNameBytes);
                    break;
                case Role::Description:
                    description = readText(item, "description", kMaxDescriptionBytes);
                    break;
                case Role::Parameter:
                    break;
                }
            });
        }
    }

    // Needs the formula of this role to be present, which the fault check in assemble guarantees.
    // A failure here is thrown straight to parse(), as no other faults are pending by then.
    ProgramBuilder::Value derivative(ProgramBuilder& builder, Role role)
    {
        ProgramBuilder::Value v;
        if (compileDerivative(builder, formulas.at(role), v) == DerivativeOutcome::TooLarge)
            fail(find(role)->valueBegin, "the formula is too large to differentiate");
        return v;
    }

    void compile(qv_curve_typed& curve)
    {
        // The order of the outputs is an agreement with point() and tangent(), which read them by
        // index; change them together. A polar tangent needs both r and its derivative, so r is
        // compiled a second time into the tangent program.
        ProgramBuilder points;
        ProgramBuilder tangents;
        switch (curve.kind_) {
        case TypedCurveKind::Parametric:
            points.output(compileExpression(points, formulas.at(Role::X)));
            points.output(compileExpression(points, formulas.at(Role::Y)));
            tangents.output(derivative(tangents, Role::X));
            tangents.output(derivative(tangents, Role::Y));
            break;
        case TypedCurveKind::Polar:
            points.output(compileExpression(points, formulas.at(Role::R)));
            tangents.output(compileExpression(tangents, formulas.at(Role::R)));
            tangents.output(derivative(tangents, Role::R));
            break;
        case TypedCurveKind::Graph:
            points.output(compileExpression(points, formulas.at(Role::GraphY)));
            tangents.output(derivative(tangents, Role::GraphY));
            break;
        }
        curve.pointProgram_ = points.finish();
        curve.tangentProgram_ = tangents.finish();
    }

    void setRange(qv_curve_typed& curve)
    {
        const Range r =
            range.value_or(curve.kind_ == TypedCurveKind::Graph ? Range{kGraphStart, kGraphEnd}
                                                                : Range{0.0, kTwoPi});
        const int n = samples.value_or(kDefaultSamples);
        curve.setRange(r.start, r.end, 1.0 / n);
        // True only when the definition writes samples itself, even if the number equals the
        // default.
        curve.equalSteps_ = samples.has_value();
        curve.rangeEnd_ = r.end;
        const Item* item = find(curve.kind_ == TypedCurveKind::Graph ? Role::RangeX : Role::RangeT);
        // Without a range item the default range is in use, and the fault goes to the end of the
        // text like other faults of the whole.
        const std::size_t at = item ? item->valueBegin : text.size();
        const double largest = std::max(std::fabs(curve.tMin), std::fabs(curve.tMax));
        // Finite ends are not enough: -1e308 .. 1e308 is 2e308 wide, more than a double can hold.
        if (!std::isfinite(curve.tStep) || !std::isfinite(curve.tMax))
            fail(at, "the range is too wide for doubles");
        // Compares the step with the bound furthest from 0: near 1e15 a step below about 227 is
        // refused. sweepPoints depends on this to come to an end.
        if (!(curve.tStep > 0.0) || !(curve.tStep >= largest * kSmallestRelativeStep))
            fail(at, "the range is too narrow for its bounds: steps of 1/" + std::to_string(n) +
                         " of it would be lost adding them to t");
    }

    // Shows the values as written, not as evaluated. A graph y(x) = a*x with a = 2 gives the line
    // "y = a*x" and then "a = 2". The find() results are used without a test, so it may run only
    // once the definition is known to be complete.
    std::string formulaText(TypedCurveKind kind) const
    {
        const auto value = [this](const Item* item) {
            return std::string(
                trimmedItem(text.substr(item->valueBegin, item->valueEnd - item->valueBegin),
                            ItemSpaces::Blanks));
        };
        std::string out;
        switch (kind) {
        case TypedCurveKind::Parametric:
            out = "x = " + value(find(Role::X)) + "\ny = " + value(find(Role::Y));
            break;
        case TypedCurveKind::Polar:
            out = "r = " + value(find(Role::R)) + "\ntheta = t";
            break;
        case TypedCurveKind::Graph:
            out = "y = " + value(find(Role::GraphY));
            break;
        }
        for (const Item& item : items)
            if (item.role == Role::Parameter)
                out += "\n" + item.head + " = " + value(&item);
        return out;
    }

    std::unique_ptr<qv_curve_typed> assemble()
    {
        checkCharacters();
        readHeads();
        settleShortX();
        dropDuplicates();
        const TypedCurveKind kind = decideKind();
        readItems(kind);
        checkComplete(kind);
        // The gate between reading and building: the steps below look up formulas and items
        // without checking that they exist.
        if (firstFault)
            throw *firstFault;

        // Owned from the start, so a fault thrown while compiling or setting the range also frees
        // the curve.
        auto curve = std::unique_ptr<qv_curve_typed>(new qv_curve_typed());
        curve->kind_ = kind;
        compile(*curve);
        setRange(*curve);
        // Runs after compile and setRange because it evaluates the point program over the final
        // range and step. It is needed even with a written window, for the check that the curve
        // has a point.
        Sweep sweep = sweepPoints(*curve, curve->pointProgram_.instructionCount());
        if (sweep.whole && sweep.xs.empty())
            fail(firstFormulaAt(), "the curve has no point: at every " +
                                       std::string(kind == TypedCurveKind::Graph ? "x" : "t") +
                                       " of its range a formula is undefined or infinite; "
                                       "expected a formula with a value somewhere in the range");
        const Window box = window ? *window : fitWindow(sweep);
        curve->setBox(box.min, box.max);
        copyText(curve->name, name.c_str(), kNameBound);
        copyText(curve->formula, formulaText(kind).c_str(), kFormulaBound);
        copyText(curve->description, description.c_str(), kDescriptionBound);
        curve->definition = std::string(text);
        for (const Item& item : items) {
            // The offsets stay valid for the curve's own copy of the definition, which has the
            // same bytes as text. definitionWithConstant cuts at them.
            if (item.role == Role::Parameter)
                curve->constants.push_back(
                    {item.head, parameters[item.head], item.valueBegin, item.valueEnd});
        }
        return curve;
    }
};

void qv_curve_typed::point(double t, Point3& out) const
{
    // Room for the most outputs a program can have; the kind decides how many are filled and what
    // they mean, as laid down in compile().
    double v[ExpressionProgram::kMaxOutputs];
    pointProgram_.evaluate(t, v);
    switch (kind_) {
    case TypedCurveKind::Parametric:
        out.x = v[0];
        out.y = v[1];
        return;
    case TypedCurveKind::Polar:
        // The parameter t is itself the angle, so the program has to supply only the radius.
        polarPoint(v[0], t, out);
        return;
    case TypedCurveKind::Graph:
        graphPoint(t, v[0], out);
        return;
    }
}

void qv_curve_typed::tangent(double t, Point3& out) const
{
    double v[ExpressionProgram::kMaxOutputs];
    tangentProgram_.evaluate(t, v);
    switch (kind_) {
    case TypedCurveKind::Parametric:
        // The two derivatives give the direction with whatever length they happen to have, so the
        // pair goes through normalisePlanar.
        out.x = v[0];
        out.y = v[1];
        normalisePlanar(out);
        return;
    case TypedCurveKind::Polar:
        polarTangent(v[0], v[1], t, 1.0, out);
        return;
    case TypedCurveKind::Graph:
        graphTangent(v[0], out);
        return;
    }
}

std::string definitionListing(std::string_view text)
{
    return CurveAssembly(text).listing();
}

std::string DefinitionError::text() const
{
    return "column " + std::to_string(column) + ": " + message;
}

// The text is needed only during the call, since the curve keeps its own copy. Each call uses a
// new CurveAssembly because one holds the state of a single parse.
ParsedDefinition parseCurveDefinition(std::string_view text)
{
    return CurveAssembly(text).parse();
}

std::string uniqueCurveName(std::string_view wanted, const std::vector<std::string>& taken)
{
    // The longest start of `text` that fits `bytes` without splitting a UTF-8 character.
    const auto fitted = [](std::string_view text, std::size_t bytes) {
        if (text.size() <= bytes)
            return std::string(text);
        // Looks at the first byte left out: if it continues a character, the cut would split that
        // character and moves left. For "aθ" and 2 bytes the cut falls inside θ and moves back to
        // 1, leaving "a".
        while (bytes > 0 && (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80)
            --bytes;
        return std::string(text.substr(0, bytes));
    };
    const auto free = [&taken](const std::string& name) {
        return std::find(taken.begin(), taken.end(), name) == taken.end();
    };
    const std::string base = fitted(wanted, kMaxCurveNameBytes);
    if (free(base))
        return base;
    // Ends because taken is finite and each n gives a different candidate. If "Curve" is taken,
    // the first one tried is "Curve (2)".
    for (int n = 2;; ++n) {
        const std::string suffix = " (" + std::to_string(n) + ")";
        // The suffix counts towards the limit, so a long base is shortened to make room and the
        // number is never cut off.
        const std::string candidate = fitted(base, kMaxCurveNameBytes - suffix.size()) + suffix;
        if (free(candidate))
            return candidate;
    }
}

// Replaces the whole value of the constant and leaves the rest of the text as it was: "a = 2*pi"
// set to 3 becomes "a = 3". The curve itself is not changed.
std::string definitionWithConstant(const qv_curve_typed& curve, std::string_view name, double value)
{
    for (const qv_curve_typed::Constant& constant : curve.constants) {
        if (constant.name != name)
            continue;
        char text[32];
        // Without a format or precision, to_chars writes the shortest text that reads back as the
        // same double, independent of the locale; 32 characters are enough for that.
        const auto [end, error] = std::to_chars(text, text + sizeof text, value);
        if (error != std::errc())
            return {};
        const std::string& definition = curve.definition;
        return definition.substr(0, constant.valueBegin) + std::string(text, end) +
               definition.substr(constant.valueEnd);
    }
    // An empty result means failure. It cannot be mistaken for a success, which holds at least the
    // constant's name and its \"=\".
    return {};
}

ParsedDefinition curveWithConstant(const qv_curve_typed& curve, std::string_view name, double value)
{
    const std::string definition = definitionWithConstant(curve, name, value);
    if (definition.empty()) {
        ParsedDefinition none;
        none.error.message = "no constant " + quoted(name);
        return none;
    }
    // Parses the whole definition again, so constants that depend on this one, the programs and a
    // fitted window all follow the new value. A value that breaks the definition comes back as an
    // ordinary error.
    return parseCurveDefinition(definition);
}
